// Expansion pack scanning: folders, listing, the refusal lines, the limits, one copy per pack and rescans.
#include "TempHome.h"
#include "presets/ExpansionBank.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using vesk::test::packText;
using vesk::test::TempHome;
using vesk::ui::ExpansionBank;

namespace
{
// The default preset body: a pack written with it holds one preset named "Only" tagged "Pad",
// which the sorting test reads back through entries().
const juce::String onePreset = "<VESKPRESET presetName=\"Only\" presetTag=\"Pad\"/>";

// Writes packText's output to folder/fileName and returns that file. The defaults make a
// one-preset pack named "Pack" at version 1.0, so each test passes only the fields it varies.
juce::File writePack (const juce::File& folder, const juce::String& fileName, const juce::String& packId,
                      const juce::String& packName = "Pack", const juce::String& version = "1.0",
                      const juce::String& presets = onePreset)
{
    return TempHome::write (folder.getChildFile (fileName), packText (packId, packName, version, presets));
}

// Keeps bank order and formats each problem as "fileName: message". False selects files that were
// refused, true selects copies of a pack that lost to another copy.
juce::StringArray messagesOf (const ExpansionBank& bank, bool superseded)
{
    juce::StringArray messages;
    for (const auto& problem : bank.problems)
        if (problem.superseded == superseded)
            messages.add (problem.file.getFileName() + ": " + problem.message);
    return messages;
}

// Splitting and then removing empty strings means the trailing newline of captured stderr adds no
// empty line to compare.
juce::StringArray lines (const std::string& text)
{
    juce::StringArray result;
    result.addLines (juce::String::fromUTF8 (text.c_str()));
    result.removeEmptyStrings();
    return result;
}

// Rescans `bank` with its folders as they are now, returning what it printed on standard error.
std::string refreshCapturingErrors (ExpansionBank& bank)
{
    // Capture must begin before the rescan so that every line printed during it is gathered;
    // GetCapturedStderr ends the capture and returns the text.
    testing::internal::CaptureStderr();
    bank.refreshIfChanged();
    return testing::internal::GetCapturedStderr();
}
} // namespace

// directories() lists the account home's folder first, then HOME's if it differs. Trailing and
// doubled slashes are dropped, so "/Users/a/" and "/Users/a" count as one folder. A root or empty
// home gives no folder. A relative account home is resolved against the working directory.
TEST (PackFolders, AccountHomeThenHomeWithoutDuplicates)
{
    TempHome home;
    const juce::String suffix = "/Library/Tolmar Audio/Vesk/Expansions";
    const struct
    {
        const char* account;
        const char* homeVariable; // null: unset
        juce::StringArray expected;
    } cases[] = {
        { "/Users/a/", "/Users/a", juce::StringArray ("/Users/a" + suffix) },
        { "/Users/a", "/Users/b//", juce::StringArray ("/Users/a" + suffix, "/Users/b" + suffix) },
        { "", "/Users/b", juce::StringArray ("/Users/b" + suffix) },
        { "/", nullptr, juce::StringArray() },
        { "", "", juce::StringArray() },
        { "relative/home", "/",
          juce::StringArray (
              juce::File::getCurrentWorkingDirectory().getChildFile ("relative/home" + suffix).getFullPathName()) },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (juce::String (item.account) + " | " +
                      (item.homeVariable != nullptr ? item.homeVariable : "unset"));
        // Both sources of a home are replaced on every case, so no case inherits the previous
        // case's account home or HOME.
        ExpansionBank::overrideAccountHome (juce::String (item.account));
        home.setVariable ("HOME", item.homeVariable);
        juce::StringArray paths;
        for (const auto& folder : ExpansionBank::directories())
            paths.add (folder.getFullPathName());
        EXPECT_EQ (paths, item.expected);
    }
}

