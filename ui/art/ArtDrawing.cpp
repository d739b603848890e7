// Art drawing: exact-size blits, content framing, filmstrip placement, three-slices, key margins and lights.
#include "ui/art/ArtDrawing.h"
#include "toolkit/ImageBlit.h"
#include "ui/art/ImageDecode.h"

#include <cmath>
#include <limits>
#include <optional>

namespace vesk::ui::art
{
namespace
{
// True only when all four numbers are finite; otherwise the geometry functions below give their
// neutral answer.
bool isFinite (juce::Rectangle<float> r)
{
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) &&
           std::isfinite (r.getHeight());
}

// A device-pixel count, rounded halves to even; nothing when it cannot be an image side.
std::optional<int> devicePixels (double units)
{
    // Rounds to nearest, with halves to even in the default mode: 100.5 gives 100 and 101.5 gives
    // 102. NaN, infinities, negatives and sides above maxImageSide give nothing.
    const auto rounded = std::nearbyint (units);
    if (! std::isfinite (rounded) || rounded < 0.0 || rounded > (double) maxImageSide)
        return std::nullopt;
    return (int) rounded;
}

// Linear light added to a picture pixel, back through the table. The sum is clamped as a float, so a large
// gain saturates instead of overflowing the index.
juce::uint8 addLinear (const Store& store, float light, juce::uint8 picture)
{
    // The linear sum is scaled to the table's 0..4095 index, with 0.5 added for rounding: a sum of
    // 0.5 gives index 2048.
    const auto sum = (light + store.srgbToLinear[picture]) * 4095.0f + 0.5f;
    return store.linearToSrgb[(size_t) juce::jlimit (0.0f, 4095.0f, sum)]; // not negative: truncation is floor
}

// The light's pixel (0, 0) sits at lightOffset in picture coordinates, so picture (x, y) reads
// light (x - offset.x, y - offset.y); the caller has clipped region to both images.
template <typename LightPixel, typename PicturePixel>
void addLight (const Store& store, const juce::Image::BitmapData& light, const juce::Image::BitmapData& picture,
               juce::Rectangle<int> region, juce::Point<int> lightOffset, const float (&tint)[3])
{
    for (int y = region.getY(); y < region.getBottom(); ++y)
    {
        const auto* lightPixel = light.getPixelPointer (region.getX() - lightOffset.x, y - lightOffset.y);
        auto* picturePixel = picture.getPixelPointer (region.getX(), y);
        for (int x = region.getX(); x < region.getRight();
             ++x, lightPixel += light.pixelStride, picturePixel += picture.pixelStride)
        {
            auto source = *reinterpret_cast<const LightPixel*> (lightPixel);
            source.unpremultiply();
            const auto r = source.getRed(), g = source.getGreen(), b = source.getBlue();
            // A black light pixel adds nothing, so the picture pixel skips the round trip through
            // both tables, which need not give back the same byte.
            if (r == 0 && g == 0 && b == 0)
                continue;
            auto* target = reinterpret_cast<PicturePixel*> (picturePixel);
            auto colour = *target;
            // Light is added to the unpremultiplied colour, the alpha is written back as it was
            // read, and the pixel is premultiplied again; PixelRGB reports an opaque alpha.
            colour.unpremultiply();
            const auto alpha = colour.getAlpha();
            colour.setARGB (alpha, addLinear (store, store.srgbToLinear[r] * tint[0], colour.getRed()),
                            addLinear (store, store.srgbToLinear[g] * tint[1], colour.getGreen()),
                            addLinear (store, store.srgbToLinear[b] * tint[2], colour.getBlue()));
            colour.premultiply();
            *target = colour;
        }
    }
}

template <typename LightPixel>
void addLightInto (const Store& store, const juce::Image::BitmapData& light, const juce::Image::BitmapData& picture,
                   juce::Rectangle<int> region, juce::Point<int> lightOffset, const float (&tint)[3])
{
    if (picture.pixelFormat == juce::Image::ARGB)
        addLight<LightPixel, juce::PixelARGB> (store, light, picture, region, lightOffset, tint);
    else if (picture.pixelFormat == juce::Image::RGB)
        addLight<LightPixel, juce::PixelRGB> (store, light, picture, region, lightOffset, tint);
}
} // namespace

// A contract size wins. Otherwise a master 200 by 100 pixels at density 2 gives 100 by 50; a
// missing image or a density that is not positive gives zero.
ArtSize size1x (Store& store, const juce::String& name)
{
    if (const auto& size = store.contract (name).size1x)
        return *size;
    const auto master = store.master (name, 2.0f);
    if (master.image.isValid() && master.density > 0.0f)
        return { (float) master.image.getWidth() / master.density, (float) master.image.getHeight() / master.density };
    return {};
}

