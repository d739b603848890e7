// Sub oscillator and noise: the sub's waves, the noise colours from its seeded generator and the noise filter's
// response against its analog prototype.
#include "engine/osc/SubNoise.h"
#include "OscTestSupport.h"
#include "engine/SignalMeasure.h"
#include "sources/SeedHash.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using vesk::NoiseFilter;
using vesk::SubNoise;
using vesk::test::fs;

struct Noise
{
    std::vector<float> left, right;
    std::uint64_t rng;
};

// Renders n samples in chunks of 32 with a shorter last chunk (n = 2000 gives 62 full chunks and
// one of 16). It carries the generator, both filter memories and the filter across calls, so
// chunking must not change the result.
Noise renderNoise (float colour, float level, int n, std::uint64_t seed)
{
    Noise out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n), seed };
    // Both memories start at zero, which matches the reference below: lp starts at 0, and the
    // sample before the first is taken as 0.
    float low = 0.0f, previous = 0.0f;
    NoiseFilter filter;
    for (int start = 0; start < n; start += 32)
        SubNoise::renderNoise (out.rng, low, previous, filter, false, colour, level, out.left.data() + start,
                               out.right.data() + start, std::min (32, n - start));
    return out;
}
} // namespace

TEST (SubNoise, SubPlaysItsWaveAtItsIncrement)
{
    const auto& tables = vesk::test::analogTables();
    // The increment is in cycles per sample. The expected reads use the same table level the
    // oscillator should choose for it.
    const auto inc = 220.0 / fs;
    const auto level = (size_t) vesk::WavetableOsc::levelFor (inc);
    for (int wave : { 0, 1, 2 })
    {
        SCOPED_TRACE (wave);
        // The phase is carried across the chunked calls, while the expectation is computed from j
        // times inc directly. Any drift from accumulating the phase in chunks must stay within
        // 1.0e-5.
        double phase = 0.0;
        std::vector<float> left (1000), right (1000);
        for (int start = 0; start < 1000; start += 32)
            SubNoise::renderSub (phase, &tables, wave, inc, 0.5f, left.data() + start, right.data() + start,
                                 std::min (32, 1000 - start));
        for (int j = 0; j < 1000; ++j)
        {
            const auto phi = std::fmod (j * inc, 1.0);
            double expected = std::sin (vesk::test::twoPi * phi);
            // Wave 0 is the sine, wave 1 reads the triangle table, and wave 2 is the saw minus the
            // same saw read half a cycle later.
            if (wave == 1)
                expected = vesk::WavetableOsc::linearRead (tables.triangle.levels[level].data(), phi);
            else if (wave == 2)
                expected = vesk::WavetableOsc::linearRead (tables.saw.levels[level].data(), phi) -
                           vesk::WavetableOsc::linearRead (tables.saw.levels[level].data(), std::fmod (phi + 0.5, 1.0));
            // The level scales the wave linearly, so level 0.5 gives half of it. The sub is mono:
            // the right channel must equal the left bit for bit.
            ASSERT_NEAR (left[(size_t) j], 0.5 * expected, 1.0e-5) << j;
            ASSERT_EQ (right[(size_t) j], left[(size_t) j]);
        }
    }

    // Without tables every wave is the sine.
    double phase = 0.0;
    std::vector<float> left (64), right (64);
    // Even wave 2 falls back to the sine here. Sample 10 sits at phase 10 times inc, since the
    // phase starts at 0.
    SubNoise::renderSub (phase, nullptr, 2, inc, 1.0f, left.data(), right.data(), 64);
    EXPECT_NEAR (left[10], std::sin (vesk::test::twoPi * 10 * inc), 1.0e-6);
}

