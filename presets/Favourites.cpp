// Favourites file: reading it for the sound list and replacing it whole.
#include "presets/Favourites.h"
#include "presets/FileReading.h"
#include "presets/PresetStore.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vesk::ui::library
{
namespace
{
    // Far more than any number of keys a person stars.
    constexpr juce::int64 fileByteLimit = 16 * 1024 * 1024;
} // namespace

// The folder comes from PresetStore::directory(), which may create it. The file sits in that
// folder's parent.
juce::File Favourites::file() { return PresetStore::directory().getParentDirectory().getChildFile ("Favourites.txt"); }

juce::StringArray Favourites::read()
{
    // A missing, non-regular, oversized or non-UTF-8 file reads as empty text, and so yields no
    // keys.
    const auto text = readRegularFileAsText (file(), fileByteLimit);
    juce::StringArray keys;
    // Lines end at "\n", "\r\n" or a lone "\r".
    auto lineStart = text.getCharPointer();
    // Traced on "a\r\nb\rc": "a" ends at '\r' and its '\n' is swallowed; "b" ends at the lone
    // '\r'; "c" ends at the terminating 0, which also ends the loop. The result is three keys.
    for (auto p = lineStart;;)
    {
        const auto lineEnd = p;
        const auto c = p.getAndAdvance();
        if (c != 0 && c != '\r' && c != '\n')
            continue;
        // `lineEnd` was taken before `c` was consumed, so the terminator is not part of the line.
        const auto line = juce::String (lineStart, lineEnd).trim();
        if (line.isNotEmpty())
            keys.add (line);
        if (c == 0)
            break;
        if (c == '\r' && *p == '\n')
            ++p;
        lineStart = p;
    }
    return keys;
}

juce::String Favourites::textOf (const juce::StringArray& keys)
{
    // read() turns this single blank line back into no keys.
    if (keys.isEmpty())
        return "\r\n";
    juce::String text;
    for (const auto& key : keys)
        text << key << "\r\n";
    return text;
}

bool Favourites::write (const juce::StringArray& keys)
{
    const auto text = textOf (keys);
    const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // Uses the real system calls; tests pass other Steps.
    return replaceFile (file(), bytes, { ::write, ::rename });
}

bool Favourites::replaceFile (const juce::File& target, const juce::MemoryBlock& bytes, const Steps& steps)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;
    // The random hex part makes clashes unlikely. O_EXCL refuses an existing file, so a clash
    // fails instead of reusing that file.
    const auto temporary = target.getParentDirectory().getChildFile (
        "." + target.getFileName() + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) +
        ".tmp");
    const auto temporaryPath = temporary.getFullPathName();
    const auto fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    bool isWritten = true;
    const auto* data = static_cast<const char*> (bytes.getData());
    // EINTR retries the write. A result of 0 or any other negative value stops with failure, and a
    // partial write advances `done`.
    for (size_t done = 0; isWritten && done < bytes.getSize();)
    {
        const auto wrote = steps.write (fd, data + done, bytes.getSize() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        isWritten = wrote > 0;
        if (isWritten)
            done += (size_t) wrote;
    }
    // A full disk may only show when the data reaches it.
    isWritten = isWritten && ::fsync (fd) == 0;
    // close runs even after a failed write, and its own failure also counts against the result.
    isWritten = ::close (fd) == 0 && isWritten;
    // The rename happens only after a complete, flushed write. Any failure, a failed rename
    // included, unlinks the temporary file.
    if (isWritten && steps.rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    ::unlink (temporaryPath.toRawUTF8());
    return false;
}
} // namespace vesk::ui::library
