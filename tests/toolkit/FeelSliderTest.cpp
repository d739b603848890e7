// Feel slider: one host gesture per user action (drag, fine drag, reset, double-click, wheel and
// trackpad bursts, arrow keys), snapping, and safety when the slider dies inside a call out.
#include "toolkit/FeelSlider.h"

#include "GestureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;
using tessel2::ui::FeelSlider;
using tessel2::ui::FeelSpec;
using Kind = RecordingParameter::Kind;

// What a control of the control kit looks like to the slider: the slider, bound to a parameter by the
// framework's attachment with an undo manager. The host records every value change as an undoable
// action, so the undo history shows how many transactions the gestures opened.
struct SliderRig
{
    // A parameter over 0 to 1 with a default of 0.5. The start value is set before the slider and
    // attachment exist, so the attachment shows it, and the log is then cleared so setup events do
    // not count.
    explicit SliderRig (float start = 0.2f)
        : parameter ("s", { 0.0f, 1.0f }, 0.5f)
    {
        parameter.setValueNotifyingHost (start);
        slider = std::make_unique<FeelSlider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider->setBounds (0, 0, 60, 200);
        slider->setClock (clock);
        // Counts preparations; the tests expect one for each gesture.
        slider->onPrepareGesture = [this] { ++prepares; };
        attachment = std::make_unique<juce::SliderParameterAttachment> (parameter, *slider, &undo);
        parameter.clearLog();
        // Every value event performs one undoable action. The hook then runs as a copy, so it can
        // reassign rig.hook without destroying the function it is running in.
        parameter.onEvent = [this] (const RecordingParameter::Event& e)
        {
            if (e.kind == Kind::value)
                undo.perform (new NoteValue());
            if (hook)
            {
                auto h = hook;
                h (e);
            }
        };
    }

    ~SliderRig() { destroy(); }

    // The owner's teardown: end what the slider has open while the attachment still listens.
    void destroy()
    {
        // The destroying flag makes a second call return at once, including one made from
        // callbacks inside the teardown itself.
        if (slider == nullptr || destroying)
            return;
        destroying = true;
        // Gestures end while the attachment still listens, so the parameter receives their end
        // before it is detached and the slider is destroyed.
        slider->endGestures();
        attachment.reset();
        slider.reset();
    }

    void press (juce::Point<float> at, int mods, int clicks = 1)
    {
        // The left button is always held, together with the given modifiers.
        slider->mouseDown (mouseEvent (*slider, at, juce::ModifierKeys (left | mods), now(), clicks));
    }
    void drag (juce::Point<float> to, int mods)
    {
        slider->mouseDrag (mouseEvent (*slider, to, juce::ModifierKeys (left | mods), now()));
    }
    void release (juce::Point<float> at, int mods = 0)
    {
        // No button is held on release; only the given modifiers remain.
        slider->mouseUp (mouseEvent (*slider, at, juce::ModifierKeys (mods), now()));
    }
    void wheel (const juce::MouseWheelDetails& details, int mods = 0)
    {
        slider->mouseWheelMove (mouseEvent (*slider, { 30, 100 }, juce::ModifierKeys (mods), now()), details);
    }
    // Event times come from the manual clock, so the events and the slider's own timing agree.
    juce::Time now() const { return juce::Time ((juce::int64) (clock.frameSeconds() * 1000.0)); }

    // The slider's 60 ms timer, played against the manual clock: ticks fall every 60 ms after the time
    // it was started; the ones before the clock's present did nothing and are skipped.
    double runTimerUntilEnd (double timerStartMs)
    {
        const double present = clock.frameSeconds() * 1000.0;
        // Stops once the timer is no longer running or the slider is gone; the cap of 1000 ticks
        // keeps a burst that never ends from looping forever.
        for (int k = 1; k <= 1000 && slider != nullptr && slider->isTimerRunning(); ++k)
        {
            if (timerStartMs + 60.0 * k < present)
                continue;
            clock.setFrameSeconds ((timerStartMs + 60.0 * k) / 1000.0);
            slider->timerCallback();
            // The burst clearing, or the slider being destroyed, marks the end; the clock is left
            // at that tick, whose time is returned. The result is -1 when the timer stops or the
            // cap is reached first.
            if (slider == nullptr || slider->burst == nullptr)
                return clock.frameSeconds() * 1000.0;
        }
        return -1.0;
    }

