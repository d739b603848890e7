// The product look-and-feel.
#include "ui/editor/VeskLookAndFeel.h"

#include "toolkit/BrandFont.h"
#include "toolkit/ImageBlit.h"
#include "toolkit/Palettes.h"
#include "ui/editor/KnobBodySprite.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

#include <cmath>

namespace vesk::ui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Reads the property as an int, giving -1 when it is absent; callers treat any negative value as
// "no forced state" and fall back to the live mouse state.
int forcedState (const juce::Component& component)
{
    return (int) component.getProperties().getWithDefault ("t2ForceState", -1);
}

// Replaces the colour's alpha rather than scaling it, so a colour that is already translucent
// still ends up with exactly `a`.
juce::Colour alpha (juce::Colour c, int a) { return c.withAlpha ((juce::uint8) a); }

const juce::PathStrokeType roundStroke (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// The angles use addCentredArc's convention: radians clockwise from twelve o'clock. The `true`
// starts a fresh subpath, so each call strokes only its own arc.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness,
                juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, roundStroke (thickness));
}

// Uses the same convention as addCentredArc, where angle 0 points up and angles grow clockwise.
// This keeps the ticks and the pointer lined up with the arcs. For example, angle pi/2 gives
// (centre.x + radius, centre.y).
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness, juce::Colour c)
{
    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);
    g.setColour (c);
    g.strokePath (line, roundStroke (thickness));
}
} // namespace

// Worked example, size 100: large; tickBand 10; gap 4; track 5.4; outer 50-10-1=39; trackRadius
// 36.3; bodyRadius 39-5.4-4=29.6; pointerWidth max(2.81, 2.6)=2.81. Worked example, size 30:
// small; no ticks; gap 1.65; track 2.7; outer 14; trackRadius 12.65; bodyRadius 9.65; pointerWidth
// 1.8 from the floor.
RotaryGeometry rotaryGeometry (float size) noexcept
{
    RotaryGeometry q;
    q.plate = juce::jmin (size, 220.0f);
    const auto p = q.plate;
    q.large = p >= 48.0f;
    // The 96 threshold matches the tick loop's own test in drawRotarySlider. Below it, outer loses
    // no band.
    q.tickBand = p >= 96.0f ? juce::jlimit (7.0f, 13.0f, 0.1f * p) : 0.0f;
    if (! q.large)
    {
        q.gap = juce::jmax (0.055f * p, 1.6f);
        q.track = juce::jmax (0.09f * p, 2.4f);
        q.outer = 0.5f * p - 1.0f;
    }
    else
    {
        q.gap = juce::jlimit (2.5f, 5.0f, 0.04f * p);
        q.track = juce::jlimit (2.8f, 6.2f, 0.054f * p);
        q.outer = 0.5f * p - q.tickBand - 1.0f;
    }
    q.trackRadius = q.outer - q.track / 2.0f;
    q.bodyRadius = q.outer - q.track - q.gap;
    q.pointerWidth = q.large ? juce::jmax (0.095f * q.bodyRadius, 2.6f) : juce::jmax (0.17f * q.bodyRadius, 1.8f);
    return q;
}

// Only the first character after each space is raised, so "HOLD-ALL" becomes "Hold-all".
juce::String titleCaseIfShouting (const juce::String& text)
{
    if (text.length() < 3 || text != text.toUpperCase())
        return text;
    auto words = juce::StringArray::fromTokens (text.toLowerCase(), " ", "");
    for (auto& word : words)
        if (word.isNotEmpty())
            word = word.substring (0, 1).toUpperCase() + word.substring (1);
    return words.joinIntoString (" ");
}

// The popup highlight, text selection and caret take the same lamp colour that rotary arcs use
// when a slider has no "veskHue".
VeskLookAndFeel::VeskLookAndFeel()
{
    accent = theme::light;
    accentCore = theme::lightCore;
    setColour (juce::PopupMenu::highlightedBackgroundColourId, alpha (theme::light, 0xe6));
    setColour (juce::PopupMenu::highlightedTextColourId, tessel2::glass::textOnLight);
    setColour (juce::TextEditor::highlightColourId, alpha (theme::light, 0x59));
    setColour (juce::CaretComponent::caretColourId, theme::light);
}