TEST (SubNoise, NoiseColoursDarkenToTheLowPassAndBrightenToTheDifference)
{
    constexpr int n = 2000;
    constexpr std::uint64_t seed = 0x5EED;
    // The white noise the generator draws, and its one-pole low-pass.
    std::vector<double> white (n), low (n);
    // A reference generator with the same seed draws one value per sample. This is what
    // renderNoise must reproduce, and its final state is checked below.
    vesk::SplitMix64 generator { seed };
    double lp = 0.0;
    for (int j = 0; j < n; ++j)
    {
        // Each uniform draw u becomes white noise 2u - 1.
        white[(size_t) j] = 2.0 * generator.nextUniform() - 1.0;
        // The reference low-pass is a one-pole with coefficient 0.1.
        lp += (white[(size_t) j] - lp) * 0.1;
        low[(size_t) j] = lp;
    }
    for (float colour : { -1.0f, -0.4f, 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (colour);
        const auto out = renderNoise (colour, 0.8f, n, seed);
        for (int j = 0; j < n; ++j)
        {
            const auto w = white[(size_t) j];
            double x = w;
            if (colour < 0.0f)
                x = w + (3.0 * low[(size_t) j] - w) * -colour;
            else if (colour > 0.0f)
                x = w - (j > 0 ? white[(size_t) j - 1] : 0.0) * colour;
            // The output is scaled by half the level: level 0.8 gives a factor of 0.4.
            ASSERT_NEAR (out.left[(size_t) j], 0.4 * x, 2.0e-6) << j;
            ASSERT_EQ (out.right[(size_t) j], out.left[(size_t) j]);
        }
        // Every render starts from the seed and must leave its generator where the reference
        // stands after n draws. This means exactly one draw per sample, whatever the colour.
        EXPECT_EQ (out.rng, generator.state);
    }
}

TEST (SubNoise, NoiseFilterFollowsItsAnalogPrototype)
{
    // Trapezoidal state-variable filter: the bilinear image of 1 / (s² + k s + 1) with the cutoff prewarped.
    const auto cutoff = 2000.0;
    // Type 1 is the low-pass numerator 1, type 2 the high-pass s², and type 3 the band-pass s, all
    // over the same denominator.
    for (int type : { 1, 2, 3 })
    {
        for (double hz : { 300.0, 1500.0, 2000.0, 2600.0, 9000.0 })
        {
            SCOPED_TRACE (testing::Message() << type << " at " << hz);
            NoiseFilter filter;
            filter.setCoefficients (type, cutoff, fs);
            // 24000 samples of a unit sine, of which the fit uses the later stretch, after the
            // filter's start-up.
            const auto input = vesk::test::sine (hz, fs, 24000, 1.0);
            std::vector<float> output (input.size());
            for (size_t j = 0; j < input.size(); ++j)
                output[j] = filter.process (input[j]);
            const auto measured = std::abs (vesk::test::fitTone (output, 12000, 12000, hz, fs));
            const auto g = std::tan (vesk::test::pi * cutoff / fs);
            // s is the prewarped normalised analog frequency, so at hz = cutoff it is exactly j.
            // The denominator is then 1.3851094 j, and the low-pass gain is 1 / 1.3851094.
            const std::complex<double> s (0.0, std::tan (vesk::test::pi * hz / fs) / g);
            const auto denominator = s * s + 1.3851094 * s + 1.0;
            const auto expected = std::abs ((type == 1 ? 1.0 : (type == 2 ? s * s : s)) / denominator);
            // The tolerance is relative (0.1 %) where the expected gain exceeds 1, and absolute
            // 1.0e-3 otherwise.
            EXPECT_NEAR (measured, expected, 1.0e-3 * std::max (1.0, expected));
        }
    }
}

TEST (SubNoise, NoiseFilterCutoffStaysWithinTwentyHertzAndNyquist)
{
    NoiseFilter low, lowest, high, highest;
    low.setCoefficients (1, 5.0, fs);
    lowest.setCoefficients (1, 20.0, fs);
    high.setCoefficients (1, 40000.0, fs);
    highest.setCoefficients (1, 0.49 * fs, fs);
    // A 5 Hz request must give the same coefficient as 20 Hz, so cutoffs below 20 Hz clamp to 20.
    EXPECT_EQ (low.g, lowest.g);
    // 40000 Hz and 0.49 fs must land on the same coefficient, so the upper clamp sits at or below
    // both. The finiteness check guards the tangent from reaching its pole at Nyquist.
    EXPECT_EQ (high.g, highest.g);
    EXPECT_TRUE (std::isfinite (high.g));
}
