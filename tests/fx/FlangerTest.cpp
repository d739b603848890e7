// Flanger: the swept delay range from impulse responses, feedback ringing, mix.
#include "fx/Flanger.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test
{
TEST (Flanger, DelaySweepsFromPointSevenToSixPointSevenMilliseconds)
{
    constexpr double rate = 48000.0;
    for (const auto depth : { 0.0f, 0.4f, 1.0f })
    {
        auto settings = neutralSettings();
        settings.flgDepth = depth;
        settings.flgRate = 0.5f;
        settings.flgFeedback = 0.0f;
        settings.flgMix = 1.0f;
        Flanger unit;
        constexpr int spacing = 480;
        auto left = impulses (2 * (int) rate, spacing, 0), right = left;
        render (prepared (unit, settings, rate), left, right);
        const auto phases = lfoPhases (settings.flgRate, rate, 2 * (int) rate);

        double shortest = 1.0e9, longest = 0.0;
        for (int n0 = 0; n0 + spacing < 2 * (int) rate; n0 += spacing)
        {
            for (const auto sideScale : { 1.0, 1.02 })
            {
                SCOPED_TRACE (testing::Message() << "depth " << depth << " impulse " << n0 << " side " << sideScale);
                const auto delayAt = [&] (double n)
                {
                    const auto s = std::sin (2.0 * pi * at (phases, n));
                    return sideScale * ((0.5 * s + 0.5) * depth * 6.0 + 0.7) * 0.001 * rate;
                };
                // The dry impulse stays at n0; the tap adds 0.7 of it on top (a moving read stretches
                // the pulse, so its area is exact only at rest).
                const auto& out = sideScale == 1.0 ? left : right;
                const auto from = (size_t) n0 + 3, to = (size_t) n0 + spacing - 10;
                if (depth == 0.0f)
                {
                    EXPECT_NEAR (sum (out, from, to), 0.7, 1.0e-6);
                }
                const auto measured = centroid (out, from, to) - n0;
                EXPECT_NEAR (measured, arrival (n0, delayAt) - n0, 0.05);
                if (sideScale == 1.0)
                {
                    shortest = std::min (shortest, measured);
                    longest = std::max (longest, measured);
                }
            }
        }
        SCOPED_TRACE (depth);
        EXPECT_NEAR (shortest, 0.7 * 0.001 * rate, 0.1);
        EXPECT_NEAR (longest, (0.7 + 6.0 * depth) * 0.001 * rate, 0.3);
    }
}

TEST (Flanger, FeedbackRingsTheCombAndDecays)
{
    // At 40 kHz the resting 0.7 ms delay is a whole 28 samples: echo k carries 0.7 · feedback^(k-1).
    constexpr double rate = 40000.0;
    auto settings = neutralSettings();
    settings.flgDepth = 0.0f;
    settings.flgFeedback = 0.9f;
    settings.flgMix = 1.0f;
    Flanger unit;
    auto left = impulses (4096, 4096, 0), right = left;
    render (prepared (unit, settings, rate), left, right);
    for (int k = 1; k <= 100; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_NEAR (left[(size_t) (28 * k)], 0.7 * std::pow (0.9, k - 1), 1.0e-5);
    }
}

TEST (Flanger, MixZeroIsDry)
{
    auto settings = neutralSettings();
    settings.flgMix = 0.0f;
    Flanger unit;
    auto left = noise (4096, 1.0f, 9), right = noise (4096, 1.0f, 10);
    const auto inLeft = left, inRight = right;
    render (prepared (unit, settings, 48000.0), left, right);
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);
}
} // namespace vesk::test

namespace vesk::test
{
TEST (Flanger, DelaysNeverFallBelowThreeSamples)
{
    // At 4 kHz the resting 0.7 ms would be 2.8 samples (2.856 on the right); both sides read at 3.
    auto settings = neutralSettings();
    settings.flgDepth = 0.0f;
    settings.flgFeedback = 0.0f;
    settings.flgMix = 1.0f;
    Flanger unit;
    auto left = impulses (256, 256, 0), right = left;
    render (prepared (unit, settings, 4000.0), left, right);
    EXPECT_FLOAT_EQ (left[3], 0.7f);
    EXPECT_FLOAT_EQ (right[3], 0.7f);
    EXPECT_NEAR (sum (left, 1, 256), 0.7, 1.0e-6);
}
} // namespace vesk::test
