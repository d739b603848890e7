// Wheel quantiser: notches round to steps, trackpad travel accumulates into them.
#include "toolkit/WheelStepper.h"

#include <cmath>

namespace tessel2::ui
{
namespace
{
// Trackpad travel per step: about one step per small finger movement on common trackpads.
constexpr float smoothTravelPerStep = 0.06f;
// A notch of a typical mouse wheel reports about this much; larger deltas are several notches.
constexpr float notchDelta = 0.42f;
// After this much quiet, leftover trackpad travel belongs to a past gesture and is dropped.
constexpr juce::int64 quietMs = 500;
} // namespace

int WheelStepper::step (const juce::MouseWheelDetails& wheel, juce::Time eventTime)
{
    // Horizontal swipes count when they dominate; rightward travel decreases, as a knob turned left.
    const float delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    const float directed = wheel.isReversed ? -delta : delta;

    if (delta == 0.0f)
        return 0;

    if ((eventTime - lastTime).inMilliseconds() > quietMs)
        remainder = 0.0f;
    lastTime = eventTime;

    if (wheel.isSmooth)
    {
        const bool remainderPositive = remainder > 0.0f;
        const bool directedPositive = directed > 0.0f;
        if (remainder != 0.0f && remainderPositive != directedPositive)
            remainder = 0.0f; // a reversal starts from scratch

        const float travel = directed + remainder;
        const int steps = (int) (travel / smoothTravelPerStep);
        remainder = travel - (float) steps * smoothTravelPerStep;
        return steps;
    }

    remainder = 0.0f;
    const int notches = std::max (1, (int) std::round (std::abs (delta) / notchDelta));
    return directed > 0.0f ? notches : -notches;
}
} // namespace tessel2::ui
