// Art made in the tests: encoded images, in-memory art sets that count their reads, and artwork folders on disk.
#pragma once

#include "ui/art/Store.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <vector>
#include <zlib.h>

namespace vesk::test::art
{
// Encodes through any framework image format into a fresh memory stream and returns the whole
// buffer, so each call yields one complete file's bytes.
inline juce::MemoryBlock encoded (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::PNGImageFormat png;
    return encoded (png, image);
}

// JPEG output is lossy, so a decoded result only approximates the source; a quality of 0.95 keeps
// colours close enough for tests to compare.
inline juce::MemoryBlock jpegOf (const juce::Image& image)
{
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    return encoded (jpeg, image);
}

// Every pixel, alpha included, is set to `colour`, because `clear` writes over the whole bounds
// rather than blending.
inline juce::Image filled (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** A PNG of one colour, written directly with fast compression: the framework's writer takes seconds for a
    large image. */
inline juce::MemoryBlock solidPng (int width, int height, juce::Colour colour)
{
    juce::MemoryOutputStream out;
    const auto bigEndian = [&] (juce::uint32 v)
    {
        const juce::uint8 b[] = { (juce::uint8) (v >> 24), (juce::uint8) (v >> 16), (juce::uint8) (v >> 8),
                                  (juce::uint8) v };
        out.write (b, 4);
    };
    // Writes one PNG chunk: a big-endian data length, then the four type letters and the data,
    // then a CRC-32 taken over the type and data together, as the PNG format requires.
    const auto chunk = [&] (const char* type, const std::vector<juce::uint8>& data)
    {
        bigEndian ((juce::uint32) data.size());
        std::vector<juce::uint8> typed (type, type + 4);
        typed.insert (typed.end(), data.begin(), data.end());
        out.write (typed.data(), typed.size());
        bigEndian ((juce::uint32) crc32 (0, typed.data(), (uInt) typed.size()));
    };
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    out.write (signature, 8);
    // IHDR holds the width in bytes 0–3 and the height in bytes 4–7, both big-endian; the
    // remaining compression, filter and interlace bytes stay 0.
    std::vector<juce::uint8> header (13, 0);
    for (int i = 0; i < 4; ++i)
    {
        header[(size_t) i] = (juce::uint8) ((juce::uint32) width >> (24 - 8 * i));
        header[(size_t) i + 4] = (juce::uint8) ((juce::uint32) height >> (24 - 8 * i));
    }
    header[8] = 8; // bits per channel
    header[9] = 6; // RGBA
    chunk ("IHDR", header);
    // Each scanline is one filter byte followed by four bytes per pixel, so a 3-pixel-wide image
    // takes 13 bytes per row.
    std::vector<juce::uint8> raw ((size_t) height * ((size_t) width * 4 + 1));
    for (size_t row = 0; row < (size_t) height; ++row)
    {
        auto* line = raw.data() + row * ((size_t) width * 4 + 1);
        line[0] = 0; // no filter
        for (size_t x = 0; x < (size_t) width; ++x)
        {
            line[1 + 4 * x] = colour.getRed();
            line[2 + 4 * x] = colour.getGreen();
            line[3 + 4 * x] = colour.getBlue();
            line[4 + 4 * x] = colour.getAlpha();
        }
    }
    // `compressBound` gives the largest size the deflated data can reach; the buffer is shrunk to
    // the size actually written once `compress2` returns.
    auto packedSize = compressBound ((uLong) raw.size());
    std::vector<juce::uint8> packed (packedSize);
    // Level 1 is zlib's fastest setting, which keeps large solid images quick; a single colour
    // compresses well even at this level.
    compress2 (packed.data(), &packedSize, raw.data(), (uLong) raw.size(), 1);
    packed.resize (packedSize);
    chunk ("IDAT", packed);
    chunk ("IEND", {});
    return out.getMemoryBlock();
}

/** An image whose every pixel differs: red follows x, green follows y. */
inline juce::Image gradient (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // `std::max (1, …)` keeps a one-pixel-wide or one-pixel-high image from dividing by zero. For
    // width 5, x = 2 gives 2 * 255 / 4 = 127, and x = 4 gives 255.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (x * 255 / std::max (1, width - 1)),
                                            (juce::uint8) (y * 255 / std::max (1, height - 1)), (juce::uint8) 40));
    return image;
}

/** Art files held in memory. Stores made from it share its read counts. */
class MemoryArt
{
public:
    // Adding a name that is already held replaces its bytes, so the last `add` wins.
    void add (const juce::String& name, const juce::MemoryBlock& bytes) { files->insert_or_assign (name, bytes); }
    void addText (const juce::String& name, const juce::String& text)
    {
        add (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }
    void addPng (const juce::String& name, int width, int height, juce::Colour colour = juce::Colours::white)
    {
        add (name, pngOf (filled (width, height, colour)));
    }
    /** A listed name whose file cannot be read. */
    void addUnreadable (const juce::String& name) { add (name, {}); }

    // Names that were never read give 0, because the lookup only happens after `count` has found
    // the key.
    int readsOf (const juce::String& name) const { return reads->count (name) > 0 ? reads->at (name) : 0; }
    int totalReads() const
    {
        int total = 0;
        for (const auto& [name, count] : *reads)
            total += count;
        return total;
    }

    // The name list is a snapshot taken at this call, but the reader shares the live map, so bytes
    // added later are still returned for names already listed.
    vesk::ui::art::ArtFiles artFiles() const
    {
        vesk::ui::art::ArtFiles result;
        for (const auto& [name, bytes] : *files)
            result.names.add (name);
        // The lambda holds its own copies of the shared pointers, so a Store built from it keeps
        // working after this MemoryArt is gone. Every read is counted, even for unknown names, and
        // a name that is not held reads as an empty block.
        result.read = [held = files, counts = reads] (const juce::String& name)
        {
            ++(*counts)[name];
            const auto found = held->find (name);
            return found != held->end() ? found->second : juce::MemoryBlock();
        };
        return result;
    }

    // Each call builds a new Store; all of them count into the same read map.
    std::unique_ptr<vesk::ui::art::Store> store() const { return std::make_unique<vesk::ui::art::Store> (artFiles()); }

private:
    std::shared_ptr<std::map<juce::String, juce::MemoryBlock>> files =
        std::make_shared<std::map<juce::String, juce::MemoryBlock>>();
    std::shared_ptr<std::map<juce::String, int>> reads = std::make_shared<std::map<juce::String, int>>();
};

} // namespace vesk::test::art