TEST (PackFolders, ListsXmlFilesDirectlyInsideInAnyCase)
{
    TempHome home;
    const auto folder = home.expansions();
    // Only the two regular .xml files directly inside are expected. Hidden files, other
    // extensions, files in subfolders and a file named just "xml" are all left out.
    for (const char* name : { "Pack.XML", "b.xml", ".Hidden.xml", "notes.txt", "sub/c.xml", "xml" })
        TempHome::write (folder.getChildFile (name), "x");
    // A directory whose name ends in .xml is not listed as a pack file.
    folder.getChildFile ("d.xml").createDirectory();
    juce::StringArray names;
    for (const auto& file : ExpansionBank::packFilesIn (folder))
        names.add (file.getFileName());
    // "b.xml" comes before "Pack.XML", so the listing order ignores case; plain byte order would
    // put 'P' first.
    EXPECT_EQ (names, juce::StringArray ("b.xml", "Pack.XML"));
    // A folder that does not exist yields an empty list rather than a problem.
    EXPECT_TRUE (ExpansionBank::packFilesIn (home.root.getChildFile ("missing")).isEmpty());
}

TEST (PackScan, EveryUnusableFileIsAProblemWithItsLine)
{
    TempHome home;
    const auto folder = home.expansions();
    // The letter prefixes fix the scan order, so the problems and stderr lines come out a to e.
    TempHome::write (folder.getChildFile ("a-empty.xml"), "");
    TempHome::write (folder.getChildFile ("b-broken.xml"), "<VESKBANK version=\"1\" packId=\"b\" packName=\"B\">");
    TempHome::write (folder.getChildFile ("c-root.xml"), "<bank/>");
    // "keep" is named and short, so it is the one preset counted as skipped, a duplicate of "Keep"
    // when case is ignored. The <T> element names slot 7, which the scan reports as no such
    // oscillator slot.
    writePack (folder, "d-good.xml", "d.good", "Good", "1.0",
               "<VESKPRESET presetName=\"Keep\"><T slot=\"7\" table=\"Init Saw\"/></VESKPRESET>"
               "<VESKPRESET presetName=\"keep\"/>");
    ::symlink (folder.getChildFile ("gone.txt").getFullPathName().toRawUTF8(),
               folder.getChildFile ("e-dangling.xml").getFullPathName().toRawUTF8());

    ExpansionBank bank;
    const auto errors = refreshCapturingErrors (bank);

    const juce::StringArray expectedProblems { "a-empty.xml: file is empty",
                                               "b-broken.xml: not well-formed XML (no element found at line 1)",
                                               "c-root.xml: root element is <bank>, not <VESKBANK>",
                                               "e-dangling.xml: file not found" };
    // Only whole-file refusals become problems. The per-preset warnings for d-good.xml appear on
    // stderr but not in bank.problems.
    EXPECT_EQ (messagesOf (bank, false), expectedProblems);
    // Refusal lines carry the file's full path, while the warnings for a loaded pack name only the
    // file.
    const auto prefix = "Vesk expansions: skipped " + folder.getFullPathName() + "/";
    EXPECT_EQ (lines (errors),
               juce::StringArray (prefix + "a-empty.xml: file is empty",
                                  prefix + "b-broken.xml: not well-formed XML (no element found at line 1)",
                                  prefix + "c-root.xml: root element is <bank>, not <VESKBANK>",
                                  "Vesk expansions: d-good.xml: skipped 1 unnamed, over-long, duplicate or over-cap "
                                  "presets",
                                  "Vesk expansions: d-good.xml: Keep: dropped <T slot=\"7\" table=\"Init Saw\">, no "
                                  "such oscillator slot",
                                  prefix + "e-dangling.xml: file not found"));
    // The pack that lost a preset and an element is still loaded.
    ASSERT_EQ (bank.packs.size(), 1u);
    EXPECT_EQ (bank.packs[0]->packId, "d.good");
    EXPECT_EQ (bank.packs[0]->file, folder.getChildFile ("d-good.xml"));
}

