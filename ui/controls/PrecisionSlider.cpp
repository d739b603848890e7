// The gated feel slider.
#include "ui/controls/PrecisionSlider.h"

#include "ui/controls/Interaction.h"

namespace vesk::ui
{
PrecisionSlider::PrecisionSlider() = default;

PrecisionSlider::~PrecisionSlider()
{
    readyHook = nullptr;
    prepareHook = nullptr;
}

bool PrecisionSlider::enabledWithAncestors() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

bool PrecisionSlider::ready()
{
    if (! readyHook)
        return true;
    auto hook = readyHook; // the hook may replace itself
    return hook();
}

bool PrecisionSlider::prepared()
{
    if (! prepareHook)
        return true;
    // Copied like readyHook, so the call still runs if the hook replaces prepareHook.
    auto hook = prepareHook;
    return hook();
}

// alive is checked before and after ready, since the hook may destroy the slider; false once gone,
// disabled or not ready.
bool PrecisionSlider::stillReady (const juce::Component::SafePointer<PrecisionSlider>& alive)
{
    if (alive == nullptr || ! enabledWithAncestors())
        return false;
    const bool answer = ready();
    return alive != nullptr && answer;
}

void PrecisionSlider::mouseDown (const juce::MouseEvent& e)
{
    // Every gated input runs this order: enabled and ready, the prepare hook, ending this slider's
    // earlier interaction, then ready again just before forwarding, checking alive after each step
    // that can call out.
    if (! enabledWithAncestors() || ! ready() || ! isPlainLeftPress (e.mods))
        return;
    juce::Component::SafePointer<PrecisionSlider> alive (this);
    if (! prepared() || alive == nullptr)
        return;
    endInteraction(); // an earlier drag or step burst of this slider ends first
    if (! stillReady (alive))
        return;
    // dragActive marks that this press was forwarded, so only its drags and its release are
    // forwarded.
    dragActive = true;
    lastDragEvent.reset();
    // The latest event is kept so endInteraction can finish a forwarded drag with a matching
    // mouseUp.
    lastDragEvent.emplace (e);
    FeelSlider::mouseDown (e);
}

void PrecisionSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragActive)
        return;
    lastDragEvent.reset();
    lastDragEvent.emplace (e);
    FeelSlider::mouseDrag (e);
}

void PrecisionSlider::mouseUp (const juce::MouseEvent& e)
{
    const bool wasActive = dragActive;
    // Cleared before forwarding, so a reentrant endInteraction cannot send a second release.
    dragActive = false;
    if (wasActive)
        FeelSlider::mouseUp (e);
}

void PrecisionSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! enabledWithAncestors() || ! ready() || ! isPlainLeftPress (e.mods))
        return;
    juce::Component::SafePointer<PrecisionSlider> alive (this);
    if (! prepared() || alive == nullptr)
        return;
    endInteraction();
    if (! stillReady (alive))
        return;
    FeelSlider::mouseDoubleClick (e);
}

void PrecisionSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! enabledWithAncestors() || ! ready())
        return;
    juce::Component::SafePointer<PrecisionSlider> alive (this);
    if (! prepared() || ! stillReady (alive))
        return;
    FeelSlider::mouseWheelMove (e, wheel);
}

bool PrecisionSlider::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool arrow = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
                       code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
    const auto mods = key.getModifiers();
    // Only arrows without Ctrl, Alt or Command are handled; any other key returns false at once,
    // without asking the hooks, so it passes on.
    if (! arrow || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    if (! enabledWithAncestors() || ! ready())
        return false;
    juce::Component::SafePointer<PrecisionSlider> alive (this);
    if (! prepared() || ! stillReady (alive))
        return false;
    return FeelSlider::keyPressed (key);
}

void PrecisionSlider::visibilityChanged()
{
    FeelSlider::visibilityChanged();
    // Hiding the slider ends any running drag or step burst.
    if (! isVisible())
        endInteraction();
}

void PrecisionSlider::endInteraction()
{
    juce::Component::SafePointer<PrecisionSlider> alive (this);
    // The burst, a reset in progress and the framework's drag of the press, each with its host end.
    endGestures();
    if (alive == nullptr)
        return;
    if (dragActive && lastDragEvent.has_value())
    {
        // dragActive is cleared before the synthetic release, so a reentrant mouseUp is not
        // forwarded again.
        const auto last = *lastDragEvent;
        dragActive = false;
        FeelSlider::mouseUp (last);
        if (alive == nullptr)
            return;
    }
    // Also cleared when no drag event was stored.
    dragActive = false;
}
} // namespace vesk::ui
