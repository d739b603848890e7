// Tests of the reverb's shimmer: the shifter's pitch ratios, when it runs, and its effect on the reverb tail.
#include "ReverbTestSupport.h"
#include "fx/FxRack.h"
#include "fx/Reverb.h"
#include "fx/ShimmerShifter.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

using namespace vesk::test::reverb;

namespace
{
using vesk::test::sampleRate;
constexpr double grainLength = 0.08 * sampleRate;

// Grains read at a rate that falls short of the ratio by the six samples of their reading margin.
double shiftedHz (double hz, double ratio) { return hz * (1.0 + (ratio - 1.0) * (grainLength - 6.0) / grainLength); }

// Four grains a quarter of a grain cycle apart leave only partials spaced four grain cycles per second from the
// input tone, (ratio - 1) * 4 * rate / grain length apart. An input at a multiple of 4 * rate / (grain length - 6)
// puts one of them exactly on the shifted tone.
constexpr double alignedHz = 9.0 * 4.0 * sampleRate / (grainLength - 6.0); // 450.7 Hz
double partialSpacingHz (double ratio) { return (ratio - 1.0) * 4.0 * sampleRate / grainLength; }

std::vector<float> shiftSine (int interval, double hz, size_t n)
{
    corra::dsp::ShimmerShifter shifter;
    shifter.prepare (sampleRate);
    shifter.setup (true, 1.0f, interval);
    std::vector<float> out (n);
    for (size_t i = 0; i < n; ++i)
        out[i] = shifter.step (static_cast<float> (std::sin (2.0 * pi * hz * static_cast<double> (i) / sampleRate)));
    return out;
}
} // namespace

TEST (ReverbShimmer, ShifterRaisesAToneByItsInterval)
{
    struct Case
    {
        int interval;
        double ratio;
    };
    for (auto c : { Case { 0, 2.0 }, Case { 1, 1.5 } })
    {
        SCOPED_TRACE (c.interval);
        const auto out = shiftSine (c.interval, alignedHz, static_cast<size_t> (sampleRate));
        const auto* settled = out.data() + static_cast<size_t> (0.5 * sampleRate);
        const auto n = static_cast<size_t> (0.5 * sampleRate);

        // The strongest partial near the shifted tone, which itself dwarfs the input tone.
        const auto expected = shiftedHz (alignedHz, c.ratio);
        const auto spacing = partialSpacingHz (c.ratio);
        const auto measured =
            strongestTone (settled, n, sampleRate, expected - 1.5 * spacing, expected + 1.5 * spacing);
        EXPECT_NEAR (1200.0 * std::log2 (measured / expected), 0.0, 1.0); // cents
        EXPECT_GT (toneLevel (settled, n, expected, sampleRate), 10.0 * toneLevel (settled, n, alignedHz, sampleRate));
    }
}

TEST (ReverbShimmer, ShiftedToneLiesOnTheNearestGrainPartial)
{
    for (double inputHz : { 440.0, 523.25, 700.0 })
    {
        SCOPED_TRACE (inputHz);
        const auto out = shiftSine (0, inputHz, static_cast<size_t> (sampleRate));
        const auto expected = shiftedHz (inputHz, 2.0);
        const auto spacing = partialSpacingHz (2.0);
        const auto measured =
            strongestTone (out.data() + static_cast<size_t> (0.5 * sampleRate), static_cast<size_t> (0.5 * sampleRate),
                           sampleRate, expected - 1.5 * spacing, expected + 1.5 * spacing);
        EXPECT_LE (std::abs (measured - expected), 0.5 * spacing + 0.5);
        const auto partials = (measured - inputHz) / spacing;
        EXPECT_NEAR (partials, std::round (partials), 0.02);
    }
}

