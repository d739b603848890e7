// Gesture coalescer: one begin/end pair per burst, whatever the host does from inside its callbacks.
#include "toolkit/GestureCoalescer.h"

#include "GestureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using tessel2::ui::FeelSpec;
using tessel2::ui::GestureCoalescer;
using vesk::test::ManualClock;
using vesk::test::RecordingParameter;
using Kind = RecordingParameter::Kind;

// Plays the coalescer's 60 ms timer against the manual clock: ticks fall every 60 ms after the timer
// was started; the ones before the clock's present did nothing and are skipped. Returns the clock time
// (ms) of the tick that ended the gesture, or -1.
double runTimerUntilEnd (GestureCoalescer::State& state, ManualClock& clock, double timerStartMs)
{
    // The helper works in milliseconds. The loop stops at 1000 ticks (60 s of timer time), so a
    // gesture that never ends cannot hang the test.
    const double present = clock.frameSeconds() * 1000.0;
    for (int k = 1; k <= 1000 && state.isTimerRunning(); ++k)
    {
        // Skipping ticks behind the present keeps the clock from ever moving backwards.
        if (timerStartMs + 60.0 * k < present)
            continue;
        // Setting the clock to the tick's own time before the callback lets the coalescer's idle
        // check see exactly how long it has been since the last step.
        clock.setFrameSeconds ((timerStartMs + 60.0 * k) / 1000.0);
        state.timerCallback();
        // A closed gesture means this tick sent the end.
        if (! state.gestureOpen)
            return clock.frameSeconds() * 1000.0;
    }
    // Returns -1 when the timer stopped, or the tick cap was hit, with the gesture still open.
    return -1.0;
}

// The coalescer is declared after the clock and parameters, so it is destroyed before them. It
// lives in a unique_ptr so tests can destroy it in the middle of a call.
struct CoalescerRig
{
    CoalescerRig()
    {
        coalescer = std::make_unique<GestureCoalescer>();
        coalescer->setClock (clock);
        coalescer->bind (&parameter);
    }

    ManualClock clock;
    // The range is 0..1, starting at 0.5. other is a second target for the rebinding tests.
    RecordingParameter parameter { "p", { 0.0f, 1.0f }, 0.5f };
    RecordingParameter other { "q", { 0.0f, 1.0f }, 0.5f };
    std::unique_ptr<GestureCoalescer> coalescer;
    // This is a default FeelSpec; five steps taking 0.5 to 0.75 show that each default step moves
    // 0.05.
    FeelSpec spec;
};

TEST (GestureCoalescer, FiveArrowStepsMakeOneGestureThatEndsAfterTheIdleTime)
{
    CoalescerRig rig;
    const double start = rig.clock.frameSeconds() * 1000.0;
    for (int i = 0; i < 5; ++i)
    {
        if (i > 0)
            rig.clock.advanceSeconds (100e-3);
        // Steps 100 ms apart stay well inside the idle time, so they make one gesture: one begin,
        // five values, one end.
        rig.coalescer->stepBy (1, rig.spec, false);
    }
    EXPECT_EQ (rig.parameter.shape(), "BVVVVV");
    EXPECT_NEAR (rig.parameter.plain(), 0.75f, 1e-6f);

    const double lastStep = rig.clock.frameSeconds() * 1000.0;
    // Ticks are counted from the first step, when the timer would have started.
    const double endedAt = runTimerUntilEnd (rig.coalescer->state(), rig.clock, start);
    ASSERT_GT (endedAt, 0.0);
    // The end must come at least 400 ms after the last step, and no more than one 60 ms tick later
    // than that.
    EXPECT_GE (endedAt - lastStep, 400.0);
    EXPECT_LE (endedAt - lastStep, 460.0);
    EXPECT_EQ (rig.parameter.shape(), "BVVVVVE");
    EXPECT_FALSE (rig.coalescer->state().isTimerRunning());
    // nestingFaults counts begin and end calls that reached the parameter out of order.
    EXPECT_EQ (rig.parameter.nestingFaults, 0);
}

