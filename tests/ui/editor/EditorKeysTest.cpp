// Keys in the editor: the dispatch chain, musical typing, the shortcut sheet, Esc, the typing octave, and the
// options menu's items.
#include "ui/controls/ControlsTestSupport.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"
#include "ui/editor/EditorRig.h"
#include "support/FakeWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

namespace
{
using vesk::test::EditorRig;

// Keys reach the editor in two ways: through keyPressed and keyStateChanged called directly, or
// through a FakeWindow around the editor. plain builds an unmodified press whose key code and
// character are the same. Typed notes are read back from the processor's keyboardState, where a
// held 'a' at the starting typing octave of 5 sounds note 60 on channel 1. HeldKeys stands in for
// the system's key-down query, so keyStateChanged sees only the keys a case has put down. The
// cases check which keys the editor takes and which it hands back to the host, and how the
// library, the shortcut sheet and the anneal panel hold the keys while they show. They also check
// what releases notes and cancels gestures when the focus or the window goes.
juce::KeyPress plain (juce::juce_wchar c) { return juce::KeyPress ((int) c, juce::ModifierKeys(), c); }
// Esc with no modifiers, the key that closes the library, the shortcut sheet and the anneal panel
// below.
const juce::KeyPress esc (juce::KeyPress::escapeKey);

TEST (EditorKeys, DigitsSwitchPagesAndUnusedKeysGoToTheHost)
{
    EditorRig rig;
    auto& ed = rig.ed();
    // Digits count pages from 1: '2' gives page 1.
    EXPECT_TRUE (ed.keyPressed (plain ('2')));
    EXPECT_EQ (ed.currentPage, 1);
    // '9' has no page, so keyPressed returns false, the key is left to the host, and the page
    // stays at 1.
    EXPECT_FALSE (ed.keyPressed (plain ('9')));
    EXPECT_EQ (ed.currentPage, 1);
    // '8' reaches the last page, 7.
    EXPECT_TRUE (ed.keyPressed (plain ('8')));
    EXPECT_EQ (ed.currentPage, 7);
}

TEST (EditorKeys, TypingKeysAreTakenOnlyWithoutModifiers)
{
    EditorRig rig;
    auto& ed = rig.ed();
    EXPECT_TRUE (ed.keyPressed (plain ('a')));
    EXPECT_TRUE (ed.keyPressed (plain (';')));
    // With shift held, the same key is not taken as a typing key and goes back to the host, and
    // the page stays at 0.
    EXPECT_FALSE (ed.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::shiftModifier, 'A')));
    EXPECT_EQ (ed.currentPage, 0);
}

// The keys the test holds down, as the keyboard asks the system.
struct HeldKeys
{
    // Replaces the keyboard's isKeyDown callback, so the key state comes from down at the moment
    // the keyboard asks; the lambda captures this object.
    explicit HeldKeys (VeskAudioProcessorEditor& ed)
    {
        ed.keyboard.isKeyDown = [this] (const juce::KeyPress& key)
        { return down.count ((juce::juce_wchar) key.getKeyCode()) > 0; };
    }
    // Key codes being held: insert one to press it, erase it to release it.
    std::set<juce::juce_wchar> down;
};

TEST (EditorKeys, TypedNotesPlayAndEndWhenFocusLeavesTheWindow)
{
    EditorRig rig;
    auto& ed = rig.ed();
    auto& notes = rig.processor().keyboardState;
    HeldKeys held (ed);
    vesk::test::ProbeGroup group;
    ed.voicePage.addAndMakeVisible (group);

    held.down.insert ('a');
    EXPECT_TRUE (ed.keyPressed (plain ('a')));
    // keyStateChanged polls the held keys through isKeyDown and starts the note; 'a' at typing
    // octave 5 is note 60.
    EXPECT_TRUE (ed.keyStateChanged (true));
    EXPECT_TRUE (notes.isNoteOn (1, 60));

    // The focus goes to nothing of this window: the note ends and so does every gesture.
    ed.focusLost (juce::Component::focusChangedDirectly);
    // The mask 0xffff covers all sixteen channels, so note 60 must be off on every one of them.
    EXPECT_FALSE (notes.isNoteOnForChannels (0xffff, 60));
    // focusLost also cancels the editor's groups, so the probe counts one cancel.
    EXPECT_EQ (group.cancels, 1);

    // Typing again, then the shortcut sheet opens over it: the sheet releases the note first.
    EXPECT_TRUE (ed.keyStateChanged (true));
    EXPECT_TRUE (notes.isNoteOn (1, 60));
    ed.showShortcutSheet();
    // Opening the sheet releases the held note before the sheet takes the keys.
    EXPECT_FALSE (notes.isNoteOnForChannels (0xffff, 60));
    EXPECT_FALSE (ed.keyStateChanged (true)); // while the sheet shows, the keys play nothing
    EXPECT_FALSE (notes.isNoteOnForChannels (0xffff, 60));
}

