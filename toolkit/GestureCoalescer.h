// Joins a burst of discrete steps on one parameter into a single host change gesture.
#pragma once

#include "toolkit/Clock.h"
#include "toolkit/FeelSpec.h"

#include <functional>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

namespace tessel2::ui
{
// Message thread only. Beginning, setting and ending a gesture call into the host, which may call
// back, end the gesture, rebind the coalescer or destroy its owner before the call returns: the
// state lives on while a step or timer tick that uses it runs, and begin and end always stay paired.
class GestureCoalescer
{
public:
    class State : public juce::Timer, public std::enable_shared_from_this<State>
    {
    public:
        ~State() override;

        void timerCallback() override;
        void drainEnd();
        void requestEnd();
        void stepBy (int steps, const FeelSpec& spec, bool fine);
        // Keeps an open gesture from timing out, for input that moved without making a step.
        void extendOpenGesture();

        juce::RangedAudioParameter* parameter = nullptr;
        juce::RangedAudioParameter* gestureParameter = nullptr;
        std::function<void()> onBeginGesture;
        juce::uint32 idleMs = 400;
        int depth = 0;
        bool enabled = true;
        bool gestureOpen = false;
        bool endPending = false;
        juce::uint64 generation = 0;
        juce::uint32 lastStepMs = 0;
        Clock* clock = &systemClock();

    private:
        void closeNow();
    };

    GestureCoalescer();
    ~GestureCoalescer();
    GestureCoalescer (const GestureCoalescer&) = delete;
    GestureCoalescer& operator= (const GestureCoalescer&) = delete;

    void bind (juce::RangedAudioParameter* parameterToStep);
    void stepBy (int steps, const FeelSpec& spec, bool fine);
    void endNow();
    // Called before each gesture begins (the typed value entry opens an undo transaction there).
    void setBeginCallback (std::function<void()> callback);
    // The clock of the idle test; tests drive it and call the state's timerCallback by hand.
    void setClock (Clock& clockToUse) noexcept { shared->clock = &clockToUse; }

    State& state() noexcept { return *shared; }

private:
    std::shared_ptr<State> shared;
};
} // namespace tessel2::ui
