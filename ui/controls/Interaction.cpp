// The free functions of the interaction protocol.
#include "ui/controls/Interaction.h"

namespace vesk::ui
{
InteractionHost* findHost (const juce::Component& control)
{
    // The walk starts at the parent, so a control that is itself a host is never returned, and it
    // stops at the first host on the way up.
    for (auto* c = control.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* host = dynamic_cast<InteractionHost*> (c))
            return host;
    return nullptr;
}

bool controlReady (juce::Component& control)
{
    // The control itself is checked first, then each ancestor; a single disabled one refuses, and
    // the host is asked only after all of them are enabled.
    for (const juce::Component* c = &control; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    const auto* host = findHost (control);
    return host == nullptr || host->controlsReady();
}

bool prepareControl (juce::Component& control)
{
    auto* host = findHost (control);
    if (host == nullptr)
        return true;
    // Only a control that implements InteractionGroup is passed as the one to keep; any other
    // control passes nullptr, so every running gesture ends.
    return host->prepareControl (dynamic_cast<InteractionGroup*> (&control) != nullptr ? &control : nullptr);
}

bool isPlainLeftPress (const juce::ModifierKeys& mods) noexcept
{
    int mask = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier;
#if JUCE_MAC || JUCE_IOS
    mask |= juce::ModifierKeys::ctrlModifier;
#endif
    // Left plus middle passes, because the middle button is outside the mask. Left plus right
    // leaves both bits set, which no longer equals the left bit alone.
    return (mods.getRawFlags() & mask) == juce::ModifierKeys::leftButtonModifier;
}
} // namespace vesk::ui
