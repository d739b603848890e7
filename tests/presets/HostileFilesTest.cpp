// Findings of the fuzz targets, replayed through the files of a temporary home: pack files, user preset
// files and the favourites file that made the framework's readers hang or read past their data.
#include "TempHome.h"
#include "presets/ExpansionBank.h"
#include "presets/Favourites.h"
#include "presets/Library.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

using vesk::test::TempHome;

namespace
{
// The framework's XML reader loops for ever on the first and reads past the text on the second; the
// third is a file of nothing but the UTF-8 byte-order mark, read past by the framework's string making.
const juce::MemoryBlock hangs ("<K><S><%<?\?>r", 13);
const juce::MemoryBlock overReads ("<K><S><%&#x", 11);
const juce::MemoryBlock onlyMark ("\xef\xbb\xbf", 3);

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}
} // namespace

TEST (HostileFiles, PackFilesAreRefusedWithAReasonAndTheRestStillLoad)
{
    TempHome home;
    const auto folder = home.expansions();
    writeBytes (folder.getChildFile ("a-hangs.xml"), hangs);
    writeBytes (folder.getChildFile ("b-over-reads.xml"), overReads);
    writeBytes (folder.getChildFile ("c-only-mark.xml"), onlyMark);
    writeBytes (folder.getChildFile ("d-latin1.xml"), juce::MemoryBlock ("<VESKBANK name=\"\xe9\"/>", 21));
    TempHome::write (folder.getChildFile ("e-good.xml"),
                     vesk::test::packText ("good", "Good", "1", "<VESKPRESET presetName=\"Kept\"/>"));

    vesk::ui::ExpansionBank bank;
    testing::internal::CaptureStderr();
    bank.refreshIfChanged();
    testing::internal::GetCapturedStderr();

    juce::StringArray problems;
    for (const auto& problem : bank.problems)
        problems.add (problem.file.getFileName() + ": " + problem.message);
    EXPECT_EQ (problems,
               juce::StringArray ("a-hangs.xml: not well-formed XML (not well-formed (invalid token) at line 1)",
                                  "b-over-reads.xml: not well-formed XML (not well-formed (invalid token) at line 1)",
                                  "c-only-mark.xml: not well-formed XML (no element found at line 1)",
                                  "d-latin1.xml: the file is not UTF-8 text"));
    ASSERT_EQ (bank.packs.size(), 1u);
    EXPECT_EQ (bank.packs[0]->packId, "good");
}

TEST (HostileFiles, UserPresetFilesChangeNothingAndStillListAsUserSounds)
{
    TempHome home;
    VeskAudioProcessor processor;
    processor.parameterTree.state.setProperty ("patchName", "Current", nullptr);
    const auto before = processor.parameterTree.copyState().createCopy();
    const std::pair<const char*, const juce::MemoryBlock*> files[] = { { "Hangs", &hangs },
                                                                       { "Over Reads", &overReads },
                                                                       { "Only Mark", &onlyMark } };
    for (const auto& [name, bytes] : files)
        writeBytes (home.presets().getChildFile (juce::String (name) + ".veskpreset"), *bytes);

    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE (name);
        const auto file = home.presets().getChildFile (juce::String (name) + ".veskpreset");
        vesk::ui::PresetStore::load (processor, file);
        EXPECT_TRUE (processor.parameterTree.copyState().isEquivalentTo (before));
        EXPECT_EQ (vesk::ui::PresetStore::readDocument (file), nullptr);
    }

    // The library lists each as a user sound with the defaults of a file that does not parse.
    vesk::ui::library::Library library;
    library.refresh();
    int userSounds = 0;
    for (const auto& sound : library.sounds)
        if (sound.kind == vesk::ui::library::Sound::userKind)
        {
            ++userSounds;
            EXPECT_EQ (sound.type, "Lead");
            EXPECT_TRUE (sound.tags.isEmpty());
        }
    EXPECT_EQ (userSounds, 3);
}

TEST (HostileFiles, FavouritesAreReadOnlyFromUtf8Text)
{
    TempHome home;
    const auto file = vesk::ui::library::Favourites::file();
    const struct
    {
        juce::MemoryBlock bytes;
        juce::StringArray keys;
    } cases[] = {
        { onlyMark, {} },
        { juce::MemoryBlock ("\xef\xbb\xbf|Slow Pour\n", 14), juce::StringArray ("|Slow Pour") },
        { juce::MemoryBlock ("|Slow Pour\n|Caf\xc3", 16), {} }, // ends inside a character
        { juce::MemoryBlock ("|A\0|B", 5), {} },
        { juce::MemoryBlock ("\xff\xfe|\0A\0", 6), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.bytes.getData(), (int) c.bytes.getSize()));
        writeBytes (file, c.bytes);
        EXPECT_EQ (vesk::ui::library::Favourites::read(), c.keys);
    }
}
