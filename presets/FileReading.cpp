// Reading regular files through non-blocking descriptors.
#include "presets/FileReading.h"
#include "sources/Utf8Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::ui
{
bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes, juce::int64 expectedSize)
{
    // Cleared first, so every false return leaves `bytes` empty.
    bytes.reset();
    // With O_NONBLOCK, opening a FIFO that has no writer returns at once instead of waiting; the
    // S_ISREG check then refuses it.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    // If fstat fails, `info` stays zeroed, so S_ISREG is false as well.
    const auto size = ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : (juce::int64) -1;
    bool isGood = S_ISREG (info.st_mode) && size >= 0 && size <= maxBytes && (expectedSize < 0 || size == expectedSize);
    if (isGood)
    {
        // One byte more than the size asks whether the file grew since its size was taken.
        const auto capacity = (size_t) size + 1;
        bytes.setSize (capacity, false);
        size_t total = 0;
        // With a size of 10, capacity is 11. Reading 10 bytes and then getting 0 keeps isGood, and
        // total matches. A file grown to 12 fills all 11 bytes and fails the match; one that
        // shrank hits 0 early, with total below 10.
        while (total < capacity)
        {
            const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + total, capacity - total);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                isGood = got == 0;
                break;
            }
            total += (size_t) got;
        }
        isGood = isGood && total == (size_t) size;
        // The extra probe byte is never kept.
        bytes.setSize (isGood ? (size_t) size : 0, false);
    }
    ::close (fd);
    return isGood;
}

bool readRegularFileStart (const juce::File& file, juce::MemoryBlock& bytes, size_t count, bool& isWhole)
{
    bytes.reset();
    isWhole = false;
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    bool isGood = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
    if (isGood)
    {
        bytes.setSize (count, false);
        size_t total = 0;
        // A file of exactly `count` bytes fills the buffer before any read returns 0. In that case
        // isWhole stays false even though nothing is left, and readRoot then tries a larger count.
        while (total < count)
        {
            const auto got = ::read (fd, static_cast<char*> (bytes.getData()) + total, count - total);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                isGood = got == 0;
                isWhole = isGood;
                break;
            }
            total += (size_t) got;
        }
        // At end of file the block keeps only what was read, which may be shorter than `count`.
        bytes.setSize (isGood ? total : 0, false);
    }
    ::close (fd);
    return isGood;
}

juce::String readRegularFileAsText (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock bytes;
    if (!readRegularFile (file, bytes, maxBytes))
        return {};
    // decodeUtf8 gives no value for text it refuses, and that becomes the empty string.
    return vesk::text::decodeUtf8 (bytes.getData(), bytes.getSize()).value_or (juce::String());
}
} // namespace vesk::ui
