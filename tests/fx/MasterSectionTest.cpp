// Master section: bass mono's crossover, the clipper's curve and ceiling, the soft clip in both forms.
#include "fx/MasterSection.h"
#include "FxTestSupport.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

namespace vesk::test
{
namespace
{
using vesk::test::rate;

// The optional start index lets a check skip the onset and measure only the settled part.
double peak (const std::vector<float>& x, size_t from = 0)
{
    auto p = 0.0;
    for (auto i = from; i < x.size(); ++i)
        p = std::max (p, (double) std::abs (x[i]));
    return p;
}
} // namespace

TEST (MasterSection, BassMonoBelowTwentyHertzIsBypassed)
{
    auto settings = neutralSettings();
    // Just below 20 Hz, bass mono must bypass completely: the output is bit-identical to the
    // input.
    settings.bassMonoHz = 19.9f;
    MasterSection unit;
    auto left = noise (4096, 1.0f, 31), right = noise (4096, 1.0f, 32);
    const auto inLeft = left, inRight = right;
    render (prepared (unit, settings), left, right);
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);
}

TEST (MasterSection, BassMonoJoinsTheLowBandsAndKeepsTheHighBands)
{
    // Anti-phase input cancels in the shared low band, leaving the 4th-order Linkwitz-Riley high-pass
    // |H|² of a 2nd-order Butterworth = Ω⁴ / (1 + Ω⁴); in-phase input comes back as the all-pass sum
    // at unity. Cutoffs above 500 Hz act as 500 Hz.
    struct Case
    {
        float setting;
        double cutoffHz, hz;
    };
    // The fields are the setting, the cutoff it should act as, and the test frequency. The 1000 Hz
    // setting checks the 500 Hz limit.
    const Case cases[] = { { 200.0f, 200.0, 40.0 },
                           { 200.0f, 200.0, 200.0 },
                           { 120.0f, 120.0, 2000.0 },
                           { 1000.0f, 500.0, 200.0 },
                           { 300.0f, 300.0, 600.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.setting << " Hz at " << c.hz << " Hz");
        auto settings = neutralSettings();
        settings.bassMonoHz = c.setting;
        // The cutoffs are pre-warped with tan(π·f/rate), as a bilinear filter design would do. For
        // example, at hz = cutoff Ω = 1, so the high-pass gain is 1/2, or -6.02 dB.
        const auto omega = std::tan (pi * c.hz / rate) / std::tan (pi * c.cutoffHz / rate);
        const auto highPass = std::pow (omega, 4.0) / (1.0 + std::pow (omega, 4.0));
        {
            MasterSection unit;
            auto process = prepared (unit, settings);
            // measureGain feeds the same sine to both channels, so the right channel is
            // overwritten with the negated left before processing.
            const auto antiPhase = [&process] (float* l, float* r, int n)
            {
                for (int i = 0; i < n; ++i)
                    r[i] = -l[i];
                process (l, r, n);
            };
            EXPECT_NEAR (toDb (measureGain (antiPhase, c.hz, rate)), toDb (highPass), 0.05);
        }
        {
            MasterSection unit;
            EXPECT_NEAR (toDb (measureGain (prepared (unit, settings), c.hz, rate)), 0.0, 0.01);
        }
    }
}

TEST (MasterSection, ClipperFollowsItsCurveAndCeiling)
{
    // Constant input passes the oversampling filters unchanged, so the output is the curve itself:
    // u = g·x / 0.966, y = 0.966·u / (1 + |u|ⁿ)^(1/n) with n = 2 + 30·(1 - knee), then the ceiling.
    struct Case
    {
        float driveDb, knee, x;
    };
    const Case cases[] = { { 0.0f, 0.0f, 0.5f },   { 0.0f, 0.0f, 0.95f }, { 0.0f, 0.3f, 0.8f },
                           { 0.0f, 1.0f, 0.8f },   { 12.0f, 0.3f, 0.5f }, { 24.0f, 0.0f, 1.2f },
                           { 24.0f, 0.5f, -3.0f }, { 6.0f, -1.0f, 0.9f }, { 40.0f, 2.0f, 0.05f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "drive " << c.driveDb << " knee " << c.knee << " x " << c.x);
        auto settings = neutralSettings();
        settings.clipOn = true;
        settings.clipDrive = c.driveDb;
        settings.clipSoft = c.knee;
        // The reference clamps drive to 0…24 dB and knee to 0…1. The cases at 40 dB, knee 2 and
        // knee -1 test those limits. With knee 0, n = 32, which is nearly hard; with knee 1, n =
        // 2.
        const auto g = std::pow (10.0, std::clamp (c.driveDb, 0.0f, 24.0f) / 20.0);
        const auto n = 2.0 + 30.0 * (1.0 - std::clamp (c.knee, 0.0f, 1.0f));
        const auto u = g * c.x / 0.966;
        auto y = 0.966 * u / std::pow (1.0 + std::pow (std::abs (u), n), 1.0 / n);
        // Above 0.92 a tanh shoulder approaches 0.92 + 0.046 = 0.966 without reaching it.
        if (std::abs (y) > 0.92)
            y = std::copysign (0.92 + 0.046 * std::tanh ((std::abs (y) - 0.92) / 0.046), y);
        MasterSection unit;
        // 4096 constant samples give the oversampling filters time to settle, and then only the
        // last sample is compared.
        std::vector<float> left (4096, c.x), right (4096, c.x);
        render (prepared (unit, settings), left, right);
        EXPECT_NEAR (left.back(), y, 1.0e-4);
        EXPECT_NEAR (right.back(), y, 1.0e-4);
    }
}

