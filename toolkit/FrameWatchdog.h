// A 30 Hz stand-in for the display-synchronised frame clock: when display frames stop arriving, it delivers the
// per-frame work itself.
#pragma once

#include "toolkit/Clock.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace tessel2::ui
{
/** The owner sets isActive and onTick, starts the timer at rateHz and writes lastDisplayFrame, in the clock's
    frame seconds, from every display-synchronised frame. Message thread only. */
class FrameWatchdog : public juce::Timer
{
public:
    explicit FrameWatchdog (const Clock& clock = systemClock());
    ~FrameWatchdog() override;

    std::function<void (float elapsedMs)> onTick;
    std::function<bool()> isActive;
    double staleAfter = 0.25; // seconds without display frames before fallback frames start
    int rateHz = 30;
    double lastDisplayFrame = -1.0;
    double armedAt = -1.0;
    double lastTick = -1.0;
    int ticks = 0;

    /** The clock the watchdog reads; the owner stamps lastDisplayFrame with its frameSeconds. */
    const Clock& clock() const { return frameClock; }

    /** One timer period: idle while inactive, waiting while display frames are recent, else one fallback frame
        with the elapsed time (the nominal step first, then the measured interval up to 100 ms). */
    void timerCallback() override;

private:
    const Clock& frameClock;

    JUCE_DECLARE_NON_COPYABLE (FrameWatchdog)
};
} // namespace tessel2::ui
