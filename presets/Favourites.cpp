// Favourites file: reading it for the sound list and replacing it whole.
#include "presets/Favourites.h"
#include "presets/FileReading.h"
#include "presets/PresetStore.h"

namespace vesk::ui::library
{
namespace
{
    // Far more than any number of keys a person stars.
    constexpr juce::int64 fileByteLimit = 16 * 1024 * 1024;
} // namespace

juce::File Favourites::file() { return PresetStore::directory().getParentDirectory().getChildFile ("Favourites.txt"); }

juce::StringArray Favourites::read()
{
    const auto text = readRegularFileAsText (file(), fileByteLimit);
    juce::StringArray keys;
    // Lines end at "\n", "\r\n" or a lone "\r".
    auto lineStart = text.getCharPointer();
    for (auto p = lineStart;;)
    {
        const auto lineEnd = p;
        const auto c = p.getAndAdvance();
        if (c != 0 && c != '\r' && c != '\n')
            continue;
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

bool Favourites::write (const juce::StringArray& keys)
{
    const auto target = file();
    if (target.isDirectory())
        return false;
    // Written beside the file and moved over it in one rename: the old list stays until the new one is whole.
    const juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk() || out.getPosition() != 0)
            return false;
        for (const auto& key : keys)
            out << key << "\n";
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace vesk::ui::library
