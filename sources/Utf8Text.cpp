// Strict UTF-8 validation and decoding.
#include "sources/Utf8Text.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace vesk::text
{
std::size_t byteOrderMarkLength (const char* bytes, std::size_t size) noexcept
{
    return size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
}

bool isValidUtf8 (const char* bytes, std::size_t size, bool allowNul) noexcept
{
    const auto* p = reinterpret_cast<const std::uint8_t*> (bytes);
    const auto* end = p + size;
    while (p < end)
    {
        const auto lead = *p;
        if (lead < 0x80)
        {
            if (lead == 0 && ! allowNul)
                return false;
            ++p;
            continue;
        }
        // The second byte's range rules out over-long forms (E0, F0), surrogate halves (ED) and values
        // above U+10FFFF (F4); C0, C1 and F5..FF never start a sequence.
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;
        if ((std::size_t) (end - p) < length || p[1] < low || p[1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((p[k] & 0xc0) != 0x80)
                return false;
        p += length;
    }
    return true;
}

std::optional<juce::String> decodeUtf8 (const void* bytes, std::size_t size)
{
    if (size == 0)
        return juce::String();
    if (bytes == nullptr)
        return std::nullopt;
    const auto* text = static_cast<const char*> (bytes);
    const auto skipped = byteOrderMarkLength (text, size);
    text += skipped;
    size -= skipped;
    if (size > (std::size_t) std::numeric_limits<int>::max() || ! isValidUtf8 (text, size))
        return std::nullopt;
    // The framework's string reads the first character even of an empty range, past a lone mark.
    if (size == 0)
        return juce::String();
    return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + size));
}
} // namespace vesk::text
