// The library's slider: fine drags, reset clicks, grid steps in wheel and key bursts, snapping.
#pragma once

#include "toolkit/Clock.h"
#include "toolkit/FeelSpec.h"
#include "toolkit/WheelStepper.h"

#include <functional>
#include <memory>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2::ui
{
// Message thread only. Every call out (the preparation callback, the slider's listeners and through
// them the host) may delete the slider; nothing touches it afterwards.
class FeelSlider : public juce::Slider, public juce::Timer
{
public:
    FeelSlider();
    FeelSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition);
    ~FeelSlider() override;

    // Runs a preparation (the owner's callback) and answers whether a gesture may start now.
    bool prepareGesture (bool stopBurst);
    // Moves by whole grid steps inside the open burst, opening one when none is.
    void applyGridSteps (int steps, bool fine);
    // Ends at once whatever the slider has announced and not yet ended: a step burst, a reset and the
    // framework's drag of the current press. An owner calls it before it lets go of the slider's
    // listeners (a parameter attachment), so the host never keeps a gesture that nobody will end.
    void endGestures();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void startedDragging() override;
    double snapValue (double attemptedValue, DragMode) override;
    void timerCallback() override;

    // The clock of the burst's idle test; tests drive it and call timerCallback by hand.
    void setClock (Clock& clockToUse) noexcept { clock = &clockToUse; }

    // Holds the drag-start hook off for the slider's own press, double-click or step, and restores
    // it afterwards when the slider still exists.
    class PreparedGestureCall
    {
    public:
        explicit PreparedGestureCall (FeelSlider&);
        ~PreparedGestureCall();
        PreparedGestureCall (const PreparedGestureCall&) = delete;
        PreparedGestureCall& operator= (const PreparedGestureCall&) = delete;

    private:
        juce::Component::SafePointer<FeelSlider> slider;
        bool savedSuppress;
    };

    std::function<void()> onPrepareGesture;
    FeelSpec feel;
    WheelStepper wheelStepper;
    juce::Point<float> virtualPosition, lastRawPosition;
    bool fineActive = false;
    std::unique_ptr<ScopedDragNotification> burst; // open while a wheel or key burst runs
    bool openingBurst = false;
    bool preparing = false;
    bool suppressDragStartHook = false;
    juce::uint32 lastStepMs = 0;
    juce::uint32 burstIdleMs = 400;
    juce::int64 lastWheelEventTime = 0;

private:
    bool isEnabledWithAncestors() const;
    juce::uint32 nowMs() const;
    void endBurst();
    void resetToDoubleClickValue();

    // A reset that is announcing its drag; the destructor ends it if the slider dies inside it.
    std::unique_ptr<ScopedDragNotification> resetDrag;
    // The framework's drag of the current press, so the destructor can end it.
    std::optional<juce::MouseEvent> pressEvent;
    Clock* clock = &systemClock();
};
} // namespace tessel2::ui
