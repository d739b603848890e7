// Saturation: the four curves with their level normalisation, mix and the legacy flag, oversampling
// against aliasing, the tone shelf and the tape harmonics.
#include "fx/Saturation.h"
#include "FxTestSupport.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <complex>
#include <set>

namespace vesk::test
{
namespace
{
using vesk::test::rate;

// These are the reference curves per satType. Type 1 clamps u to ±8 and offsets it by 0.15;
// subtracting tanh(0.081) = tanh(0.54·0.15) maps u=0 to exactly 0. Every type other than 1 and 2,
// including 3 and 7, falls to the 24-step quantiser.
double expectedCurve (int type, double u)
{
    switch (type)
    {
    case 1:
        return (std::tanh (0.54 * (std::clamp (u, -8.0, 8.0) + 0.15)) - std::tanh (0.081)) / 0.54;
    case 2:
        return std::sin (u * pi / 2.0);
    default:
        // For example, u = 0.5/24 gives round(0.5) = 1, so the result is 1/24.
        return std::round (24.0 * u) / 24.0; // std::round takes halves away from zero
    }
}

std::vector<float> ramp (float from, float to, int numSamples)
{
    // The ramp includes both ends, with step (to − from)/(numSamples − 1). So ramp(−2, 2, 4001)
    // steps by 0.001.
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = from + (to - from) * (float) i / (float) (numSamples - 1);
    return out;
}
} // namespace

TEST (Saturation, MemorylessCurvesFollowTheirFormulasScaledByNorm)
{
    struct Case
    {
        int type;
        float driveDb;
    };
    const Case cases[] = { { 1, 0.0f },  { 1, 12.0f }, { 1, 36.0f }, { 2, 0.0f }, { 2, 9.0f },
                           { 2, 36.0f }, { 3, 0.0f },  { 3, 20.0f }, { 7, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " drive " << c.driveDb);
        auto settings = neutralSettings();
        settings.satType = c.type;
        settings.satDrive = c.driveDb;
        // Quality 0 means no oversampling, so each output sample depends only on its own input and
        // can be compared point by point with the formula.
        settings.quality = 0;
        Saturation unit;
        auto left = ramp (-2.0f, 2.0f, 4001), right = left;
        const auto input = left;
        render (prepared (unit, settings), left, right);
        // Drive is converted from dB to linear gain, with norm = max(1, 0.6g). At 0 dB, g=1 and
        // norm is 1. At 12 dB, g≈3.98 and norm≈2.39. At 36 dB, g≈63.1 and norm≈37.9. The norm
        // stays 1 until g passes 1/0.6, about 4.4 dB.
        const auto g = std::pow (10.0, c.driveDb / 20.0);
        const auto norm = std::max (1.0, 0.6 * g);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (left[i], expectedCurve (c.type, g * input[i]) / norm, 2.0e-6) << "input " << input[i];
    }
}

TEST (Saturation, CurveEdgesAtZeroDrive)
{
    // The tanh(0.081) offset makes shape(1, 0) exactly 0. Inputs 9 and 40 both lie past the ±8
    // clamp, so they give the same value.
    EXPECT_EQ (Saturation::shape (1, 0.0f), 0.0f);
    EXPECT_EQ (Saturation::shape (1, 9.0f), Saturation::shape (1, 40.0f));
    EXPECT_NEAR (Saturation::shape (2, 1.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (Saturation::shape (2, -1.0f), -1.0f, 1.0e-6f);
    EXPECT_LT (Saturation::shape (2, 1.5f), Saturation::shape (2, 1.0f)); // folds back above full scale
    std::set<float> levels;
    for (const auto x : ramp (-1.0f, 1.0f, 20001))
        levels.insert (Saturation::shape (3, x));
    // Over [−1, 1], round(24x) runs from −24 to 24, giving 49 levels. The 20001-point ramp is
    // dense enough to hit every one.
    EXPECT_EQ (levels.size(), 49u);
}

TEST (Saturation, MixBlendsDryAndDrivenUnlessTheLegacyFlagIsSet)
{
    for (const auto isLegacy : { false, true })
    {
        SCOPED_TRACE (isLegacy);
        auto settings = neutralSettings();
        settings.satType = 2;
        settings.satDrive = 12.0f;
        settings.satMix = 0.3f;
        settings.satMixLegacy = isLegacy;
        settings.quality = 0;
        Saturation unit;
        auto left = ramp (-1.0f, 1.0f, 1001), right = left;
        const auto input = left;
        render (prepared (unit, settings), left, right);
        // At 12 dB, 0.6·g ≈ 2.39 exceeds 1, so the norm is 0.6·g without the max.
        const auto g = std::pow (10.0, 12.0 / 20.0), norm = 0.6 * g;
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto wet = std::sin (g * input[i] * pi / 2.0) / norm;
            // With the legacy flag the output is the driven curve alone and the mix is ignored.
            // Otherwise it is a linear blend at 0.3.
            const auto expected = isLegacy ? wet : input[i] + (wet - input[i]) * 0.3;
            ASSERT_NEAR (left[i], expected, 2.0e-6) << input[i];
        }
    }
}

TEST (Saturation, OversamplingByQualityLowersAliasing)
{
    // 301 cycles per 4800 samples: harmonics and their aliases fall on distinct exact bins. A folded
    // sine at 24 dB reaches about 40 kHz, which 2x oversampling covers; at 36 dB it reaches about
    // 150 kHz, where only 4x helps.
    struct Case
    {
        float driveDb;
        int lowerQuality, higherQuality;
        double minimumGainDb;
    };
    // Raising the quality must cut inharmonic power by more than minimumGainDb: 40 dB going from
    // quality 0 to 1 at 24 dB drive, and 20 dB going from 1 to 2 at 36 dB.
    const Case cases[] = { { 24.0f, 0, 1, 40.0 }, { 36.0f, 1, 2, 20.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "drive " << c.driveDb << " quality " << c.lowerQuality << " to "
                                         << c.higherQuality);
        auto settings = neutralSettings();
        settings.satType = 2;
        settings.satDrive = c.driveDb;
        // The lambda rewrites the shared settings.quality and builds a fresh unit on each call, so
        // the two measurements differ only in quality.
        const auto inharmonicDb = [&] (int quality)
        {
            settings.quality = quality;
            Saturation unit;
            return inharmonicPowerDb (prepared (unit, settings), 301, 4800, 0.5);
        };
        EXPECT_LT (inharmonicDb (c.higherQuality), inharmonicDb (c.lowerQuality) - c.minimumGainDb);
    }
}

TEST (Saturation, ToneIsAHighShelfOfSixDecibelsPerUnitAtTwoKilohertz)
{
    // The drive stage is dry at mix 0 without oversampling, which leaves the tone shelf alone.
    for (const auto tone : { -1.0f, 0.5f, 1.0f })
    {
        for (const auto hz : { 100.0, 1000.0, 2000.0, 5000.0, 15000.0 })
        {
            SCOPED_TRACE (testing::Message() << "tone " << tone << " at " << hz);
            auto settings = neutralSettings();
            settings.satMix = 0.0f;
            settings.quality = 0;
            settings.satTone = tone;
            Saturation unit;
            // a is the square root of the linear gain of 6·tone dB. The expected response gives 1
            // at s=0 and a² as s grows. At tone 1 the treble lift is therefore 10^(6/20), or +6
            // dB; at tone −1 it is −6 dB.
            const auto a = std::pow (10.0, 6.0 * tone / 40.0);
            // The frequency is prewarped and normalised to the 2 kHz corner, so |s| = 1 exactly at
            // 2000 Hz.
            const std::complex<double> s (0.0, std::tan (pi * hz / rate) / std::tan (pi * 2000.0 / rate));
            // k = √(2a), the middle coefficient of the slope-1 shelf.
            const auto k = std::sqrt (a) * std::sqrt (2.0); // shelf slope 1
            const auto expected = toDb (std::abs (a * (a * s * s + k * s + 1.0) / (s * s + k * s + a)));
            EXPECT_NEAR (toDb (measureGain (prepared (unit, settings), hz, rate)), expected, 0.02);
        }
    }
}

TEST (Saturation, TapeIsNearlyTransparentWhenQuietAndAddsHarmonicsWhenLoud)
{
    auto settings = neutralSettings();
    settings.satType = 0;
    settings.satDrive = 0.0f;
    settings.quality = 0;
    {
        SCOPED_TRACE ("quiet");
        Saturation unit;
        auto left = sine (200.0, rate, 9600, 0.01), right = left;
        const auto input = left;
        render (prepared (unit, settings), left, right);
        auto error = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
            error = std::max (error, (double) std::abs (left[i] - input[i]));
        // The largest deviation allowed is 1e-5, one thousandth of the 0.01 amplitude.
        EXPECT_LT (error, 1.0e-3 * 0.01);
    }
    {
        SCOPED_TRACE ("loud");
        Saturation unit;
        // 4800 samples hold 20 cycles of 200 Hz: the second harmonic is bin 40.
        auto left = sine (200.0, rate, 4 * 4800, 1.0), right = left;
        render (prepared (unit, settings), left, right);
        // Only the last 4800 samples are measured. The first three quarters of the render are left
        // for settling.
        const std::vector<float> steady (left.end() - 4800, left.end());
        // This is the second harmonic's power relative to the fundamental. It must lie between −60
        // and −20 dB.
        const auto secondDb = 10.0 * std::log10 (binPower (steady, 40) / binPower (steady, 20));
        EXPECT_GT (secondDb, -60.0);
        EXPECT_LT (secondDb, -20.0);
    }
}

TEST (Saturation, ToneZeroLeavesTheShelfUntouched)
{
    // With mix 0, no oversampling and tone 0 nothing at all runs: the input comes back exactly.
    auto settings = neutralSettings();
    settings.satMix = 0.0f;
    settings.quality = 0;
    Saturation unit;
    auto left = noise (4096, 1.0f, 9), right = left;
    const auto input = left;
    render (prepared (unit, settings), left, right);
    // Equality is exact: any filtering or shaping that ran would alter some sample.
    EXPECT_EQ (left, input);
}
} // namespace vesk::test

namespace vesk::test
{
TEST (Saturation, TapeHarmonicsSoundAlikeAtEveryQuality)
{
    // The harmonics generator works at the oversampled rate with its corners designed for that rate,
    // so the quality changes the aliasing, not the colour.
    const auto harmonicsDb = [] (int quality)
    {
        auto settings = neutralSettings();
        settings.satType = 0;
        settings.satDrive = 6.0f;
        settings.quality = quality;
        Saturation unit;
        // Here the unit is prepared by hand, and the lambda passes the settings on each process
        // call.
        unit.prepare (rate, 512);
        // 40 cycles of 400 Hz in 4800 samples: harmonic k is bin 40·k.
        auto left = sine (400.0, rate, 4 * 4800, 0.8), right = left;
        render ([&] (float* l, float* r, int n) { unit.process (settings, l, r, n); }, left, right);
        const std::vector<float> steady (left.end() - 4800, left.end());
        auto harmonics = 0.0;
        // Harmonics 2 through 10 are summed, from bin 80 to bin 400.
        for (int k = 2; k <= 10; ++k)
            harmonics += binPower (steady, 40 * k);
        return 10.0 * std::log10 (harmonics / binPower (steady, 40));
    };
    const auto base = harmonicsDb (0);
    for (const auto quality : { 1, 2 })
    {
        SCOPED_TRACE (quality);
        // Each higher quality must land within 0.5 dB of the quality-0 harmonic total.
        EXPECT_NEAR (harmonicsDb (quality), base, 0.5);
    }
}
} // namespace vesk::test