bool drawInRect (Store& store, juce::Graphics& g, const juce::String& name, juce::Rectangle<float> target)
{
    // Values below 1, NaN and infinity all become 1; the negated test catches NaN, which fails
    // every comparison.
    auto scale = (double) g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! (scale >= 1.0) || ! std::isfinite (scale))
        scale = 1.0;
    // Example at scale 2: x 10.3 and width 40.2 give an image 80 device pixels wide (80.4 rounded)
    // and a corner at round(20.6) / 2 = 10.5, which lies on a whole device pixel.
    const auto width = devicePixels (target.getWidth() * scale);
    const auto height = devicePixels (target.getHeight() * scale);
    const auto x0 = std::round (target.getX() * scale) / scale;
    const auto y0 = std::round (target.getY() * scale) / scale;
    // A corner this far out is never on screen, and the renderer's integer edge tables cannot take it.
    constexpr double farthest = 1 << 24;
    if (! width || ! height || ! (std::abs (x0 * scale) < farthest) || ! (std::abs (y0 * scale) < farthest))
        return false;
    // The image is made for exactly width by height device pixels; the transform below shrinks it
    // by 1 / scale onto the snapped corner.
    const auto image = store.prescaled (name, *width, *height, (float) scale);
    if (! image.isValid())
        return false;
    // Set before the clip test, so the opacity ends at 1 even when nothing is drawn.
    g.setOpacity (1.0f);
    // One image pixel on one device pixel: no resampling happens while drawing.
    if (! g.isClipEmpty())
        tessel2::drawImage (g, image,
                            juce::AffineTransform::scale ((float) (1.0 / scale)).translated ((float) x0, (float) y0));
    return true;
}