// The first control of this type that shows, in the order of the component tree.
template <typename Control> juce::Component* firstShowing (juce::Component& root)
{
    // Depth first, parent before children: the root is returned when it is a showing Control,
    // otherwise the first match in child order, or nullptr when there is none.
    if (dynamic_cast<Control*> (&root) != nullptr && root.isShowing())
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = firstShowing<Control> (*child))
            return found;
    return nullptr;
}

// The framework tells focusLost only to the component that held the focus: wherever it was inside the window,
// typed notes and gestures end when the focus leaves the window.
TEST (EditorKeys, TypedNotesEndWhenTheFocusLeavesTheWindowFromAnyControl)
{
    // The two ways the focus leaves: the editor's window is told it lost focus, or a component in
    // another window takes the focus.
    enum class Away
    {
        windowLosesFocus,
        otherWindowTakesFocus
    };
    struct Case
    {
        const char* holder;
        std::function<juce::Component*(VeskAudioProcessorEditor&)> focusable;
    };
    // Each holder picks the component that gets the focus: the editor itself, or the first showing
    // knob, key or selector.
    const Case holders[] = {
        { "editor", [] (VeskAudioProcessorEditor& ed) -> juce::Component* { return &ed; } },
        { "knob", [] (VeskAudioProcessorEditor& ed) { return firstShowing<vesk::ui::obj::KnobA> (ed); } },
        { "key", [] (VeskAudioProcessorEditor& ed) { return firstShowing<vesk::ui::obj::SwitchKey> (ed); } },
        { "selector", [] (VeskAudioProcessorEditor& ed) { return firstShowing<vesk::ui::obj::SlideSelector> (ed); } },
    };
    // Eight runs, each on a fresh rig, so no note or cancel left over from one run carries into
    // the next.
    for (const auto away : { Away::windowLosesFocus, Away::otherWindowTakesFocus })
        for (const auto& holder : holders)
        {
            SCOPED_TRACE (juce::String (holder.holder) + (away == Away::windowLosesFocus ? ", window" : ", other"));
            EditorRig rig;
            auto& ed = rig.ed();
            vesk::test::FakeWindow window (ed);
            auto& notes = rig.processor().keyboardState;
            HeldKeys held (ed);
            vesk::test::ProbeGroup group;
            ed.voicePage.addAndMakeVisible (group);

            // The Voice page shows a knob, a key and a selector of its own.
            for (int page = 0; page < (int) ed.pages.size(); ++page)
                if (ed.pages[(size_t) page] == &ed.voicePage)
                    ed.setPage (page);
            // Because the voice page was selected above by searching ed.pages for it, the knob,
            // key and selector found here belong to that page.
            auto* focused = holder.focusable (ed);
            ASSERT_NE (focused, nullptr);
            focused->grabKeyboardFocus();
            ASSERT_TRUE (focused->hasKeyboardFocus (true));
            held.down.insert ('a');
            // The press and the key state change go through the window, whichever component holds
            // the focus, not to the editor directly.
            window.press (plain ('a'));
            window.keyStateChanges (true);
            ASSERT_TRUE (notes.isNoteOn (1, 60));

            juce::Component outside;
            outside.setBounds (0, 0, 100, 100);
            outside.setWantsKeyboardFocus (true);
            std::optional<vesk::test::FakeWindow> other;
            if (away == Away::windowLosesFocus)
                window.loseFocus();
            else
            {
                // A second FakeWindow gives outside a window of its own, and grabbing focus there
                // takes the focus out of the editor's window.
                other.emplace (outside);
                outside.grabKeyboardFocus();
                ASSERT_TRUE (outside.hasKeyboardFocus (false));
            }
            EXPECT_FALSE (notes.isNoteOnForChannels (0xffff, 60));
            // GE rather than EQ: the case needs only that the probe was cancelled at least once.
            EXPECT_GE (group.cancels, 1);
            other.reset();
        }
}

TEST (EditorKeys, HidingTheWindowEndsTypedNotes)
{
    EditorRig rig;
    auto& ed = rig.ed();
    HeldKeys held (ed);
    held.down.insert ('d');
    // No keyPressed is needed: the poll alone finds 'd' held and starts note 64, four semitones
    // above 'a'.
    ed.keyStateChanged (true);
    ASSERT_TRUE (rig.processor().keyboardState.isNoteOn (1, 64));
    ed.setVisible (false);
    // Hiding the editor releases the note on every channel.
    EXPECT_FALSE (rig.processor().keyboardState.isNoteOnForChannels (0xffff, 64));
}