    ManualClock clock;
    RecordingParameter parameter;
    juce::UndoManager undo;
    std::unique_ptr<FeelSlider> slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    std::function<void (const RecordingParameter::Event&)> hook;
    int prepares = 0;
    bool destroying = false;
};

TEST (FeelSlider, ADragIsOneGestureAndTheFineModifierSlowsIt)
{
    struct Case
    {
        const char* what;
        int mods;
        float expected;
    };
    // From 0.2, a 50 px drag gives a fifth of the travel for 0.4, and shift gives a tenth of that
    // for 0.22.
    const Case cases[] = {
        { "plain drag: 50 px of 250 is a fifth of the travel", 0, 0.4f },
        { "shift drag moves a tenth as far", shift, 0.22f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SliderRig rig;
        // Moves 50 px up in two drags of 25 px; the press, both drags and the release must make a
        // single gesture.
        rig.press ({ 30, 100 }, c.mods);
        rig.drag ({ 30, 75 }, c.mods);
        rig.drag ({ 30, 50 }, c.mods);
        rig.release ({ 30, 50 });
        EXPECT_NEAR (rig.parameter.plain(), c.expected, 1e-4f);
        EXPECT_EQ (rig.parameter.begins(), 1);
        EXPECT_EQ (rig.parameter.ends(), 1);
        EXPECT_EQ (rig.parameter.shape().front(), 'B');
        EXPECT_EQ (rig.parameter.shape().back(), 'E');
        // The whole drag is one undoable transaction.
        EXPECT_EQ (rig.undo.getUndoDescriptions().size(), 1);
        EXPECT_EQ (rig.prepares, 1);
        // Fine mode ends with the release.
        EXPECT_FALSE (rig.slider->fineActive);
    }
}

TEST (FeelSlider, CommandShiftIsNoResetButAFineDrag)
{
    SliderRig rig;
    // Command alone resets, as the reset test shows; with shift added, the press starts a fine
    // drag and changes no value.
    rig.press ({ 30, 100 }, shift | command);
    EXPECT_TRUE (rig.slider->fineActive);
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.2f);
    rig.release ({ 30, 100 });
    EXPECT_EQ (rig.parameter.shape(), "BE");
}

TEST (FeelSlider, TheFineModifierCanBePressedAndReleasedMidDrag)
{
    SliderRig rig;
    rig.press ({ 30, 100 }, 0);
    rig.drag ({ 30, 50 }, 0);    // +0.2
    rig.drag ({ 30, 0 }, shift); // +0.02
    rig.drag ({ 30, -25 }, 0);   // +0.1
    rig.release ({ 30, -25 });
    // 0.2 plus 0.2, 0.02 and 0.1. Only the drag made with shift held moved at the fine rate, and
    // all of it stayed one gesture.
    EXPECT_NEAR (rig.parameter.plain(), 0.52f, 1e-4f);
    EXPECT_EQ (rig.parameter.begins(), 1);
    EXPECT_EQ (rig.parameter.ends(), 1);
}

TEST (FeelSlider, AResetClickAndADoubleClickAreEachOneGestureAndOneUndoStep)
{
    struct Case
    {
        const char* what;
        bool doubleClick;
    };
    for (const auto& c : { Case { "command-click", false }, Case { "double-click", true } })
    {
        SCOPED_TRACE (c.what);
        SliderRig rig;
        // A first click comes first; its log and undo history are then cleared, so only the
        // double-click is measured.
        if (c.doubleClick)
        {
            rig.press ({ 30, 100 }, 0);
            rig.release ({ 30, 100 });
            rig.parameter.clearLog();
            rig.undo.clearUndoHistory();
            rig.slider->mouseDoubleClick (
                mouseEvent (*rig.slider, { 30, 100 }, juce::ModifierKeys (left), rig.now(), 2));
        }
        else
        {
            rig.press ({ 30, 100 }, command);
            rig.release ({ 30, 100 });
        }
        // Begin, one value to the default of 0.5, then end, all as a single undo step.
        EXPECT_EQ (rig.parameter.shape(), "BVE");
        EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.5f);
        EXPECT_EQ (rig.undo.getUndoDescriptions().size(), 1);
    }
}

