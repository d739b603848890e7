// The editor on the real processor: its start state, window limits, page switching, the library overlay,
// preset stepping over the real banks and a user folder, and the pitch mark.
#include "presets/ExpansionBank.h"
#include "presets/FactoryBank.h"
#include "presets/PresetCatalog.h"
#include "presets/PresetStore.h"
#include "ui/editor/EditorRig.h"
#include "support/FakeWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using vesk::test::EditorRig;

// Each case builds an EditorRig, so the editor sits on a real processor with the real factory and
// expansion banks, while user and pack files go to the rig's own home folder. Layout numbers are
// in editor pixels at the 1280 by 860 design size: the body starts at y 96 and is 624 high, and at
// another size each rectangle scales by the same factor. Preset stepping is checked against
// PresetCatalog::ordered(), the list the editor's steps follow. The header title and the library's
// current row are checked after each way a sound can load: from the library, by stepping, or by a
// host restore.
TEST (EditorShell, OpensOnThePlayPageAtTheDesignSize)
{
    EditorRig rig;
    auto& ed = rig.ed();
    // Design size 1280 by 860, with the Play page (0) showing and every other page hidden.
    EXPECT_EQ (ed.getWidth(), 1280);
    EXPECT_EQ (ed.getHeight(), 860);
    EXPECT_EQ (ed.currentPage, 0);
    EXPECT_TRUE (ed.playPage.isVisible());
    for (auto* page :
         { (juce::Component*) &ed.voicePage, (juce::Component*) &ed.sourcePage, (juce::Component*) &ed.filterPage,
           (juce::Component*) &ed.drivePage, (juce::Component*) &ed.effectsPage, (juce::Component*) &ed.outputPage,
           (juce::Component*) &ed.motionPage })
        EXPECT_FALSE (page->isVisible()) << page->getTitle();
    EXPECT_FALSE (ed.library.isVisible());
    EXPECT_FALSE (ed.annealPanel.isVisible());
    EXPECT_TRUE (ed.controlsReady());
    // Play fills the body, full width from y 96 and 624 high, so the lens window stays hidden.
    EXPECT_EQ (ed.playPage.getBounds(), juce::Rectangle<int> (0, 96, 1280, 624));
    EXPECT_FALSE (ed.lensWindow->isVisible()); // the Play page takes the whole body
    EXPECT_FALSE (ed.frame.sill.isVisible());
    EXPECT_EQ (ed.frame.rail.current, 0);
    EXPECT_NE (ed.glideKnob, nullptr);
    EXPECT_NE (ed.outKnob, nullptr);
    // Three animated components, a 333 ms refresh timer and a running watchdog timer are in place
    // from the start.
    EXPECT_EQ (ed.animated.size(), 3u);
    EXPECT_TRUE (ed.isTimerRunning());
    EXPECT_EQ (ed.getTimerInterval(), 333);
    EXPECT_TRUE (ed.watchdog.isTimerRunning());
    // The shortcut sheet holds 30 rows.
    EXPECT_EQ (ed.shortcuts.rows.size(), 30u);
    // The anneal search thread exists under its name but is not running.
    EXPECT_FALSE (ed.annealPanel.searchThread().isThreadRunning());
    EXPECT_EQ (ed.annealPanel.searchThread().getThreadName(), "Vesk Anneal");
}

