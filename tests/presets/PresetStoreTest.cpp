// User preset store: folders, listing, loading, and saving with every message in its order.
#include "presets/PresetStore.h"
#include "RepeatedText.h"
#include "TempHome.h"
#include "presets/ExpansionBank.h"
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

using vesk::test::TempHome;
using vesk::ui::PresetStore;

namespace
{
// The messages save returns, compared as exact text.
const juce::String enterName = "Enter a patch name.";
const juce::String badName = "Use a name of up to 80 characters without file-path characters.";
const juce::String noFolder = "The user preset folder is not writable.";
const juce::String taken = "A user patch already has this name. Choose another name.";
const juce::String noWrite = "Could not write the user patch. Check the folder and available space.";

// Maps success to "ok" so outcomes compare as strings. The concurrency test relies on this to sort
// each pair.
juce::String outcome (const juce::Result& result)
{
    return result.wasOk() ? juce::String ("ok") : result.getErrorMessage();
}

// Lists the files and folders directly inside folder, sorted case-sensitively, to take before and
// after snapshots.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

using vesk::test::repeated;

// Each test gets a fresh temporary home and processor. markCurrentPatch sets patchName and
// patchPack so a test can see whether save or load changed them.
struct StoreFixture : ::testing::Test
{
    TempHome home;
    VeskAudioProcessor processor;
    juce::ValueTree state() { return processor.parameterTree.state; }
    void markCurrentPatch()
    {
        state().setProperty ("patchName", "Current", nullptr);
        state().setProperty ("patchPack", "some.pack", nullptr);
    }
};
} // namespace

// The account's home comes first, then HOME when it differs. Trailing slashes are trimmed, and a
// path equal to the first is dropped. When a home is "/" or empty, the application data fallback
// is used.
TEST (PresetFolders, CandidatesAndTheApplicationDataFallback)
{
    TempHome home;
    const juce::String suffix = "/Library/Tolmar Audio/Vesk/Presets";
    // The fallback is the framework's folder for the "HOME" in force; an unset "HOME" would make the framework
    // look up the real home folder, so the rows without a home use "/" and the empty text instead.
    const juce::String fallback = "/.config/Tolmar Audio/Vesk/Presets";
    const struct
    {
        const char* account;
        const char* homeVariable;
        juce::StringArray expected;
    } cases[] = {
        { "/Users/a///", "/Users/a", juce::StringArray ("/Users/a" + suffix) },
        { "/Users/a", "/Users/b", juce::StringArray ("/Users/a" + suffix, "/Users/b" + suffix) },
        { "", "/Users/b/", juce::StringArray ("/Users/b" + suffix) },
        { "/", "/", juce::StringArray ("/" + fallback) },
        { "", "", juce::StringArray (fallback) },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.account);
        vesk::ui::ExpansionBank::overrideAccountHome (juce::String (item.account));
        home.setVariable ("HOME", item.homeVariable);
        juce::StringArray paths;
        for (const auto& folder : PresetStore::directories())
            paths.add (folder.getFullPathName());
        EXPECT_EQ (paths, item.expected);
    }
}

TEST (PresetFolders, WritableFolderIsTheFirstThatExistsOrCanBeMade)
{
    TempHome home;
    const auto second = home.root.getChildFile ("second");
    // HOME points at a second folder, while presets() stays under the account home TempHome
    // provides.
    home.setVariable ("HOME", second.getFullPathName().toRawUTF8());
    // The first candidate can be made, so it is returned and created on disk.
    EXPECT_EQ (PresetStore::directory(), home.presets());
    EXPECT_TRUE (home.presets().isDirectory());

    // A plain file where the first folder's parent should be: the second candidate is made instead.
    home.root.getChildFile ("Library").deleteRecursively();
    // A plain file where the Library folder should be means the first candidate cannot be made.
    TempHome::write (home.root.getChildFile ("Library"), "not a folder");
    const auto secondPresets = second.getChildFile ("Library/Tolmar Audio/Vesk/Presets");
    EXPECT_EQ (PresetStore::directory(), secondPresets);

    // Neither can be made: the first candidate is returned, and saving says so.
    secondPresets.getParentDirectory().deleteRecursively();
    TempHome::write (secondPresets.getParentDirectory(), "not a folder either");
    // When no candidate can be made, the first is still returned, and save reports noFolder.
    EXPECT_EQ (PresetStore::directory(), home.presets());
    VeskAudioProcessor processor;
    EXPECT_EQ (outcome (PresetStore::save (processor, "Anything", "Pad")), noFolder);
}

