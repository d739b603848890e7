// The modifier keys of fine drags and reset clicks, which depend on the host.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2::ui
{
struct HostModifiers
{
    juce::ModifierKeys::Flags fineDrag;
    juce::ModifierKeys::Flags resetClick;
};

// Decided once per process from the host type.
HostModifiers hostModifiers();

// The table behind hostModifiers: Pro Tools reserves Shift and Command-click for itself.
HostModifiers hostModifiersFor (bool proTools) noexcept;

// A plain press: the left button alone. On macOS a Control-click stands in for the right button, so
// it is not plain; elsewhere Control is the Command key and a Control-click is a plain press.
bool isPlainLeftPress (const juce::ModifierKeys& mods) noexcept;

// True when the keys held, mouse buttons left aside, are exactly the reset modifier (on macOS the
// Control key is left aside as well, since it only turns a click into a right-click there).
bool isResetClick (const juce::ModifierKeys& mods, const HostModifiers& host) noexcept;
} // namespace tessel2::ui