TEST (MasterSection, ClipperHoldsLoudSinesJustBelowTheCeiling)
{
    // Full scale at 0 dB drive, and twice full scale at +24 dB drive.
    for (const auto& [amplitude, driveDb] : { std::pair { 1.0, 0.0f }, std::pair { 2.0, 24.0f } })
    {
        SCOPED_TRACE (testing::Message() << "amplitude " << amplitude << " drive " << driveDb);
        auto settings = neutralSettings();
        settings.clipOn = true;
        settings.clipDrive = driveDb;
        settings.clipSoft = 0.0f;
        MasterSection unit;
        auto left = sine (1000.0, rate, 9600, amplitude), right = left;
        render (prepared (unit, settings), left, right);
        // The limit covers every sample, the onset included. After 4800 samples the peak must also
        // stay above 0.93, so the clipper holds loud sines close to the ceiling instead of
        // squashing them.
        EXPECT_LE (peak (left), 0.966);
        EXPECT_GT (peak (left, 4800), 0.93);
    }
}

TEST (MasterSection, LegacySoftClipIsPlainTanhAtTheBaseRate)
{
    auto settings = neutralSettings();
    settings.softClip = true;
    settings.modern = false;
    MasterSection unit;
    auto left = noise (4096, 6.0f, 33), right = noise (4096, 6.0f, 34);
    const auto inLeft = left;
    render (prepared (unit, settings), left, right);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Checked sample by sample with no settling time, which means no oversampling delay.
        // |tanh| < 1 bounds the output below 1/0.9 ≈ 1.111.
        ASSERT_NEAR (left[i], std::tanh (0.9 * inLeft[i]) / 0.9, 1.0e-6) << i;
        ASSERT_LT (std::abs (left[i]), 1.0 / 0.9);
    }
}

TEST (MasterSection, AntiAliasedSoftClipSettlesOnTheCurve)
{
    for (const auto x : { 0.0f, 0.25f, -0.8f, 1.5f, 6.0f })
    {
        SCOPED_TRACE (x);
        auto settings = neutralSettings();
        settings.softClip = true;
        settings.modern = true;
        MasterSection unit;
        // The right channel gets -x, so the curve's odd symmetry is checked in the same run.
        std::vector<float> left (4096, x), right (4096, -x);
        render (prepared (unit, settings), left, right);
        EXPECT_NEAR (left.back(), std::tanh (0.9 * x) / 0.9, 1.0e-4);
        EXPECT_NEAR (right.back(), -std::tanh (0.9 * x) / 0.9, 1.0e-4);
        if (x == 0.0f)
        {
            // Zero in must give exact zero everywhere, onset included.
            EXPECT_EQ (peak (left), 0.0);
        }
    }
}

TEST (MasterSection, AntiAliasedSoftClipAliasesFarLessThanTheLegacyForm)
{
    // 301 cycles per 4800 samples (3010 Hz), driven hard into the curve.
    double inharmonicDb[2] {};
    for (const auto isModern : { false, true })
    {
        auto settings = neutralSettings();
        settings.softClip = true;
        settings.modern = isModern;
        MasterSection unit;
        // Amplitude 4 drives the curve hard. The result is how far, in dB, the power off the
        // harmonics of 301 cycles per 4800 samples lies below the total.
        inharmonicDb[isModern ? 1 : 0] = inharmonicPowerDb (prepared (unit, settings), 301, 4800, 4.0);
    }
    // The anti-aliased form must put at least 20 dB less power off the harmonics than the legacy
    // form.
    EXPECT_LT (inharmonicDb[1], inharmonicDb[0] - 20.0);
}
} // namespace vesk::test
