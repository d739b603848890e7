// Tuning file checks and the decoding of their bytes as text.
#include "ui/frame/TuningFile.h"

#include "sources/Utf8Text.h"

#include <filesystem>
#include <system_error>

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
    // The shared decoder: a leading byte-order mark, which editors write, is not part of the text.
    auto text = vesk::text::decodeUtf8 (bytes.getData(), bytes.getSize());
    if (! text.has_value())
        return { {},
                 juce::String (file.getFileExtension().equalsIgnoreCase (".kbm") ? ".kbm: " : ".scl: ") +
                     "not a text file" };
    return { *text, {} };
}
} // namespace vesk::ui