juce::Rectangle<float> frameAround (Store& store, const juce::String& name, juce::Rectangle<float> content)
{
    // The search starts from the full name and cuts off the last '_' part each time:
    // 'knob_big_lit' tries itself, then 'knob_big', then 'knob'. The size below is still taken
    // from the full name.
    const Contract* geometry = nullptr;
    for (auto candidate = name; candidate.isNotEmpty() && geometry == nullptr;)
    {
        geometry = store.findContract (candidate);
        const auto cut = candidate.lastIndexOfChar ('_');
        if (cut < 0)
            break;
        candidate = candidate.substring (0, cut);
    }
    const auto size = size1x (store, name);
    if (size.width <= 0.0f || size.height <= 0.0f || geometry == nullptr)
        return content;

    juce::Rectangle<float> inner;
    // An inner rectangle wins over a uniform margin; with neither, the content comes back
    // unchanged.
    if (geometry->innerRect1x)
        inner = *geometry->innerRect1x;
    else if (const auto m = geometry->margin1x; m > 0.0f)
        inner = { m, m, size.width - 2 * m, size.height - 2 * m };
    else
        return content;
    if (inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
        return content;

    // Each axis scales on its own. Example: a 100 by 60 piece with margin 10 has inner 10, 10, 80,
    // 40; content 0, 0, 160, 40 gives kx 2, ky 1 and a frame at -20, -10, 200 by 60.
    const auto kx = content.getWidth() / inner.getWidth();
    const auto ky = content.getHeight() / inner.getHeight();
    const juce::Rectangle<float> result (content.getX() - inner.getX() * kx, content.getY() - inner.getY() * ky,
                                         size.width * kx, size.height * ky);
    return isFinite (result) ? result : content;
}

juce::Rectangle<float> stripRect (Store& store, const juce::String& name, float value, juce::Point<float> centre,
                                  float diameter, int& frame)
{
    const auto& strip = store.contract (name);
    // last is 0 when the contract gives fewer than two frames. With 11 frames, 0.25 gives
    // round(2.5) = 3; -1 and 2 clamp to 0 and 10; NaN gives 0.
    const auto last = std::max (strip.frames, 1) - 1;
    const auto wanted = std::isnan (value) ? 0.0 : std::round ((double) value * last); // halves away from zero
    frame = (int) juce::jlimit (0.0, (double) last, wanted);

    const auto size = size1x (store, Store::frameName (name, frame));
    if (! (size.width > 0.0f))
        return {};
    // The 0.001 floor keeps a zero or negative contentFrac from dividing by zero. Example: width
    // 200, contentFrac 0.5 and diameter 50 give k 0.5 and a 100-wide rectangle with its anchor on
    // centre.
    const auto q = std::max (strip.contentFrac * size.width, 0.001f);
    const auto k = diameter / q;
    const auto width = size.width * k, height = size.height * k;
    const juce::Rectangle<float> result (centre.x - strip.anchor.x * width, centre.y - strip.anchor.y * height, width,
                                         height);
    return isFinite (result) ? result : juce::Rectangle<float>();
}

bool drawThreeSlice (Store& store, juce::Graphics& g, const juce::String& pattern, juce::Rectangle<float> target)
{
    // 'bar' gives 'bar_left'; 'bar_{part}_on' gives 'bar_left_on'.
    const auto partName = [&] (const char* part)
    { return pattern.contains ("{part}") ? pattern.replace ("{part}", part) : pattern + "_" + part; };
    const auto left = partName ("left"), mid = partName ("mid"), right = partName ("right");
    const auto leftSize = size1x (store, left), midSize = size1x (store, mid), rightSize = size1x (store, right);
    if (! (leftSize.width > 0.0f && midSize.width > 0.0f && rightSize.width > 0.0f))
        return false;

    // Both ends scale by the left piece's height ratio, with its height floored at 1, and round to
    // whole units. Example: left 12 by 30, right 10 by 30, target 100 by 15: k 0.5, ends 6 and 5,
    // middle 89.
    const auto k = target.getHeight() / std::max (leftSize.height, 1.0f);
    const auto leftWidth = std::round (leftSize.width * k);
    const auto rightWidth = std::round (rightSize.width * k);
    const auto x = target.getX(), y = target.getY(), h = target.getHeight(), end = x + target.getWidth();
    drawInRect (store, g, left, { x, y, std::max (leftWidth, 0.0f), h });
    // Clamped at zero, so a target narrower than both ends gets overlapping ends and an empty
    // middle.
    drawInRect (store, g, mid,
                { x + leftWidth, y, std::max (std::max (end - (x + leftWidth), 0.0f) - rightWidth, 0.0f), h });
    drawInRect (store, g, right, { end - rightWidth, y, std::max (rightWidth, 0.0f), h });
    return true;
}

int keyMargin (Store& store, const juce::String& name, float contentHeight)
{
    const auto m = store.contract (name).margin1x;
    const auto size = size1x (store, name);
    if (m <= 0.0f || 2 * m >= size.height)
        return 0;
    // Margins scale with the content: a key 40 high with margin 5 has content 30, so content
    // height 60 gives 60 * 5 / 30 = 10. The guard above keeps that divisor positive.
    const auto margin = std::nearbyint ((double) contentHeight * m / (size.height - 2 * m)); // halves to even
    if (! std::isfinite (margin))
        return 0;
    // Clamped before the cast, since casting an out-of-range double to int is undefined.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                               margin);
}

void addNamedLight (Store& store, juce::Image& picture, const juce::String& lightName, juce::Rectangle<int> area,
                    float displayScale, juce::Colour tint, float gain)
{
    // Made at the area's size, so light pixels and picture pixels pair one to one.
    const auto light = store.prescaled (lightName, area.getWidth(), area.getHeight(), displayScale);
    if (! light.isValid() || ! picture.isValid() || ! (gain > 0.0f) || ! std::isfinite (gain))
        return;
    // Clipped to the picture and to the light's actual size, while the light is still read from
    // the unclipped corner, so an area partly off the picture shows only its visible part.
    const auto region =
        juce::Rectangle<int>::leftTopRightBottom (std::max (area.getX(), 0), std::max (area.getY(), 0),
                                                  std::min (area.getX() + light.getWidth(), picture.getWidth()),
                                                  std::min (area.getY() + light.getHeight(), picture.getHeight()));
    if (region.isEmpty())
        return;
    // Tint and gain fold into one linear multiplier per channel.
    const float tintLinear[3] = { store.srgbToLinear[tint.getRed()] * gain, store.srgbToLinear[tint.getGreen()] * gain,
                                  store.srgbToLinear[tint.getBlue()] * gain };
    const juce::Image::BitmapData lightPixels (light, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData picturePixels (picture, juce::Image::BitmapData::readWrite);
    // Dispatches on the light's format, then on the picture's; a light in any other format adds
    // nothing.
    if (lightPixels.pixelFormat == juce::Image::ARGB)
        addLightInto<juce::PixelARGB> (store, lightPixels, picturePixels, region, area.getPosition(), tintLinear);
    else if (lightPixels.pixelFormat == juce::Image::RGB)
        addLightInto<juce::PixelRGB> (store, lightPixels, picturePixels, region, area.getPosition(), tintLinear);
}

bool drawInRect (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> target)
{
    return drawInRect (*Store::getInstance(), g, name, target);
}

juce::Rectangle<float> frameAround (const juce::String& name, juce::Rectangle<float> content)
{
    return frameAround (*Store::getInstance(), name, content);
}

juce::Rectangle<float> stripRect (const juce::String& name, float value, juce::Point<float> centre, float diameter,
                                  int& frame)
{
    return stripRect (*Store::getInstance(), name, value, centre, diameter, frame);
}

bool drawThreeSlice (juce::Graphics& g, const juce::String& pattern, juce::Rectangle<float> target)
{
    return drawThreeSlice (*Store::getInstance(), g, pattern, target);
}

int keyMargin (const juce::String& name, float contentHeight)
{
    return keyMargin (*Store::getInstance(), name, contentHeight);
}

void addNamedLight (juce::Image& picture, const juce::String& lightName, juce::Rectangle<int> area, float displayScale,
                    juce::Colour tint, float gain)
{
    addNamedLight (*Store::getInstance(), picture, lightName, area, displayScale, tint, gain);
}

ArtSize size1x (const juce::String& name) { return size1x (*Store::getInstance(), name); }
} // namespace vesk::ui::art
