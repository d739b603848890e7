// The shortcut table's rows and actions, and the key matching rule.
#include "ui/editor/Shortcuts.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace sc = vesk::ui::shortcuts;

// Each of the three actions, octave, page and preset in that order, appends one line naming itself
// and its argument, so a test sees exactly which ran.
struct Recorder
{
    std::vector<juce::String> calls;
    sc::Actions actions()
    {
        return { [this] (int d) { calls.push_back ("octave " + juce::String (d)); },
                 [this] (int p) { calls.push_back ("page " + juce::String (p)); },
                 [this] (int d) { calls.push_back ("preset " + juce::String (d)); } };
    }
};

// Gives the first row that has an action and one of whose keys matches. Rows without an action,
// such as the drag and click hints, are passed over.
const tessel2::ui::ShortcutSet::Row* rowFor (const tessel2::ui::ShortcutSet& set, const juce::KeyPress& key)
{
    for (const auto& row : set.rows)
        if (row.action)
            for (const auto& wanted : row.keys)
                if (sc::matches (key, wanted))
                    return &row;
    return nullptr;
}

TEST (Shortcuts, TableRunsPagesPresetsAndOctaves)
{
    Recorder recorder;
    tessel2::ui::ShortcutSet set;
    // With false the labels are the plain ones. With true, in the next test, the drag and click
    // modifiers are swapped.
    sc::fill (set, false, recorder.actions());

    // Digits 1 to 8 go to pages 0 to 7, Z and X step the octave, and the brackets step the preset.
    const std::pair<juce::juce_wchar, const char*> cases[] = {
        { '1', "page 0" },   { '2', "page 1" },    { '8', "page 7" },   { 'z', "octave -1" },
        { 'x', "octave 1" }, { '[', "preset -1" }, { ']', "preset 1" },
    };
    for (const auto& [c, call] : cases)
    {
        SCOPED_TRACE (juce::String::charToString (c));
        recorder.calls.clear();
        // The character serves as both key code and text character, the way a typed key arrives.
        const auto* row = rowFor (set, juce::KeyPress ((int) c, {}, c));
        ASSERT_NE (row, nullptr);
        row->action();
        ASSERT_EQ (recorder.calls.size(), 1u);
        EXPECT_EQ (recorder.calls[0], call);
    }
    // No row exists for '9', and Shift+1 (text '!') matches no row, because modifiers count.
    EXPECT_EQ (rowFor (set, juce::KeyPress ('9', {}, '9')), nullptr);
    EXPECT_EQ (rowFor (set, juce::KeyPress ('1', juce::ModifierKeys::shiftModifier, '!')), nullptr);
}

TEST (Shortcuts, SectionsLabelsAndDescriptionsReadAsTheSheetShowsThem)
{
    tessel2::ui::ShortcutSet set;
    // With no actions the table still holds every row, since labels and descriptions do not depend
    // on them.
    sc::fill (set, false, {});
    // The row count and these fixed positions pin the sheet's order: sections, the Z key, the
    // eight page rows and then the brackets, and "?" last.
    ASSERT_EQ (set.rows.size(), 30u);
    EXPECT_EQ (set.rows[0].section, "CONTROLS");
    EXPECT_EQ (set.rows[1].keysLabel, "SHIFT + drag");
    EXPECT_EQ (set.rows[5].keysLabel, "CTRL + click");
    EXPECT_EQ (set.rows[7].section, "THE GLASS");
    EXPECT_EQ (set.rows[12].section, "LIBRARY");
    EXPECT_EQ (set.rows[16].keysLabel, "Z");
    EXPECT_EQ (set.rows[18].description, "Play page");
    EXPECT_EQ (set.rows[25].description, "Motion page");
    EXPECT_EQ (set.rows[26].keysLabel, "[");
    EXPECT_EQ (set.rows.back().keysLabel, "?");

    tessel2::ui::ShortcutSet proTools;
    sc::fill (proTools, true, {});
    EXPECT_EQ (proTools.rows[1].keysLabel, "CTRL + drag");
    EXPECT_EQ (proTools.rows[5].keysLabel, "ALT + click");
}

TEST (Shortcuts, MatchingIgnoresLetterCaseButNotModifiers)
{
    const juce::KeyPress z ('z', {}, 'z');
    // 'Z' with no text character matches 'z', but a shifted 'z', a different text character or a
    // non-character key does not.
    EXPECT_TRUE (sc::matches (juce::KeyPress ('Z', {}, 0), z));
    EXPECT_TRUE (sc::matches (juce::KeyPress ('z', {}, 'z'), z));
    EXPECT_FALSE (sc::matches (juce::KeyPress ('z', juce::ModifierKeys::shiftModifier, 'Z'), z));
    EXPECT_FALSE (sc::matches (juce::KeyPress ('z', {}, 'y'), z));
    EXPECT_FALSE (sc::matches (juce::KeyPress (juce::KeyPress::upKey), z));
}

} // namespace
