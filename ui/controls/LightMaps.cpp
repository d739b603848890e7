// Light maps: decoding and adding in linear light through the art store's sRGB tables.
#include "ui/controls/LightMaps.h"

#include "ui/art/Store.h"

#include <cmath>

namespace vesk::ui::obj::light
{
namespace
{
// The green channel of a colour pixel; the one channel of a single-channel pixel.
template <typename Pixel> juce::uint8 mapByte (const Pixel& pixel) { return pixel.getGreen(); }
// A single-channel pixel has only alpha, so its one byte is read through getAlpha.
template <> juce::uint8 mapByte (const juce::PixelAlpha& pixel) { return pixel.getAlpha(); }

// Fills out, which must already hold width × height values, row by row; each byte indexes the
// store's sRGB-to-linear table. Pixels are stepped by pixelStride, so the loop follows the
// bitmap's real layout for every format.
template <typename Pixel>
void decodeRows (const juce::Image::BitmapData& data, const art::Store& store, std::vector<float>& out)
{
    for (int y = 0; y < data.height; ++y)
    {
        const auto* pixel = data.getLinePointer (y);
        // Output rows are packed at the image width, independent of the bitmap's line stride.
        auto* row = out.data() + (size_t) y * (size_t) data.width;
        for (int x = 0; x < data.width; ++x, pixel += data.pixelStride)
            row[x] = store.srgbToLinear[mapByte (*reinterpret_cast<const Pixel*> (pixel))];
    }
}

struct Tint
{
    float red, green, blue;
};

juce::uint8 addLinear (const art::Store& store, float light, juce::uint8 byte)
{
    const float index = (light + store.srgbToLinear[byte]) * 4095.0f + 0.5f;
    return store.linearToSrgb[(size_t) juce::jlimit (0.0f, 4095.0f, index)];
}

// Works only inside clipped, given in data's coordinates; origin is where map value (0, 0) falls
// in those coordinates, so row[x - origin.x] picks the map value under each pixel.
template <typename Pixel>
void addRows (juce::Image::BitmapData& data, const art::Store& store, juce::Rectangle<int> clipped,
              juce::Point<int> origin, const float* map, int mapWidth, Tint tint)
{
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
    {
        const float* row = map + (size_t) (y - origin.y) * (size_t) mapWidth;
        auto* pixel = data.getPixelPointer (clipped.getX(), y);
        for (int x = clipped.getX(); x < clipped.getRight(); ++x, pixel += data.pixelStride)
        {
            const float s = row[x - origin.x];
            // The negated comparison also skips NaN, along with zero, negative and tiny values.
            if (! (s > 0.00001f))
                continue;
            auto& target = *reinterpret_cast<Pixel*> (pixel);
            auto colour = target;
            // Light is added to the unpremultiplied colour; premultiplying afterwards keeps an
            // ARGB pixel stored premultiplied with its alpha unchanged.
            colour.unpremultiply();
            colour.setARGB (colour.getAlpha(), addLinear (store, tint.red * s, colour.getRed()),
                            addLinear (store, tint.green * s, colour.getGreen()),
                            addLinear (store, tint.blue * s, colour.getBlue()));
            colour.premultiply();
            target = colour;
        }
    }
}
} // namespace

// An invalid image gives an empty vector; every format other than ARGB and RGB is read as
// single-channel.
std::vector<float> decodeMono (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    const auto& store = *art::Store::getInstance();
    std::vector<float> out ((size_t) image.getWidth() * (size_t) image.getHeight(), 0.0f);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    if (data.pixelFormat == juce::Image::ARGB)
        decodeRows<juce::PixelARGB> (data, store, out);
    else if (data.pixelFormat == juce::Image::RGB)
        decodeRows<juce::PixelRGB> (data, store, out);
    else
        decodeRows<juce::PixelAlpha> (data, store, out);
    return out;
}

void addMono (juce::Image& image, juce::Point<int> origin, const float* map, int width, int height, juce::Colour tint,
              float gain)
{
    // The negated comparison also rejects a NaN gain.
    if (! (gain > 0.0f) || map == nullptr || ! image.isValid())
        return;
    // Example: a 10 × 10 map at (−3, 5) on a 100 × 100 image clips to x 0..6, y 5..14, so map
    // columns 3..9 land on image columns 0..6.
    const auto clipped = juce::Rectangle<int> (origin.x, origin.y, width, height).getIntersection (image.getBounds());
    if (clipped.isEmpty())
        return;

    const auto& store = *art::Store::getInstance();
    // The tint is converted to linear and scaled by gain once, so each pixel needs only a multiply
    // by its map value.
    const Tint linearTint { store.srgbToLinear[tint.getRed()] * gain, store.srgbToLinear[tint.getGreen()] * gain,
                            store.srgbToLinear[tint.getBlue()] * gain };
    juce::Image::BitmapData data (image, clipped.getX(), clipped.getY(), clipped.getWidth(), clipped.getHeight(),
                                  juce::Image::BitmapData::readWrite);
    // The view starts at the clipped corner: shift the map's origin into its coordinates.
    const auto local = clipped.withPosition (0, 0);
    // Continuing the example, mapOrigin is (−3, 5) − (0, 5) = (−3, 0), so local column 0 reads map
    // column 3.
    const auto mapOrigin = origin - clipped.getPosition();
    // A single-channel image falls through both tests and is left unchanged.
    if (data.pixelFormat == juce::Image::ARGB)
        addRows<juce::PixelARGB> (data, store, local, mapOrigin, map, width, linearTint);
    else if (data.pixelFormat == juce::Image::RGB)
        addRows<juce::PixelRGB> (data, store, local, mapOrigin, map, width, linearTint);
}
} // namespace vesk::ui::obj::light
