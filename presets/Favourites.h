// The favourites file: one key per line ("factory|", "user|", "init|" or a pack id and "|", then a name).
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <sys/types.h>

namespace vesk::ui::library
{
class Favourites
{
public:
    /** "Favourites.txt" beside the writable user preset folder (finding it may create that folder). */
    static juce::File file();

    /** The keys in file order, trimmed, blank lines left out, duplicates kept; none when the file is missing. */
    static juce::StringArray read();

    /** The file's text for `keys`: each key and "\r\n"; an empty list is a single "\r\n". */
    static juce::String textOf (const juce::StringArray& keys);

    /** Replaces the file with `keys`, one per line. A write that fails leaves the file as it was and returns
        false, so the caller can take back the star it just drew. */
    static bool write (const juce::StringArray& keys);

    /** The system calls a replacement makes that can fail half-way; tests put failing ones in their place. */
    struct Steps
    {
        std::function<ssize_t (int fd, const void* data, size_t size)> write;
        std::function<int (const char* from, const char* to)> rename;
    };

    /** Writes `bytes` into a new hidden file beside `target`, flushes it to the disk and renames it over
        `target` in one step; the target is never opened for writing, so it holds either its old text or the
        new one. The temporary file is gone afterwards whatever happened. */
    static bool replaceFile (const juce::File& target, const juce::MemoryBlock& bytes, const Steps& steps);
};
} // namespace vesk::ui::library