TEST (EditorShell, WindowKeepsItsLimitsAndAspect)
{
    EditorRig rig;
    auto* constrainer = rig.ed().getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The width runs from 1120 to 1920 and the height from 752 to 1290, both at the design aspect:
    // 1920 × 860 / 1280 = 1290, and 1120 × 860 / 1280 = 752.5.
    EXPECT_EQ (constrainer->getMinimumWidth(), 1120);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1920);
    EXPECT_EQ (constrainer->getMinimumHeight(), 752);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1290);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1280.0 / 860.0);

    struct Case
    {
        juce::Rectangle<int> asked;
        int width;
    };
    // 3000 by 2000 clamps to the maximum width of 1920, 600 by 400 rises to the minimum of 1120,
    // and 1600 by 1075, already at the aspect, keeps 1600.
    const Case cases[] = { { { 0, 0, 3000, 2000 }, 1920 },
                           { { 0, 0, 600, 400 }, 1120 },
                           { { 0, 0, 1600, 1075 }, 1600 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toString());
        auto bounds = c.asked;
        // The four flags describe a drag from the bottom-right corner: top and left stay fixed,
        // bottom and right move.
        constrainer->checkBounds (bounds, rig.ed().getBounds(), {}, false, false, true, true);
        EXPECT_EQ (bounds.getWidth(), c.width);
        // Rounding to whole pixels lets the ratio drift by up to 0.002.
        EXPECT_NEAR ((double) bounds.getWidth() / bounds.getHeight(), 1280.0 / 860.0, 0.002);
    }
}

TEST (EditorShell, PageSwitchingClampsShowsOnePageAndPlacesIt)
{
    EditorRig rig;
    auto& ed = rig.ed();
    // Page numbers clamp: 9 becomes the last page, 7, which is Motion.
    ed.setPage (9);
    EXPECT_EQ (ed.currentPage, 7);
    EXPECT_TRUE (ed.motionPage.isVisible());
    EXPECT_FALSE (ed.playPage.isVisible());
    // Pages other than Play sit in the lens window on the right half of the body, at x 640, 624
    // wide and 396 high, and the rail and sill follow the page.
    EXPECT_EQ (ed.motionPage.getBounds(), juce::Rectangle<int> (640, 96, 624, 396));
    EXPECT_TRUE (ed.lensWindow->isVisible());
    EXPECT_EQ (ed.lensWindow->page, vesk::ui::frame::PageId::motion);
    EXPECT_EQ (ed.frame.rail.current, 7);
    EXPECT_TRUE (ed.frame.sill.isVisible());

    // -3 clamps to 0, the Play page.
    ed.setPage (-3);
    EXPECT_EQ (ed.currentPage, 0);
    EXPECT_TRUE (ed.playPage.isVisible());
    EXPECT_FALSE (ed.motionPage.isVisible());

    ed.setSize (1600, 1075);
    ed.setPage (3);
    // At 1600 wide the scale is 1600 / 1280 = 1.25, so the lens rectangle 640, 96, 624, 396
    // becomes 800, 120, 780, 495.
    EXPECT_EQ (ed.filterPage.getBounds(), juce::Rectangle<int> (800, 120, 780, 495));
}

TEST (EditorShell, LibraryOverlayCoversTheBodyAndClosesOnAPageSwitch)
{
    EditorRig rig;
    auto& ed = rig.ed();
    // Page 4 is Drive.
    ed.setPage (4);
    ed.openBrowser();
    // The open library hides the page and the lens window, marks the lens covered, lights the
    // Library key, hides the sill and takes the body's full rectangle.
    EXPECT_TRUE (ed.library.isVisible());
    EXPECT_FALSE (ed.drivePage.isVisible());
    EXPECT_FALSE (ed.lensWindow->isVisible());
    EXPECT_TRUE (ed.lensWindow->covered);
    EXPECT_TRUE (ed.frame.header.libraryKey.lit);
    EXPECT_FALSE (ed.frame.sill.isVisible());
    EXPECT_EQ (ed.library.getBounds(), juce::Rectangle<int> (0, 96, 1280, 624));

    // The Library key closes it, and opens it again.
    ed.frame.header.libraryKey.onClick();
    EXPECT_FALSE (ed.library.isVisible());
    EXPECT_FALSE (ed.frame.header.libraryKey.lit);
    ed.frame.header.libraryKey.onClick();
    EXPECT_TRUE (ed.library.isVisible());

    // The current page again (from the rail): the library closes and the page shows, with no switch.
    ed.frame.rail.onSelect (vesk::ui::frame::PageId::drive);
    EXPECT_FALSE (ed.library.isVisible());
    EXPECT_TRUE (ed.drivePage.isVisible());
    EXPECT_FALSE (ed.lensWindow->covered);

    ed.openBrowser();
    ed.closeLibrary();
    ed.closeLibrary(); // closing a closed library does nothing
    EXPECT_FALSE (ed.library.isVisible());
    // The Drive page came back with the first close and is still showing.
    EXPECT_TRUE (ed.drivePage.isVisible());
}