TEST (GestureCoalescer, BurstsApartAreSeparateGesturesEachWithItsBeginCallback)
{
    CoalescerRig rig;
    int beginCallbacks = 0;
    rig.coalescer->setBeginCallback ([&] { ++beginCallbacks; });

    const double firstStart = rig.clock.frameSeconds() * 1000.0;
    rig.coalescer->stepBy (1, rig.spec, false);
    const double endedAt = runTimerUntilEnd (rig.coalescer->state(), rig.clock, firstStart);
    ASSERT_GT (endedAt, 0.0);
    // The first gesture ended about 420 ms after its step, so a step at 500 ms opens a new gesture
    // and fires the begin callback again.
    rig.clock.setFrameSeconds ((firstStart + 500.0) / 1000.0);
    rig.coalescer->stepBy (-1, rig.spec, false);
    // endNow closes the second gesture at once instead of waiting for the timer.
    rig.coalescer->endNow();

    EXPECT_EQ (rig.parameter.shape(), "BVEBVE");
    EXPECT_EQ (beginCallbacks, 2);
}

TEST (GestureCoalescer, StepsCloserThanTheIdleTimeKeepOneGesture)
{
    CoalescerRig rig;
    const double start = rig.clock.frameSeconds() * 1000.0;
    rig.coalescer->stepBy (1, rig.spec, false);
    // Ticks keep coming while steps arrive 390 ms apart: none of them may end the gesture.
    for (int k = 1; k <= 30; ++k)
    {
        rig.clock.setFrameSeconds ((start + 60.0 * k) / 1000.0);
        if (k % 6 == 0) // every 360 ms
            rig.coalescer->stepBy (1, rig.spec, false);
        rig.coalescer->state().timerCallback();
    }
    // One begin and no end: every gap stays below the idle time, so no tick may close the gesture.
    EXPECT_EQ (rig.parameter.begins(), 1);
    EXPECT_EQ (rig.parameter.ends(), 0);
    rig.coalescer->endNow();
    EXPECT_EQ (rig.parameter.ends(), 1);
}

TEST (GestureCoalescer, TheIdleTestSurvivesTheMillisecondCounterWrap)
{
    CoalescerRig rig;
    // 4294967296 ms is 2^32, where a 32-bit millisecond counter returns to zero.
    rig.clock.setFrameSeconds ((4294967296.0 - 100.0) / 1000.0); // 100 ms before the 32-bit counter wraps
    const double start = rig.clock.frameSeconds() * 1000.0;
    rig.coalescer->stepBy (1, rig.spec, false);
    const double endedAt = runTimerUntilEnd (rig.coalescer->state(), rig.clock, start);
    // The first 60 ms tick at least 400 ms after the step is the seventh, 420 ms on, and it falls
    // after the wrap. The idle interval must therefore be measured across the counter's return to
    // zero.
    EXPECT_NEAR (endedAt - start, 420.0, 1e-3);
}

TEST (GestureCoalescer, EndNowFromInsideTheHostsValueCallbackEndsRightAfterIt)
{
    CoalescerRig rig;
    bool openInsideCall = false;
    rig.parameter.onEvent = [&] (const RecordingParameter::Event& e)
    {
        if (e.kind != Kind::value)
            return;
        // This ends the gesture from inside the host's value notification, while stepBy is still
        // on the stack.
        rig.coalescer->endNow();
        openInsideCall = rig.coalescer->state().gestureOpen;
    };
    rig.coalescer->stepBy (1, rig.spec, false);
    // The gesture is still open inside the call; the end goes out after the value call returns,
    // keeping B, V, E in order.
    EXPECT_TRUE (openInsideCall);
    EXPECT_EQ (rig.parameter.shape(), "BVE");
    EXPECT_FALSE (rig.coalescer->state().isTimerRunning());
    EXPECT_EQ (rig.parameter.nestingFaults, 0);
}

TEST (GestureCoalescer, RebindingEndsTheGestureOnTheOldParameter)
{
    CoalescerRig rig;
    rig.coalescer->stepBy (1, rig.spec, false);
    // Rebinding mid-gesture closes the gesture on the old parameter first, and other receives
    // nothing.
    rig.coalescer->bind (&rig.other);
    EXPECT_EQ (rig.parameter.shape(), "BVE");
    EXPECT_EQ (rig.other.shape(), "");

    rig.coalescer->stepBy (1, rig.spec, false);
    rig.coalescer->bind (&rig.other); // the same parameter again changes nothing
    EXPECT_EQ (rig.other.shape(), "BV");
    // Unbinding also closes the gesture that is open.
    rig.coalescer->bind (nullptr);
    EXPECT_EQ (rig.other.shape(), "BVE");
    rig.coalescer->stepBy (1, rig.spec, false); // unbound: nothing
    EXPECT_EQ (rig.other.shape(), "BVE");
}