TEST (FeelSlider, NoValueMovesOutsideAGestureAfterAResetOrAnEndedDrag)
{
    SliderRig rig;
    rig.press ({ 30, 100 }, 0); // an earlier drag leaves the framework ready for drag events
    rig.release ({ 30, 100 });
    rig.press ({ 30, 100 }, command);
    rig.drag ({ 30, 50 }, command);
    rig.release ({ 30, 50 });
    // The plain click gives BE and the command-click reset gives BVE; the drag after the reset
    // moved nothing.
    EXPECT_EQ (rig.parameter.shape(), "BEBVE");

    rig.parameter.clearLog();
    rig.press ({ 30, 100 }, 0);
    rig.drag ({ 30, 90 }, 0);
    rig.slider->endGestures(); // the owner cancels the interaction mid-drag
    rig.drag ({ 30, 50 }, 0);
    rig.release ({ 30, 50 });
    // The drags after endGestures changed nothing, so the only value lies inside the first drag's
    // gesture.
    EXPECT_EQ (rig.parameter.shape(), "BVE");
}

TEST (FeelSlider, RebindingInsideTheHostsCallbackEndsTheGestureOnTheOldParameter)
{
    SliderRig rig (0.5f);
    RecordingParameter other ("o", { 0.0f, 1.0f }, 0.5f);
    bool rebound = false;
    // On the first value event, the hook ends the open gesture and binds the slider to another
    // parameter, inside the host's callback.
    rig.hook = [&] (const RecordingParameter::Event& e)
    {
        if (e.kind != Kind::value || rebound)
            return;
        rebound = true;
        rig.slider->endGestures(); // the owner's rebind: end what is open, detach, attach anew
        rig.attachment.reset();
        rig.attachment = std::make_unique<juce::SliderParameterAttachment> (other, *rig.slider, &rig.undo);
    };
    rig.wheel (notch (0.5f));
    // The rebind's endGestures closed the burst on the old parameter.
    EXPECT_EQ (rig.parameter.shape(), "BVE");
    rig.clock.advanceSeconds (100e-3);
    // One hundred milliseconds later, a second notch opens a gesture on the new parameter, and
    // endGestures closes it.
    rig.wheel (notch (0.5f));
    rig.slider->endGestures();
    EXPECT_EQ (other.shape(), "BVE");
    EXPECT_EQ (rig.parameter.shape(), "BVE");
    EXPECT_EQ (other.nestingFaults + rig.parameter.nestingFaults, 0);
    // `other` was declared after the rig and is destroyed before it, so the attachment listening
    // to it must go first.
    rig.attachment.reset();
}

TEST (FeelSlider, WheelNotchesFormOneBurstThatEndsAtTheFirstTickAfterTheIdleTime)
{
    SliderRig rig (0.12f);
    const double start = rig.clock.frameSeconds() * 1000.0;
    // Starting at 0.12, off the 0.05 grid, the first notch lands on 0.15 and each later notch adds
    // 0.05.
    const float expected[] = { 0.15f, 0.20f, 0.25f };
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            rig.clock.advanceSeconds (30e-3);
        rig.wheel (notch (0.1f));
        EXPECT_NEAR (rig.parameter.plain(), expected[i], 1e-6f);
    }
    EXPECT_EQ (rig.parameter.shape(), "BVVV");

    const double lastNotch = rig.clock.frameSeconds() * 1000.0;
    const double endedAt = rig.runTimerUntilEnd (start);
    EXPECT_EQ (rig.parameter.shape(), "BVVVE");
    // The burst ends at the first timer tick at least 400 ms after the last notch. Ticks fall
    // every 60 ms, so that is always under 460 ms after.
    EXPECT_GE (endedAt - lastNotch, 400.0);
    EXPECT_LT (endedAt - lastNotch, 460.0);
    EXPECT_EQ (rig.undo.getUndoDescriptions().size(), 1);
    EXPECT_EQ (rig.prepares, 1);
}

TEST (FeelSlider, TrackpadTravelShortOfAStepKeepsTheBurstOpen)
{
    SliderRig rig (0.5f);
    const double start = rig.clock.frameSeconds() * 1000.0;
    rig.wheel (notch (0.07f, true)); // one step, 0.01 left over
    EXPECT_EQ (rig.parameter.shape(), "BV");
    // Slow travel: 0.02 every 300 ms never makes a step but must keep the gesture alive.
    for (int i = 0; i < 2; ++i)
    {
        rig.clock.advanceSeconds (300e-3);
        // The timer is fired by hand between deltas. Each delta arrives within the idle time,
        // which keeps the burst open.
        rig.slider->timerCallback();
        rig.wheel (notch (0.02f, true));
    }
    EXPECT_NE (rig.slider->burst, nullptr);
    rig.clock.advanceSeconds (300e-3);
    rig.wheel (notch (0.02f, true)); // 0.07 accumulated: the second step
    EXPECT_EQ (rig.parameter.shape(), "BVV");
    EXPECT_NEAR (rig.parameter.plain(), 0.6f, 1e-6f);
    rig.runTimerUntilEnd (start);
    EXPECT_EQ (rig.parameter.shape(), "BVVE");
}