// Only regular files ending in ".veskpreset" are listed, in any case and including dot files.
// Folders and subfolder contents are skipped. A name in the second folder that equals one in the
// first, ignoring case (pad and Pad), is hidden.
TEST (PresetFolders, ListHidesLaterNamesIgnoringCaseAndSortsByPath)
{
    TempHome home;
    const auto second = home.root.getChildFile ("second");
    home.setVariable ("HOME", second.getFullPathName().toRawUTF8());
    const auto secondPresets = second.getChildFile ("Library/Tolmar Audio/Vesk/Presets");
    for (const char* name :
         { "Pad.veskpreset", "b.VESKPRESET", ".hidden.veskpreset", "notes.txt", "\xc3\x89te.veskpreset" })
        TempHome::write (home.presets().getChildFile (juce::String::fromUTF8 (name)), "x");
    home.presets().getChildFile ("folder.veskpreset").createDirectory();
    TempHome::write (home.presets().getChildFile ("sub/deep.veskpreset"), "x");
    // Accented names order by their bytes after the ASCII ones.
    for (const char* name : { "pad.veskpreset", "Zed.veskpreset", "\xc3\x84rger.veskpreset" })
        TempHome::write (secondPresets.getChildFile (juce::String::fromUTF8 (name)), "x");

    juce::StringArray listed;
    for (const auto& file : PresetStore::list())
        listed.add (file.getRelativePathFrom (home.root));
    EXPECT_EQ (listed,
               juce::StringArray (
                   "Library/Tolmar Audio/Vesk/Presets/.hidden.veskpreset",
                   "Library/Tolmar Audio/Vesk/Presets/b.VESKPRESET", "Library/Tolmar Audio/Vesk/Presets/Pad.veskpreset",
                   juce::String::fromUTF8 ("Library/Tolmar Audio/Vesk/Presets/\xc3\x89te.veskpreset"),
                   "second/Library/Tolmar Audio/Vesk/Presets/Zed.veskpreset",
                   juce::String::fromUTF8 ("second/Library/Tolmar Audio/Vesk/Presets/\xc3\x84rger.veskpreset")));
    // Every returned file equals the File rebuilt from its own full path.
    for (const auto& file : PresetStore::list())
        EXPECT_EQ (file, juce::File (file.getFullPathName()));
}

TEST (PresetFolders, ListMakesTheWritableFolder)
{
    TempHome home;
    EXPECT_FALSE (home.presets().exists());
    // Listing creates the writable folder even though it finds nothing.
    EXPECT_TRUE (PresetStore::list().isEmpty());
    EXPECT_TRUE (home.presets().isDirectory());
}

// Checks run in this order: a blank name gives enterName, the length and character rules give
// badName, a name already used ignoring case, after trimming, or by a dangling link gives taken,
// and a failed write gives noWrite. No case may change the folder or the patch properties.
TEST_F (StoreFixture, SaveRefusesInTheOrderOfItsChecks)
{
    TempHome::write (home.presets().getChildFile ("Existing.veskpreset"), "keep me");
    TempHome::write (home.presets().getChildFile ("lower.veskpreset"), "keep me");
    ::symlink ("/nonexistent/target",
               home.presets().getChildFile ("Dangling.veskpreset").getFullPathName().toRawUTF8());
    // A character that takes two bytes in UTF-8, used to show that the 80 limit counts characters.
    const auto multiByte = juce::String::fromUTF8 ("\xc3\xa9");
    const struct
    {
        juce::String name;
        juce::String expected;
    } cases[] = {
        { "", enterName },
        { " \t ", enterName },
        { repeated ("x", 81), badName },
        { ".", badName },
        { " .. ", badName },
        { "a/b", badName },
        { "../escape", badName },
        { "a:b", badName },
        { "a#b", badName },
        { "a,b", badName },
        { "a\\b", badName },
        { "quote\"d", badName },
        { "tab\tinside", badName },
        { "bell" + juce::String::charToString (7), badName },
        { "del" + juce::String::charToString (127), badName },
        { "Existing", taken },
        { "EXISTING", taken },
        { "Lower", taken },
        { "Dangling", taken },
        { "   Existing  ", taken },
        // 80 characters of four bytes each: a legal name whose file name the file system cannot hold.
        { repeated (juce::String::charToString (0x1F3B9), 80), noWrite },
    };
    markCurrentPatch();
    const auto before = namesIn (home.presets());
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.name);
        EXPECT_EQ (outcome (PresetStore::save (processor, item.name, "Pad")), item.expected);
        EXPECT_EQ (namesIn (home.presets()), before);
        EXPECT_EQ (state()["patchName"].toString(), "Current");
        EXPECT_EQ (state()["patchPack"].toString(), "some.pack");
    }
    EXPECT_EQ (home.presets().getChildFile ("Existing.veskpreset").loadFileAsString(), "keep me");
    // 80 two-byte characters pass, so the limit counts characters, not bytes.
    EXPECT_EQ (outcome (PresetStore::save (processor, repeated (multiByte, 80), "Pad")), "ok");
}

