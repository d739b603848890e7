// The one open parameter gesture of a graph drag, and the scoped hold that keeps other controls from
// starting while a graph writes parameters.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vesk::ui
{
class InteractionHost;

// Message thread only. Every call into a parameter may reach the host, which may call back, end the
// gesture or destroy the owner before it returns: the state outlives such a call, and every begin it
// makes is matched by exactly one end.
class PointerGesture
{
public:
    struct State
    {
        // Writes a plain value (in the parameter's own range), opening or moving the gesture first.
        void set (juce::RangedAudioParameter& parameter, float plainValue);
        // Closes the open gesture now, or as soon as the running call into the parameter returns.
        void end();

        juce::RangedAudioParameter* openParameter = nullptr;
        bool open = false;
        int busy = 0; // 1 while a call of this state into the parameter runs
        bool endRequested = false;
        bool finished = false; // the owner is gone; later sets are ignored

    private:
        void closeOpen();
    };

    PointerGesture();
    ~PointerGesture();
    PointerGesture (const PointerGesture&) = delete;
    PointerGesture& operator= (const PointerGesture&) = delete;

    void set (juce::RangedAudioParameter& parameter, float plainValue);
    void end();
    bool isOpen() const noexcept { return state->open; }

private:
    std::shared_ptr<State> state;
};

// Holds all controls of the nearest host above a component for one scope.
class ControlsHold
{
public:
    explicit ControlsHold (juce::Component& inside);
    ~ControlsHold();
    ControlsHold (const ControlsHold&) = delete;
    ControlsHold& operator= (const ControlsHold&) = delete;

private:
    InteractionHost* host = nullptr;
    juce::WeakReference<juce::Component> hostComponent;
};
} // namespace vesk::ui
