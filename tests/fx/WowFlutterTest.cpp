// Tape wander: silence at zero depth, amplitudes as integrated pitch deviations, rate limits, phase
// wrapping, per-sample interpolation.
#include "fx/WowFlutter.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::test
{
namespace
{
using vesk::test::rate;
using vesk::test::twoPi;

// The three values passed to prepare are starting phases, as the phase-wrapping test shows.
dvq::WowFlutter preparedWander (float wowDepth, float wowRate, float flutterDepth)
{
    dvq::WowFlutter wander;
    wander.prepare (rate, { 0.39, 1.23, 0.71 });
    wander.setTargets (wowDepth, wowRate, flutterDepth);
    // Each computeSlow call advances one slow step, so 2000 of them let the smoothed depths and
    // rate reach their targets before anything is measured.
    for (int i = 0; i < 2000; ++i) // let the parameter smoothing settle
        wander.computeSlow();
    return wander;
}
} // namespace

TEST (WowFlutter, ZeroDepthsGiveExactlyZero)
{
    // The depths ramp down from non-zero targets, so this checks that smoothing lands on exactly
    // zero, not merely near it. The fresh unit below checks the per-sample path from its very
    // first call.
    auto wander = preparedWander (0.0018f, 0.9f, 0.0006f);
    wander.setTargets (0.0f, 0.9f, 0.0f);
    for (int i = 0; i < 2000; ++i)
        wander.computeSlow();
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (wander.computeSlow(), 0.0);
    dvq::WowFlutter fresh;
    fresh.prepare (rate, { 0.0, 0.0, 0.0 });
    fresh.setTargets (0.0f, 2.0f, 0.0f);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (fresh.nextOffset(), 0.0);
}

TEST (WowFlutter, WowSwingsByItsPitchDeviationIntegratedOverItsRate)
{
    // value = A·sin(2π·rate·t) with A = depth·sr / (2π·rate): its slope in samples per sample, the
    // pitch deviation, peaks at the depth itself. The rate is held within 0.2..4 Hz.
    struct Case
    {
        float depth, rateHz;
        double heldRateHz;
    };
    // The 10 Hz and 0.05 Hz cases check that the rate is clamped to 4 Hz and 0.2 Hz, so the
    // expectations use the held rate.
    const Case cases[] = {
        { 0.0018f, 0.9f, 0.9 }, { 0.0009f, 2.5f, 2.5 }, { 0.0018f, 10.0f, 4.0 }, { 0.0018f, 0.05f, 0.2 }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "depth " << c.depth << " rate " << c.rateHz);
        auto wander = preparedWander (c.depth, c.rateHz, 0.0f);
        // A slow step spans 32 samples, so one period of the held rate is rate / 32 / heldRateHz
        // steps. Two extra steps make sure the run covers both the peak and the steepest slope.
        const auto steps = (int) (rate / 32.0 / c.heldRateHz) + 2;
        auto previous = wander.computeSlow(), peak = 0.0, steepest = 0.0;
        for (int i = 0; i < steps; ++i)
        {
            const auto value = wander.computeSlow();
            peak = std::max (peak, std::abs (value));
            // The change over one slow step divided by its 32 samples approximates the per-sample
            // slope, which is the pitch deviation.
            steepest = std::max (steepest, std::abs (value - previous) / 32.0);
            previous = value;
        }
        // The tolerances are 0.2 % relative, so the check holds at every depth and rate in the
        // table.
        EXPECT_NEAR (peak, c.depth * rate / (twoPi * c.heldRateHz), 0.002 * peak);
        EXPECT_NEAR (steepest, c.depth, 0.002 * c.depth);
    }
}

TEST (WowFlutter, PhasesAboveOneShedWholeCyclesWithoutChangingTheSines)
{
    dvq::WowFlutter shifted, plain;
    shifted.prepare (rate, { 0.91, 1.23, 3.55 });
    // The second and third phases differ by whole cycles (1 and 3) and the first is equal, so
    // wrapping must leave every output the same.
    plain.prepare (rate, { 0.91, 0.23, 0.55 });
    for (auto* w : { &shifted, &plain })
        w->setTargets (0.0018f, 0.9f, 0.0006f);
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR (shifted.computeSlow(), plain.computeSlow(), 1.0e-9) << i;
}

TEST (WowFlutter, PerSampleOffsetRampsLinearlyBetweenSlowSteps)
{
    auto wander = preparedWander (0.0018f, 0.9f, 0.0006f);
    // The copy shares the settled state, so its computeSlow values are the targets that wander's
    // per-sample offsets must ramp toward.
    auto reference = wander;
    double previous = 0.0; // the interpolation starts from rest after preparation
    for (int step = 0; step < 4; ++step)
    {
        const auto next = reference.computeSlow();
        for (int k = 1; k <= 32; ++k)
        {
            SCOPED_TRACE (testing::Message() << "step " << step << " sample " << k);
            // At sample k of a 32-sample block, the offset is the linear blend from the previous
            // slow value to the next. So k = 16 lands halfway and k = 32 reaches next exactly.
            ASSERT_NEAR (wander.nextOffset(), previous + (next - previous) * k / 32.0, 1.0e-9);
        }
        previous = next;
    }
}
} // namespace vesk::test
