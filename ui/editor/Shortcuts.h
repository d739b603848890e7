// The editor's table of shortcuts and mouse gestures, and the rule by which a pressed key matches a row.
#pragma once

#include "toolkit/ShortcutSet.h"

#include <functional>

namespace vesk::ui::shortcuts
{
// What the rows with keys do.
struct Actions
{
    std::function<void (int delta)> stepTypingOctave;
    std::function<void (int page)> showPage;
    std::function<void (int delta)> stepPreset;
};

// Fills the table once: gesture rows (explanation only) and the key rows of the editor. Under Pro Tools the
// fine and reset modifiers are Command and Option.
void fill (tessel2::ui::ShortcutSet& set, bool proTools, const Actions& actions);

// Equal modifiers, text characters equal or either unknown, key codes equal (letters in either case).
bool matches (const juce::KeyPress& pressed, const juce::KeyPress& wanted) noexcept;
} // namespace vesk::ui::shortcuts
