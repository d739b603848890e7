// The art knob's look: a cached picture of chassis, groove, filmstrip frame, ring light and lens
// lights at the display's pixel density, with the label and mark texts drawn live on top.
#include "ui/controls/KnobA.h"

#include "toolkit/ImageBlit.h"
#include "ui/art/ArtDrawing.h"
#include "ui/art/Store.h"
#include "ui/controls/LightMaps.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

#include <algorithm>
#include <cmath>

namespace vesk::ui::obj
{
namespace
{
int roundEven (float x) { return (int) std::nearbyint (x); }

// A box filter of 2 × radius + 1 samples along rows (step 1) or columns (step width), the edge
// samples repeated.
void boxBlur (std::vector<float>& values, int width, int height, int radius, bool alongRows)
{
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const size_t stride = alongRows ? 1 : (size_t) width;
    // A separate buffer is needed because the running sum still reads the samples at i - radius;
    // writing blurred values back in place would feed them into later sums.
    std::vector<float> line ((size_t) length);
    const float norm = 1.0f / (float) (2 * radius + 1);
    for (int l = 0; l < lines; ++l)
    {
        // Rows start at l × width and step by 1; columns start at l and step by width.
        float* first = values.data() + (alongRows ? (size_t) l * (size_t) width : (size_t) l);
        // Indices outside 0..length-1 are clamped, which repeats the edge samples.
        const auto at = [&] (int i) { return first[(size_t) juce::jlimit (0, length - 1, i) * stride]; };
        // With radius 1 on [a, b, c, d], the first window is a + a + b, so line[0] = (2a + b) / 3.
        // The next step adds c and drops a, giving a + b + c.
        float sum = 0.0f;
        for (int i = -radius; i <= radius; ++i)
            sum += at (i);
        for (int i = 0; i < length; ++i)
        {
            line[(size_t) i] = sum * norm;
            sum += at (i + radius + 1) - at (i - radius);
        }
        for (int i = 0; i < length; ++i)
            first[(size_t) i * stride] = line[(size_t) i];
    }
}

} // namespace

// With a knob rectangle, the picture covers the groove art's frame around it. Otherwise the dial
// grows by a quarter of its width on every side, so a 40 × 40 dial at (100, 100) gives (90, 90,
// 60, 60). The quarter comes from the width for both axes.
juce::Rectangle<int> KnobA::designArtRect() const
{
    if (! spec.knobRect.isEmpty())
        return art::frameAround (grooveName(), spec.knobRect.toFloat()).getSmallestIntegerContainer();
    const auto& d = spec.dialRect;
    const int q = d.getWidth() / 4;
    return { d.getX() - q, d.getY() - q, std::max (0, d.getWidth() + 2 * q), std::max (0, d.getHeight() + 2 * q) };
}

// The pixel scale plays no part: the cover is the art rectangle itself, or nothing when it is
// empty.
juce::RectangleList<int> KnobA::opaqueCover (float)
{
    // The picture is an RGB image landing on the art rectangle whenever there is one (see below).
    return artRect.isEmpty() ? juce::RectangleList<int>() : juce::RectangleList<int> (artRect);
}

// A non-negative "t2ForceState" property overrides the pointer state: 2 is pressed, 1 is hover and
// 0 is rest.
void KnobA::paint (juce::Graphics& g)
{
    int pointerState = -1;
    if (const auto* forced = getProperties().getVarPointer ("t2ForceState"))
        pointerState = (int) *forced;
    if (pointerState < 0)
    {
        if (slider != nullptr && (slider->isMouseButtonDown() || slider->dragActive))
            pointerState = 2;
        else if (slider != nullptr && slider->isMouseOverOrDragging())
            pointerState = 1;
        else
            pointerState = 0;
    }
    const bool pressed = pointerState >= 2;
    const bool hover = pointerState == 1;
    const bool lit = sectionOn && ! dimmed;
    const double p = slider != nullptr ? slider->valueToProportionOfLength (slider->getValue()) : 0.0;
    const float v = (float) juce::jlimit (0.0, 1.0, p);
    // The value sweeps 270 degrees centred on the top: 0 gives -135, 0.5 gives 0 and 1 gives 135.
    const float angle = v * 270.0f - 135.0f;

    // Dimmed knobs and values that isOff accepts get no ring light. A section that is off but not
    // dimmed keeps the 0.25 rest level. Otherwise heatGlow can lift the pointer or warm level but
    // never lower it.
    float ringLevel = 0.25f;
    if (dimmed || (spec.isOff && slider != nullptr && spec.isOff ((float) slider->getValue())))
        ringLevel = 0.0f;
    else if (sectionOn)
        ringLevel = std::max (pressed ? 1.0f : hover ? 0.85f : warm ? 0.7f : 0.25f, heatGlow);

    // Lens light exists only when lit. It is the larger of lensGain × p snapped to twentieths and
    // the pointer level. For example, gain 0.5 and p 0.33 give round(3.3) / 20 = 0.15.
    float lensLevel = 0.0f;
    if (lit)
        lensLevel = std::max ({ 0.0f, std::round (spec.lensGain * (float) p * 20.0f) / 20.0f,
                                pressed ? 1.0f
                                : hover ? 0.25f
                                        : 0.0f });

    if (! artRect.isEmpty())
    {
        float ps = g.getInternalContext().getPhysicalPixelScaleFactor();
        // The negated comparison also catches NaN, so any scale below 1 or not finite falls back
        // to 1.
        if (! (ps >= 1.0f) || ! std::isfinite (ps))
            ps = 1.0f;
        // The frame's place is looked up in the art only when the value or the dial moved.
        const auto dial = toLocal (spec.dialRect);
        const auto* store = art::Store::getInstance();
        // A new store instance, a new value or a moved dial invalidates the memoised frame place.
        if (stripMemo.store != store || stripMemo.value != v || stripMemo.dial != dial)
        {
            int found = 0;
            const auto rect =
                art::stripRect (frameBase(), v, dial.toFloat().getCentre(), (float) dial.getWidth(), found);
            stripMemo = { store, v, dial, rect, found };
        }
        const auto strip = stripMemo.rect;
        const int frame = stripMemo.frame;
        // The key quantises its inputs, so small moves reuse the picture. An angle of 37.3 becomes
        // 149 quarter degrees, and a ring level of 0.85 becomes 34 fortieths.
        const ArtKey key {
            frame,  roundEven (angle * 4.0f), roundEven (ringLevel * 40.0f), roundEven (lensLevel * 40.0f), sectionOn,
            artRect
        };
        // The picture is rebuilt when it is missing, when the key changes, or when the display's
        // pixel density changes.
        if (! cacheImage.isValid() || ! (artKey == key) || ! juce::approximatelyEqual (cachePixelScale, ps))
        {
            artKey = key;
            cacheKey = juce::String (key.frame) + "|" + juce::String (key.angle) + "|" + juce::String (key.ring) + "|" +
                       juce::String (key.lens) + "|" + (key.sectionOn ? "1" : "0") + "|" + key.area.toString();
            cachePixelScale = ps;
            renderCache (strip, frame, angle, ringLevel, lensLevel, ps);
        }
        g.setOpacity (1.0f);
        // The image holds ps pixels per component pixel, so scaling by 1 / ps and moving it to the
        // art rectangle's corner lays it back on that rectangle.
        tessel2::drawImage (
            g, cacheImage,
            juce::AffineTransform::scale (1.0f / ps).translated ((float) artRect.getX(), (float) artRect.getY()));
    }

    if (valueText != nullptr)
    {
        // The furnace colour shows only for a big value that is pressed while lit. The value line
        // is repainted only when its colour really changes.
        const auto colour = spec.bigValue && pressed && lit ? vesk::theme::furnace
                            : dimmed                        ? vesk::theme::textDim
                                                            : vesk::theme::textHi;
        if (valueText->valueColour != colour)
        {
            valueText->valueColour = colour;
            valueText->repaint();
        }
    }

    if (! spec.labelRect.isEmpty())
    {
        KeptTextKey key;
        key.text = spec.label;
        key.colour = dimmed ? vesk::theme::textDim.withAlpha ((juce::uint8) 0xcc) : spec.labelColour;
        key.font = type::regular (spec.labelHeight * scale);
        key.area = toLocal (spec.labelRect).toFloat();
        key.flags = spec.labelJustification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred;
        paintKeptText (g, labelText, key, getLocalBounds(), cacheText);
    }

    // Each mark keeps its own KeptText by index; without a parameter no marks are drawn, so none
    // are kept.
    markTexts.resize (parameter != nullptr ? spec.marks.size() : 0);
    if (! spec.marks.empty() && parameter != nullptr)
    {
        const auto font = type::regular (11.0f * scale);
        for (size_t i = 0; i < spec.marks.size(); ++i)
        {
            const auto& [value, text] = spec.marks[i];
            const float m = parameter->convertTo0to1 ((float) value);
            KeptTextKey key;
            key.text = text;
            key.font = font;
            // A mark brightens when the knob sits within 0.02 of it, as with p 0.51 against a mark
            // at 0.5.
            key.colour = lit && std::abs ((float) p - m) < 0.02f ? vesk::theme::textMid : vesk::theme::textDim;
            key.area = toLocal (markRect1x (m, text)).toFloat();
            key.flags = juce::Justification::centred;
            paintKeptText (g, markTexts[i], key, getLocalBounds(), cacheText);
        }
    }
}

// Builds the picture at ps image pixels per component pixel: chassis, groove, filmstrip frame,
// then ring and lens lights added straight into its pixels.
void KnobA::renderCache (juce::Rectangle<float> strip, int frame, float angle, float ringLevel, float lensLevel,
                         float ps)
{
    const auto groove = spec.knobRect.isEmpty() ? juce::Rectangle<float>()
                                                : art::frameAround (grooveName(), toLocal (spec.knobRect).toFloat());
    // The chassis (or the satin ground) fills the whole picture, so it is opaque: an RGB image, which
    // the renderer copies where it would blend an ARGB one pixel by pixel.
    juce::Image image (juce::Image::RGB, std::max (1, (int) std::ceil ((float) artRect.getWidth() * ps)),
                       std::max (1, (int) std::ceil ((float) artRect.getHeight() * ps)), true);
    bool drawn = false;
    {
        juce::Graphics ig (image);
        // Maps the knob's local coordinates into image pixels, with the art rectangle's corner at
        // the origin.
        ig.addTransform (
            juce::AffineTransform::translation ((float) -artRect.getX(), (float) -artRect.getY()).scaled (ps));
        frame::chassis::paintUnder (ig, *this);
        if (! groove.isEmpty())
            art::drawInRect (ig, grooveName(), groove);
        if (! strip.isEmpty())
            drawn = art::drawInRect (ig, art::Store::frameName (frameBase(), frame), strip);
        // When there is no strip place or the frame fails to draw, a titanium disc stands in on
        // the dial, and no lens lights follow.
        if (! drawn)
        {
            const auto dial = toLocal (spec.dialRect).toFloat();
            ig.setColour (vesk::theme::titanium);
            if (dial.getWidth() / 2.0f > 0.0f)
                ig.fillRoundedRectangle (dial, dial.getWidth() / 2.0f);
            else
                ig.fillRect (dial);
        }
    }
    // The Graphics context above closed at the end of its block before the lights below write into
    // the image's pixels.
    cacheImage = image;

    const float start = spec.bipolar ? 0.0f : -135.0f;
    // No ring is drawn when the knob rests within 0.75 degrees of the arc's start, such as a
    // bipolar knob at its centre.
    if (! groove.isEmpty() && ringLevel > 0.0f && std::abs (angle - start) >= 0.75f)
        addRingLight (groove, angle, ringLevel, ps);

    if (sectionOn && drawn)
    {
        // The strip's place, moved into image pixels.
        const juce::Rectangle<int> lens (roundEven ((strip.getX() - (float) artRect.getX()) * ps),
                                         roundEven ((strip.getY() - (float) artRect.getY()) * ps),
                                         roundEven (strip.getWidth() * ps), roundEven (strip.getHeight() * ps));
        // The idle and lit lens lights crossfade: at level 0.25 the idle one gets 0.75 and the lit
        // one 0.25; at 1 only the lit one shows.
        if (lensLevel < 1.0f)
            art::addNamedLight (cacheImage, art::Store::frameName (frameBase() + "_lensidle", frame), lens, ps,
                                juce::Colours::white, 1.0f - lensLevel);
        if (lensLevel > 0.0f)
            art::addNamedLight (cacheImage, art::Store::frameName (frameBase() + "_lens", frame), lens, ps,
                                juce::Colours::white, lensLevel);
    }
}

void KnobA::addRingLight (juce::Rectangle<float> groove, float angle, float ringLevel, float ps)
{
    // Floor and ceiling widen the groove to whole image pixels, so the ring map covers it fully.
    const int left = (int) std::floor ((groove.getX() - (float) artRect.getX()) * ps);
    const int top = (int) std::floor ((groove.getY() - (float) artRect.getY()) * ps);
    const int right = (int) std::ceil ((groove.getRight() - (float) artRect.getX()) * ps);
    const int bottom = (int) std::ceil ((groove.getBottom() - (float) artRect.getY()) * ps);
    const int rw = right - left, rh = bottom - top;
    if (rw <= 0 || rh <= 0)
        return;
    const auto map = art::Store::getInstance()->prescaled (grooveName() + "_ring", rw, rh, ps);
    if (! map.isValid())
        return;
    auto mono = light::decodeMono (map);
    const size_t count = (size_t) rw * (size_t) rh;
    // A decoded map whose size does not match the box leaves the picture without a ring.
    if (mono.size() != count)
        return;

    // The tiny starting peak keeps an all-zero map from dividing by zero.
    float peak = 0.000001f;
    for (float s : mono)
        peak = std::max (peak, s);
    std::vector<float> shape (count);
    // The shape saturates at 35% of the peak. After the blur it holds the glow to the ring's
    // footprint with a soft edge.
    for (size_t i = 0; i < count; ++i)
        shape[i] = std::min (1.0f, mono[i] / (0.35f * peak));

    // The angle of each pixel is kept between calls and recomputed only when the pixel count
    // changes. It reads 0 at the top, 90 to the right and ±180 at the bottom.
    if (angleMap.size() != count)
    {
        angleMap.resize (count);
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                angleMap[(size_t) (y * rw + x)] = juce::radiansToDegrees (
                    std::atan2 ((float) x + 0.5f - (float) rw / 2.0f, (float) rh / 2.0f - ((float) y + 0.5f)));
    }

    // The start of the arc is cut sharply; its moving end fades out over 3 degrees.
    const float start = spec.bipolar ? 0.0f : -135.0f;
    // For a plain knob at 45, the arc spans -135..45 and fades to nothing by 48. For a bipolar
    // knob at -60, it spans -60..0 and fades below -60 down to -63.
    const float lo = std::min (angle, start), hi = std::max (angle, start);
    const bool runsLeft = angle < start;
    for (size_t i = 0; i < count; ++i)
    {
        if (! (mono[i] > 0.0f))
            continue;
        const float a = angleMap[i];
        float weight = 1.0f;
        if (runsLeft)
            weight = a > hi ? 0.0f : a < lo ? std::max (0.0f, 1.0f - (lo - a) / 3.0f) : 1.0f;
        else
            weight = a < lo ? 0.0f : a > hi ? std::max (0.0f, 1.0f - (a - hi) / 3.0f) : 1.0f;
        mono[i] *= weight;
    }
    // The sharp arc goes in first at the full ring level.
    light::addMono (cacheImage, { left, top }, mono.data(), rw, rh, vesk::theme::furnace, ringLevel);

    // The radius is about 3 design pixels. Two passes of row and column box blur approach a
    // Gaussian glow.
    const int radius = std::max (1, roundEven (3.0f * ps));
    for (int pass = 0; pass < 2; ++pass)
    {
        boxBlur (mono, rw, rh, radius, true);
        boxBlur (mono, rw, rh, radius, false);
    }
    for (size_t i = 0; i < count; ++i)
        mono[i] *= shape[i];
    // The glow is added on top at 0.45 of the ring level.
    light::addMono (cacheImage, { left, top }, mono.data(), rw, rh, vesk::theme::furnace, ringLevel * 0.18f * 2.5f);
}
} // namespace vesk::ui::obj
