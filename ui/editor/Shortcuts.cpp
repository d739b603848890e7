// The editor's shortcut table.
#include "ui/editor/Shortcuts.h"

namespace vesk::ui::shortcuts
{
namespace
{
// Off macOS the Command key is Control, and labels say so.
#if JUCE_MAC
const char* const commandWord = "CMD";
#else
const char* const commandWord = "CTRL";
#endif

// Index order is the page id handed to showPage and matches digit keys 1 to 8.
const char* const pageNames[] = { "Play", "Voice", "Source", "Filter", "Drive", "Effects", "Output", "Motion" };

// A row with an empty key list and no action only explains a gesture on the sheet; it can never
// fire.
void explain (tessel2::ui::ShortcutSet& set, const juce::String& keys, const juce::String& description)
{
    set.add (juce::Array<juce::KeyPress>(), keys, description, {});
}

// The key code is the character itself with no modifiers, which lets matches compare letters in
// either case.
juce::KeyPress plain (juce::juce_wchar c) { return juce::KeyPress ((int) c, juce::ModifierKeys(), c); }
} // namespace

void fill (tessel2::ui::ShortcutSet& set, bool proTools, const Actions& actions)
{
    const juce::String command (commandWord);
    set.section = "CONTROLS";
    explain (set, "Drag", "Adjust");
    // Pro Tools reserves the usual modifiers, so there fine adjust moves to Command and reset
    // (below) to Alt.
    explain (set, (proTools ? command : juce::String ("SHIFT")) + " + drag", "Fine adjust, 10x finer");
    explain (set, "Wheel", "Step on the parameter grid");
    explain (set, "SHIFT + wheel", "Fine steps");
    explain (set, "Double-click", "Reset to default; value box: type an exact value");
    explain (set, (proTools ? juce::String ("ALT") : command) + " + click", "Reset to default");
    explain (set, "ARROWS", "Nudge one grid step; SHIFT = fine");

    set.section = "THE GLASS";
    explain (set, "DRAG A POINT",
             "EQ: Low and High set their gain, Mid moves in frequency and gain. Filter: Cutoff sideways, Resonance "
             "up and down");
    explain (set, "SHIFT + DRAG", "Fine adjustment");
    explain (set, "DOUBLE-CLICK", "Resets the point");
    explain (set, "WHEEL / UP, DOWN", "EQ: steps the selected point's gain");
    explain (set, "LEFT, RIGHT", "EQ: steps Mid's frequency");

    set.section = "LIBRARY";
    explain (set, "CLICK", "Loads the sound; the Library stays open and the keys play it");
    explain (set, "UP, DOWN", "The next or previous sound, loaded as you go");
    explain (set, "DOUBLE-CLICK", "Loads the sound and closes the Library");

    set.section = "VESK";
    explain (set, "QWERTY", "Musical typing: a w s e d f t g y h u j k o l p ; play C upward");
    // Each lambda copies the std::function at fill time, so later changes to actions do not reach
    // the table. An empty function makes the key do nothing.
    set.add (plain ('z'), "Typing octave down",
             [a = actions.stepTypingOctave]
             {
                 if (a)
                     a (-1);
             });
    set.add (plain ('x'), "Typing octave up",
             [a = actions.stepTypingOctave]
             {
                 if (a)
                     a (1);
             });
    // '1' + page gives the characters '1' to '8' for pages 0 to 7.
    for (int page = 0; page < 8; ++page)
        set.add (plain ((juce::juce_wchar) ('1' + page)), juce::String (pageNames[page]) + " page",
                 [a = actions.showPage, page]
                 {
                     if (a)
                         a (page);
                 });
    set.add (plain ('['), "Previous preset",
             [a = actions.stepPreset]
             {
                 if (a)
                     a (-1);
             });
    set.add (plain (']'), "Next preset",
             [a = actions.stepPreset]
             {
                 if (a)
                     a (1);
             });
    explain (set, "ESC", "Close the Library (the sound stays), Anneal or this sheet");
    explain (set, "?", "Open this shortcut sheet");
}

bool matches (const juce::KeyPress& pressed, const juce::KeyPress& wanted) noexcept
{
    // Mouse buttons are dropped before the exact comparison, so holding a button does not block a
    // key. Any other extra modifier, such as Shift with z, is not a match.
    if (pressed.getModifiers().withoutMouseButtons().getRawFlags() !=
        wanted.getModifiers().withoutMouseButtons().getRawFlags())
        return false;
    const auto a = pressed.getTextCharacter(), b = wanted.getTextCharacter();
    // A zero text character means it is unknown, and then only the key codes decide.
    if (a != 0 && b != 0 && a != b)
        return false;
    const auto x = pressed.getKeyCode(), y = wanted.getKeyCode();
    if (x == y)
        return true;
    // Case folding is limited to codes below 256. For example, 'Z' (90) and 'z' (122) match, while
    // equal-looking codes above that range must be identical.
    return x < 256 && y < 256 &&
           juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) x) ==
               juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) y);
}
} // namespace vesk::ui::shortcuts