TEST (PackScan, SizeLimitIsSixteenMebibytesInclusive)
{
    TempHome home;
    const auto folder = home.expansions();
    // 16 MiB is 16777216 bytes. at-limit.xml is exactly that size and over-limit.xml is one byte
    // more.
    const juce::int64 limit = 16 * 1024 * 1024;
    for (const auto& [name, size] : { std::pair { "at-limit.xml", limit }, std::pair { "over-limit.xml", limit + 1 } })
    {
        // The pack id is the file name up to its first '.', giving the "at-limit" id checked
        // below.
        const auto head = packText (juce::String (name).upToFirstOccurrenceOf (".", false, false), "P", "1", onePreset);
        folder.createDirectory();
        juce::FileOutputStream file (folder.getChildFile (name));
        ASSERT_TRUE (file.openedOk());
        file << head << "<!--";
        // "<!--" and "-->" take 7 bytes, so head + 7 + padding lands exactly on size. For
        // at-limit.xml the padding is 16777216 − head bytes − 7 spaces.
        const juce::int64 padding = size - (juce::int64) head.getNumBytesAsUTF8() - 7;
        juce::HeapBlock<char> spaces ((size_t) padding);
        std::fill_n (spaces.get(), padding, ' ');
        file.write (spaces.get(), (size_t) padding);
        file << "-->";
        file.flush();
        // The file must be exactly the intended size, or the limit would not be tested at its
        // edge.
        ASSERT_EQ (file.getPosition(), size);
    }
    ExpansionBank bank;
    const auto errors = refreshCapturingErrors (bank);
    // The size is shown in whole megabytes, so 16777217 bytes still reads "16 MB".
    EXPECT_EQ (messagesOf (bank, false),
               juce::StringArray ("over-limit.xml: file is 16 MB, over the 16 MB pack limit"));
    ASSERT_EQ (bank.packs.size(), 1u);
    EXPECT_EQ (bank.packs[0]->packId, "at-limit");
}

TEST (PackScan, AtMost256FilesAreReadAcrossAllFolders)
{
    TempHome home;
    const auto second = home.root.getChildFile ("other");
    // Pointing HOME at another directory gives directories() a second expansions folder after the
    // first, so the cap has to count across both.
    home.setVariable ("HOME", second.getFullPathName().toRawUTF8());
    const auto secondFolder = second.getChildFile ("Library/Tolmar Audio/Vesk/Expansions");
    // 300 files p000 to p299: the cap lets p000 through p255 load, and p256 is the first file left
    // unread.
    for (int i = 0; i < 300; ++i)
        writePack (home.expansions(), juce::String::formatted ("p%03d.xml", i), "p" + juce::String (i));
    writePack (secondFolder, "q1.xml", "q1");
    writePack (secondFolder, "q2.xml", "q2");

    ExpansionBank bank;
    refreshCapturingErrors (bank);
    EXPECT_EQ (bank.packs.size(), 256u);
    const auto cap = juce::String (": more than 256 files in the expansions folders; the rest were not read");
    // One cap message per folder, each naming the first file left unread there. q2.xml gets none.
    EXPECT_EQ (messagesOf (bank, false), juce::StringArray ("p256.xml" + cap, "q1.xml" + cap));
}

TEST (PackScan, OneCopyPerPackIdTheNewestOrTheFirstLoaded)
{
    TempHome home;
    const auto folder = home.expansions();
    // Version 1.10 beats 1.2, so versions compare part by part as numbers, not as text.
    writePack (folder, "1.xml", "a.b", "Pack", "1.2");
    writePack (folder, "2.xml", "a.b", "Pack", "1.10");
    writePack (folder, "3.xml", "c.d", "Other", "2.0");
    // With equal versions, the file loaded first (3.xml) stays and 4.xml is reported as a second
    // copy.
    writePack (folder, "4.xml", "c.d", "Other", "2.0");
    // "A.B" differs from "a.b" only by case yet is kept as its own pack, so packId matching is
    // case-sensitive.
    writePack (folder, "5.xml", "A.B", "Upper", "0.1");

    ExpansionBank bank;
    const auto errors = refreshCapturingErrors (bank);
    // A copy that loses to another copy prints nothing on stderr.
    EXPECT_EQ (errors, "");
    EXPECT_TRUE (messagesOf (bank, false).isEmpty());
    EXPECT_EQ (messagesOf (bank, true),
               juce::StringArray ("1.xml: packId a.b version 1.2 is superseded by version 1.10 in 2.xml",
                                  "4.xml: packId c.d version 2.0 is a second copy of the one in 3.xml"));
    juce::StringArray kept;
    for (const auto& pack : bank.packs)
        kept.add (pack->file.getFileName());
    // The kept order follows pack names, not file names.
    EXPECT_EQ (kept, juce::StringArray ("3.xml", "2.xml", "5.xml")); // Other, Pack, Upper
}