TEST (GestureCoalescer, HostCallbacksThatEndRebindOrStepKeepBeginAndEndPaired)
{
    struct Case
    {
        const char* what;
        Kind during;
        int action; // 0 end, 1 rebind, 2 step again
        const char* expectedShape;
        const char* expectedOtherShape;
    };
    // Ending or rebinding inside the host's begin closes the gesture before any value is sent,
    // giving BE. A nested stepBy is dropped in every phase.
    const Case cases[] = {
        { "end inside begin", Kind::begin, 0, "BE", "" },
        { "rebind inside begin", Kind::begin, 1, "BE", "" },
        { "step inside begin is ignored", Kind::begin, 2, "BVE", "" },
        { "end inside value", Kind::value, 0, "BVE", "" },
        { "rebind inside value", Kind::value, 1, "BVE", "" },
        { "step inside value is ignored", Kind::value, 2, "BVE", "" },
        { "end inside end", Kind::end, 0, "BVE", "" },
        { "rebind inside end", Kind::end, 1, "BVE", "" },
        { "step inside end is ignored", Kind::end, 2, "BVE", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CoalescerRig rig;
        bool fired = false;
        rig.parameter.onEvent = [&] (const RecordingParameter::Event& e)
        {
            // fired makes the action run only once, on the first matching event.
            if (e.kind != c.during || fired)
                return;
            fired = true;
            if (c.action == 0)
                rig.coalescer->endNow();
            else if (c.action == 1)
                rig.coalescer->bind (&rig.other);
            else
                rig.coalescer->stepBy (1, rig.spec, false);
        };
        rig.coalescer->stepBy (1, rig.spec, false);
        // endNow closes whatever is still open, so each row ends with a complete pairing to check.
        rig.coalescer->endNow();
        EXPECT_EQ (rig.parameter.shape(), c.expectedShape);
        EXPECT_EQ (rig.other.shape(), c.expectedOtherShape);
        EXPECT_EQ (rig.parameter.nestingFaults, 0);
        EXPECT_FALSE (rig.parameter.gestureOpen());
    }
}

TEST (GestureCoalescer, DestroyingTheOwnerFromInsideACallOutLeavesNothingOpen)
{
    struct Case
    {
        const char* what;
        int during; // 0 begin callback, 1 host begin, 2 host value, 3 host end
        const char* expectedShape;
    };
    const Case cases[] = {
        { "inside the begin callback: no gesture, no value", 0, "" },
        { "inside the host's begin: closed, no value", 1, "BE" },
        { "inside the host's value", 2, "BVE" },
        { "inside the host's end", 3, "BVE" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CoalescerRig rig;
        // before is compared afterwards to show that no value reached the parameter.
        const float before = rig.parameter.normalised();
        if (c.during == 0)
            rig.coalescer->setBeginCallback ([&] { rig.coalescer.reset(); });
        rig.parameter.onEvent = [&] (const RecordingParameter::Event& e)
        {
            // Maps the event kind onto the during codes 1 to 3.
            const int kind = e.kind == Kind::begin ? 1 : e.kind == Kind::value ? 2 : 3;
            // The null check makes the reset happen once; later events find the pointer empty.
            if (kind == c.during && rig.coalescer != nullptr)
                rig.coalescer.reset();
        };
        rig.coalescer->stepBy (1, rig.spec, false);
        // Only a coalescer that survived is ended here.
        if (rig.coalescer != nullptr)
            rig.coalescer->endNow();
        EXPECT_EQ (rig.parameter.shape(), c.expectedShape);
        EXPECT_FALSE (rig.parameter.gestureOpen());
        // Codes 0 and 1 destroy the coalescer before the value is sent, so the normalised value
        // must be unchanged.
        if (c.during < 2)
        {
            EXPECT_EQ (rig.parameter.normalised(), before);
        }
    }
}

TEST (GestureCoalescer, AZeroStepStillOpensTheGestureAndSetsTheUnchangedValue)
{
    CoalescerRig rig;
    rig.spec.step = 0.0;
    // Three steps of zero still produce one begin and one value, with 0.5 unchanged.
    rig.coalescer->stepBy (3, rig.spec, false);
    EXPECT_EQ (rig.parameter.shape(), "BV");
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.5f);
    rig.coalescer->endNow();
}

TEST (GestureCoalescer, StepsAtTheRangeEndStayThereAndExtendTheGesture)
{
    CoalescerRig rig;
    rig.parameter.setValueNotifyingHost (1.0f);
    // Clearing the log after moving the parameter to its top leaves only the test's own events
    // recorded.
    rig.parameter.clearLog();
    const double start = rig.clock.frameSeconds() * 1000.0;
    rig.coalescer->stepBy (1, rig.spec, false);
    rig.clock.advanceSeconds (300e-3);
    rig.coalescer->stepBy (2, rig.spec, false);
    // Both steps clamp at 1.0, yet each still sends a value.
    EXPECT_EQ (rig.parameter.shape(), "BVV");
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 1.0f);
    const double endedAt = runTimerUntilEnd (rig.coalescer->state(), rig.clock, start);
    // The end is timed from the second step at start + 300 ms, so a clamped step still restarts
    // the idle time.
    EXPECT_GE (endedAt - (start + 300.0), 400.0);
}

