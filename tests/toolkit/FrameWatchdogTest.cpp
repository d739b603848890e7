// The frame watchdog, driven by a hand-moved clock: it stays quiet while display frames arrive and delivers
// fallback frames once they stop.
#include "toolkit/FrameWatchdog.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct WatchedFrames
{
    vesk::test::ManualClock clock;
    tessel2::ui::FrameWatchdog watchdog { clock };
    std::vector<float> steps;
    bool showing = true;

    WatchedFrames()
    {
        watchdog.onTick = [this] (float ms) { steps.push_back (ms); };
        watchdog.isActive = [this] { return showing; };
    }

    // One timer period later, as the 30 Hz timer would call it.
    void period (double seconds = 1.0 / 30.0)
    {
        clock.advanceSeconds (seconds);
        watchdog.timerCallback();
    }

    void displayFrame() { watchdog.lastDisplayFrame = clock.frameSeconds(); }
};
} // namespace

TEST (FrameWatchdog, WithoutDisplayFramesTicksAfterTheStaleTimeWithTheNominalStepFirst)
{
    WatchedFrames frames;
    frames.watchdog.timerCallback(); // arms at 1000 s
    EXPECT_DOUBLE_EQ (frames.watchdog.armedAt, 1000.0);
    frames.period (0.2);
    EXPECT_TRUE (frames.steps.empty());
    frames.period (0.05); // 0.25 s after arming
    ASSERT_EQ (frames.steps.size(), 1u);
    EXPECT_NEAR (frames.steps[0], 1000.0f / 30.0f, 1.0e-3f);

    frames.period (0.04);
    frames.period (0.5); // a stall: capped at 100 ms
    ASSERT_EQ (frames.steps.size(), 3u);
    EXPECT_NEAR (frames.steps[1], 40.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (frames.steps[2], 100.0f);
    EXPECT_EQ (frames.watchdog.ticks, 3);
}

TEST (FrameWatchdog, StaysQuietWhileDisplayFramesArriveAndResumesWithTheNominalStep)
{
    WatchedFrames frames;
    for (int i = 0; i < 100; ++i)
    {
        if (i % 7 == 0) // a display frame every 0.233 s
            frames.displayFrame();
        frames.period();
    }
    EXPECT_TRUE (frames.steps.empty());

    frames.period (0.3); // display frames stopped
    frames.period();
    ASSERT_EQ (frames.steps.size(), 2u);
    EXPECT_NEAR (frames.steps[0], 1000.0f / 30.0f, 1.0e-3f);

    // A fresh display frame sends it back to waiting; the next take-over starts with the nominal step again.
    frames.displayFrame();
    frames.period();
    EXPECT_EQ (frames.watchdog.lastTick, -1.0);
    frames.period (0.3);
    ASSERT_EQ (frames.steps.size(), 3u);
    EXPECT_NEAR (frames.steps[2], 1000.0f / 30.0f, 1.0e-3f);
}

TEST (FrameWatchdog, InactiveStaysIdleAndRearmsWhenActiveAgain)
{
    WatchedFrames frames;
    frames.showing = false;
    for (int i = 0; i < 30; ++i)
        frames.period();
    EXPECT_TRUE (frames.steps.empty());
    EXPECT_EQ (frames.watchdog.armedAt, -1.0);

    frames.showing = true;
    frames.period();
    EXPECT_DOUBLE_EQ (frames.watchdog.armedAt, frames.clock.frameSeconds());
    for (int i = 0; i < 7; ++i)
        frames.period();
    EXPECT_TRUE (frames.steps.empty()); // 0.233 s since arming
    frames.period();
    EXPECT_EQ (frames.steps.size(), 1u);
}

TEST (FrameWatchdog, ANonPositiveRateStillGivesAFiniteFirstStep)
{
    WatchedFrames frames;
    frames.watchdog.rateHz = 0;
    frames.watchdog.timerCallback();
    frames.period (0.3);
    ASSERT_EQ (frames.steps.size(), 1u);
    EXPECT_FLOAT_EQ (frames.steps[0], 1000.0f);
}