// Dots between words, hyphens, ampersands and inner spaces are allowed. The file name is the
// trimmed name.
TEST_F (StoreFixture, SavedNamesThatArePlainTextAreAccepted)
{
    for (const char* name : { "Dot.between words", "Hyphen-ated", "Salt & Pepper", "  Spaced  Inside  " })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (outcome (PresetStore::save (processor, name, "Keys")), "ok");
        EXPECT_TRUE (home.presets().getChildFile (juce::String (name).trim() + ".veskpreset").existsAsFile());
    }
}

TEST_F (StoreFixture, SavedFileIsTheStateWithPresetAttributes)
{
    markCurrentPatch();
    // The spaces around the name are trimmed for both the file and the new patchName.
    ASSERT_EQ (outcome (PresetStore::save (processor, "  My Pad  ", "Pad")), "ok");
    EXPECT_EQ (namesIn (home.presets()), juce::StringArray ("My Pad.veskpreset")); // no temporary file left
    EXPECT_EQ (state()["patchName"].toString(), "My Pad");
    // A successful save names the patch after the file and removes patchPack.
    EXPECT_FALSE (state().hasProperty ("patchPack"));

    const auto file = home.presets().getChildFile ("My Pad.veskpreset");
    const auto text = file.loadFileAsString();
    // The XML header and line endings, then the VESK root element.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VESK "));
    EXPECT_TRUE (text.endsWith (">\r\n"));
    const auto root = juce::parseXML (text);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("presetName"), "My Pad");
    EXPECT_EQ (root->getStringAttribute ("presetTag"), "Pad");
    EXPECT_EQ (root->getStringAttribute ("presetType"), "Pad");
    const auto* parameters = root->getChildByName ("PARAMETERS");
    ASSERT_NE (parameters, nullptr);
    EXPECT_FALSE (parameters->hasAttribute ("patchPack"));
    // The state is written before the patch is renamed, so the file keeps the earlier patchName.
    EXPECT_EQ (parameters->getStringAttribute ("patchName"), "Current"); // the name before saving

    // The three preset attributes come after the state document's own.
    const auto count = root->getNumAttributes();
    EXPECT_EQ (root->getAttributeName (count - 3), "presetName");
    EXPECT_EQ (root->getAttributeName (count - 1), "presetType");

    // presetTag is always written exactly as given. presetType is written only for an accepted
    // type word: "808" gets it, while "", lower-case "pad" and "Other" do not.
    for (const auto& [type, hasType] : { std::pair { "", false }, std::pair { "pad", false }, std::pair { "808", true },
                                         std::pair { "Other", false } })
    {
        SCOPED_TRACE (type);
        const auto name = juce::String (type).isEmpty() ? juce::String ("Untyped") : "Typed " + juce::String (type);
        ASSERT_EQ (outcome (PresetStore::save (processor, name, type)), "ok");
        const auto saved = juce::parseXML (home.presets().getChildFile (name + ".veskpreset"));
        ASSERT_NE (saved, nullptr);
        EXPECT_TRUE (saved->hasAttribute ("presetTag"));
        EXPECT_EQ (saved->getStringAttribute ("presetTag"), type);
        EXPECT_EQ (saved->hasAttribute ("presetType"), hasType);
    }
}

