// The frame clock's arithmetic with hand-made times: pacing of display callbacks and the warm state.
#include "ui/editor/FrameTick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace fc = vesk::ui::frameclock;

TEST (FramePacing, FirstFrameIsNominalCloseCallbacksAreThinnedLongGapsClamp)
{
    fc::DisplayPacing pacing;
    EXPECT_FLOAT_EQ (*pacing.accept (10.0), 16.7f);
    EXPECT_FALSE (pacing.accept (10.005).has_value());
    EXPECT_FALSE (pacing.accept (10.012).has_value());
    EXPECT_NEAR (*pacing.accept (10.015625), 15.625f, 1e-3f);
    EXPECT_FLOAT_EQ (*pacing.accept (10.515625), 100.0f);
    EXPECT_NEAR (*pacing.accept (10.53125), 15.625f, 1e-3f);
}

TEST (WarmState, WarmsOnTheFirstVoiceAndCoolsFifteenHundredMillisecondsAfterTheLast)
{
    fc::WarmState warm;
    EXPECT_TRUE (warm.advance (0, 16.7f)); // a fresh window turns cold on its first frame
    EXPECT_FALSE (warm.warm);
    EXPECT_TRUE (warm.advance (1, 16.7f));
    EXPECT_TRUE (warm.warm);
    EXPECT_FALSE (warm.advance (0, 1000.0f));
    EXPECT_FALSE (warm.advance (0, 499.0f));
    EXPECT_TRUE (warm.advance (0, 1.0f));
    EXPECT_FALSE (warm.warm);
}
} // namespace
