// Phaser: the all-pass corner at rest against its analytic response; mix.
#include "fx/Phaser.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <complex>

namespace vesk::test
{
TEST (Phaser, DepthZeroHoldsTheAllPassCornerAt300Hz)
{
    // Output = (dry + N first-order all-passes) / 2 at full mix; an all-pass turns a quarter cycle at
    // its corner, so two stages cancel 300 Hz completely.
    constexpr double rate = 48000.0;
    const auto t = std::tan (pi * 300.0 / rate);
    const auto a = (t - 1.0) / (t + 1.0);
    for (const auto stages : { 2, 4, 6, 8, 9, 1 })
    {
        for (const auto hz : { 100.0, 300.0, 1000.0, 5000.0 })
        {
            SCOPED_TRACE (testing::Message() << stages << " stages at " << hz << " Hz");
            auto settings = neutralSettings();
            settings.phsStages = stages;
            settings.phsDepth = 0.0f;
            settings.phsFeedback = 0.0f;
            settings.phsMix = 1.0f;
            Phaser unit;
            const auto z = std::polar (1.0, -2.0 * pi * hz / rate);
            const auto allPass = std::pow ((a + z) / (1.0 + a * z), std::clamp (stages, 2, 8));
            EXPECT_NEAR (measureGain (prepared (unit, settings, rate), hz, rate), std::abs (1.0 + allPass) / 2.0,
                         1.0e-3);
        }
    }
}

TEST (Phaser, MixZeroIsDry)
{
    auto settings = neutralSettings();
    settings.phsMix = 0.0f;
    Phaser unit;
    auto left = noise (4096, 1.0f, 7), right = noise (4096, 1.0f, 8);
    const auto inLeft = left, inRight = right;
    render (prepared (unit, settings, 48000.0), left, right);
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);
}
} // namespace vesk::test
