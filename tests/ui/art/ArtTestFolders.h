// Artwork folders on disk for the tests.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::test::art
{
/** Writes `text` to `file`, creating its folder. */
inline juce::File writeFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

/** Makes `folder` an artwork folder: a "contracts.json", and the version file unless `version` is empty. */
inline juce::File makeArtFolder (const juce::File& folder, const juce::String& version = "1.1.1")
{
    writeFile (folder.getChildFile ("contracts.json"), "{}");
    if (version.isNotEmpty())
        writeFile (folder.getChildFile ("vesk-art-version.txt"), version);
    return folder;
}
} // namespace vesk::test::art
