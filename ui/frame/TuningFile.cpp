// Tuning file checks and the UTF-8 decoding of their bytes.
#include "ui/frame/TuningFile.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace vesk::ui
{
namespace
{
bool isRegular (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error);
}
} // namespace

std::optional<juce::String> decodeUtf8Text (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    std::vector<juce::juce_wchar> decoded;
    decoded.reserve (size + 1);
    size_t i = 0;
    while (i < size)
    {
        const juce::uint8 lead = bytes[i];
        if (lead < 0x80)
        {
            if (lead == 0)
                return std::nullopt;
            decoded.push_back (lead);
            ++i;
            continue;
        }
        size_t extra = 0;
        juce::juce_wchar c = 0, minimum = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            c = lead & 0x1f;
            minimum = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            c = lead & 0x0f;
            minimum = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            c = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            return std::nullopt;
        }
        if (size - i <= extra)
            return std::nullopt;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xc0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (bytes[i + k] & 0x3f);
        }
        if (c < minimum || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return std::nullopt;
        decoded.push_back (c);
        i += 1 + extra;
    }
    decoded.push_back (0);
    return juce::String (
        juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (decoded.data())));
}

TuningFileText readTuningFile (const juce::File& file)
{
    if (! file.exists() || file.isDirectory())
        return { {}, "file not found" };
    if (! isRegular (file))
        return { {}, "not a regular file" };
    if (file.getSize() > maxTuningFileBytes)
        return { {}, "file is larger than 64 KB" };

    // The file may change between the checks and the read: the read itself is bounded too.
    juce::MemoryBlock bytes;
    bool readWithin = false;
    if (file.exists() && isRegular (file) && file.getSize() <= maxTuningFileBytes)
    {
        juce::FileInputStream in (file);
        if (in.openedOk())
        {
            const int limit = (int) maxTuningFileBytes + 1;
            bytes.setSize ((size_t) limit);
            int got = 0;
            for (int n = 1; n > 0 && got < limit;)
            {
                n = in.read (static_cast<char*> (bytes.getData()) + got, limit - got);
                got += std::max (n, 0);
            }
            if (got < limit)
            {
                bytes.setSize ((size_t) got);
                readWithin = true;
            }
        }
    }
    if (! readWithin)
        return { {}, "file could not be read within 64 KB" };
    if (bytes.isEmpty() || static_cast<const char*> (bytes.getData())[0] == 0)
        return { {}, "empty file" };
    auto text = decodeUtf8Text (bytes.getData(), bytes.getSize());
    if (! text.has_value())
        return { {},
                 juce::String (file.getFileExtension().equalsIgnoreCase (".kbm") ? ".kbm: " : ".scl: ") +
                     "not a text file" };
    return { *text, {} };
}
} // namespace vesk::ui
