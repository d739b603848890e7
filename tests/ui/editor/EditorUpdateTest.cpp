// The update notice as the editor feeds it: a newer version restored from the settings shows, "Later" puts it
// off until a still newer one is reported, and no check runs while checks are switched off.
#include "toolkit/SharedSettingsFile.h"
#include "ui/controls/ControlsTestSupport.h"
#include "ui/editor/EditorRig.h"
#include "support/FakeWindow.h"

#include <gtest/gtest.h>

namespace
{
// Writes the value into the shared user settings before any editor exists, so that an editor built
// afterwards finds it there and not through a check of its own.
void storeSetting (const juce::String& key, const juce::var& value)
{
    juce::SharedResourcePointer<tessel2::ui::detail::SharedSettingsFile> settings;
    tessel2::ui::detail::writeNow (settings->getUserSettings(), key, value);
}

TEST (EditorUpdate, NoticeShowsARestoredVersionUntilPutOffAndAgainForANewerOne)
{
    vesk::test::NoUpdateChecks noUpdates;
    vesk::test::ToolkitHome home;
    // The check time is stored as the current time in milliseconds, as text, next to the version
    // "1.2.0".
    const auto now = juce::Time::currentTimeMillis();
    storeSetting ("updates.Vesk.latest", "1.2.0");
    storeSetting ("updates.Vesk.checkedAt", juce::String (now));
    vesk::test::ProcessorHarness harness;
    {
        VeskAudioProcessorEditor editor (*harness.processor);
        auto& notice = editor.frame.header.notice;
        // One tick of the editor's timer is what carries the stored version into the notice, so
        // visibility is checked only after it.
        editor.timerCallback();
        EXPECT_TRUE (notice.isVisible());
        EXPECT_TRUE (notice.text.endsWith ("1.2.0"));
        // The menu's item texts are collected by walking it, so both their order and their count
        // are compared.
        const auto menu = editor.buildUpdateMenu();
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().text);
        EXPECT_EQ (items, juce::StringArray ("Download 1.2.0", "Later"));

        // "Later" hides the notice and starts no check, and a later tick, with checks switched
        // off, starts none either.
        editor.updateLink->later();
        EXPECT_FALSE (notice.isVisible());
        EXPECT_FALSE (editor.updateLink->checker().isChecking());
        editor.updateLink->tick(); // asks, but checks are off: nothing runs
        EXPECT_FALSE (editor.updateLink->checker().isChecking());
    }
    // Raised between the two editors: the second one shows the notice again although 1.2.0 was put
    // off, because the version reported now is newer.
    storeSetting ("updates.Vesk.latest", "1.2.1");
    {
        VeskAudioProcessorEditor editor (*harness.processor);
        editor.timerCallback();
        EXPECT_TRUE (editor.frame.header.notice.isVisible());
        EXPECT_TRUE (editor.frame.header.notice.text.endsWith ("1.2.1"));
    }
}

// The menu takes the keys and the mouse while it shows: what runs when it opens would never hear its end.
TEST (EditorUpdate, OpeningTheNoticesMenuEndsGesturesAndTypedNotes)
{
    vesk::test::NoUpdateChecks noUpdates;
    vesk::test::ToolkitHome home;
    storeSetting ("updates.Vesk.latest", "1.2.0");
    storeSetting ("updates.Vesk.checkedAt", juce::String (juce::Time::currentTimeMillis()));
    vesk::test::ProcessorHarness harness;
    VeskAudioProcessorEditor editor (*harness.processor);
    // Visible and inside a fake window, so that the notice is showing and a click can reach it.
    editor.setVisible (true);
    vesk::test::FakeWindow window (editor);
    editor.timerCallback();
    auto& notice = editor.frame.header.notice;
    ASSERT_TRUE (notice.isShowing());

    auto& notes = harness.processor->keyboardState;
    editor.grabKeyboardFocus();
    // The keyboard is made to report 'a' as held, and the key state change plays note 60 on
    // channel 1 through the processor's keyboard state.
    editor.keyboard.isKeyDown = [] (const juce::KeyPress& key) { return key.getKeyCode() == 'a'; };
    window.keyStateChanges (true);
    ASSERT_TRUE (notes.isNoteOn (1, 60));
    // The probe group counts how many times a gesture was cancelled in it, and it sits on the
    // voice page like any control.
    vesk::test::ProbeGroup group;
    editor.voicePage.addAndMakeVisible (group);

    juce::StringArray shown;
    bool noteOnWhenShown = true;
    int cancelsWhenShown = 0;
    // The menu is not really shown: this shower records the items, the note and the cancel count
    // at the moment the menu would open.
    editor.updateMenuShower = [&] (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            shown.add (it.getItem().text);
        // The mask 0xffff covers all sixteen MIDI channels, so a note left on any channel counts.
        noteOnWhenShown = notes.isNoteOnForChannels (0xffff, 60);
        cancelsWhenShown = group.cancels;
    };
    window.click (notice, notice.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (shown, juce::StringArray ("Download 1.2.0", "Later"));
    EXPECT_FALSE (noteOnWhenShown);
    EXPECT_EQ (cancelsWhenShown, 1);
}

TEST (EditorUpdate, DownloadOpensOnlySecureAddresses)
{
    vesk::test::NoUpdateChecks noUpdates;
    vesk::test::ToolkitHome home;
    storeSetting ("updates.Vesk.latest", "1.2.0");
    // The stored page is plain http, yet the address the link opens still ends in "/downloads", so
    // that stored page is not taken.
    storeSetting ("updates.Vesk.page", "http://example.invalid/vesk");
    vesk::test::ProcessorHarness harness;
    VeskAudioProcessorEditor editor (*harness.processor);
    EXPECT_TRUE (editor.updateLink->downloadAddress().toString (false).endsWith ("/downloads"));
}
} // namespace
