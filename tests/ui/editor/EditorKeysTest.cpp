// Keys in the editor: the dispatch chain, musical typing, the shortcut sheet, Esc, the typing octave, and the
// options menu's items.
#include "ui/editor/EditorRig.h"

#include <gtest/gtest.h>

namespace
{
using vesk::test::EditorRig;

juce::KeyPress plain (juce::juce_wchar c) { return juce::KeyPress ((int) c, juce::ModifierKeys(), c); }
const juce::KeyPress esc (juce::KeyPress::escapeKey);

TEST (EditorKeys, DigitsSwitchPagesAndUnusedKeysGoToTheHost)
{
    EditorRig rig;
    auto& ed = rig.ed();
    EXPECT_TRUE (ed.keyPressed (plain ('2')));
    EXPECT_EQ (ed.currentPage, 1);
    EXPECT_FALSE (ed.keyPressed (plain ('9')));
    EXPECT_EQ (ed.currentPage, 1);
    EXPECT_TRUE (ed.keyPressed (plain ('8')));
    EXPECT_EQ (ed.currentPage, 7);
}

TEST (EditorKeys, TypingKeysAreTakenOnlyWithoutModifiers)
{
    EditorRig rig;
    auto& ed = rig.ed();
    EXPECT_TRUE (ed.keyPressed (plain ('a')));
    EXPECT_TRUE (ed.keyPressed (plain (';')));
    EXPECT_FALSE (ed.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::shiftModifier, 'A')));
    EXPECT_EQ (ed.currentPage, 0);
}

TEST (EditorKeys, EscClosesTheLibraryOnceAndLeavesTheSoundAlone)
{
    EditorRig rig;
    auto& ed = rig.ed();
    const auto sound = rig.patchName();
    ed.openBrowser();
    EXPECT_TRUE (ed.keyPressed (esc));
    EXPECT_FALSE (ed.libraryShowing());
    EXPECT_FALSE (ed.keyPressed (esc));
    EXPECT_EQ (rig.patchName(), sound);
}

TEST (EditorKeys, TheShortcutSheetTakesTheKeysUntilEscClosesIt)
{
    EditorRig rig;
    auto& ed = rig.ed();
    EXPECT_TRUE (ed.keyPressed (juce::KeyPress ('/', juce::ModifierKeys::shiftModifier, '?')));
    ASSERT_TRUE (ed.shortcutSheetShowing());
    EXPECT_FALSE (ed.keyPressed (plain ('3')));
    EXPECT_EQ (ed.currentPage, 0);
    EXPECT_TRUE (ed.keyPressed (esc));
    EXPECT_FALSE (ed.shortcutSheetShowing());
    EXPECT_TRUE (ed.keyPressed (plain ('3')));
    EXPECT_EQ (ed.currentPage, 2);
}

TEST (EditorKeys, TheAnnealPanelTakesTheKeysUntilEscHidesIt)
{
    EditorRig rig;
    auto& ed = rig.ed();
    ed.openAnneal();
    ASSERT_TRUE (ed.annealPanel.isVisible());
    EXPECT_FALSE (ed.keyPressed (plain ('4')));
    EXPECT_EQ (ed.currentPage, 0);
    EXPECT_TRUE (ed.keyPressed (esc));
    EXPECT_FALSE (ed.annealPanel.isVisible());
}

TEST (EditorKeys, TypingOctaveStopsAtItsEnds)
{
    EditorRig rig;
    auto& ed = rig.ed();
    EXPECT_EQ (ed.keyboard.typingOctave, 5);
    for (int i = 0; i < 4; ++i)
        ed.keyPressed (plain ('x'));
    EXPECT_EQ (ed.keyboard.typingOctave, 6);
    for (int i = 0; i < 6; ++i)
        ed.keyPressed (plain ('z'));
    EXPECT_EQ (ed.keyboard.typingOctave, 3);
}

TEST (EditorKeys, PresetKeysStepTheSound)
{
    EditorRig rig;
    auto& ed = rig.ed();
    const auto before = rig.patchName();
    EXPECT_TRUE (ed.keyPressed (plain (']')));
    const auto next = rig.patchName();
    EXPECT_NE (next, before);
    EXPECT_TRUE (ed.keyPressed (plain ('[')));
    EXPECT_EQ (rig.patchName(), before);
}

juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.isSeparator ? "---"
                                    : (item.isSectionHeader ? "# " : "") + item.text + (item.isTicked ? " [x]" : ""));
    }
    return texts;
}

TEST (EditorOptions, MenuOffersTooltipsUpdatesShortcutsTuningAndAnneal)
{
    EditorRig rig;
    const auto texts = itemTexts (rig.ed().buildOptionsMenu());
    const juce::StringArray expected { "# OPTIONS",
                                       "Show tooltips [x]",
                                       "Check for updates [x]",
                                       juce::String::fromUTF8 ("Keyboard shortcuts\xe2\x80\xa6"),
                                       "---",
                                       "# Tuning",
                                       juce::String::fromUTF8 ("Load scale (.scl)\xe2\x80\xa6"),
                                       juce::String::fromUTF8 ("Load keyboard map (.kbm)\xe2\x80\xa6"),
                                       "Reset tuning to 12-TET",
                                       "---",
                                       juce::String::fromUTF8 ("Anneal from audio\xe2\x80\xa6") };
    EXPECT_EQ (texts.joinIntoString (" | "), expected.joinIntoString (" | "));
}

TEST (EditorOptions, MenuActionsOpenTheSheetAndTheAnnealPanel)
{
    EditorRig rig;
    auto& ed = rig.ed();
    auto menu = ed.buildOptionsMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text.startsWith ("Keyboard shortcuts") || item.text.startsWith ("Anneal"))
            item.action();
    }
    EXPECT_TRUE (ed.shortcutSheetShowing());
    EXPECT_TRUE (ed.annealPanel.isVisible());
}

TEST (EditorOptions, ChordGlideGetsAGlideTimeInOneUndoStep)
{
    EditorRig rig;
    auto& ed = rig.ed();
    auto& p = rig.processor();
    rig.harness.setParameter ("glideTime", 0.0f);
    rig.harness.setParameter ("polyGlide", 0.0f);
    auto plain = [&] (const char* id)
    {
        auto* parameter = p.parameterTree.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    };
    EXPECT_TRUE (ed.chordGlideRule (true));
    EXPECT_FLOAT_EQ (plain ("polyGlide"), 1.0f);
    EXPECT_NEAR (plain ("glideTime"), 0.18f, 1e-4f);
    EXPECT_EQ (p.undoManager.getCurrentTransactionName(), "Chord Glide on");

    EXPECT_FALSE (ed.chordGlideRule (false));
    rig.harness.setParameter ("glideTime", 0.3f);
    EXPECT_FALSE (ed.chordGlideRule (true));
    EXPECT_NEAR (plain ("glideTime"), 0.3f, 1e-4f);
}
} // namespace