TEST (EditorKeys, ArrowsAreTheLibrarysOnlyWhileItShows)
{
    EditorRig rig;
    auto& ed = rig.ed();
    const auto sound = rig.patchName();
    // With the library closed, the arrow keys are not taken and the sound does not change.
    EXPECT_FALSE (ed.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FALSE (ed.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (rig.patchName(), sound);
}

TEST (EditorKeys, EscClosesTheLibraryOnceAndLeavesTheSoundAlone)
{
    EditorRig rig;
    auto& ed = rig.ed();
    const auto sound = rig.patchName();
    ed.openBrowser();
    // The first Esc closes the library and is taken.
    EXPECT_TRUE (ed.keyPressed (esc));
    EXPECT_FALSE (ed.libraryShowing());
    // The second Esc finds nothing to close and returns false.
    EXPECT_FALSE (ed.keyPressed (esc));
    EXPECT_EQ (rig.patchName(), sound);
}

TEST (EditorKeys, TheShortcutSheetTakesTheKeysUntilEscClosesIt)
{
    EditorRig rig;
    auto& ed = rig.ed();
    // Shift with '/', giving '?', opens the shortcut sheet.
    EXPECT_TRUE (ed.keyPressed (juce::KeyPress ('/', juce::ModifierKeys::shiftModifier, '?')));
    ASSERT_TRUE (ed.shortcutSheetShowing());
    // While the sheet shows, the digit is refused and the page stays at 0.
    EXPECT_FALSE (ed.keyPressed (plain ('3')));
    EXPECT_EQ (ed.currentPage, 0);
    EXPECT_TRUE (ed.keyPressed (esc));
    EXPECT_FALSE (ed.shortcutSheetShowing());
    // Once Esc has closed the sheet, the same digit switches to page 2.
    EXPECT_TRUE (ed.keyPressed (plain ('3')));
    EXPECT_EQ (ed.currentPage, 2);
}

TEST (EditorKeys, TheAnnealPanelTakesTheKeysUntilEscHidesIt)
{
    EditorRig rig;
    auto& ed = rig.ed();
    ed.openAnneal();
    ASSERT_TRUE (ed.annealPanel.isVisible());
    // Like the sheet, the visible anneal panel refuses digits.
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
    // Four presses of 'x' from 5 stop at 6, the upper end.
    for (int i = 0; i < 4; ++i)
        ed.keyPressed (plain ('x'));
    EXPECT_EQ (ed.keyboard.typingOctave, 6);
    // Six presses of 'z' from 6 stop at 3, the lower end.
    for (int i = 0; i < 6; ++i)
        ed.keyPressed (plain ('z'));
    EXPECT_EQ (ed.keyboard.typingOctave, 3);
}

TEST (EditorKeys, PresetKeysStepTheSound)
{
    EditorRig rig;
    auto& ed = rig.ed();
    const auto before = rig.patchName();
    // ']' loads another sound, and '[' steps back to the one before it.
    EXPECT_TRUE (ed.keyPressed (plain (']')));
    const auto next = rig.patchName();
    EXPECT_NE (next, before);
    EXPECT_TRUE (ed.keyPressed (plain ('[')));
    EXPECT_EQ (rig.patchName(), before);
}

// Flattens the menu into one string per item: "---" for a separator, "# " before a section header
// and " [x]" after a ticked item, so the whole menu compares as text.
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
    // Joining both lists with " | " gives a single comparison whose failure prints the whole menu
    // at once.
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
        // Only the actions of the items for the shortcut sheet and for Anneal are run.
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
    // Reads a parameter back in its own units by converting its normalised value; inside this
    // case, this lambda hides the file-level plain.
    auto plain = [&] (const char* id)
    {
        auto* parameter = p.parameterTree.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    };
    // Starting from polyGlide off and a glide time of 0, the rule turns polyGlide on and sets
    // 0.18, and both changes go into one undo transaction.
    EXPECT_TRUE (ed.chordGlideRule (true));
    EXPECT_FLOAT_EQ (plain ("polyGlide"), 1.0f);
    EXPECT_NEAR (plain ("glideTime"), 0.18f, 1e-4f);
    EXPECT_EQ (p.undoManager.getCurrentTransactionName(), "Chord Glide on");

    // Turning the rule off returns false.
    EXPECT_FALSE (ed.chordGlideRule (false));
    rig.harness.setParameter ("glideTime", 0.3f);
    // With polyGlide already on and a glide time of 0.3, asking again returns false and keeps 0.3
    // instead of setting 0.18.
    EXPECT_FALSE (ed.chordGlideRule (true));
    EXPECT_NEAR (plain ("glideTime"), 0.3f, 1e-4f);
}
} // namespace
