// The tuning tag: what it shows for 12-TET, a local scale and map, an MTS-ESP master and a refusal; every
// refusal text; the six-second message on an injected clock; the host notification; hostile files that leave
// the tuning as it was; the menu's items and the file chooser, both run without showing anything.
#include "ui/frame/TuningTag.h"
#include "PaintingTestSupport.h"
#include "support/FakeMtsMaster.h"
#include "support/ManualClock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using namespace vesk::test;
using vesk::ui::TuningTag;

// A twelve-note Scala scale: a comment line, a description line, the count, then pitches in cents
// and ratios ending at 2/1. The tag shows the file's name, not the description, which appears only
// in the tooltip.
const char* const meantone = "! meantone.scl\nQuarter-comma meantone\n12\n76.04900\n193.15686\n310.26371\n5/4\n"
                             "503.42157\n579.47057\n696.57843\n25/16\n889.73529\n1006.84214\n1082.89214\n2/1\n";
// A Scala keyboard map, loaded to check that the tag appends "+ Map" to the scale name.
const char* const keyMap = "! x.kbm\n12\n0\n127\n60\n69\n440.0\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";

// Counts the host notifications that say non-parameter state changed.
struct HostListener : juce::AudioProcessorListener
{
    // Counts only notifications flagged as non-parameter state, so tuning loads and resets can be
    // counted exactly.
    int stateChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        stateChanges += details.nonParameterStateChanged ? 1 : 0;
    }
};

// Fixture for the tuning tag, built on FrameTest so no art or product fonts are installed. The
// processor and clock are declared before the tag, which takes both in its constructor. The
// destructor unregisters the listener and deletes the temporary folder; the members themselves are
// destroyed only after that body runs.
struct Tag : FrameTest
{
    Tag()
    {
        // Registered before any test loads a file, so each count starts from zero.
        processor.addListener (&host);
        // 200 by 14 is the area the colour scans in RefusalShowsForSixSecondsAndALoadEndsIt walk.
        tag.setBounds (0, 0, 200, 14);
    }
    ~Tag() override
    {
        processor.removeListener (&host);
        // Removes every file a test wrote, including the named pipe.
        folder.deleteRecursively();
    }

    // Writes plain text with "\n" line endings and no Unicode header, replacing any earlier file
    // of the same name.
    juce::File file (const juce::String& name, const juce::String& text)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithText (text, false, false, "\n");
        return f;
    }
    // Writes exact bytes, for files that plain text cannot express: a byte order mark, a leading
    // zero or binary data.
    juce::File fileOfBytes (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto f = folder.getChildFile (name);
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }

    // The tuning as the audio thread sees it, and as the tag reads it.
    struct Snapshot
    {
        // The table is compared by pointer, so even a refusal that republished an identical table
        // would make two snapshots differ.
        const vesk::Tuning::Published* table;
        juce::String scl, sclName, kbm, kbmName;
        bool operator== (const Snapshot& o) const
        {
            return table == o.table && scl == o.scl && sclName == o.sclName && kbm == o.kbm && kbmName == o.kbmName;
        }
    };
    // Equal snapshots taken before and after a load mean the refused file left both the published
    // table and the tag's texts untouched.
    Snapshot tuning()
    {
        const auto info = processor.engine.tuning.local();
        return { processor.engine.tuning.published(), info.sclText, info.sclName, info.kbmText, info.kbmName };
    }

    // The tag only sees time pass when refreshed, so the clock advances first. For example, elapse
    // (5999) and then elapse (1) reach exactly 6000 ms.
    void elapse (double ms)
    {
        clock.advanceSeconds (ms / 1000.0);
        tag.refresh();
    }

    VeskAudioProcessor processor;
    ManualClock clock;
    TuningTag tag { processor, clock };
    HostListener host;
    juce::File folder = createUniqueTempFolder ("vesk-tuning-tag");
};

TEST_F (Tag, PlainTwelveToneShowsNothingAndTakesNoClicks)
{
    EXPECT_TRUE (tag.text.isEmpty());
    bool takesClicks = true, childrenTake = true;
    tag.getInterceptsMouseClicks (takesClicks, childrenTake);
    EXPECT_FALSE (takesClicks);
    EXPECT_EQ (inkedPixels (paintComponent (tag), tag.getLocalBounds()), 0);
}