TEST (FeelSlider, ArrowKeysStepTheGridInOneBurstAndShiftIsFine)
{
    SliderRig rig (0.5f);
    const double start = rig.clock.frameSeconds() * 1000.0;
    struct Case
    {
        int key;
        int mods;
        float expected;
    };
    // Plain arrows step 0.05 on the grid and shift ones step 0.01; up and right raise the value,
    // down and left lower it.
    const Case cases[] = {
        { juce::KeyPress::upKey, 0, 0.55f },
        { juce::KeyPress::rightKey, 0, 0.60f },
        { juce::KeyPress::downKey, shift, 0.59f },
        { juce::KeyPress::leftKey, shift, 0.58f },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (rig.slider->keyPressed (juce::KeyPress (c.key, juce::ModifierKeys (c.mods), 0)));
        EXPECT_NEAR (rig.parameter.plain(), c.expected, 1e-6f);
        // 100 ms between keys stays within the idle time, so every key joins the same burst.
        rig.clock.advanceSeconds (100e-3);
    }
    // Keys with other modifiers are the framework's, not steps.
    rig.slider->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys (command), 0));
    // Four values in one gesture; the command press added none.
    EXPECT_EQ (rig.parameter.shape(), "BVVVV");
    rig.runTimerUntilEnd (start);
    EXPECT_EQ (rig.parameter.shape(), "BVVVVE");
    EXPECT_EQ (rig.parameter.nestingFaults, 0);
}

