// Decoding art files (PNG, JPEG) from untrusted bytes: the size is read from the header first, and damaged
// data is refused instead of reaching a decoder that cannot recover from it.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>

namespace vesk::ui::art
{
struct ImageSize
{
    int width = 0;
    int height = 0;
};

enum class DecodeError
{
    none,
    notAnImage, // neither PNG nor JPEG, or a header that cannot be read
    tooLarge,   // the header asks for more than the limits allow
    damaged     // the data ends early or does not decode
};

struct DecodedImage
{
    juce::Image image; // ARGB (premultiplied), software; null on any error
    DecodeError error = DecodeError::none;
};

/** The largest side and the most pixel bytes (width × height × 4) an art image may have. */
constexpr int maxImageSide = 16384;
constexpr juce::int64 maxImageBytes = 160 * 1024 * 1024;

/** Width and height from a PNG or JPEG header without decoding anything; nothing for other data. */
std::optional<ImageSize> readImageSize (const void* data, size_t size);

/** True when an image of this size stays within the limits above. */
bool isWithinImageLimits (juce::int64 width, juce::int64 height);

/** Decodes a PNG or JPEG file held in memory. The header's size is checked before any pixel memory is made. */
DecodedImage decodeImage (const void* data, size_t size);
} // namespace vesk::ui::art