TEST (EditorShell, PresetSteppingWrapsOverTheRealBanks)
{
    EditorRig rig;
    auto& ed = rig.ed();
    const auto items = vesk::ui::PresetCatalog::ordered();
    ASSERT_GE (items.size(), 8u);
    auto& state = rig.processor().parameterTree.state;

    // Steps back from the rig's starting state; the resulting name is checked only at the end.
    ed.stepPreset (-1);
    const auto fromStart = rig.patchName();

    // From the first sound back to the last, and from the last on to the first.
    rig.processor().applyPresetElement (*items.front().element, items.front().packId);
    // From the first item a step back wraps to the last, a step on from there wraps to the first,
    // and the next step goes to items[1].
    ed.stepPreset (-1);
    EXPECT_EQ (rig.patchName(), items.back().name);
    ed.stepPreset (1);
    EXPECT_EQ (rig.patchName(), items.front().name);
    ed.stepPreset (1);
    EXPECT_EQ (rig.patchName(), items[1].name);

    // A name the list does not hold: forwards to the first, backwards to the last.
    state.setProperty ("patchName", "No Such Sound", nullptr);
    ed.stepPreset (1);
    EXPECT_EQ (rig.patchName(), items.front().name);
    state.setProperty ("patchName", "No Such Sound", nullptr);
    ed.stepPreset (-1);
    EXPECT_EQ (rig.patchName(), items.back().name);

    // Names match ignoring case, pack ids exactly.
    state.setProperty ("patchName", items[5].name.toLowerCase(), nullptr);
    // With the name lowercased and no patchPack property, the name is still found at index 5, so a
    // step forward reaches items[6].
    state.removeProperty ("patchPack", nullptr);
    ed.stepPreset (1);
    EXPECT_EQ (rig.patchName(), items[6].name);
    EXPECT_FALSE (fromStart.isEmpty());
}

// The macro knobs carry the new sound's macro names as soon as a step loads it, not a refresh later.
TEST (EditorShell, PresetSteppingNamesTheMacrosAtOnce)
{
    EditorRig rig;
    auto& ed = rig.ed();
    const auto items = vesk::ui::PresetCatalog::ordered();
    ASSERT_GE (items.size(), 8u);
    rig.processor().applyPresetElement (*items.front().element, items.front().packId);
    // Starts from the first catalog item and brings the knobs in line with it before any labels
    // are recorded.
    ed.playPage.refreshMacros();
    int renamed = 0;
    for (int step = 0; step < 24; ++step)
    {
        SCOPED_TRACE (step);
        juce::StringArray before;
        // The labels before the step, used to count how many change.
        for (const auto& knob : ed.playPage.knobs)
            before.add (knob->spec.label);
        ed.stepPreset (1);
        for (int i = 0; i < 4; ++i)
        {
            // Right after stepPreset, with no timer tick in between, each of the four knobs
            // carries the name the macro row reports.
            EXPECT_EQ (ed.playPage.knobs[(size_t) i]->spec.label, ed.frame.macroRow.macroName (i));
            renamed += ed.playPage.knobs[(size_t) i]->spec.label != before[i] ? 1 : 0;
        }
    }
    EXPECT_GT (renamed, 0); // the banks hold sounds with different macro names
}

