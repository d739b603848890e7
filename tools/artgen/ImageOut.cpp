// PNG through libpng (best compression, grey maps as one channel) and JPEG through the framework.
#include "tools/artgen/ImageOut.h"

#include <png.h>

namespace vesk::artgen
{
namespace
{
// Error diffusion is not used: a dithered gradient costs several times its size in PNG, and the art's
// gradients are short enough not to band at 8 bits.
juce::uint8 toByte (float linear) { return (juce::uint8) std::lround (linearToSrgb (linear) * 255.0f); }

// libpng's write callback: each chunk of encoded bytes is appended to the memory block registered
// as the io pointer at setup.
void writeToBlock (png_structp png, png_bytep data, png_size_t size)
{
    static_cast<juce::MemoryBlock*> (png_get_io_ptr (png))->append (data, size);
}

// The output is already in memory, so there is nothing to flush.
void flushNothing (png_structp) {}

juce::MemoryBlock encodePng (const Canvas& canvas, Encoding encoding)
{
    // Any encoding not named here, grey among them, falls through to one channel.
    const int channels = encoding == Encoding::rgba        ? 4
                         : encoding == Encoding::rgb       ? 3
                         : encoding == Encoding::greyAlpha ? 2
                                                           : 1;
    // One tightly packed buffer holding all rows; each row starts width × channels bytes after the
    // last.
    std::vector<juce::uint8> rows ((size_t) canvas.width * (size_t) canvas.height * (size_t) channels);
    auto* out = rows.data();
    for (const auto& p : canvas.pixels)
    {
        // Colours are divided by alpha so the file holds straight colour; at zero alpha the factor
        // is 0 and the colour goes black. E.g. r = 0.25 at a = 0.5 becomes 0.5 before sRGB
        // conversion.
        const auto unmultiplied = p.a > 1.0e-6f ? 1.0f / p.a : 0.0f;
        // Grey maps take green as it stands, with no division by alpha.
        if (channels == 1)
        {
            *out++ = toByte (p.g);
            continue;
        }
        // Grey with alpha uses Rec. 709 luminance weights on the straight colour.
        if (channels == 2)
        {
            *out++ = toByte ((0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b) * unmultiplied);
            *out++ = (juce::uint8) std::lround (clamp01 (p.a) * 255.0f);
            continue;
        }
        // Opaque RGB keeps the stored colour, which equals straight colour when alpha is 1.
        const auto k = channels == 4 ? unmultiplied : 1.0f;
        *out++ = toByte (p.r * k);
        *out++ = toByte (p.g * k);
        *out++ = toByte (p.b * k);
        if (channels == 4)
            *out++ = (juce::uint8) std::lround (clamp01 (p.a) * 255.0f);
    }

    juce::MemoryBlock block;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_write_struct (&png, nullptr);
        return {};
    }
    // libpng jumps back here on any error; the half-written block is dropped and an empty one
    // returned.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        return {};
    }
    png_set_write_fn (png, &block, writeToBlock, flushNothing);
    png_set_IHDR (png, info, (png_uint_32) canvas.width, (png_uint_32) canvas.height, 8,
                  channels == 4   ? PNG_COLOR_TYPE_RGB_ALPHA
                  : channels == 3 ? PNG_COLOR_TYPE_RGB
                  : channels == 2 ? PNG_COLOR_TYPE_GRAY_ALPHA
                                  : PNG_COLOR_TYPE_GRAY,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Tags the file as sRGB, matching the conversion in toByte.
    png_set_sRGB (png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // Level 6: level 9 takes five times as long for a few per cent.
    png_set_compression_level (png, 6);
    // Lets libpng pick the best filter for each row.
    png_set_filter (png, 0, PNG_ALL_FILTERS);
    png_write_info (png, info);
    for (int y = 0; y < canvas.height; ++y)
        png_write_row (png, rows.data() + (size_t) y * (size_t) canvas.width * (size_t) channels);
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    return block;
}
} // namespace

juce::Image toImage (const Canvas& canvas)
{
    juce::Image image (juce::Image::ARGB, canvas.width, canvas.height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
        {
            const auto& p = canvas.at (x, y);
            // The same unpremultiplying as the PNG path, so both encodings show the same colour.
            const auto k = p.a > 1.0e-6f ? 1.0f / p.a : 0.0f;
            data.setPixelColour (x, y,
                                 juce::Colour (toByte (p.r * k), toByte (p.g * k), toByte (p.b * k), clamp01 (p.a)));
        }
    return image;
}

juce::MemoryBlock encode (const Canvas& canvas, Encoding encoding)
{
    if (encoding != Encoding::jpeg)
        return encodePng (canvas, encoding);
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    // A failed write yields an empty block, as the header promises.
    if (! jpeg.writeImageToStream (toImage (canvas), stream))
        return {};
    // Flushed so everything written reaches the block before it is returned.
    stream.flush();
    return block;
}
} // namespace vesk::artgen
