// A clock that moves only when a test moves it, for the toolkit's timed services.
#pragma once

#include "toolkit/Clock.h"

#include <atomic>

namespace vesk::test
{
class ManualClock final : public tessel2::Clock
{
public:
    juce::int64 wallMs() const override { return wall.load(); }
    double steadySeconds() const override { return steady.load(); }
    double frameSeconds() const override { return frame.load(); }

    void setWallMs (juce::int64 ms) { wall = ms; }
    void setSteadySeconds (double seconds) { steady = seconds; }
    void setFrameSeconds (double seconds) { frame = seconds; }

    /** Moves every clock forward by the same time. */
    void advanceSeconds (double seconds)
    {
        wall = wall.load() + (juce::int64) (seconds * 1000.0);
        steady = steady.load() + seconds;
        frame = frame.load() + seconds;
    }

private:
    std::atomic<juce::int64> wall { 1'700'000'000'000 };
    std::atomic<double> steady { 1000.0 };
    std::atomic<double> frame { 1000.0 };
};
} // namespace vesk::test
