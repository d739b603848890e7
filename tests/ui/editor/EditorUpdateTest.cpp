// The update notice as the editor feeds it: a newer version restored from the settings shows, "Later" puts it
// off until a still newer one is reported, and no check runs while checks are switched off.
#include "toolkit/SharedSettingsFile.h"
#include "ui/editor/EditorRig.h"

#include <gtest/gtest.h>

namespace
{
void storeSetting (const juce::String& key, const juce::var& value)
{
    juce::SharedResourcePointer<tessel2::ui::detail::SharedSettingsFile> settings;
    tessel2::ui::detail::writeNow (settings->getUserSettings(), key, value);
}

TEST (EditorUpdate, NoticeShowsARestoredVersionUntilPutOffAndAgainForANewerOne)
{
    vesk::test::NoUpdateChecks noUpdates;
    vesk::test::ToolkitHome home;
    const auto now = juce::Time::currentTimeMillis();
    storeSetting ("updates.Vesk.latest", "1.2.0");
    storeSetting ("updates.Vesk.checkedAt", juce::String (now));
    vesk::test::ProcessorHarness harness;
    {
        VeskAudioProcessorEditor editor (*harness.processor);
        auto& notice = editor.frame.header.notice;
        editor.timerCallback();
        EXPECT_TRUE (notice.isVisible());
        EXPECT_TRUE (notice.text.endsWith ("1.2.0"));
        const auto menu = editor.buildUpdateMenu();
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().text);
        EXPECT_EQ (items, juce::StringArray ("Download 1.2.0", "Later"));

        editor.updateLink->later();
        EXPECT_FALSE (notice.isVisible());
        EXPECT_FALSE (editor.updateLink->checker().isChecking());
        editor.updateLink->tick(); // asks, but checks are off: nothing runs
        EXPECT_FALSE (editor.updateLink->checker().isChecking());
    }
    storeSetting ("updates.Vesk.latest", "1.2.1");
    {
        VeskAudioProcessorEditor editor (*harness.processor);
        editor.timerCallback();
        EXPECT_TRUE (editor.frame.header.notice.isVisible());
        EXPECT_TRUE (editor.frame.header.notice.text.endsWith ("1.2.1"));
    }
}

TEST (EditorUpdate, DownloadOpensOnlySecureAddresses)
{
    vesk::test::NoUpdateChecks noUpdates;
    vesk::test::ToolkitHome home;
    storeSetting ("updates.Vesk.latest", "1.2.0");
    storeSetting ("updates.Vesk.page", "http://example.invalid/vesk");
    vesk::test::ProcessorHarness harness;
    VeskAudioProcessorEditor editor (*harness.processor);
    EXPECT_TRUE (editor.updateLink->downloadAddress().toString (false).endsWith ("/downloads"));
}
} // namespace