TEST (EditorShell, PresetSteppingReachesUserFilesAndTheTitleSaysWhatTheSoundIs)
{
    EditorRig rig;
    auto& ed = rig.ed();
    // Saves a user file under the rig's home folder, which the catalog then lists last.
    ASSERT_TRUE (vesk::ui::PresetStore::save (rig.processor(), "Zz Mine", "Bass").wasOk());
    const auto items = vesk::ui::PresetCatalog::ordered();
    ASSERT_EQ (items.back().name, "Zz Mine");

    rig.processor().applyPresetElement (*items.front().element, items.front().packId);
    // From the first item, a step back wraps to the last, which is the user file.
    ed.stepPreset (-1);
    EXPECT_EQ (rig.patchName(), "Zz Mine");
    // The header shows the user sound's name with the sub-line User, and its description joins the
    // two with a comma.
    ed.refreshPresetTitle();
    EXPECT_EQ (ed.frame.header.title.name, "Zz Mine");
    EXPECT_EQ (ed.frame.header.title.subLine, "User");
    EXPECT_EQ (ed.frame.header.title.getDescription(), "Zz Mine, User");

    const std::pair<juce::String, juce::String> cases[] = {
        { "Init", "Default sound" },
        { "Nothing Like It", "Sound" },
    };
    for (const auto& [name, sub] : cases)
    {
        SCOPED_TRACE (name);
        // With no pack and the flag false, Init gives Default sound and any other name the banks
        // do not hold gives Sound.
        EXPECT_EQ (vesk::ui::presetsteps::subLine (name, {}, false), sub);
    }
    // A factory sound of a known type names its type and "Factory".
    for (const auto& entry : vesk::ui::FactoryBank::browsable())
        if (entry.tag == "Bass")
        {
            // The sub-line of the first factory Bass entry ends with a separator character
            // followed by Factory.
            EXPECT_TRUE (vesk::ui::presetsteps::subLine (entry.name, {}, false)
                             .endsWith (juce::String::charToString ((juce::juce_wchar) 0x00b7) + " Factory"));
            break;
        }
}

