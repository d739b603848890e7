// Grid stepping, the wheel quantiser and the host-dependent modifier keys.
#include "toolkit/FeelSpec.h"
#include "toolkit/HostModifiers.h"
#include "toolkit/WheelStepper.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using tessel2::ui::FeelSpec;
using tessel2::ui::stepOnGrid;

// Builds a FeelSpec from its four fields. fineStep defaults to 0.01 and origin to 0, and the
// fraction rows rely on both defaults.
FeelSpec specOf (FeelSpec::Kind kind, double step, double fineStep = 0.01, double origin = 0.0)
{
    FeelSpec spec;
    spec.kind = kind;
    spec.step = step;
    spec.fineStep = fineStep;
    spec.origin = origin;
    return spec;
}

TEST (StepOnGrid, MovesOneGridLineAndLandsOffGridValuesOnTheNextLine)
{
    // This is the ratio of one equal-tempered semitone, about 1.0595; twelve of them multiply by
    // exactly 2.
    const double semitone = std::pow (2.0, 1.0 / 12.0);
    // One table row: a and b are the range ends, passed to stepOnGrid in either order; dir is +1
    // or -1, and fine picks fineStep over step.
    struct Case
    {
        const char* what;
        FeelSpec spec;
        double value;
        int dir;
        bool fine;
        double a, b;
        double expected;
    };
    // A fraction step is 0.05 of the range span. On 10..30 (span 20) one step is 1.0, so 12 goes
    // to 13, and a fine step on 0..1 is 0.01, so 0.5 goes down to 0.49.
    const auto fraction = specOf (FeelSpec::Kind::fraction, 0.05);
    // Additive grid lines sit at the origin plus whole steps: ..., -0.75, -0.25, 0.25, 0.75, ...
    // So 1.0 stepping down is off grid and lands on 0.75, and a fine step from 0.25 adds 0.1.
    const auto additive = specOf (FeelSpec::Kind::additive, 0.5, 0.1, 0.25);
    // Multiplicative lines sit at 440 times whole powers of the semitone. 440 is itself a line, so
    // one step up gives 440 × 1.0595 and one step down divides by it.
    const auto ratio = specOf (FeelSpec::Kind::multiplicative, semitone, 1.0, 440.0);
    // The on-grid tolerance is 0.001 of a step. 0.19996 is 0.00004 from 0.20, which is 0.0008 of
    // the 0.05 step, so it counts as on the line; 0.2004 is 0.008 of a step off and only reaches
    // 0.20. With origin -3 the lines fall on powers of 2 from 1 (1, 2, 4, 8), so 3 goes up to 4.
    const Case cases[] = {
        { "fraction off grid reaches the line", fraction, 0.12, 1, false, 0.0, 1.0, 0.15 },
        { "fraction on grid steps a line", fraction, 0.15, 1, false, 0.0, 1.0, 0.20 },
        { "within 0.001 units below a line counts as on it", fraction, 0.19996, 1, false, 0.0, 1.0, 0.25 },
        { "within 0.001 units above a line counts as on it", fraction, 0.20004, -1, false, 0.0, 1.0, 0.15 },
        { "0.008 units off is off the line", fraction, 0.2004, -1, false, 0.0, 1.0, 0.20 },
        { "fraction of a wider range", fraction, 12.0, 1, false, 10.0, 30.0, 13.0 },
        { "range given in reverse order", fraction, 12.0, 1, false, 30.0, 10.0, 13.0 },
        { "fine step", fraction, 0.5, -1, true, 0.0, 1.0, 0.49 },
        { "fraction clamps at the top", fraction, 0.99, 1, false, 0.0, 1.0, 1.0 },
        { "fraction stays at the bottom", fraction, 0.0, -1, false, 0.0, 1.0, 0.0 },
        { "additive grid through its origin", additive, 0.25, 1, false, -10.0, 10.0, 0.75 },
        { "additive off grid down", additive, 1.0, -1, false, -10.0, 10.0, 0.75 },
        { "additive negative side", additive, -0.25, -1, false, -10.0, 10.0, -0.75 },
        { "additive fine", additive, 0.25, 1, true, -10.0, 10.0, 0.35 },
        { "multiplicative semitone up from 440", ratio, 440.0, 1, false, 20.0, 20000.0, 440.0 * semitone },
        { "multiplicative semitone down from 440", ratio, 440.0, -1, false, 20.0, 20000.0, 440.0 / semitone },
        { "zero counts as 1e-6 and the result is clamped", ratio, 0.0, 1, false, 20.0, 20000.0, 20.0 },
        { "negative value clamps to the range", ratio, -5.0, -1, false, 20.0, 20000.0, 20.0 },
        { "multiplicative clamps at the top", ratio, 19950.0, 1, false, 20.0, 20000.0, 20000.0 },
        { "ratio step of 1 leaves the value", specOf (FeelSpec::Kind::multiplicative, 1.0, 1.0, 1.0), 300.0, 1, false,
          20.0, 20000.0, 300.0 },
        { "non-positive origin uses base 1", specOf (FeelSpec::Kind::multiplicative, 2.0, 2.0, -3.0), 3.0, 1, false,
          0.0, 100.0, 4.0 },
        { "zero step leaves the value", specOf (FeelSpec::Kind::additive, 0.0), 0.3, 1, false, 0.0, 1.0, 0.3 },
        { "unchanged values are still clamped", specOf (FeelSpec::Kind::fraction, -1.0), 7.0, 1, false, 0.0, 1.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The 1e-9 tolerance absorbs rounding in the semitone powers, and SCOPED_TRACE names the
        // row that fails.
        EXPECT_NEAR (stepOnGrid (c.value, c.dir, c.spec, c.fine, c.a, c.b), c.expected, 1e-9);
    }
}

TEST (StepOnGrid, AnUnknownKindLeavesTheValue)
{
    auto spec = specOf (FeelSpec::Kind::fraction, 0.05);
    // 7 names no enumerator. The value is expected back bit for bit, hence EXPECT_EQ rather than
    // EXPECT_NEAR.
    spec.kind = static_cast<FeelSpec::Kind> (7);
    EXPECT_EQ (stepOnGrid (0.42, 1, spec, false, 0.0, 1.0), 0.42);
}

TEST (StepOnGrid, RepeatedStepsNeverSkipOrStallOnALine)
{
    const auto spec = specOf (FeelSpec::Kind::fraction, 0.05);
    double v = 0.0;
    // Twenty steps of 0.05 from 0 must land on each line in turn. A value left just off a line by
    // accumulated rounding must still count as on it, or a step would stall there or skip the next
    // line.
    for (int i = 1; i <= 20; ++i)
    {
        v = stepOnGrid (v, 1, spec, false, 0.0, 1.0);
        // ASSERT stops at the first bad step so that one miss does not cascade into twenty
        // failures.
        ASSERT_NEAR (v, 0.05 * i, 1e-12) << "step " << i;
    }
    // This walks back down from 1.0 through 0.95 to 0, with the same check.
    for (int i = 19; i >= 0; --i)
    {
        v = stepOnGrid (v, -1, spec, false, 0.0, 1.0);
        ASSERT_NEAR (v, 0.05 * i, 1e-12) << "step down to " << i;
    }
}

TEST (WheelStepper, TurnsNotchesAndTrackpadTravelIntoWholeSteps)
{
    using tessel2::ui::WheelStepper;
    // Each event carries the wheel deltas, whether the device is smooth (trackpad), whether the
    // direction is reversed, its time in ms, and the steps and carried remainder expected after
    // it.
    struct Event
    {
        float deltaX, deltaY;
        bool smooth, reversed;
        juce::int64 ms;
        int steps;
        float remainderAfter;
    };
    struct Case
    {
        const char* what;
        std::vector<Event> events;
    };
    // The smooth rows imply one step per 0.06 of travel. 0.05 then 0.05 gives 0.10, which is one
    // step with 0.04 left; a rightward 0.2 outweighs the 0.05 vertical and gives -3 with -0.02
    // left. In the last row the zero delta at 9000 ms leaves the last event time at 1000, so the
    // event at 1400 is 400 ms on and keeps the remainder.
    const Case cases[] = {
        { "notch of 0.1 makes one step", { { 0, 0.1f, false, false, 1000, 1, 0 } } },
        { "notch of 1.0 makes two steps", { { 0, 1.0f, false, false, 1000, 2, 0 } } },
        { "notch of 1.3 makes three steps", { { 0, 1.3f, false, false, 1000, 3, 0 } } },
        { "notch down", { { 0, -0.5f, false, false, 1000, -1, 0 } } },
        { "reversed notch", { { 0, 0.5f, false, true, 1000, -1, 0 } } },
        { "zero delta does nothing", { { 0, 0, true, false, 1000, 0, 0 } } },
        { "trackpad travel accumulates",
          { { 0, 0.05f, true, false, 1000, 0, 0.05f }, { 0, 0.05f, true, false, 1010, 1, 0.04f } } },
        { "reversing discards the remainder",
          { { 0, 0.05f, true, false, 1000, 0, 0.05f }, { 0, -0.05f, true, false, 1010, 0, -0.05f } } },
        { "600 ms of quiet discards the remainder",
          { { 0, 0.05f, true, false, 1000, 0, 0.05f }, { 0, 0.05f, true, false, 1600, 0, 0.05f } } },
        { "500 ms of quiet keeps it",
          { { 0, 0.05f, true, false, 1000, 0, 0.05f }, { 0, 0.05f, true, false, 1500, 1, 0.04f } } },
        { "a notch clears trackpad travel",
          { { 0, 0.05f, true, false, 1000, 0, 0.05f }, { 0, 0.2f, false, false, 1010, 1, 0 } } },
        { "rightward swipe decreases", { { 0.2f, 0.05f, true, false, 1000, -3, -0.02f } } },
        { "reversed rightward swipe increases", { { 0.2f, 0.05f, true, true, 1000, 3, 0.02f } } },
        { "a zero delta keeps the remainder and time",
          { { 0, 0.05f, true, false, 1000, 0, 0.05f },
            { 0, 0, true, false, 9000, 0, 0.05f },
            { 0, 0.05f, true, false, 1400, 1, 0.04f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh stepper per row keeps one row's remainder and timestamp from leaking into the
        // next.
        WheelStepper stepper;
        for (const auto& e : c.events)
        {
            // The aggregate order is deltaX, deltaY, isReversed, isSmooth, isInertial; inertia is
            // always off here.
            juce::MouseWheelDetails wheel { e.deltaX, e.deltaY, e.reversed, e.smooth, false };
            EXPECT_EQ (stepper.step (wheel, juce::Time (e.ms)), e.steps);
            // remainder is read straight from the public member after each event.
            EXPECT_NEAR (stepper.remainder, e.remainderAfter, 1e-6f);
        }
    }
}

TEST (HostModifiers, ProToolsSwapsFineAndResetKeys)
{
    using tessel2::ui::hostModifiersFor;
    // With the Pro Tools flag, fine drag moves to Command and reset-click to Option (Alt).
    // Otherwise fine drag is Shift and reset-click is Command.
    EXPECT_EQ (hostModifiersFor (true).fineDrag, juce::ModifierKeys::commandModifier);
    EXPECT_EQ (hostModifiersFor (true).resetClick, juce::ModifierKeys::altModifier);
    EXPECT_EQ (hostModifiersFor (false).fineDrag, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (hostModifiersFor (false).resetClick, juce::ModifierKeys::commandModifier);
    // The test runner is no Pro Tools.
    EXPECT_EQ (tessel2::ui::hostModifiers().resetClick, juce::ModifierKeys::commandModifier);
}

TEST (HostModifiers, AResetClickNeedsExactlyTheResetKey)
{
    using juce::ModifierKeys;
    // other is the non-Pro Tools mapping and feeds the resetElsewhere column.
    const auto other = tessel2::ui::hostModifiersFor (false);
    const auto proTools = tessel2::ui::hostModifiersFor (true);
    const int leftButton = ModifierKeys::leftButtonModifier;
    struct Case
    {
        const char* what;
        int flags;
        // plainPress means only the left button is down. The other two columns are whether the
        // press is a reset click under each mapping.
        bool plainPress, resetElsewhere, resetInProTools;
    };
    // Command-Shift fails the reset test because a modifier beyond the reset key is present.
    // Option-click resets only under the Pro Tools mapping.
    const Case cases[] = {
        { "plain left press", leftButton, true, false, false },
        { "command-click", leftButton | ModifierKeys::commandModifier, true, true, false },
        { "command-shift-click", leftButton | ModifierKeys::commandModifier | ModifierKeys::shiftModifier, true, false,
          false },
        { "option-click", leftButton | ModifierKeys::altModifier, true, false, true },
        { "right click", ModifierKeys::rightButtonModifier, false, false, false },
        { "left and right", leftButton | ModifierKeys::rightButtonModifier, false, false, false },
        { "middle click", ModifierKeys::middleButtonModifier, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const ModifierKeys mods (c.flags);
        EXPECT_EQ (tessel2::ui::isPlainLeftPress (mods), c.plainPress);
        EXPECT_EQ (tessel2::ui::isResetClick (mods, other), c.resetElsewhere);
        EXPECT_EQ (tessel2::ui::isResetClick (mods, proTools), c.resetInProTools);
    }
#if ! (JUCE_MAC || JUCE_IOS)
    // Here Control is the Command key: a Control-click is a plain press and resets.
    const ModifierKeys controlClick (leftButton | ModifierKeys::ctrlModifier);
    EXPECT_TRUE (tessel2::ui::isPlainLeftPress (controlClick));
    EXPECT_TRUE (tessel2::ui::isResetClick (controlClick, other));
#endif
}
} // namespace
