// The glass look-and-feel: buttons, combo boxes, slider labels, linear and rotary sliders.
#include "toolkit/GlassLookAndFeel.h"
#include "toolkit/BrandFont.h"
#include "toolkit/GlassPrimitives.h"
#include "toolkit/Palettes.h"

#include <cmath>

namespace tessel2::glass
{
namespace
{
const juce::Colour clear { 0x00000000 };

// Replaces the colour's alpha with byte out of 255.
juce::Colour alpha (juce::Colour c, int byte) { return c.withAlpha ((juce::uint8) byte); }

// True when the component or any ancestor reports itself disabled.
bool disabledHere (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return true;
    return false;
}

// A control drawn while it or an ancestor is disabled is painted through one layer at 38 % opacity, so its
// overlapping parts fade as one picture.
class DisabledFade
{
public:
    // Begun here and ended in the destructor; every caller declares it after its ScopedSaveState,
    // so the layer is closed before the saved state is restored.
    DisabledFade (juce::Graphics& graphics, const juce::Component& component)
        : g (graphics)
        , faded (disabledHere (component))
    {
        if (faded)
            g.beginTransparencyLayer (0.38f);
    }

    ~DisabledFade()
    {
        if (faded)
            g.endTransparencyLayer();
    }

private:
    juce::Graphics& g;
    const bool faded;

    // Not copyable, so each layer is ended exactly once.
    JUCE_DECLARE_NON_COPYABLE (DisabledFade)
};

// On a 2x context this is 2; it never drops below 1.
float pixelScale (juce::Graphics& g) { return juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor()); }

// The image is drawn at 1/scale, so its physical pixels land on the context's.
void drawSpriteCentred (juce::Graphics& g, const juce::Image& sprite, float scale, juce::Point<float> centre)
{
    if (! sprite.isValid())
        return;
    // A 48-pixel sprite at scale 2 is 24 logical pixels wide, so its top-left sits 12 pixels up
    // and left of the centre.
    const auto half = (float) sprite.getWidth() / scale * 0.5f;
    g.drawImageTransformed (sprite,
                            juce::AffineTransform::scale (1.0f / scale).translated (centre.x - half, centre.y - half));
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    // Angle 0 points straight up and grows clockwise, matching the slider's rotary angles: pi/2
    // gives the point radius to the right of centre.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

const juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

juce::Path arcPath (juce::Point<float> centre, float radius, float from, float to)
{
    juce::Path arc;
    // Drawn as a new sub-path with no rotation, from angle from to angle to in the same
    // clockwise-from-top convention.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    return arc;
}
} // namespace

GlassLookAndFeel::GlassLookAndFeel()
{
    const juce::Colour initialAccent { 0xffff4a2b };
    setColour (juce::ResizableWindow::backgroundColourId, field);
    setColour (juce::Label::textColourId, textMid);
    setColour (juce::Label::textWhenEditingColourId, textHi);
    setColour (juce::Slider::textBoxBackgroundColourId, clear);
    setColour (juce::Slider::textBoxOutlineColourId, clear);
    setColour (juce::Slider::textBoxTextColourId, textHi);
    setColour (juce::TextEditor::backgroundColourId, chip);
    setColour (juce::TextEditor::outlineColourId, clear);
    setColour (juce::TextEditor::focusedOutlineColourId, clear);
    setColour (juce::TextEditor::textColourId, textHi);
    setColour (juce::ComboBox::backgroundColourId, chip);
    setColour (juce::ComboBox::outlineColourId, clear);
    setColour (juce::ComboBox::textColourId, textMid);
    setColour (juce::ComboBox::arrowColourId, textDim);
    setColour (juce::PopupMenu::backgroundColourId, chip);
    setColour (juce::PopupMenu::textColourId, textMid);
    // The menu highlight is the accent nearly opaque, so highlighted text uses the text colour
    // meant for light backgrounds.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, alpha (initialAccent, 0xe6));
    setColour (juce::PopupMenu::highlightedTextColourId, textOnLight);
    setColour (juce::TextEditor::highlightColourId, alpha (initialAccent, 0x59));
    setColour (juce::CaretComponent::caretColourId, initialAccent);
}

GlassLookAndFeel::~GlassLookAndFeel() { caps.clear(); }

float GlassLookAndFeel::valueTypeFor (const juce::Component& component)
{
    // A missing property reads as false.
    return (bool) component.getProperties().getWithDefault ("t2TightValue", false) ? 10.5f : 13.5f;
}

const juce::Image& GlassLookAndFeel::capSpriteFor (int size, float scale) { return caps.get (size, scale, accent); }

void GlassLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    const juce::Graphics::ScopedSaveState saved (g);
    const DisabledFade fade (g, button);

