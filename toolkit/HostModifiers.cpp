// Host-dependent modifier keys of the feel controls.
#include "toolkit/HostModifiers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tessel2::ui
{
HostModifiers hostModifiersFor (bool proTools) noexcept
{
    // With the isProTools host check true, fine drag uses Command and reset uses Alt. Otherwise
    // fine drag uses Shift and reset uses Command.
    if (proTools)
        return { juce::ModifierKeys::commandModifier, juce::ModifierKeys::altModifier };
    return { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::commandModifier };
}

HostModifiers hostModifiers()
{
    // The host check runs once, at the first call, and the result is kept for the process.
    static const bool proTools = juce::PluginHostType().isProTools();
    return hostModifiersFor (proTools);
}

bool isPlainLeftPress (const juce::ModifierKeys& mods) noexcept
{
    // Only the left button may be down; a left press that also holds another button is rejected.
    const int buttons = mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers;
    if (buttons != juce::ModifierKeys::leftButtonModifier)
        return false;
#if JUCE_MAC || JUCE_IOS
    return ! mods.isCtrlDown();
#else
    return true;
#endif
}

bool isResetClick (const juce::ModifierKeys& mods, const HostModifiers& host) noexcept
{
    int keys = mods.withoutMouseButtons().getRawFlags();
#if JUCE_MAC || JUCE_IOS
    keys &= ~juce::ModifierKeys::ctrlModifier;
#endif
    // The match is exact, so holding any extra key alongside the reset modifier is not a reset
    // click.
    return keys == host.resetClick;
}
} // namespace tessel2::ui