TEST_F (Tag, ScaleAndMapNamesShowAsTheyLoad)
{
    // The scale name is the file name without its extension.
    tag.loadFile (file ("meantone.scl", meantone));
    EXPECT_EQ (tag.text, "Scale: meantone");
    EXPECT_FALSE (tag.showingMessage);
    EXPECT_EQ (tag.getTooltip(), "Tuning\nmeantone.scl (Quarter-comma meantone). The options menu loads or resets it.");
    bool takesClicks = false, childrenTake = false;
    tag.getInterceptsMouseClicks (takesClicks, childrenTake);
    EXPECT_TRUE (takesClicks);

    tag.loadFile (file ("x.kbm", keyMap));
    EXPECT_EQ (tag.text, "Scale: meantone + Map");
    EXPECT_TRUE (tag.getTooltip().startsWith ("Tuning\nmeantone.scl with x.kbm ("));
    // Only the last extension is dropped, so "my.scale.scl" shows as "my.scale".
    tag.loadFile (file ("my.scale.scl", meantone));
    EXPECT_EQ (tag.text, "Scale: my.scale + Map"); // the map stays
    // Three successful loads give three notifications.
    EXPECT_EQ (host.stateChanges, 3);

    tag.resetTuning();
    EXPECT_TRUE (tag.text.isEmpty());
    EXPECT_EQ (processor.engine.tuning.published(), nullptr);
    EXPECT_EQ (host.stateChanges, 4);
    tag.resetTuning(); // nothing active: the host hears nothing
    EXPECT_EQ (host.stateChanges, 4);

    // An upper-case extension is still recognised as a map; with no scale loaded, the scale part
    // reads 12-TET.
    tag.loadFile (file ("only.KBM", keyMap));
    EXPECT_EQ (tag.text, "Scale: 12-TET + Map");
}

TEST_F (Tag, FilesThatBeginWithAByteOrderMarkLoad)
{
    const auto withMark = [] (const char* text)
    {
        // The three UTF-8 byte order mark bytes, put in front of the text.
        juce::MemoryBlock bytes ("\xef\xbb\xbf", 3);
        bytes.append (text, std::strlen (text));
        return bytes;
    };
    tag.loadFile (fileOfBytes ("marked.scl", withMark (meantone)));
    EXPECT_EQ (tag.text, "Scale: marked");
    EXPECT_EQ (tuning().scl, meantone); // the mark is not part of the text
    tag.loadFile (fileOfBytes ("marked.kbm", withMark (keyMap)));
    EXPECT_EQ (tag.text, "Scale: marked + Map");
    EXPECT_EQ (tuning().kbm, keyMap);
}

TEST_F (Tag, EveryRefusalHasItsReason)
{
    tag.loadFile (file ("meantone.scl", meantone));
    const auto before = tuning();
    const auto fifo = folder.getChildFile ("pipe.scl");
    // A named pipe exists but is not a regular file, so it gets its own refusal reason.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    juce::MemoryBlock zeroFirst ("\0abc", 4);
    juce::MemoryBlock exact ((size_t) 65537, false);
    // Each padding line is a 203-character Scala comment. Lines are added while they still fit in
    // 65536 bytes, and then '!' characters fill the file to exactly that size. The text is ASCII,
    // so its length in characters equals its size in bytes.
    const juce::String padding = "! " + juce::String::repeatedString ("x", 200) + "\n";
    juce::String big = meantone;
    while (big.length() + padding.length() <= 65536)
        big << padding;
    const auto exactly = file ("exact.scl", big + juce::String::repeatedString ("!", 65536 - big.length()));
    ASSERT_EQ (exactly.getSize(), 65536);
    // One byte past the limit: 65536 bytes is accepted and 65537 is refused.
    const auto oneMore = file ("over.scl", big + juce::String::repeatedString ("!", 65537 - big.length()));

    // A folder is reported like a missing file, and a file whose first byte is zero counts as
    // empty. For parse errors only the ".scl: " or ".kbm: " prefix is checked.
    const std::pair<juce::File, juce::String> refused[] = {
        { folder.getChildFile ("missing.scl"), "file not found" },
        { folder, "file not found" },
        { fifo, "not a regular file" },
        { oneMore, "file is larger than 64 KB" },
        { file ("nothing.scl", ""), "empty file" },
        { fileOfBytes ("zero.scl", zeroFirst), "empty file" },
        { file ("bad.scl", "A scale\n3\n100.0\nseven\n"), ".scl: " },
        { file ("bad.kbm", "! map\n12\n"), ".kbm: " },
    };
    for (const auto& [f, reason] : refused)
    {
        SCOPED_TRACE (f.getFileName());
        tag.loadFile (f);
        EXPECT_TRUE (tag.message.startsWith ("Tuning refused: " + reason)) << tag.message;
        EXPECT_EQ (tag.text, tag.message);
        EXPECT_TRUE (tag.showingMessage);
        EXPECT_TRUE (tuning() == before);
    }
    // Only the first meantone load notified the host; no refusal did.
    EXPECT_EQ (host.stateChanges, 1);

    tag.loadFile (exactly);
    EXPECT_EQ (tag.text, "Scale: exact");
}