TEST (ReverbShimmer, DetuneRunsTwoShiftersAtHalfShareEach)
{
    const auto out = shiftSine (2, alignedHz, static_cast<size_t> (sampleRate));
    const auto* settled = out.data() + static_cast<size_t> (0.5 * sampleRate);
    const auto n = static_cast<size_t> (0.5 * sampleRate);

    const auto octave = shiftedHz (alignedHz, 2.0), twelfth = shiftedHz (alignedHz, 3.0);
    EXPECT_NEAR (strongestTone (settled, n, sampleRate, octave - 20.0, octave + 20.0), octave, 0.5);
    EXPECT_NEAR (strongestTone (settled, n, sampleRate, twelfth - 20.0, twelfth + 20.0), twelfth, 0.5);
    const auto balance = toneLevel (settled, n, twelfth, sampleRate) / toneLevel (settled, n, octave, sampleRate);
    EXPECT_NEAR (20.0 * std::log10 (balance), 0.0, 1.0);

    // Alone, the octave shifter is twice as loud as its half share here.
    const auto alone = shiftSine (0, alignedHz, static_cast<size_t> (sampleRate));
    const auto share = toneLevel (settled, n, octave, sampleRate) /
                       toneLevel (alone.data() + static_cast<size_t> (0.5 * sampleRate), n, octave, sampleRate);
    EXPECT_NEAR (20.0 * std::log10 (share), -6.0, 1.0);
}

TEST (ReverbShimmer, ShifterRunsOnlyWhileAnAmountIsAboveItsThreshold)
{
    corra::dsp::ShimmerShifter shifter;
    shifter.prepare (sampleRate);
    EXPECT_FALSE (shifter.isRunning());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (shifter.step (1.0f), 0.0f);

    // At 0.002 only the self-feedback (0.4675 x amount) passes 1e-4; the feed (amount^1.5) does not.
    shifter.setup (true, 0.002f, 0);
    EXPECT_TRUE (shifter.isRunning());
    shifter.setup (false, 0.5f, 0);
    EXPECT_FALSE (shifter.isRunning());
}

TEST (ReverbShimmer, SwitchesOnAboveOnePerMille)
{
    vesk::FxRack::Settings settings;
    settings.revMix = 1.0f;
    const auto in = noise (24000, 17);
    const auto renderWith = [&] (float shimmer)
    {
        vesk::Reverb reverb;
        reverb.prepare (sampleRate, 512);
        auto s = settings;
        s.revShimmer = shimmer;
        return render (reverb, s, in);
    };
    const auto off = renderWith (0.0f);
    EXPECT_EQ (renderWith (0.001f).left, off.left);
    EXPECT_NE (renderWith (0.002f).left, off.left);
}

TEST (ReverbShimmer, OctaveClimbsIntoTheTail)
{
    constexpr double inputHz = alignedHz;
    const auto octave = shiftedHz (inputHz, 2.0);
    const auto tailShare = [&] (float shimmer)
    {
        vesk::Reverb reverb;
        reverb.prepare (sampleRate, 512);
        vesk::FxRack::Settings settings;
        settings.revMix = 1.0f;
        settings.revDecay = 3.0f;
        settings.revShimmer = shimmer;
        Stereo tone (static_cast<size_t> (1.5 * sampleRate));
        for (size_t i = 0; i < static_cast<size_t> (0.5 * sampleRate); ++i)
            tone.left[i] = tone.right[i] =
                0.3f * static_cast<float> (std::sin (2.0 * pi * inputHz * static_cast<double> (i) / sampleRate));
        const auto out = render (reverb, settings, tone);
        const auto* tail = out.left.data() + static_cast<size_t> (0.7 * sampleRate);
        const auto n = static_cast<size_t> (0.8 * sampleRate);
        return toneLevel (tail, n, octave, sampleRate) / toneLevel (tail, n, inputHz, sampleRate);
    };
    const auto plain = tailShare (0.0f);
    const auto shimmering = tailShare (1.0f);
    EXPECT_LT (plain, 0.01);
    EXPECT_GT (shimmering, 10.0 * plain);
}
