// The frame watchdog.
#include "toolkit/FrameWatchdog.h"

namespace tessel2::ui
{
// An unset isActive counts as active. Resetting both stamps makes reactivation restart the stale
// wait and begin with the nominal step.
FrameWatchdog::FrameWatchdog (const Clock& clock)
    : frameClock (clock)
{
}

FrameWatchdog::~FrameWatchdog() { stopTimer(); }

void FrameWatchdog::timerCallback()
{
    if (isActive && ! isActive())
    {
        armedAt = -1.0;
        lastTick = -1.0;
        return;
    }

    const auto now = frameClock.frameSeconds();
    if (armedAt < 0.0)
        armedAt = now;
    // armedAt stands in for a display frame that never came, so fallback starts staleAfter after
    // arming.
    if (now - juce::jmax (lastDisplayFrame, armedAt) < staleAfter)
    {
        lastTick = -1.0;
        return;
    }

    const auto stepMs = lastTick >= 0.0 ? juce::jlimit (0.0, 100.0, (now - lastTick) * 1000.0)
                                        : 1000.0 / (double) juce::jmax (1, rateHz);
    lastTick = now;
    ++ticks;
    if (onTick)
        onTick ((float) stepMs);
}
} // namespace tessel2::ui