TEST_F (StoreFixture, LoadAppliesTheStateAndNamesThePatchAfterTheFile)
{
    processor.parameterTree.getParameter ("flt1Cutoff")->setValueNotifyingHost (0.25f);
    const auto saved = processor.parameterTree.getParameter ("flt1Cutoff")->getValue();
    ASSERT_EQ (outcome (PresetStore::save (processor, "Source", "Lead")), "ok");
    const auto source = home.presets().getChildFile ("Source.veskpreset");
    // The file keeps its own "patchName" and "presetName"; loading names the patch after the file.
    const auto renamed = home.presets().getChildFile ("Renamed.veskpreset");
    // Renaming the file leaves its stored names unchanged, so the patch name can only come from
    // the file name.
    ASSERT_TRUE (source.moveFileTo (renamed));
    // A lower-case root element also loads.
    TempHome::write (home.presets().getChildFile ("Lower.veskpreset"),
                     renamed.loadFileAsString().replace ("<VESK ", "<vesk ").replace ("</VESK>", "</vesk>"));

    for (const char* name : { "Renamed", "Lower" })
    {
        SCOPED_TRACE (name);
        processor.parameterTree.getParameter ("flt1Cutoff")->setValueNotifyingHost (0.9f);
        markCurrentPatch();
        PresetStore::load (processor, home.presets().getChildFile (juce::String (name) + ".veskpreset"));
        EXPECT_NEAR (processor.parameterTree.getParameter ("flt1Cutoff")->getValue(), saved, 1.0e-6f);
        // The patch takes the file's base name, and patchPack is cleared.
        EXPECT_EQ (state()["patchName"].toString(), name);
        EXPECT_FALSE (state().hasProperty ("patchPack"));
    }
}

TEST_F (StoreFixture, LoadIgnoresFilesThatAreGoneBrokenOrNotStates)
{
    // 100000 nested elements, used to test very deep nesting.
    juce::MemoryOutputStream deep;
    deep << "<VESK>";
    for (int i = 0; i < 100000; ++i)
        deep << "<a>";
    const struct
    {
        const char* name;
        juce::String text;
    } files[] = { { "Bank", "<VESKBANK version=\"1\"/>" },
                  { "Broken", "<VESK stateVersion=\"3\"><PARAMETERS" },
                  { "Deep", deep.toUTF8() },
                  { "Hang", "<K><S><%<?\?>r" } };
    for (const auto& item : files)
        TempHome::write (home.presets().getChildFile (juce::String (item.name) + ".veskpreset"), item.text);
    ::mkfifo (home.presets().getChildFile ("Pipe.veskpreset").getFullPathName().toRawUTF8(), 0600);

    processor.parameterTree.getParameter ("flt1Cutoff")->setValueNotifyingHost (0.3f);
    markCurrentPatch();
    const auto before = processor.parameterTree.copyState().createCopy();
    // "Vanished" is never written, so the load finds no file. Every case must leave the state as
    // it was.
    for (const char* name : { "Bank", "Broken", "Deep", "Hang", "Pipe", "Vanished" })
    {
        SCOPED_TRACE (name);
        PresetStore::load (processor, home.presets().getChildFile (juce::String (name) + ".veskpreset"));
        EXPECT_TRUE (processor.parameterTree.copyState().isEquivalentTo (before));
    }
}

TEST_F (StoreFixture, HostileNamesNeverWriteOutsideThePresetFolder)
{
    // Each name holds a path separator, a dot-only name or a control character, so each is
    // refused.
    for (const char* name : { "../../outside", "/absolute", "..", "a/../../b", "~/x", "C:\\x", "nul\x01" })
        EXPECT_FALSE (PresetStore::save (processor, name, "Pad").wasOk()) << name;
    // The framework would read a name starting with "~" as home-relative and write it elsewhere.
    for (const char* name : { "~tilde", "~root", "-dash", "$HOME" })
        EXPECT_TRUE (PresetStore::save (processor, name, "Pad").wasOk()) << name;
    // The tilde name is created literally inside the preset folder.
    EXPECT_TRUE (juce::File (home.presets().getFullPathName() + "/~tilde.veskpreset").existsAsFile());
    for (const auto& path : home.allFiles())
        EXPECT_TRUE (path.startsWith ("Library/Tolmar Audio/Vesk/Presets/")) << path;
    // The four accepted names make four files, all under the preset folder.
    EXPECT_EQ (home.allFiles().size(), 4);
}

