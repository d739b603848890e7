// libFuzzer entry for the art image decoder: any bytes must decode to an image of the size its header gives,
// within the image limits, or be refused, without a crash or a sanitizer report.
//   VESK_FUZZ_SEEDS=corpus vesk_fuzz_art_image -max_len=65536 corpus
#include "ui/art/ImageDecode.h"

#include "tools/fuzz/FuzzTarget.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void check (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "check failed: %s\n", what);
    __builtin_trap();
}

void writeSeed (const juce::File& folder, const juce::String& name, juce::ImageFileFormat& format,
                const juce::Image& image)
{
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    folder.getChildFile (name).replaceWithData (out.getData(), out.getDataSize());
}
} // namespace

// With VESK_FUZZ_SEEDS naming a folder, fills it with small PNG and JPEG files to start the corpus from.
namespace
{
void writeSeeds (const juce::File& seeds)
{
    juce::Image image (juce::Image::ARGB, 12, 9, true);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            image.setPixelAt (
                x, y, juce::Colour ((juce::uint8) (x * 20), (juce::uint8) (y * 28), 90, (juce::uint8) (255 - x)));
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    writeSeed (seeds, "seed.png", png, image);
    writeSeed (seeds, "seed.jpg", jpeg, image);
}

void run (const std::uint8_t* data, std::size_t size)
{
    const auto decoded = vesk::ui::art::decodeImage (data, size);
    const auto header = vesk::ui::art::readImageSize (data, size);
    if (decoded.image.isValid())
    {
        check (decoded.error == vesk::ui::art::DecodeError::none, "an image without an error");
        check (header.has_value() && decoded.image.getWidth() == header->width &&
                   decoded.image.getHeight() == header->height,
               "the header's size");
        check (vesk::ui::art::isWithinImageLimits (header->width, header->height), "within the limits");
    }
    else
        check (decoded.error != vesk::ui::art::DecodeError::none, "a refusal with a reason");
}
} // namespace

namespace vesk::fuzz
{
extern const Target artImageTarget { "art-image", [] {}, run, writeSeeds };
} // namespace vesk::fuzz
