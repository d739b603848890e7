// How controls share the window: the host that arbitrates gestures, the groups it can cancel, the
// animated controls, and the press gate every control runs before it changes anything.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk::ui
{
// Implemented by the window that holds the controls (the editor). Message thread only.
class InteractionHost
{
public:
    virtual ~InteractionHost() = default;
    // Ends every running gesture except those of `keep` and its descendants (nullptr spares nothing).
    // False means the host refuses, and the caller must do nothing.
    virtual bool prepareControl (juce::Component* keep) = 0;
    virtual bool controlsReady() const = 0;
    // Releases the notes that computer-key typing holds; true when the host still exists afterwards.
    virtual bool suspendTyping() = 0;
    // Takes (true) or gives back (false) one hold on all controls; a host without holds ignores it.
    virtual void holdControls (bool) {}
};

// Implemented by every component that runs a gesture of its own.
class InteractionGroup
{
public:
    virtual ~InteractionGroup() = default;
    // Ends the running gesture at once; harmless when nothing runs.
    virtual void cancelInteraction() = 0;
};

namespace obj
{
// Controls that animate from the editor's frame clock.
class Animated
{
public:
    virtual ~Animated() = default;
    // Advances by the elapsed milliseconds; true while something still moves.
    virtual bool tick (float elapsedMs) = 0;
    virtual void finishNow() = 0;
};
} // namespace obj

// The nearest ancestor of `control` (never the control itself) that is an InteractionHost, or nullptr.
InteractionHost* findHost (const juce::Component& control);

// False when the control or an ancestor is disabled; otherwise what the nearest host says, or true
// without a host.
bool controlReady (juce::Component& control);

// Asks the nearest host to end every other gesture, sparing the control when it is an
// InteractionGroup. True without a host. Disabled flags are not checked here.
bool prepareControl (juce::Component& control);

// A press that may start a gesture: the left button, without the right one. On macOS a Ctrl-click
// stands in for a right-click and is refused too; elsewhere Ctrl is the Command key and a Ctrl-click
// is a reset click. The middle button, Shift, Alt and Command do not matter.
bool isPlainLeftPress (const juce::ModifierKeys& mods) noexcept;

// The press gate: true when `control` may start its gesture for a press with these modifiers. The
// host's cancelling of other gestures may destroy or rebuild the control; then the gate answers false
// and the caller must not touch the control again.
template <typename Control> bool passesPressGate (Control& control, const juce::ModifierKeys& mods)
{
    if (! isPlainLeftPress (mods) || ! controlReady (control))
        return false;
    juce::Component::SafePointer<Control> self (&control);
    if (! prepareControl (control))
        return false;
    return self != nullptr;
}
} // namespace vesk::ui