TEST_F (Tag, HostileFilesAreRefusedAndLeaveTheTuningAsItWas)
{
    tag.loadFile (file ("meantone.scl", meantone));
    const auto before = tuning();
    // A fixed seed gives the same bytes on every run.
    juce::Random random (24);
    juce::MemoryBlock binary (4096);
    random.fillBitsRandomly (binary.getData(), binary.getSize());
    // A non-zero first byte keeps the file from being refused as empty, so the text check is the
    // one that refuses it.
    static_cast<char*> (binary.getData())[0] = 'B';
    juce::MemoryBlock huge ((size_t) 10 * 1024 * 1024);
    random.fillBitsRandomly (huge.getData(), huge.getSize());
    juce::String manyLines;
    // 100000 lines of four bytes is 400000 bytes, so the size limit refuses this file before any
    // line count is reached.
    for (int i = 0; i < 100000; ++i)
        manyLines << "1/1\n";
    // The newline file is 60014 bytes, under the size limit, so only the line limit can refuse it.
    // The overlong file ends in bytes that are not valid UTF-8.
    const std::pair<juce::File, juce::String> hostile[] = {
        { fileOfBytes ("binary.scl", binary), ".scl: not a text file" },
        { fileOfBytes ("binary.kbm", binary), ".kbm: not a text file" },
        { fileOfBytes ("huge.scl", huge), "file is larger than 64 KB" },
        { file ("lines.scl", "Many\n12\n" + manyLines), "file is larger than 64 KB" },
        { file ("newlines.scl", "Newlines\n1\n2/1" + juce::String::repeatedString ("\n", 60000)),
          ".scl: file has too many lines" },
        { file ("nan.scl", "NaN ratios\n3\nnan\n0/0\n2/1\n"), ".scl: " },
        { file ("inf.scl", "Infinite\n2\n1e999\n2/1\n"), ".scl: " },
        { file ("zero.scl", "Zero ratio\n2\n0/1\n2/1\n"), ".scl: " },
        { file ("overlong.scl", juce::String::fromUTF8 ("Overlong\n1\n2/1\n") + "\xC0\xAF"), ".scl: not a text file" },
    };
    for (const auto& [f, reason] : hostile)
    {
        SCOPED_TRACE (f.getFileName());
        tag.loadFile (f);
        EXPECT_TRUE (tag.message.startsWith ("Tuning refused: " + reason)) << tag.message;
        EXPECT_TRUE (tuning() == before);
    }
    EXPECT_EQ (host.stateChanges, 1);
}

TEST_F (Tag, RefusalShowsForSixSecondsAndALoadEndsIt)
{
    // A refusal while meantone is active shows its message over the scale, and the scale's text
    // returns when the message ends.
    tag.loadFile (file ("meantone.scl", meantone));
    tag.loadFile (folder.getChildFile ("missing.scl"));
    EXPECT_EQ (tag.text, "Tuning refused: file not found");
    const auto shown = paintComponent (tag);
    elapse (5999.0);
    EXPECT_TRUE (tag.showingMessage);
    // The message ends at exactly 6000 ms.
    elapse (1.0);
    EXPECT_FALSE (tag.showingMessage);
    EXPECT_EQ (tag.text, "Scale: meantone");
    // The message is drawn in textHi, the scale in ice.
    EXPECT_NE (shown.getPixelAt (0, 0), juce::Colours::hotpink);
    // Each image is scanned for any opaque pixel close to the expected colour; anti-aliased edges
    // are not enough on their own.
    bool hi = false, ice = false;
    const auto later = paintComponent (tag);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 200; ++x)
        {
            hi = hi ||
                 (shown.getPixelAt (x, y).getAlpha() == 255 && near (shown.getPixelAt (x, y), vesk::theme::textHi, 2));
            ice = ice ||
                  (later.getPixelAt (x, y).getAlpha() == 255 && near (later.getPixelAt (x, y), vesk::theme::ice, 2));
        }
    EXPECT_TRUE (hi && ice);

    // A tuning that loads right after a refusal shows at once.
    tag.loadFile (folder.getChildFile ("missing.scl"));
    // A successful load ends the refusal message at once instead of waiting out the six seconds.
    tag.loadFile (file ("x.kbm", keyMap));
    EXPECT_EQ (tag.text, "Scale: meantone + Map");
    EXPECT_FALSE (tag.showingMessage);
}