TEST (PackScan, PacksAreSortedByNameNaturallyIgnoringCase)
{
    TempHome home;
    const auto folder = home.expansions();
    writePack (folder, "a.xml", "a", "Pack 10");
    writePack (folder, "b.xml", "b", "pack 9");
    writePack (folder, "c.xml", "c", "Alpha");
    writePack (folder, "d.xml", "d", "alpha");
    ExpansionBank bank;
    refreshCapturingErrors (bank);
    juce::StringArray ids;
    for (const auto& pack : bank.packs)
        ids.add (pack->packId);
    // "pack 9" comes before "Pack 10" because numbers in names compare by value and case is
    // ignored. "Alpha" and "alpha" compare equal and come out as c then d.
    EXPECT_EQ (ids, juce::StringArray ("c", "d", "b", "a"));

    // entries() lists each pack's presets in pack order.
    const auto entries = bank.entries();
    ASSERT_EQ (entries.size(), 4u);
    EXPECT_EQ (entries[0].pack->packId, "c");
    EXPECT_EQ (entries[0].name, "Only");
    EXPECT_EQ (entries[0].tag, "Pad");
    // An entry points at the pack's own preset element rather than a copy of it.
    EXPECT_EQ (entries[0].element, entries[0].pack->presets[0].element);
}

TEST (PackScan, RescansOnlyWhenThePackFilesChange)
{
    TempHome home;
    const auto folder = home.expansions();
    ExpansionBank bank;
    bank.refreshIfChanged();
    EXPECT_TRUE (bank.scanned); // the first call scans even without a folder
    EXPECT_TRUE (bank.packs.empty());

    // A newly appeared pack file counts as a change and triggers a rescan.
    const auto file = writePack (folder, "a.xml", "a");
    bank.refreshIfChanged();
    ASSERT_EQ (bank.packs.size(), 1u);
    const auto* first = bank.packs[0].get();
    bank.refreshIfChanged();
    bank.refreshIfChanged();
    // With no file changed, repeated calls keep the same pack objects.
    EXPECT_EQ (bank.packs[0].get(), first);

    // A new modification time alone: the same bytes, one millisecond later.
    struct stat info = {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    // utimensat takes the access time first and the modification time second.
    struct timespec times[2] = { info.st_atim, info.st_mtim };
    // The modulo keeps tv_nsec below one second. A wrap, e.g. 999500000 becoming 500000, moves the
    // time back instead, which still differs.
    times[1].tv_nsec = (times[1].tv_nsec + 1000000) % 1000000000;
    ::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0);
    bank.refreshIfChanged();
    ASSERT_EQ (bank.packs.size(), 1u);
    // Identical bytes with a new modification time still produce a new pack object.
    EXPECT_NE (bank.packs[0].get(), first);

    const auto* second = bank.packs[0].get();
    // A rename is a change, and the rebuilt pack records the new path.
    ASSERT_TRUE (file.moveFileTo (folder.getChildFile ("renamed.xml")));
    bank.refreshIfChanged();
    EXPECT_NE (bank.packs[0].get(), second);
    EXPECT_EQ (bank.packs[0]->file.getFileName(), "renamed.xml");

    // A file that is not a pack file is ignored by the change check.
    TempHome::write (folder.getChildFile ("ignored.txt"), "not a pack");
    const auto* third = bank.packs[0].get();
    bank.refreshIfChanged();
    EXPECT_EQ (bank.packs[0].get(), third);
}

