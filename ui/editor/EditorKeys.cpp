// The editor's keys: musical typing, the library's arrows, Esc, the shortcut sheet and the shortcut table.
#include "ui/editor/Shortcuts.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

// The Pro Tools flag goes to fill as it is. The three callbacks let shortcut rows step the typing
// octave, switch the page and step the preset.
void VeskAudioProcessorEditor::buildShortcuts()
{
    const auto proTools = juce::PluginHostType().isProTools();
    vesk::ui::shortcuts::fill (shortcuts, proTools,
                               { [this] (int delta) { keyboard.stepTypingOctave (delta); },
                                 [this] (int page) { setPage (page); }, [this] (int delta) { stepPreset (delta); } });
}

void VeskAudioProcessorEditor::showShortcutSheet()
{
    // If suspendTyping refuses, prepareControl is never called, and the sheet stays hidden when
    // either one refuses.
    if (! suspendTyping() || ! prepareControl (nullptr))
        return;
    tessel2::ui::ShortcutSheet::show (*this, shortcutSheet, shortcuts);
}

// Keys are handled in this order: a focused text editor, Esc, the open panels, '?', musical
// typing, the library's arrows, then the shortcut table. The first one that takes the key wins.
bool VeskAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto esc = key.getKeyCode() == juce::KeyPress::escapeKey;
    // While a text editor has focus, every key except Esc is left to it. Esc ends typing and takes
    // the focus back to the editor.
    if (textEditorHasFocus())
    {
        if (! esc)
            return false;
        keyboard.focusLost (focusChangedDirectly);
        grabKeyboardFocus();
        return true;
    }
    // Each press of Esc closes one layer, the topmost first: the sheet, then the anneal panel,
    // then the library.
    if (esc)
    {
        if (shortcutSheetShowing())
        {
            shortcutSheet->setVisible (false);
            if (shortcutSheet->onClose)
                shortcutSheet->onClose();
            return true;
        }
        if (annealPanel.isVisible())
        {
            annealPanel.setVisible (false);
            return true;
        }
        if (library.isVisible())
        {
            closeLibrary();
            return true;
        }
        return false;
    }
    if (annealPanel.isVisible() || shortcutSheetShowing())
        return false;
    if (key.getTextCharacter() == '?')
    {
        showShortcutSheet();
        return true;
    }
    const auto mods = key.getModifiers();
    const auto plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
    // Only keys without modifiers reach musical typing and the library's arrows. Keys with
    // modifiers fall through to the table.
    if (plain && keyboard.keyPressed (key))
        return true;
    if (library.isVisible() && plain)
    {
        if (key.getKeyCode() == juce::KeyPress::upKey)
            return library.step (-1);
        if (key.getKeyCode() == juce::KeyPress::downKey)
            return library.step (1);
    }
    // Rows are searched in order, and the first row with a matching key runs. Rows without an
    // action are skipped.
    for (const auto& row : shortcuts.rows)
    {
        if (! row.action)
            continue;
        for (const auto& wanted : row.keys)
            if (vesk::ui::shortcuts::matches (key, wanted))
            {
                row.action();
                return true;
            }
    }
    return false;
}

bool VeskAudioProcessorEditor::keyStateChanged (bool isKeyDown)
{
    // The same conditions that block keyPressed end musical typing here. Returning false leaves
    // the key change to others.
    if (textEditorHasFocus() || annealPanel.isVisible() || shortcutSheetShowing())
    {
        keyboard.focusLost (focusChangedDirectly);
        return false;
    }
    return keyboard.keyStateChanged (isKeyDown);
}

void VeskAudioProcessorEditor::focusLost (FocusChangeType)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus moving to the editor itself or to one of its children is not a loss.
    if (focused == this || (focused != nullptr && isParentOf (focused)))
        return;
    if (suspendTyping())
        prepareControl (nullptr);
}

void VeskAudioProcessorEditor::focusOfChildComponentChanged (FocusChangeType)
{
    // The framework calls focusLost only on the component that held the focus, often a knob, key or selector
    // inside the window; the editor hears here that the focus has left everything of it. The keys typed until
    // then would never see their release.
    if (isBeingTornDown || hasKeyboardFocus (true))
        return;
    if (suspendTyping())
        prepareControl (nullptr);
}