TEST (FeelSlider, APressOrAnotherDragEndsAnOpenBurstFirst)
{
    struct Case
    {
        const char* what;
        int action; // 0 right-click, 1 plain press, 2 a drag started elsewhere
        const char* expectedShape;
    };
    const Case cases[] = {
        // With its popup menu off, the framework takes a right press as a drag of its own.
        { "right-click ends the burst before the framework's press", 0, "BVEBE" },
        { "a press ends the burst, then its own drag", 1, "BVEBE" },
        { "a drag from another source ends the burst", 2, "BVEBE" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SliderRig rig (0.5f);
        rig.slider->setPopupMenuEnabled (false);
        rig.wheel (notch (0.5f));
        if (c.action == 0)
        {
            rig.slider->mouseDown (mouseEvent (*rig.slider, { 30, 100 }, juce::ModifierKeys (right), rig.now()));
            rig.slider->mouseUp (mouseEvent (*rig.slider, { 30, 100 }, juce::ModifierKeys(), rig.now()));
        }
        else if (c.action == 1)
        {
            rig.press ({ 30, 100 }, 0);
            rig.release ({ 30, 100 });
        }
        else
        {
            const int preparesBefore = rig.prepares;
            {
                // Starts and ends a drag outside the slider's own mouse handling. The burst must
                // end before that drag begins, giving BVE and then BE.
                juce::Slider::ScopedDragNotification elsewhere (*rig.slider);
            }
            EXPECT_EQ (rig.prepares, preparesBefore + 1);
        }
        EXPECT_EQ (rig.parameter.shape(), c.expectedShape);
        EXPECT_EQ (rig.slider->burst, nullptr);
        EXPECT_FALSE (rig.slider->isTimerRunning());
        EXPECT_EQ (rig.parameter.nestingFaults, 0);
    }
}

TEST (FeelSlider, AWheelEventDeliveredTwiceStepsOnce)
{
    SliderRig rig (0.5f);
    const auto event = mouseEvent (*rig.slider, { 30, 100 }, juce::ModifierKeys(), rig.now());
    // The same event object is delivered twice, but the value moves only one 0.05 step.
    rig.slider->mouseWheelMove (event, notch (0.5f));
    rig.slider->mouseWheelMove (event, notch (0.5f));
    EXPECT_NEAR (rig.parameter.plain(), 0.55f, 1e-6f);
}

TEST (FeelSlider, DisabledSlidersAndHeldButtonsTakeNoSteps)
{
    SliderRig rig (0.5f);
    juce::Component parent;
    parent.addAndMakeVisible (*rig.slider);
    // Disabling the parent disables the slider with it, so neither the wheel, the key nor the
    // press may step.
    parent.setEnabled (false);
    rig.wheel (notch (0.5f));
    EXPECT_FALSE (rig.slider->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    rig.press ({ 30, 100 }, 0);
    parent.setEnabled (true);
    // Enabled again, but a wheel event with a button held still takes no step.
    rig.wheel (notch (0.5f), left); // a button is held
    EXPECT_EQ (rig.parameter.shape(), "");
    // Detached, so the parent, which is destroyed before the rig, no longer holds the slider.
    parent.removeChildComponent (rig.slider.get());
}

TEST (FeelSlider, DragsSnapToTheIntervalAndTheDetentUnlessFine)
{
    SliderRig rig;
    auto& slider = *rig.slider;
    // On a range of -5 to 5, a value within 0.15 of a whole number snaps to it; 2.1 does, and 2.2,
    // being 0.2 away, does not.
    slider.setRange (-5.0, 5.0);
    slider.feel.snapInterval = 1.0;
    slider.feel.snapTolerance = 0.15;
    struct Case
    {
        const char* what;
        double detentRadius;
        bool fine;
        juce::Slider::DragMode mode;
        double value, expected;
    };
    const Case cases[] = {
        { "2.1 snaps to 2", 0.0, false, juce::Slider::absoluteDrag, 2.1, 2.0 },
        { "2.2 stays", 0.0, false, juce::Slider::velocityDrag, 2.2, 2.2 },
        { "-1.9 snaps to -2", 0.0, false, juce::Slider::absoluteDrag, -1.9, -2.0 },
        { "fine never snaps", 0.0, true, juce::Slider::absoluteDrag, 2.1, 2.1 },
        { "outside a drag nothing snaps", 0.0, false, juce::Slider::notDragging, 2.1, 2.1 },
        { "the detent catches -0.3", 0.35, false, juce::Slider::absoluteDrag, -0.3, 0.0 },
        { "the detent catches 0.3", 0.35, false, juce::Slider::absoluteDrag, 0.3, 0.0 },
        { "past the detent the interval snaps", 0.35, false, juce::Slider::absoluteDrag, 0.9, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        slider.feel.detentRadius = c.detentRadius;
        slider.fineActive = c.fine;
        // snapValue is called directly with a drag mode, with no mouse involved; notDragging
        // stands for a value set outside a drag.
        EXPECT_DOUBLE_EQ (slider.snapValue (c.value, c.mode), c.expected);
    }
    slider.fineActive = false;
    slider.feel.snapInterval = 0.0;
    // An interval of 0 switches snapping off.
    EXPECT_DOUBLE_EQ (slider.snapValue (2.1, juce::Slider::absoluteDrag), 2.1);
}

TEST (FeelSlider, ARealDragLandsOnTheDetent)
{
    SliderRig rig (0.5f);
    rig.slider->feel.snapInterval = 0.25;
    rig.slider->feel.snapTolerance = 0.05;
    rig.press ({ 30, 100 }, 0);
    rig.drag ({ 30, 90 }, 0); // 0.54 is within 0.05 of 0.5
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.5f);
    rig.drag ({ 30, 60 }, 0); // 0.66 is not near a multiple
    EXPECT_NEAR (rig.parameter.plain(), 0.66f, 1e-4f);
    rig.drag ({ 30, 40 }, 0); // 0.74 snaps to 0.75
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.75f);
    rig.release ({ 30, 40 });
}

TEST (FeelSlider, APreparationThatDeletesTheSliderStopsThePress)
{
    struct Case
    {
        const char* what;
        int input; // 0 press, 1 double-click, 2 wheel, 3 arrow key
    };
    const Case cases[] = { { "press", 0 }, { "double-click", 1 }, { "wheel", 2 }, { "arrow key", 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SliderRig rig (0.5f);
        auto* slider = rig.slider.get();
        // The preparation destroys the whole rig, so each input must return without using the
        // slider or sending anything to the parameter.
        slider->onPrepareGesture = [&rig] { rig.destroy(); };
        const auto event = mouseEvent (*slider, { 30, 100 }, juce::ModifierKeys (left), rig.now());
        if (c.input == 0)
            slider->mouseDown (event);
        else if (c.input == 1)
            slider->mouseDoubleClick (event);
        else if (c.input == 2)
            slider->mouseWheelMove (mouseEvent (*slider, { 30, 100 }, juce::ModifierKeys(), rig.now()), notch (0.5f));
        else
            slider->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
        // The slider is gone and the parameter saw no event.
        EXPECT_EQ (rig.slider, nullptr);
        EXPECT_EQ (rig.parameter.shape(), "");
    }
}

TEST (FeelSlider, APreparationThatDisablesTheSliderRefusesTheGesture)
{
    SliderRig rig (0.5f);
    // The preparation disables the slider, so neither the reset press nor the wheel may open a
    // gesture.
    rig.slider->onPrepareGesture = [&rig] { rig.slider->setEnabled (false); };
    rig.press ({ 30, 100 }, command);
    rig.wheel (notch (0.5f));
    EXPECT_EQ (rig.parameter.shape(), "");
}

TEST (FeelSlider, DestroyingTheControlInsideTheHostsCallbacksLeavesNothingOpen)
{
    struct Case
    {
        const char* what;
        int input; // 0 wheel, 1 reset click, 2 double-click, 3 arrow key
        Kind during;
    };
    const Case cases[] = {
        { "wheel, inside the value", 0, Kind::value },        { "wheel, inside the end", 0, Kind::end },
        { "reset click, inside the value", 1, Kind::value },  { "reset click, inside the end", 1, Kind::end },
        { "double-click, inside the value", 2, Kind::value }, { "arrow key, inside the value", 3, Kind::value },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SliderRig rig (0.2f);
        // Destroys the rig when the chosen event kind reaches the host.
        rig.hook = [&rig, &c] (const RecordingParameter::Event& e)
        {
            if (e.kind == c.during)
                rig.destroy();
        };
        auto* slider = rig.slider.get();
        // A left press with command held is the reset click.
        const auto event = mouseEvent (*slider, { 30, 100 }, juce::ModifierKeys (left | command), rig.now());
        if (c.input == 0)
            rig.wheel (notch (0.5f));
        else if (c.input == 1)
            slider->mouseDown (event);
        else if (c.input == 2)
            slider->mouseDoubleClick (mouseEvent (*slider, { 30, 100 }, juce::ModifierKeys (left), rig.now(), 2));
        else
            slider->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
        // When destruction is keyed to the end, a wheel burst only ends on its timer, so the timer
        // is run; a slider already destroyed is skipped.
        if (rig.slider != nullptr && c.during == Kind::end)
            rig.runTimerUntilEnd (rig.clock.frameSeconds() * 1000.0);
        EXPECT_EQ (rig.slider, nullptr);
        // Wherever destruction fell, the parameter saw one whole gesture and none stays open.
        EXPECT_EQ (rig.parameter.shape(), "BVE");
        EXPECT_FALSE (rig.parameter.gestureOpen());
        EXPECT_EQ (rig.parameter.nestingFaults, 0);
    }
}

// A listener that outlives the slider, as a host-side bridge would.
struct DragCounter : juce::Slider::Listener
{
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override { ++starts; }
    void sliderDragEnded (juce::Slider*) override { ++ends; }
    int starts = 0, ends = 0;
};

TEST (FeelSlider, ASliderDestroyedMidGestureAnnouncesTheEnd)
{
    struct Case
    {
        const char* what;
        bool wheelBurst;
    };
    for (const auto& c : { Case { "during a mouse drag", false }, Case { "during a wheel burst", true } })
    {
        SCOPED_TRACE (c.what);
        DragCounter counter;
        ManualClock clock;
        auto slider = std::make_unique<FeelSlider> (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        slider->setBounds (0, 0, 60, 200);
        slider->setClock (clock);
        slider->addListener (&counter);
        // A wheel notch opens a burst, and a left press opens a drag; either gesture is announced
        // as started.
        if (c.wheelBurst)
            slider->mouseWheelMove (mouseEvent (*slider, { 30, 100 }, juce::ModifierKeys(), juce::Time (5)),
                                    notch (0.5f));
        else
            slider->mouseDown (mouseEvent (*slider, { 30, 100 }, juce::ModifierKeys (left)));
        EXPECT_EQ (counter.starts, 1);
        EXPECT_EQ (counter.ends, 0);
        // Destroying the slider mid-gesture must still tell the listener, which outlives it, that
        // the drag ended.
        slider.reset();
        EXPECT_EQ (counter.ends, 1);
    }
}
} // namespace
