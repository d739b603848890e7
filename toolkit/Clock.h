// The clocks that the toolkit's timed services read (frame watchdog, update checks, frame pacing), behind one
// interface so a test can drive time by hand.
#pragma once

#include <juce_core/juce_core.h>

namespace tessel2
{
/** Three views of time. Implementations must answer from any thread. */
class Clock
{
public:
    virtual ~Clock() = default;

    /** Calendar time in milliseconds since 1970 (UTC): what gets stored, e.g. when a check last succeeded. It
        may jump when the user sets the system clock. */
    virtual juce::int64 wallMs() const = 0;

    /** Seconds of a monotonic clock that never jumps: intervals, deadlines and back-off. */
    virtual double steadySeconds() const = 0;

    /** Seconds of the display clock, the framework's high-resolution millisecond counter divided by 1000: the
        times of display frames and of the frames that stand in for them. */
    virtual double frameSeconds() const = 0;
};

/** The real clocks of the machine; lives for the whole process. */
Clock& systemClock();
} // namespace tessel2