    // Inset 2 pixels on every side, clamped at zero for buttons smaller than 4 pixels.
    const juce::Rectangle<float> b (2.0f, 2.0f, juce::jmax (0.0f, (float) button.getWidth() - 4.0f),
                                    juce::jmax (0.0f, (float) button.getHeight() - 4.0f));
    const auto radius = b.getHeight() * 0.5f;
    // The toggled pill is inset 0.6 pixels further than the chip: a 40x20 button gives a chip
    // 36x16 at 2 and a pill 34.8x14.8 at 2.6.
    if (button.getToggleState())
        drawWetPill (g, { 2.6f, 2.6f, juce::jmax (0.0f, b.getWidth() - 1.2f), juce::jmax (0.0f, b.getHeight() - 1.2f) },
                     accent, accentCore, radius, down);
    else
        drawGlassChip (g, b, radius, highlighted, down);

    // The focus ring sits 1.4 pixels outside the chip on each side, with its corner radius grown
    // to match.
    if (button.hasKeyboardFocus (false))
    {
        g.setColour (alpha (accent, 0xa6));
        g.drawRoundedRectangle ({ 0.6f, 0.6f, b.getWidth() + 2.8f, b.getHeight() + 2.8f }, radius + 1.4f, 1.2f);
    }
}

juce::Font GlassLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return brandFont (10.5f, true).withExtraKerningFactor (0.08f);
}

void GlassLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const juce::Graphics::ScopedSaveState saved (g);
    const DisabledFade fade (g, button);

    // 4 pixels of side margin; the text is fitted to one line.
    const juce::Rectangle<int> area (4, 0, juce::jmax (0, button.getWidth() - 8), button.getHeight());
    g.setFont (getTextButtonFont (button, button.getHeight()));
    const auto text = button.getButtonText();
    if (button.getToggleState())
    {
        // On a toggled button a darkened accent copy of the text, one pixel lower, sits under the
        // light text as a shadow.
        g.setColour (alpha (accent.darker (0.55f), 0x8c));
        g.drawFittedText (text, area.withY (1), juce::Justification::centred, 1);
        g.setColour (textOnLight);
        g.drawFittedText (text, area, juce::Justification::centred, 1);
    }
    else
    {
        g.setColour (highlighted ? textHi : textMid);
        g.drawFittedText (text, area, juce::Justification::centred, 1);
    }
}

juce::Font GlassLookAndFeel::getPopupMenuFont() { return brandFont (13.0f, false); }

void GlassLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool down, int, int, int, int,
                                     juce::ComboBox& box)
{
    const juce::Rectangle<float> r (0.8f, 0.8f, juce::jmax (0.0f, (float) width - 1.6f),
                                    juce::jmax (0.0f, (float) height - 1.6f));
    // Hover counts only the box itself, not its children.
    drawGlassChip (g, r, 8.0f, box.isMouseOver (false), down);

    // Focus counts children too, so the ring also shows while a child holds focus.
    if (box.hasKeyboardFocus (true))
    {
        g.setColour (alpha (accent, 0xa6));
        g.drawRoundedRectangle (r, 8.0f, 1.0f);
    }

    // The chevron centre is 14 pixels in from the right edge and half a pixel below the middle;
    // the V is 8 pixels wide and 4.5 tall.
    const juce::Point<float> p (r.getRight() - 14.0f, r.getY() + r.getHeight() * 0.5f + 0.5f);
    juce::Path arrow;
    arrow.startNewSubPath (p.x - 4.0f, p.y - 2.0f);
    arrow.lineTo (p.x, p.y + 2.5f);
    arrow.lineTo (p.x + 4.0f, p.y - 2.0f);
    g.setColour (textDim);
    g.strokePath (arrow, roundStroke (1.6f));
}

juce::Font GlassLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return brandFont (10.5f, true).withExtraKerningFactor (0.06f);
}

void GlassLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Only a label whose direct parent is a slider, such as the one createSliderTextBox makes,
    // gets the value styling; every other label is drawn by the base class.
    const auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
    if (slider == nullptr)
    {
        juce::LookAndFeel_V2::drawLabel (g, label);
        return;
    }
    // While editing, the label's editor shows the text, so nothing is drawn here.
    if (label.isBeingEdited())
        return;
    // Disabled value text is dimmed through its own colour, since this method opens no fade layer.
    g.setColour (disabledHere (label) ? alpha (textHi, 0x66) : textHi);
    g.setFont (brandFont (valueTypeFor (*slider), true));
    g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(), 1);
}

juce::Font GlassLookAndFeel::getLabelFont (juce::Label& label)
{
    if (const auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent()))
        return brandFont (valueTypeFor (*slider), true);
    return label.getFont();
}

void GlassLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minPos, float maxPos, juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    const bool horizontal = style == juce::Slider::LinearHorizontal;
    // Bar and two- or three-value styles fall through to the base drawing.
    if (! horizontal && style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minPos, maxPos, style, slider);
        return;
    }

    const juce::Graphics::ScopedSaveState saved (g);
    const DisabledFade fade (g, slider);

    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    juce::Rectangle<float> track;
    if (horizontal)
    {
        // The track is 5 pixels thick and 8 shorter than the slider, never under 8: a width of 100
        // gives a 92-pixel track starting 4 pixels in.
        const auto length = juce::jmax (8.0f, fw - 8.0f);
        track = { fx + (fw - length) * 0.5f, fy + (fh - 5.0f) * 0.5f, length, 5.0f };
    }
    else
    {
        const auto length = juce::jmax (8.0f, fh - 8.0f);
        track = { fx + (fw - 5.0f) * 0.5f, fy + (fh - length) * 0.5f, 5.0f, length };
    }

    g.setColour (meterTrack);
    g.fillRoundedRectangle (track, 2.5f);
    // A dark line along the top or left edge and a faint light line just past the bottom or right
    // edge give the track a recessed look.
    g.setColour (alpha (juce::Colours::black, 0x73));
    g.fillRect (horizontal ? juce::Rectangle<float> (track.getX() + 1.5f, track.getY(),
                                                     juce::jmax (0.0f, track.getWidth() - 3.0f), 1.2f)
                           : juce::Rectangle<float> (track.getX(), track.getY() + 1.5f, 1.2f,
                                                     juce::jmax (0.0f, track.getHeight() - 3.0f)));
    g.setColour (alpha (juce::Colours::white, 0x0f));
    g.fillRect (horizontal ? juce::Rectangle<float> (track.getX() + 1.5f, track.getBottom() + 0.4f,
                                                     juce::jmax (0.0f, track.getWidth() - 3.0f), 1.0f)
                           : juce::Rectangle<float> (track.getRight() + 0.4f, track.getY() + 1.5f, 1.0f,
                                                     juce::jmax (0.0f, track.getHeight() - 3.0f)));

    float value = 0.0f;
    juce::Rectangle<float> fill;
    if (horizontal)
    {
        // The thumb position is clamped to the track, so neither fill nor thumb leaves it.
        value = juce::jlimit (track.getX(), track.getRight(), sliderPos);
        fill = { track.getX(), track.getY(), value - track.getX(), track.getHeight() };
    }
    else
    {
        value = juce::jlimit (track.getY(), track.getBottom(), sliderPos);
        // A vertical fill runs from the thumb down to the track's bottom.
        fill = { track.getX(), value, track.getWidth(), track.getBottom() - value };
    }
    // A fill of 1 pixel or less is skipped, so the minimum shows no glow stub.
    if ((horizontal ? fill.getWidth() : fill.getHeight()) > 1.0f)
    {
        // A faint accent halo 2 pixels wider, then the fill itself with a gradient from
        // bottom-left to top-right.
        g.setColour (alpha (accent, 0x33));
        g.fillRoundedRectangle (fill.expanded (2.0f), 4.5f);
        g.setGradientFill ({ accent, fill.getX(), fill.getBottom(), accentCore, fill.getRight(), fill.getY(), false });
        g.fillRoundedRectangle (fill, 2.5f);
    }

    const auto cross = horizontal ? height : width;
    // The cap follows the cross size up to 24: cross 30 gives 20, cross 16 gives 12, and anything
    // thinner a fixed 12.
    const auto capSize = cross >= 16 ? juce::jmin (cross, 24) - 4 : 12;
    const auto scale = pixelScale (g);
    const juce::Point<float> thumb =
        horizontal ? juce::Point<float> (value, track.getCentreY()) : juce::Point<float> (track.getCentreX(), value);
    drawSpriteCentred (g, capSpriteFor (capSize, scale), scale, thumb);

    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (alpha (textHi, 0xa6));
        g.drawRoundedRectangle ({ fx + 1.0f, fy + 1.0f, juce::jmax (0.0f, fw - 2.0f), juce::jmax (0.0f, fh - 2.0f) },
                                4.0f, 1.2f);
    }

    // The thumb mark spans 0.21 cap sizes each way: 4.2 pixels for a 20-pixel cap.
    const auto t = 0.21f * (float) capSize;
    g.setColour (alpha (textHi, 0xeb));
    if (horizontal)
        g.drawLine (thumb.x, thumb.y - t, thumb.x, thumb.y + t, 1.6f);
    else
        g.drawLine (thumb.x - t, thumb.y, thumb.x + t, thumb.y, 1.6f);
}

void GlassLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                         float startAngle, float endAngle, juce::Slider& slider)
{
    const juce::Graphics::ScopedSaveState saved (g);
    const DisabledFade fade (g, slider);

    const auto scale = pixelScale (g);
    // A 6-pixel margin on each side; the knob fills the largest centred square in what remains.
    const auto areaW = juce::jmax (0.0f, (float) width - 12.0f);
    const auto areaH = juce::jmax (0.0f, (float) height - 12.0f);
    const auto k = juce::jmin (areaW, areaH);
    const auto r = k * 0.5f;
    const auto arcRadius = juce::jmax (0.0f, r - 4.5f);
    const auto capRadius = 0.66f * arcRadius;
    // For a 100x100 slider: k is 88, r 44, the arc radius 39.5, the cap radius about 26.1 and the
    // cap sprite 52 pixels; the cap is never below 10.
    const auto capSize = juce::jmax (10, juce::roundToInt (2.0f * capRadius));

    const juce::Point<float> origin ((float) x + (areaW - k) * 0.5f + 6.0f, (float) y + (areaH - k) * 0.5f + 6.0f);
    const auto centre = origin + juce::Point<float> (r, r);

    drawSpriteCentred (g, capSpriteFor (capSize, scale), scale, centre);

    const bool focused = slider.hasKeyboardFocus (true);
    if (focused || slider.isMouseOverOrDragging())
    {
        g.setColour (alpha (textHi, focused ? 0xa6 : 0x40));
        g.drawEllipse (origin.x - 1.0f, origin.y - 1.0f, k + 2.0f, k + 2.0f, focused ? 1.3f : 0.8f);
    }

    // Ticks need at least 10.5 pixels between cap and arc, which holds from an arc radius of about
    // 30.9; the 100x100 example has 13.4.
    if (arcRadius - capRadius >= 10.5f)
    {
        const auto inner = capRadius + 2.5f;
        // Ticks run from 2.5 pixels outside the cap to at most 5.8 outside it, staying at least 5
        // inside the arc.
        const auto outer = juce::jmin (arcRadius - 5.0f, capRadius + 5.8f);
        // Twenty-one ticks evenly spaced from start to end angle; every fifth, at 0, 25, 50, 75
        // and 100 percent, is brighter.
        for (int i = 0; i <= 20; ++i)
        {
            const auto angle = startAngle + (float) i * (endAngle - startAngle) / 20.0f;
            g.setColour (alpha (textFaint, i % 5 == 0 ? 0x8c : 0x52));
            g.drawLine ({ onCircle (centre, inner, angle), onCircle (centre, outer, angle) }, 1.0f);
        }
    }

    g.setColour (alpha (line, 0xe6));
    g.strokePath (arcPath (centre, arcRadius, startAngle, endAngle), roundStroke (1.6f));

    const auto valueAngle = startAngle + proportion * (endAngle - startAngle);
    // Below 0.4 percent the value arc is skipped, so the minimum shows no tiny stroke.
    if (proportion > 0.004f)
    {
        const auto valueArc = arcPath (centre, arcRadius, startAngle, valueAngle);
        g.setColour (alpha (accent, 0x29));
        // A wide faint stroke under a 3-pixel gradient stroke gives the value arc a glow.
        g.strokePath (valueArc, roundStroke (9.0f));
        g.setGradientFill ({ accent, centre.x - arcRadius, centre.y + arcRadius, accentCore, centre.x + arcRadius,
                             centre.y - arcRadius, false });
        g.strokePath (valueArc, roundStroke (3.0f));
    }

    g.setColour (alpha (textHi, 0xeb));
    // The pointer on the cap runs from 45 to 88 percent of the cap radius at the value angle.
    g.drawLine ({ onCircle (centre, 0.45f * capRadius, valueAngle), onCircle (centre, 0.88f * capRadius, valueAngle) },
                2.0f);

    const auto dot = onCircle (centre, arcRadius, valueAngle);
    g.setColour (alpha (accentCore, 0x59));
    // A 9-pixel halo and a 4.2-pixel core mark the value's end on the arc.
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (dot));
    g.setColour (accentCore);
    g.fillEllipse (juce::Rectangle<float> (4.2f, 4.2f).withCentre (dot));
}

juce::Label* GlassLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The base class builds the label and the slider owns it; only its colours and centring change
    // here.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, textHi);
    label->setColour (juce::Label::backgroundColourId, clear);
    label->setColour (juce::Label::outlineColourId, clear);
    // The chip background and an accent outline show only while the value is being typed.
    label->setColour (juce::Label::backgroundWhenEditingColourId, chip);
    label->setColour (juce::Label::outlineWhenEditingColourId, alpha (accent, 0x99));
    return label;
}
} // namespace tessel2::glass