VeskLookAndFeel::~VeskLookAndFeel() = default;

// With no forced state, an on button reports only 3 or 4, so hover is ignored while on. With a
// forced state, being on still wins: forced 2 gives 4, and anything else gives 3. When off, the
// forced value is returned as it stands.
int VeskLookAndFeel::buttonState (const juce::Button& button, bool highlighted, bool down) const
{
    const auto forced = forcedState (button);
    const auto on = button.getToggleState();
    if (forced < 0)
    {
        if (on)
            return down ? 4 : 3;
        return down ? 2 : (highlighted ? 1 : 0);
    }
    if (on)
        return forced == 2 ? 4 : 3;
    return forced;
}

void VeskLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                     bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                                     bool)
{
    // The track is a 3-px strip centred across the bar. The thumb is 5 px, one pixel wider on each
    // side. A zero thumb size leaves only the track.
    const auto track =
        isScrollbarVertical
            ? juce::Rectangle<float> ((float) x + (float) (width - 3) / 2.0f, (float) y, 3.0f, (float) height)
            : juce::Rectangle<float> ((float) x, (float) y + (float) (height - 3) / 2.0f, (float) width, 3.0f);
    g.setColour (theme::seamDark);
    g.fillRoundedRectangle (track, 1.5f);
    if (thumbSize <= 0)
        return;
    const auto thumb =
        isScrollbarVertical
            ? juce::Rectangle<float> (track.getX() - 1.0f, (float) (y + thumbStartPosition), 5.0f, (float) thumbSize)
            : juce::Rectangle<float> ((float) (x + thumbStartPosition), track.getY() - 1.0f, (float) thumbSize, 5.0f);
    g.setColour (theme::titanium.withMultipliedBrightness (isMouseOver ? 1.25f : 1.0f));
    g.fillRoundedRectangle (thumb, 2.5f);
}

void VeskLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    // Shrinking by one and offsetting by 0.5 puts the 1-px outline on pixel centres. jmax keeps
    // zero-sized buttons from getting negative sizes.
    const auto w = (float) juce::jmax (button.getWidth() - 1, 0);
    const auto h = (float) juce::jmax (button.getHeight() - 1, 0);
    const juce::Rectangle<float> body (0.5f, 0.5f, w, h);
    const auto state = buttonState (button, highlighted, down);

    g.setColour (juce::Colour (0xff0d0f13));
    g.fillRoundedRectangle (body, 3.0f);
    g.setColour (alpha (juce::Colours::white, state == 1 ? 0x1a : 0x0f));
    // The top highlight is brighter only for hover (state 1); pressed and on states keep the dim
    // value.
    g.fillRect (juce::Rectangle<float> (3.5f, 0.5f, w - 6.0f, 1.0f));
    g.setColour (alpha (juce::Colours::black, 0x80));
    g.drawRoundedRectangle (body, 3.0f, 1.0f);

    if (button.getToggleState())
    {
        // The on marker is a 2-px bar at x 5.5, at most 12 px tall and 6 px shorter than the body,
        // centred vertically. For example, h 23 gives v 12 starting at y 6.
        const auto v = juce::jmin (h - 6.0f, 12.0f);
        g.setColour (theme::furnace);
        g.fillRect (juce::Rectangle<float> (5.5f, 0.5f * h + 0.5f - 0.5f * v, 2.0f, v));
    }
    // Below the bottom edge, so under normal clipping it stays hidden; kept for buttons that paint unclipped.
    if (button.hasKeyboardFocus (false))
    {
        g.setColour (alpha (theme::textDim, 0x99));
        g.fillRect (juce::Rectangle<float> (4.5f, h + 1.5f, w - 8.0f, 1.0f));
    }
}

void VeskLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    const auto state = buttonState (button, highlighted, down);
    const auto on = button.getToggleState();
    // The font is half the height, clamped to 11..13. Height 30 gives 13; height 20 gives 11.
    g.setFont (type::regular (juce::jlimit (11.0f, 13.0f, (float) button.getHeight() / 2.0f)));
    g.setColour (state == 1 || on ? theme::textHi : theme::textMid);
    // Being on shifts the text 6 px right to clear the marker bar. jmin keeps the inset within
    // narrow buttons.
    const auto inset = on ? juce::jmin (6, button.getWidth()) : 0;
    const juce::Rectangle<int> area (inset, 0, button.getWidth() - inset, button.getHeight());
    g.drawText (titleCaseIfShouting (button.getButtonText()), area, juce::Justification::centred, false);
}

void VeskLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                    juce::ComboBox& box)
{
    // The chevron spans from width-16 to width-9. That sits inside the right 18 px, which
    // positionComboBoxText leaves free of the label (8 px on the left, width-26 wide).
    const auto w = (float) (width - 1);
    const auto h = (float) (height - 1);
    const juce::Rectangle<float> body (0.5f, 0.5f, w, h);
    g.setColour (juce::Colour (isButtonDown ? 0xf50e1117 : 0xe00e1117));
    g.fillRoundedRectangle (body, 5.0f);
    g.setColour (juce::Colour (0xff232833));
    g.drawRoundedRectangle (body, 5.0f, 1.0f);

    juce::Path chevron;
    chevron.startNewSubPath (w - 15.0f, h / 2.0f - 0.5f);
    chevron.lineTo (w - 11.5f, h / 2.0f + 2.5f);
    chevron.lineTo (w - 8.0f, h / 2.0f - 0.5f);
    g.setColour (juce::Colour (box.isEnabled() ? 0xe679818c : 0x6679818c));
    g.strokePath (chevron, roundStroke (1.2f));
}

void VeskLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (8, 1, box.getWidth() - 26, box.getHeight() - 2);
    label.setFont (tessel2::brandFont (10.5f, false).withExtraKerningFactor (0.02f));
    label.setColour (juce::Label::textColourId, juce::Colour (0xffc4cad3));
}

void VeskLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label being edited is drawn by the glass base so its text editor looks the same
    // everywhere.
    if (label.isBeingEdited())
    {
        GlassLookAndFeel::drawLabel (g, label);
        return;
    }
    const juce::Rectangle<int> area (0, 0, label.getWidth(), label.getHeight());
    // A slider's value box gets a fixed colour and the brand font at 0.62 of its height, clamped
    // to 10..11.5. The label's own colour and font are ignored here.
    if (auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent()))
    {
        g.setColour (juce::Colour (slider->isEnabled() ? 0xe0e4ddd2 : 0x66e4ddd2));
        g.setFont (tessel2::brandFont (juce::jlimit (10.0f, 11.5f, (float) label.getHeight() * 0.62f), false)
                       .withExtraKerningFactor (0.02f));
        g.drawText (label.getText(), area, juce::Justification::centred, false);
        return;
    }
    // Since alpha() replaces the alpha, an enabled label is drawn fully opaque even if its colour
    // is translucent.
    g.setColour (alpha (label.findColour (juce::Label::textColourId), label.isEnabled() ? 0xff : 0x66));
    g.setFont (label.getFont());
    g.drawText (label.getText(), area, label.getJustificationType(), false);
}

void VeskLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                        juce::Slider& slider)
{
    const auto size = (float) juce::jmin (width, height);
    if (size < 8.0f)
        return;
    // The scale is never below 1, so the body sprite is at least as sharp as logical pixels.
    const auto pixelScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());

    // A forced state is honoured, but only 1 (hover) and 2 (pressed) survive; every other value,
    // including the button states 3 and 4, falls to idle.
    auto q = forcedState (slider);
    if (q < 0)
        q = slider.isMouseButtonDown() ? 2 : ((slider.isMouseOverOrDragging()) ? 1 : 0);
    if (q != 1 && q != 2)
        q = 0;

    const auto& hue = slider.getProperties()["veskHue"];
    // "veskHue" holds a colour as an integer; the cast through int64 keeps its 32-bit pattern.
    const auto accentColour = hue.isVoid() ? theme::light : juce::Colour ((juce::uint32) (juce::int64) hue);

    const auto geo = rotaryGeometry (size);
    const auto big = geo.large;
    const juce::Point<float> m ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
    const auto a = geo.outer, k = geo.track, r = geo.trackRadius, bodyR = geo.bodyRadius, t = geo.tickBand;
    const auto sweep = rotaryEndAngle - rotaryStartAngle;
    const auto v = rotaryStartAngle + sweep * sliderPosProportional;
    // This is about -0.17 rad, just left of twelve o'clock in the arc convention. The highlight
    // arcs centre on it and the shade arcs on its opposite, matching the `shadow` vector below.
    const auto light = std::atan2 (-0.17f, 0.985f);

    // 21 ticks, every fifth one major. Major ticks end 3 px short of the band's outer edge, minor
    // ones 5.5 px short; so with t 10, a major tick is 7 px and a minor one 4.5 px.
    if (geo.plate >= 96.0f)
        for (int i = 0; i <= 20; ++i)
        {
            const auto major = i % 5 == 0;
            const auto angle = rotaryStartAngle + (float) i * sweep / 20.0f;
            strokeLine (g, onCircle (m, a + 2.0f, angle), onCircle (m, a + 2.0f + t - (major ? 3.0f : 5.5f), angle),
                        major ? 1.3f : 1.0f, juce::Colour (major ? 0xc7e8e4dc : 0x66e8e4dc));
        }

    // The groove is laid down first, then thin edge lines at both track edges, then a shade arc
    // around `light` and a faint lit arc opposite it.
    strokeArc (g, m, r, rotaryStartAngle, rotaryEndAngle, k, juce::Colour (0xff0a0c10));
    strokeArc (g, m, a - k, rotaryStartAngle, rotaryEndAngle, 0.8f, alpha (juce::Colours::black, 0x8c));
    strokeArc (g, m, a, rotaryStartAngle, rotaryEndAngle, 0.8f, alpha (juce::Colours::black, 0x8c));
    strokeArc (g, m, a - 0.5f, light - 1.4f, light + 1.4f, 1.1f, alpha (juce::Colours::black, 0x59));
    strokeArc (g, m, a + 0.5f, light + pi - 1.2f, light + pi + 1.2f, 1.0f, alpha (juce::Colours::white, 0x14));

    // Arc opacity by state: pressed is full; hover is 0.62 for large knobs and 0.55 for small;
    // idle is 0.5 and 0.38. For example, f 0.5 gives arcAlpha lround(127.5)=128.
    const auto f = q == 2 ? 1.0f : (q == 1 ? (big ? 0.62f : 0.55f) : (big ? 0.5f : 0.38f));
    const auto range = slider.getRange();
    // A range that crosses zero fills from the middle of the sweep; other ranges fill from the
    // start. The thresholds (0.02 rad, or 0.4 % of travel) skip a near-zero-length arc.
    const auto bipolar = range.getStart() < 0.0 && range.getEnd() > 0.0;
    const auto middle = (rotaryStartAngle + rotaryEndAngle) / 2.0f;
    const auto arcFrom = bipolar ? middle : rotaryStartAngle;
    const auto drawArc = bipolar ? std::abs (v - middle) > 0.02f : sliderPosProportional > 0.004f;
    if (drawArc)
    {
        const auto lo = juce::jmin (arcFrom, v), hi = juce::jmax (arcFrom, v);
        // The press halo is clipped to an annulus of ±1.1k around the track radius. Even-odd
        // winding cuts out the inner disc. The saved state restores the clip when the block ends.
        if (big && q == 2)
        {
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path ring;
            ring.addEllipse (juce::Rectangle<float> (2.0f * (r + 1.1f * k), 2.0f * (r + 1.1f * k)).withCentre (m));
            ring.addEllipse (juce::Rectangle<float> (2.0f * (r - 1.1f * k), 2.0f * (r - 1.1f * k)).withCentre (m));
            ring.setUsingNonZeroWinding (false);
            g.reduceClipRegion (ring);
            strokeArc (g, m, r, lo, hi, k + 2.0f, alpha (accentColour, 0x29));
        }
        const auto arcAlpha = f >= 1.0f ? 255 : (int) std::lround (255.0f * f);
        strokeArc (g, m, r, lo, hi, big ? 0.55f * k : 0.7f * k, alpha (accentColour, arcAlpha));
        if (big)
            strokeArc (g, m, r, lo, hi, 0.26f * k,
                       alpha (accentColour.interpolatedWith (juce::Colours::white, 0.35f), arcAlpha));
        // The glow at the value end fades to nothing at radius 1.6k, exactly the edge of the
        // 3.2k-wide ellipse, so it has no hard rim.
        const auto end = onCircle (m, r, v);
        const auto glowAlpha = q == 2 ? 0x38 : (q == 1 ? 0x2e : 0x1f);
        juce::ColourGradient glow (alpha (accentColour, glowAlpha), end, alpha (accentColour, 0),
                                   end.translated (1.6f * k, 0.0f), true);
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (3.2f * k, 3.2f * k).withCentre (end));
    }

    // The sprite is requested at the body's diameter for this pixel scale. The transform centres
    // it on m and shrinks it by pixelScale, so one sprite pixel lands on one physical pixel.
    const auto sprite = obj::knobBodySprite (2.0f * bodyR, pixelScale, false);
    if (sprite.isValid())
    {
        const auto n = (float) sprite.getWidth();
        g.setOpacity (1.0f);
        tessel2::drawImage (
            g, sprite,
            juce::AffineTransform::translation (-n / 2.0f, -n / 2.0f).scaled (1.0f / pixelScale).translated (m.x, m.y));
    }

    // The rim keeps the accent's hue at 16 % of its saturation, with brightness 0.4·b+0.55 capped
    // at 1. The three stacked strokes, wide and faint to narrow and stronger, form a soft
    // highlight.
    const auto rim = juce::Colour::fromHSV (accentColour.getHue(), accentColour.getSaturation() * 0.16f,
                                            juce::jmin (accentColour.getBrightness() * 0.4f + 0.55f, 1.0f), 1.0f);
    strokeArc (g, m, bodyR - 0.6f, light - 0.7f, light + 0.7f, 1.8f, alpha (rim, 0x1a));
    strokeArc (g, m, bodyR - 0.6f, light - 0.7f, light + 0.7f, 1.2f, alpha (rim, 0x3d));
    strokeArc (g, m, bodyR - 0.6f, light - 0.7f, light + 0.7f, 0.8f, alpha (rim, 0x80));

    // Inner dish shading is added only on plates of 150 px or more.
    if (geo.plate >= 150.0f)
    {
        strokeArc (g, m, 0.55f * bodyR, light + pi - 1.9f, light + pi + 1.9f, 1.1f, alpha (juce::Colours::black, 0x4c));
        strokeArc (g, m, 0.55f * bodyR + 1.0f, light - 1.4f, light + 1.4f, 1.0f, alpha (juce::Colours::white, 0x12));
    }

    // The pointer runs from 30 % to 86 % of the body radius, along the same up-is-zero, clockwise
    // direction as onCircle.
    const juce::Point<float> u (std::sin (v), -std::cos (v));
    const auto p1 = m + u * (0.3f * bodyR);
    const auto p2 = m + u * (0.86f * bodyR);
    const auto w = geo.pointerWidth;
    const juce::Point<float> shadow (0.17f, 0.985f);
    // `side` is the perpendicular to the pointer. It is flipped so it points away from the shadow
    // direction; the dark edge line sits on that side and the large-knob sheen on the other.
    juce::Point<float> side (std::cos (v), std::sin (v));
    if (side.x * shadow.x + side.y * shadow.y > 0.0f)
        side = -side;
    auto shifted = [&] (juce::Point<float> offset, float thickness, juce::Colour colour)
    { strokeLine (g, p1 + offset, p2 + offset, thickness, colour); };

    // The order matters because later strokes cover earlier ones: outline, edge line, drop shadow,
    // press glow, pointer body, sheen.
    shifted ({}, w + 1.8f, juce::Colour (0xd907090b));
    shifted (side * (0.5f * w + 0.8f), 0.7f, alpha (juce::Colours::black, 0x66));
    shifted (shadow * juce::jmax (0.032f * bodyR, 1.1f), w, alpha (juce::Colours::black, 0x4c));
    if (big && q == 2)
        shifted ({}, w + 3.0f, alpha (accentColour, 0x40));
    shifted ({}, w,
             q == 2 ? alpha (accentColour.interpolatedWith (juce::Colours::white, 0.55f), 0xeb)
                    : juce::Colour (0xebf2ede8));
    if (big)
        shifted (side * (-0.5f * w), 0.7f, alpha (juce::Colours::white, q == 1 ? 0x66 : 0x47));
}

void VeskLookAndFeel::drawCornerResizer (juce::Graphics&, int, int, bool, bool) {}
} // namespace vesk::ui