TEST_F (Tag, MtsMasterWinsOverTheLocalScale)
{
    // The fake master library's path comes from a build definition; the tuning registers it as its
    // MTS-ESP client.
    FakeMaster fake (VESK_FAKE_MTS_LIBRARY);
    processor.engine.tuning.registerMtsClient (juce::File (VESK_FAKE_MTS_LIBRARY));
    tag.loadFile (file ("meantone.scl", meantone));
    const auto tooltip = tag.getTooltip();
    fake.setMaster (true);
    tag.refresh();
    EXPECT_EQ (tag.text, "MTS-ESP");
    // The tooltip still describes the local scale while the master is in charge.
    EXPECT_EQ (tag.getTooltip(), tooltip);
    fake.setMaster (false);
    tag.refresh();
    EXPECT_EQ (tag.text, "Scale: meantone");
}

// The items a menu holds, with their actions, without showing it.
std::vector<juce::PopupMenu::Item> itemsOf (const juce::PopupMenu& menu)
{
    // Collects the menu's items in order, each with its action.
    std::vector<juce::PopupMenu::Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back (it.getItem());
    return items;
}

TEST_F (Tag, MenuItemsAndTheChooserRunWithoutShowing)
{
    std::vector<TuningTag::ChooserRequest> requests;
    TuningTag::ChosenFile pending;
    // Replacing the launcher keeps any dialog from showing: it stores the request and the
    // completion callback, so the test can answer later or cancel with an empty File.
    tag.launchChooser = [&] (TuningTag&, const TuningTag::ChooserRequest& request, TuningTag::ChosenFile result)
    {
        requests.push_back (request);
        pending = std::move (result);
    };

    juce::PopupMenu menu;
    tag.addMenuItems (menu);
    auto items = itemsOf (menu);
    ASSERT_EQ (items.size(), 4u); // the leading separator of an empty menu is dropped
    EXPECT_TRUE (items[0].isSectionHeader);
    EXPECT_EQ (items[0].text, "Tuning");
    EXPECT_EQ (items[1].text, "Load scale (.scl)" + juce::String::charToString (0x2026));
    EXPECT_EQ (items[2].text, "Load keyboard map (.kbm)" + juce::String::charToString (0x2026));
    EXPECT_EQ (items[3].text, "Reset tuning to 12-TET");
    // Reset is disabled while the tuning is 12-TET.
    EXPECT_FALSE (items[3].isEnabled);
    EXPECT_FALSE (items[3].isTicked);

    items[2].action();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Load a Scala keyboard map");
    EXPECT_EQ (requests[0].patterns, "*.kbm");
    EXPECT_EQ (requests[0].start, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    pending (file ("x.kbm", keyMap));
    EXPECT_EQ (tag.text, "Scale: 12-TET + Map");
    pending (juce::File()); // cancelled: nothing happens
    EXPECT_EQ (tag.text, "Scale: 12-TET + Map");

    items[1].action();
    EXPECT_EQ (requests.back().title, "Load a Scala scale");
    EXPECT_EQ (requests.back().patterns, "*.scl");

    juce::PopupMenu again;
    tag.addMenuItems (again);
    // Once the map has loaded, reset becomes enabled.
    EXPECT_TRUE (itemsOf (again)[3].isEnabled);
}

TEST_F (Tag, LateResultsFindTheTagGone)
{
    // A second tag, so that destroying it leaves the fixture's tag in place.
    auto tag2 = std::make_unique<TuningTag> (processor, clock);
    TuningTag::ChosenFile pending;
    tag2->launchChooser = [&] (TuningTag&, const TuningTag::ChooserRequest&, TuningTag::ChosenFile result)
    { pending = std::move (result); };
    juce::PopupMenu menu;
    tag2->addMenuItems (menu);
    auto items = itemsOf (menu);
    items[1].action();
    // The tag is destroyed while its chooser is still pending. The late answer and both menu
    // actions must then load nothing and notify nobody.
    tag2.reset();
    pending (file ("meantone.scl", meantone)); // the chooser answers after the window closed
    items[1].action();
    items[3].action();
    EXPECT_EQ (processor.engine.tuning.published(), nullptr);
    EXPECT_EQ (host.stateChanges, 0);
}
} // namespace