// A factory sound, a pack sound and a user sound of one name: the header's sub-line and the library's mark follow
// the one actually loaded, whether it came from the library, from preset stepping or from a host's restore.
TEST (EditorShell, TheTitleAndTheLibraryMarkTheLoadedSoundByNameAndKind)
{
    using vesk::ui::library::Filter;
    using vesk::ui::library::Sound;
    EditorRig rig;
    auto& ed = rig.ed();
    auto& processor = rig.processor();
    const auto firstItem = vesk::ui::PresetCatalog::ordered().front();
    // Takes a factory entry that has an element and a name other than the first catalog item's, so
    // loading that first item leaves the shared name behind.
    const vesk::ui::FactoryBank::Entry* shared = nullptr;
    for (const auto& entry : vesk::ui::FactoryBank::browsable())
        if (entry.name != firstItem.name && entry.element != nullptr)
        {
            shared = &entry;
            break;
        }
    ASSERT_NE (shared, nullptr);
    const auto name = shared->name;
    // A pack file in the first expansion folder declares a Pad preset of the same name, and a user
    // preset of that name is saved too, so three kinds share one name.
    const auto packs = vesk::ui::ExpansionBank::directories()[0];
    ASSERT_TRUE (packs.createDirectory());
    ASSERT_TRUE (packs.getChildFile ("same.xml")
                     .replaceWithText ("<VESKBANK version=\"1\" packId=\"same.pack\" packName=\"Same Pack\" "
                                       "packVersion=\"1.0\"><VESKPRESET presetName=\"" +
                                       name + "\" presetType=\"Pad\"/></VESKBANK>"));
    ASSERT_TRUE (vesk::ui::PresetStore::save (processor, name, "Keys").wasOk());

    vesk::test::FakeWindow window (ed);
    ed.openBrowser();
    auto& view = ed.library;
    // Shows every shelf, searches for the shared name and finds the row of the given kind, then
    // clicks it through the window at x 100 on the row's centre line; if no such row exists the
    // case fails.
    const auto clickRow = [&] (int kind)
    {
        view.filter.shelf = Filter::allShelf;
        view.searchField.setText (name, juce::dontSendNotification);
        view.rebuild (false);
        for (int row = 0; row < (int) view.rows.size(); ++row)
            if (const auto& sound = view.library.sounds[(size_t) view.rows[(size_t) row]];
                sound.name == name && sound.kind == kind)
            {
                view.list.scrollToEnsureRowIsOnscreen (row);
                const auto at = view.list.getRowPosition (row, true).getCentre().toFloat().withX (100.0f);
                window.click (view.list, at);
                return;
            }
        ADD_FAILURE() << "no row of kind " << kind;
    };
    // Filled by the host-restore case with the state saved while the user sound was loaded.
    juce::MemoryBlock userState;

    // before leaves one kind of the shared name loaded, load brings in another kind in the way how
    // names, and kind and subLineEnd are what the library and the header must show afterwards.
    struct Case
    {
        const char* how;
        std::function<void()> before, load;
        int kind;
        juce::String subLineEnd;
    };
    const Case cases[] = {
        { "library, pack after factory", [&] { clickRow (Sound::factoryKind); }, [&] { clickRow (Sound::packKind); },
          Sound::packKind, "Same Pack 1.0" },
        { "library, user after factory", [&] { clickRow (Sound::factoryKind); }, [&] { clickRow (Sound::userKind); },
          Sound::userKind, "User" },
        { "library, factory after user", [&] { clickRow (Sound::userKind); }, [&] { clickRow (Sound::factoryKind); },
          Sound::factoryKind, "Factory" },
        { "preset stepping to the user sound",
          [&]
          {
              clickRow (Sound::factoryKind);
              // Loads the first catalog item, so the '[' below wraps back to the last sound, the
              // user file.
              processor.applyPresetElement (*firstItem.element, firstItem.packId);
              ed.grabKeyboardFocus();
          },
          [&] { window.press (juce::KeyPress ('[', {}, '[')); }, Sound::userKind, "User" },
        { "host restore of the user sound",
          [&]
          {
              clickRow (Sound::userKind);
              // The state is saved with the user sound loaded and the factory sound is loaded over
              // it, so the restore has to switch kinds.
              processor.getStateInformation (userState);
              clickRow (Sound::factoryKind);
          },
          [&] { processor.setStateInformation (userState.getData(), (int) userState.getSize()); }, Sound::userKind,
          "User" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        c.before();
        // The editor's timer runs once after before and again after load, and the title and the
        // library mark are read after the second run.
        ed.timerCallback();
        c.load();
        ed.timerCallback(); // the refresh timer
        EXPECT_EQ (rig.patchName(), name);
        // All three sounds share one name, so only the end of the sub-line and the library's
        // current kind tell them apart.
        EXPECT_TRUE (ed.frame.header.title.subLine.endsWith (c.subLineEnd)) << ed.frame.header.title.subLine;
        ASSERT_NE (view.current(), nullptr);
        EXPECT_EQ (view.current()->kind, c.kind);
    }

    // Stepping goes on from the user sound's own place in the order, the last, not from the factory sound's.
    clickRow (Sound::userKind);
    ed.grabKeyboardFocus();
    window.press (juce::KeyPress (']', {}, ']'));
    EXPECT_EQ (rig.patchName(), firstItem.name);
}

TEST (EditorShell, LowKeepMarkShowsOnPlayAndDriveWhileTheDriveIsOn)
{
    EditorRig rig;
    auto& ed = rig.ed();
    rig.harness.setParameter ("drvOn", 1.0f);
    // With the drive on and Low Keep at 19.5, no mark shows; at 20 below, the mark appears with
    // its value in hertz.
    rig.harness.setParameter ("drvLowKeep", 19.5f);
    ed.refreshContextMark();
    EXPECT_FALSE (ed.frame.keyBed.contextMark().has_value());

    rig.harness.setParameter ("drvLowKeep", 20.0f);
    ed.refreshContextMark();
    ASSERT_TRUE (ed.frame.keyBed.contextMark().has_value());
    EXPECT_EQ (ed.frame.keyBed.contextMark()->label, "Low Keep 20 Hz");

    // Page 3 (Filter) hides the mark, and page 4 (Drive) brings it back.
    ed.setPage (3);
    EXPECT_FALSE (ed.frame.keyBed.contextMark().has_value());
    ed.setPage (4);
    EXPECT_TRUE (ed.frame.keyBed.contextMark().has_value());
}
} // namespace