TEST (PresetStoreConcurrency, TwoThreadsSavingOneNameLeaveOneWinner)
{
    TempHome home;
    // The folder is made before the threads start, so neither save has to create it.
    PresetStore::directory();
    VeskAudioProcessor first, second;
    constexpr int rounds = 25;
    juce::StringArray outcomes[2];
    // Both threads wait here until the other is ready, so their saves overlap.
    std::atomic<int> ready { 0 };
    const auto saveAll = [&] (VeskAudioProcessor& processor, juce::StringArray& results)
    {
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < rounds; ++i)
            results.add (outcome (PresetStore::save (processor, "Race " + juce::String (i), "Pad")));
    };
    std::thread a (saveAll, std::ref (first), std::ref (outcomes[0]));
    std::thread b (saveAll, std::ref (second), std::ref (outcomes[1]));
    a.join();
    b.join();

    for (int i = 0; i < rounds; ++i)
    {
        SCOPED_TRACE (i);
        juce::StringArray pair (outcomes[0][i], outcomes[1][i]);
        pair.sort (false);
        // Each round has exactly one "ok" and one taken.
        EXPECT_EQ (pair, juce::StringArray (taken, "ok"));
        const auto text = home.presets().getChildFile ("Race " + juce::String (i) + ".veskpreset").loadFileAsString();
        // The winner's file is complete, parseable XML.
        EXPECT_NE (juce::parseXML (text), nullptr);
    }
    EXPECT_EQ (namesIn (home.presets()).size(), rounds); // and no temporary files
}

TEST_F (StoreFixture, RootReadsOnlyAsFarAsTheRootsStartTag)
{
    // 19 characters repeated 500 times gives 9500 characters, too long to fit in the first read.
    const auto longText = juce::String::repeatedString ("a long description ", 500); // past the first read
    const struct
    {
        const char* name;
        juce::String text;
        const char* type; // nullptr: no root comes back
    } files[] = { { "Plain", "<VESK presetType=\"Pad\"><PARAMETERS/></VESK>", "Pad" },
                  { "Cut", "<VESK presetType=\"Keys\"><PARAMETERS", "Keys" },
                  { "Long", "<VESK presetDesc=\"" + longText + "\" presetType=\"FX\">", "FX" },
                  { "Unfinished", "<VESK presetDesc=\"" + longText, nullptr },
                  { "Empty", "", nullptr },
                  { "Doctype", "<!DOCTYPE VESK><VESK presetType=\"Pad\"/>", nullptr } };
    for (const auto& item : files)
    {
        SCOPED_TRACE (item.name);
        const auto file = TempHome::write (home.presets().getChildFile (juce::String (item.name) + ".veskpreset"),
                                           item.text);
        // readRoot returns the root with its attributes even when the text is cut off after the
        // start tag. It returns null when the start tag never closes, when the file is empty, or
        // when a DOCTYPE comes first.
        const auto root = PresetStore::readRoot (file);
        if (item.type == nullptr)
        {
            EXPECT_EQ (root, nullptr);
            continue;
        }
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getStringAttribute ("presetType"), item.type);
        // Reading stops at the root's start tag, so no child elements are parsed.
        EXPECT_EQ (root->getNumChildElements(), 0);
    }
    EXPECT_EQ (PresetStore::readRoot (home.presets()), nullptr);
    EXPECT_EQ (PresetStore::readRoot (home.presets().getChildFile ("Missing.veskpreset")), nullptr);
    ::mkfifo (home.presets().getChildFile ("Pipe.veskpreset").getFullPathName().toRawUTF8(), 0600);
    // A directory, a missing file and a FIFO each give null, and the FIFO is read without blocking
    // on it.
    EXPECT_EQ (PresetStore::readRoot (home.presets().getChildFile ("Pipe.veskpreset")), nullptr);
}