TEST (PackScan, EntriesOutliveARescanThatDropsTheirPack)
{
    TempHome home;
    const auto file = writePack (home.expansions(), "a.xml", "a", "Pack", "1", "<VESKPRESET presetName=\"Kept\"/>");
    ExpansionBank bank;
    bank.refreshIfChanged();
    // The entries share ownership of their pack.
    const auto entries = bank.entries();
    ASSERT_EQ (entries.size(), 1u);
    ASSERT_TRUE (file.deleteFile());
    bank.refreshIfChanged();
    EXPECT_TRUE (bank.packs.empty());
    EXPECT_EQ (entries[0].element->getStringAttribute ("presetName"), "Kept");
    // After the rescan drops the pack, the entry is its only owner, and the pack's preset element
    // is still readable.
    EXPECT_EQ (entries[0].pack.use_count(), 1);
}

TEST (PackScan, HostileFilesNeverHideTheGoodOnesNorWriteAnything)
{
    TempHome home;
    const auto folder = home.expansions();
    folder.createDirectory();
    juce::MemoryOutputStream deep;
    deep << "<VESKBANK version=\"1\" packId=\"deep\" packName=\"Deep\">";
    // 100000 unclosed, nested preset elements.
    for (int i = 0; i < 100000; ++i)
        deep << "<VESKPRESET presetName=\"x\">";
    TempHome::write (folder.getChildFile ("deep.xml"), deep.toUTF8());
    // Cutting the last 30 characters leaves the document unfinished.
    TempHome::write (folder.getChildFile ("truncated.xml"),
                     packText ("t", "Truncated", "1", onePreset).dropLastCharacters (30));
    // Made the framework's reader loop for ever while the rescan held the bank's lock.
    TempHome::write (folder.getChildFile ("hang.xml"), "<K><S><%<?\?>r");
    // A packId made of path components is refused.
    writePack (folder, "ids.xml", "../../etc");
    // A packName holding an encoded newline is refused.
    writePack (folder, "names.xml", "n", "Bad&#10;Name");
    // The file name carries a newline and an escape byte, and one preset name carries an encoded
    // control character. The pack still loads, but that preset is skipped.
    writePack (folder, "Evil\n\x1b[31mname.xml", "e", "Evil", "1", "<VESKPRESET presetName=\"&#27;[2J\"/>" + onePreset);
    ::mkfifo (folder.getChildFile ("pipe.xml").getFullPathName().toRawUTF8(), 0600);
    ::symlink ("/dev/zero", folder.getChildFile ("zero.xml").getFullPathName().toRawUTF8());
    writePack (folder, "zz-good.xml", "good", "Good");
    // A snapshot of every file under the temporary home, used to confirm the scan creates and
    // changes nothing.
    const auto before = home.allFiles();

    ExpansionBank bank;
    const auto errors = refreshCapturingErrors (bank);
    // Only "e" and "good" load, sorted by pack name, with "Evil" before "Good".
    ASSERT_EQ (bank.packs.size(), 2u);
    EXPECT_EQ (bank.packs[0]->packId, "e");
    EXPECT_EQ (bank.packs[1]->packId, "good");
    // Seven refusals: deep, truncated, hang, ids, names, the FIFO and the /dev/zero link.
    EXPECT_EQ (messagesOf (bank, false).size(), 7) << messagesOf (bank, false).joinIntoString ("\n");
    EXPECT_EQ (home.allFiles(), before);
    for (const auto c : errors)
        EXPECT_TRUE (c == '\n' || ((unsigned char) c >= 32 && c != 127)) << (int) c;
    // The newline and escape bytes in the file name are printed as '?'.
    EXPECT_TRUE (juce::String (errors).contains ("Evil??[31mname.xml: skipped 1 unnamed"));
}