TEST (GestureCoalescer, StepsFollowTheGridOfEachKind)
{
    struct Case
    {
        const char* what;
        FeelSpec::Kind kind;
        double step, fineStep, origin;
        juce::NormalisableRange<float> range;
        float start;
        int steps;
        bool fine;
        float expected;
    };
    juce::NormalisableRange<float> skewed (20.0f, 20000.0f);
    // The range 20..20000 is skewed so that 1000 sits at normalised 0.5.
    skewed.setSkewForCentre (1000.0f);
    // Worked rows: 1000 is 0.5 normalised, so two 0.05 steps give 0.6. Fine steps on 0..10 are
    // 0.01 × 10 = 0.1, so three steps down from 5.0 give 4.7. 0.2 is off the additive grid, so two
    // steps go to 0.5 and then 1.0. Twelve semitones double 440 to 880. Four steps of 5 down from
    // 3 reach 0 and then clamp at the range start.
    const Case cases[] = {
        { "fraction on the normalised travel of a skewed range", FeelSpec::Kind::fraction, 0.05, 0.01, 0, skewed,
          1000.0f, 2, false, skewed.convertFrom0to1 (0.6f) },
        { "fine fraction", FeelSpec::Kind::fraction, 0.05, 0.01, 0, { 0.0f, 10.0f }, 5.0f, -3, true, 4.7f },
        { "additive in plain units", FeelSpec::Kind::additive, 0.5, 0.1, 0, { -24.0f, 24.0f }, 0.2f, 2, false, 1.0f },
        { "semitones from 440", FeelSpec::Kind::multiplicative, std::pow (2.0, 1.0 / 12.0), 1.0, 440.0, skewed, 440.0f,
          12, false, 880.0f },
        { "clamped at the range start", FeelSpec::Kind::additive, 5.0, 1.0, 0, { 0.0f, 10.0f }, 3.0f, -4, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ManualClock clock;
        RecordingParameter parameter ("p", c.range, c.start);
        GestureCoalescer coalescer;
        coalescer.setClock (clock);
        coalescer.bind (&parameter);
        FeelSpec spec;
        spec.kind = c.kind;
        spec.step = c.step;
        spec.fineStep = c.fineStep;
        spec.origin = c.origin;
        coalescer.stepBy (c.steps, spec, c.fine);
        // The tolerance is 1e-4 of the expected value plus 1e-4, which covers float rounding at
        // 880 as well as near 0.
        EXPECT_NEAR (parameter.plain(), c.expected, std::abs (c.expected) * 1e-4f + 1e-4f);
        // One stepBy sends one value, however many steps it covers.
        EXPECT_EQ (parameter.shape(), "BV");
    }
}
} // namespace
