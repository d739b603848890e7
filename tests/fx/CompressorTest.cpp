// Compressor: soft-knee static curve, attack and release timing, gain mix; the three-band mode's split
// and its upward and downward gains.
#include "fx/Compressor.h"
#include "FxTestSupport.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

namespace vesk::test
{
namespace
{
using vesk::test::rate;

// Decibels to linear amplitude: 0 dB gives 1, -20 dB gives 0.1 and +20 dB gives 10.
double fromDb (double db) { return std::pow (10.0, db / 20.0); }

// The knee as the compressor's parameters describe it: no change 3 dB below the threshold, the
// ratio's straight line 3 dB above, a quadratic joining them.
double expectedChangeDb (double overDb, double ratio)
{
    // The fraction of each decibel above threshold that the ratio takes away: ratio 4 gives 0.75,
    // ratio 2 gives 0.5 and ratio 1 gives 0.
    const auto slope = 1.0 - 1.0 / ratio;
    if (overDb < -3.0)
        return 0.0;
    // The quadratic meets both neighbours. At overDb = -3 it is 0. At overDb = 3 it is
    // -slope·36/12 = -3·slope, the straight line's value. For ratio 4 at the threshold itself
    // (overDb 0) it gives -0.75·9/12 = -0.5625 dB.
    if (overDb <= 3.0)
        return -slope * (overDb + 3.0) * (overDb + 3.0) / 12.0;
    return -slope * overDb;
}

/** Output over input of a constant signal at `levelDb` after a second. */
double steadyGain (const FxSettings& settings, double levelDb)
{
    // Each call uses a new unit, so no envelope from an earlier case carries into this one.
    Compressor unit;
    const auto level = (float) fromDb (levelDb);
    // One second of constant samples per channel. The right channel is the negated level, so both
    // channels have the same magnitude.
    std::vector<float> left ((size_t) rate, level), right ((size_t) rate, -level);
    render (prepared (unit, settings), left, right);
    // Only the last sample is read, after the detector has had the whole second to settle. The
    // ratio to the input level is the steady linear gain.
    return left.back() / level;
}
} // namespace

TEST (Compressor, StaticCurveFollowsSoftKneeAndRatio)
{
    struct Case
    {
        float thresholdDb, ratio, overDb, mix;
    };
    // The cases cover: well below the knee, both knee edges, inside the knee, far above it, a high
    // ratio, a half mix and ratio 1.
    const Case cases[] = {
        { -20.0f, 4.0f, -10.0f, 1.0f }, { -20.0f, 4.0f, -3.0f, 1.0f },  { -20.0f, 4.0f, -1.0f, 1.0f },
        { -20.0f, 4.0f, 0.0f, 1.0f },   { -20.0f, 4.0f, 2.0f, 1.0f },   { -20.0f, 4.0f, 3.0f, 1.0f },
        { -20.0f, 4.0f, 12.0f, 1.0f },  { -40.0f, 20.0f, 30.0f, 1.0f }, { -30.0f, 2.0f, 25.0f, 1.0f },
        { -30.0f, 2.0f, 25.0f, 0.5f },  { -30.0f, 1.0f, 25.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "threshold " << c.thresholdDb << " ratio " << c.ratio << " over "
                                         << c.overDb << " mix " << c.mix);
        auto settings = neutralSettings();
        settings.cmpThreshold = c.thresholdDb;
        settings.cmpRatio = c.ratio;
        settings.cmpAttack = 1.0f;
        settings.cmpRelease = 20.0f;
        settings.cmpMix = c.mix;
        // The expectation uses a ratio of at least 1.0001. For the ratio-1 case this gives a
        // change of about -0.0025 dB (25 dB over × 1e-4) rather than exactly none, a difference
        // the 1e-4 tolerance can see.
        const auto g = fromDb (expectedChangeDb (c.overDb, std::max (c.ratio, 1.0001f)));
        // The mix blends linear gains. For threshold -30, ratio 2, 25 dB over: the change is -12.5
        // dB, g ≈ 0.237, and mix 0.5 expects 0.5·0.237 + 0.5 ≈ 0.619.
        EXPECT_NEAR (steadyGain (settings, c.thresholdDb + c.overDb), g * c.mix + (1.0 - c.mix), 1.0e-4);
    }
}

TEST (Compressor, EnvelopeRisesAndFallsWithAttackAndReleaseTimeConstants)
{
    // Threshold and levels keep the envelope above the knee, where the gain reveals it exactly:
    // envelope = threshold - change / (1 - 1/ratio).
    auto settings = neutralSettings();
    settings.cmpThreshold = -40.0f;
    settings.cmpRatio = 2.0f;
    settings.cmpAttack = 5.0f;
    settings.cmpRelease = 50.0f;
    // Inverts the straight part of the curve for ratio 2 (slope 0.5). A gain of 0.5 (about -6.02
    // dB) gives an envelope of -40 + 12.04 ≈ -27.96 dB.
    const auto envelopeFromGain = [&] (double gain) { return -40.0 - toDb (gain) / 0.5; };

    Compressor unit;
    auto process = prepared (unit, settings);
    // Three phases: one second at -60 dB so the envelope settles, 0.3 s at 0 dB (attack), then 0.3
    // s at -20 dB (release).
    const auto settle = (size_t) rate, after = (size_t) (0.3 * rate);
    std::vector<float> left (settle + after + after), right;
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = i < settle ? (float) fromDb (-60.0) : i < settle + after ? 1.0f : (float) fromDb (-20.0);
    right = left;
    const auto input = left;
    render (process, left, right, 64);

    // One-pole coefficients exp(-1/(ms·0.001·rate)). After one time constant's worth of samples,
    // the distance still to go falls to 1/e.
    const auto attack = std::exp (-1.0 / (5.0 * 0.001 * rate)), release = std::exp (-1.0 / (50.0 * 0.001 * rate));
    for (const auto n : { 240, 480, 960 })
    {
        SCOPED_TRACE (testing::Message() << "attack, sample " << n);
        const auto i = settle + (size_t) n;
        // The envelope moves from -60 dB toward 0 dB. After n+1 samples of the step, counting
        // sample `settle` itself, 60·attack^(n+1) dB of the distance remains.
        const auto expected = 0.0 + (-60.0 - 0.0) * std::pow (attack, n + 1);
        EXPECT_NEAR (envelopeFromGain (left[i] / input[i]), expected, 0.01);
    }
    for (const auto n : { 1200, 2400, 4800 })
    {
        SCOPED_TRACE (testing::Message() << "release, sample " << n);
        const auto i = settle + after + (size_t) n;
        // This assumes the envelope reached 0 dB during the 0.3 s attack phase, which lasts sixty
        // 5 ms time constants. The release then runs from 0 dB toward -20 dB.
        const auto expected = -20.0 + (0.0 + 20.0) * std::pow (release, n + 1);
        EXPECT_NEAR (envelopeFromGain (left[i] / input[i]), expected, 0.01);
    }
}

TEST (Compressor, MixZeroLeavesSignalUntouchedInBothModes)
{
    for (const auto mode : { 0, 1 })
    {
        SCOPED_TRACE (mode);
        auto settings = neutralSettings();
        settings.cmpMode = mode;
        // Mix 0 is paired with an extreme threshold and ratio, so any wet signal leaking through
        // would be large. EXPECT_EQ then demands bit-exact output.
        settings.cmpMix = 0.0f;
        settings.cmpThreshold = -60.0f;
        settings.cmpRatio = 20.0f;
        Compressor unit;
        auto left = noise (8192, 1.0f, 3), right = noise (8192, 1.0f, 4);
        const auto inLeft = left, inRight = right;
        render (prepared (unit, settings), left, right);
        EXPECT_EQ (left, inLeft);
        EXPECT_EQ (right, inRight);
    }
}

TEST (Compressor, BandsSumToFlatMagnitudeWithoutGainChanges)
{
    auto settings = neutralSettings();
    // Three-band mode with both amounts at 0: the split bands must add back to a flat 0 dB within
    // 0.01 dB, from 40 Hz to 9 kHz.
    settings.cmpMode = 1;
    settings.cmpUpAmt = 0.0f;
    settings.cmpDownAmt = 0.0f;
    for (const auto hz : { 40.0, 120.0, 700.0, 2500.0, 9000.0 })
    {
        SCOPED_TRACE (hz);
        Compressor unit;
        EXPECT_NEAR (toDb (measureGain (prepared (unit, settings), hz, rate)), 0.0, 0.01);
    }
}

TEST (Compressor, BandsRiseBelowTheirThresholdAndFallAboveIt)
{
    // A constant signal lives in the low band only (its threshold is cmpThreshold itself); the two
    // empty bands rise by the full 24 dB · upward amount but stay empty.
    struct Case
    {
        float levelDb, upAmount, downAmount;
    };
    const Case cases[] = { { -30.0f, 1.0f, 1.0f },
                           { -30.0f, 0.5f, 1.0f },
                           { -80.0f, 1.0f, 0.0f },
                           { -6.0f, 1.0f, 1.0f },
                           { -6.0f, 1.0f, 0.4f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "level " << c.levelDb << " up " << c.upAmount << " down " << c.downAmount);
        auto settings = neutralSettings();
        settings.cmpMode = 1;
        settings.cmpThreshold = -18.0f;
        settings.cmpUpAmt = c.upAmount;
        settings.cmpDownAmt = c.downAmount;
        const auto e = c.levelDb - settings.cmpThreshold;
        // Below threshold the gain rises 0.6 dB per dB under, capped at 24 dB and scaled by
        // upAmount. Above threshold it falls 0.75 dB per dB over, scaled by downAmount. So -30 dB
        // gives +7.2 dB (+3.6 at half up), -80 dB caps at +24, and -6 dB gives -9 dB (-3.6 at 0.4
        // down).
        const auto changeDb = e <= 0.0f ? std::min (-0.6 * e, 24.0) * c.upAmount : -0.75 * e * c.downAmount;
        EXPECT_NEAR (toDb (steadyGain (settings, c.levelDb)), changeDb, 0.01);
    }
}

TEST (Compressor, SilenceStaysSilentInBothModes)
{
    for (const auto mode : { 0, 1 })
    {
        SCOPED_TRACE (mode);
        auto settings = neutralSettings();
        settings.cmpMode = mode;
        // Full upward gain applied to all-zero input must still give exact zeros in both modes.
        settings.cmpUpAmt = 1.0f;
        Compressor unit;
        std::vector<float> left (4096), right (4096);
        render (prepared (unit, settings), left, right);
        EXPECT_EQ (left, std::vector<float> (4096));
        EXPECT_EQ (right, std::vector<float> (4096));
    }
}
} // namespace vesk::test
