// Tests of the reverb's static structure: line and allpass lengths, early-reflection taps and their glide, and
// clearing the network.
#include "ReverbTestSupport.h"
#include "fx/EarlyReflections.h"
#include "fx/FdnTank.h"

#include <gtest/gtest.h>

using namespace vesk::test::reverb;

namespace
{
// Prepares a tank at the given rate and selects space 0 and then space 2, so every test using it
// starts from a tank that has already changed space once.
corra::dsp::FdnTank preparedTank (double sampleRate)
{
    corra::dsp::FdnTank tank;
    tank.prepare (sampleRate);
    tank.setSpace (0);
    tank.setSpace (2);
    return tank;
}

// One expected early-reflection tap: its delay in samples and its signed gain after the per-side
// energy normalisation.
struct Tap
{
    double time, gain;
};

// The placement rule of the early-reflection taps, written out independently of the unit.
std::array<std::array<Tap, 12>, 2> expectedTaps (std::uint32_t seed, double spreadMs, double offsetMs, double power,
                                                 double sampleRate)
{
    // Shift-and-xor step on 32 bits; each tap advances the state once, so tap k of a side depends
    // on all k earlier steps.
    const auto step = [] (std::uint32_t x)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const std::uint32_t h0 = seed * 0x9E3779B9u + 0x7F4A7C15u;
    std::array<std::array<Tap, 12>, 2> taps {};
    for (int side = 0; side < 2; ++side)
    {
        // Both sides come from one seed; side 1 starts from h0 xored with a constant, so its
        // sequence of draws differs from side 0.
        auto h = side == 0 ? h0 : h0 ^ 0x5851F42Du;
        double energy = 0.0;
        for (int k = 0; k < 12; ++k)
        {
            h = step (h);
            // u is the low 16 bits scaled to [0, 1].
            const auto u = (h & 0xFFFF) / 65535.0;
            // Tap k lands in a jittered slot between (k + 0.7) / 12 and (k + 1.3) / 12, raised to
            // 1.6, which crowds early taps and spreads late ones: k = 0, u = 0 gives about 0.011,
            // k = 11, u = 1 about 1.04.
            const auto o = std::pow ((k + 0.7 + 0.6 * u) / 12.0, 1.6);
            auto& tap = taps[static_cast<size_t> (side)][static_cast<size_t> (k)];
            // Spread and offset are in ms, converted to samples and floored at 2; at 48 kHz with
            // spread 25 and offset 3, o = 0.011 gives (0.27 + 3) ms, about 157 samples.
            tap.time = std::max (2.0, (spreadMs * o + offsetMs) * 0.001 * sampleRate);
            // Gain falls as the tap gets later and stays positive in magnitude even at o = 1.04 (1
            // - 0.884); bit 20 of the state picks the sign.
            tap.gain = std::pow (1.0 - 0.85 * o, power) * ((h & 0x100000) != 0 ? -1.0 : 1.0);
            energy += tap.gain * tap.gain;
        }
        // Dividing by the root of the summed squares gives each side unit energy, which the
        // placement test checks on both the rule and the unit.
        for (auto& tap : taps[static_cast<size_t> (side)])
            tap.gain /= std::sqrt (energy);
    }
    return taps;
}

// Catmull-Rom weight of the sample `offset` positions behind a read at `delay`.
double cubicWeight (double delay, int offset)
{
    // Only the four samples from floor(delay) - 1 to floor(delay) + 2 get weight; at a whole delay
    // f is 0 and the sample at that delay takes weight 1. Example: delay 10.25 gives offset 10 a
    // weight of 0.8672.
    const auto whole = std::floor (delay);
    const auto f = delay - whole;
    switch (offset - static_cast<int> (whole))
    {
    case -1:
        return -0.5 * f + f * f - 0.5 * f * f * f;
    case 0:
        return 1.0 - 2.5 * f * f + 1.5 * f * f * f;
    case 1:
        return 0.5 * f + 2.0 * f * f - 1.5 * f * f * f;
    case 2:
        return -0.5 * f * f + 0.5 * f * f * f;
    default:
        return 0.0;
    }
}

// Impulse response of the tap sums of a unit whose taps have stopped moving.
Stereo tapResponse (corra::dsp::EarlyReflections& early, size_t n)
{
    // The impulse buffers are passed as both input and output, so after the call they hold the
    // response.
    auto signal = impulse (n);
    early.processTaps (signal.left.data(), signal.right.data(), signal.left.data(), signal.right.data(),
                       static_cast<int> (n));
    return signal;
}
} // namespace

TEST (ReverbSpaces, LineAndAllpassLengthsFollowTheRoundingRule)
{
    struct Case
    {
        double sampleRate;
        std::array<int, 8> lines, allpasses;
    };
    // The 96 kHz case has no listed lengths; the c.lines[0] check skips the literal comparison for
    // it, and four of its lengths are checked after the loop.
    const Case cases[] {
        { 44100.0, { 1633, 1985, 2515, 2955, 3485, 4013, 4543, 4983 }, { 349, 429, 499, 561, 631, 693, 763, 799 } },
        { 48000.0, { 1777, 2161, 2737, 3217, 3793, 4369, 4945, 5425 }, { 379, 467, 543, 611, 687, 755, 831, 869 } },
        { 96000.0, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        const auto tank = preparedTank (c.sampleRate);
        for (int i = 0; i < 8; ++i)
        {
            const auto line = static_cast<size_t> (i);
            EXPECT_EQ (tank.lineLength (i), roundedOdd (lineMs[line], c.sampleRate));
            EXPECT_EQ (tank.allpassLength (i), roundedOdd (allpassMs[line], c.sampleRate));
            EXPECT_EQ (tank.lineLength (i) % 2, 1);
            EXPECT_EQ (tank.allpassLength (i) % 2, 1);
            if (c.lines[0] != 0)
            {
                EXPECT_EQ (tank.lineLength (i), c.lines[line]);
                EXPECT_EQ (tank.allpassLength (i), c.allpasses[line]);
            }
        }
    }
    const auto fast = preparedTank (96000.0);
    EXPECT_EQ (fast.lineLength (0), 3553);
    EXPECT_EQ (fast.lineLength (7), 10849);
    EXPECT_EQ (fast.allpassLength (0), 759);
    EXPECT_EQ (fast.allpassLength (7), 1739);
}

TEST (ReverbSpaces, ShortTimesRoundToOddLengthsOfAtLeastThree)
{
    for (double ms : { 0.0, 0.01, 0.03, 0.05, 0.07, 0.09, 0.11 })
    {
        SCOPED_TRACE (ms);
        // oddLength takes seconds, hence the 0.001; even 0 ms must come out as 3 samples.
        const auto samples = corra::dsp::oddLength (ms * 0.001, 48000.0);
        EXPECT_EQ (samples % 2, 1);
        EXPECT_GE (samples, 3);
        EXPECT_EQ (samples, std::max (3, roundedOdd (static_cast<float> (ms), 48000.0)));
    }
}

TEST (ReverbSpaces, EarlyReflectionTapsFollowThePlacementRuleWithUnitEnergy)
{
    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        corra::dsp::EarlyReflections early;
        early.prepare (sampleRate);
        early.setSpace (2);
        // Jumping the taps to their targets removes any glide, so the response is a fixed sum of
        // interpolated taps.
        early.moveTapsToTargets();

        // Space 2 is expected to use spread 25 ms, offset 3 ms and power 1; its latest tap, near o
        // = 1.04, sits about 29 ms in, inside the 40 ms window below.
        const auto expected = expectedTaps (0xA11CE503u, 25.0, 3.0, 1.0, sampleRate);
        const auto n = static_cast<size_t> (0.04 * sampleRate);
        const auto response = tapResponse (early, n);
        for (int side = 0; side < 2; ++side)
        {
            SCOPED_TRACE (side);
            const auto& taps = expected[static_cast<size_t> (side)];
            double energy = 0.0;
            for (const auto& tap : taps)
            {
                energy += tap.gain * tap.gain;
                EXPECT_GE (tap.time, 2.0);
            }
            EXPECT_NEAR (energy, 1.0, 1e-9);
            double unitEnergy = 0.0;
            for (int k = 0; k < 12; ++k)
                unitEnergy += static_cast<double> (early.tapGain (side, k)) * early.tapGain (side, k);
            EXPECT_NEAR (unitEnergy, 1.0, 1e-6);

            const auto& measured = side == 0 ? response.left : response.right;
            for (size_t i = 0; i < n; ++i)
            {
                double wanted = 0.0;
                for (const auto& tap : taps) // the unit keeps its tap times in single precision
                    wanted += tap.gain * cubicWeight (static_cast<float> (tap.time), static_cast<int> (i));
                ASSERT_NEAR (measured[i], wanted, 1e-5) << "sample " << i;
            }
        }
    }
}

TEST (ReverbSpaces, EarlyReflectionsGlideFromTheStartingSpaceAfterPreparation)
{
    constexpr double sampleRate = 48000.0;
    corra::dsp::EarlyReflections early;
    early.prepare (sampleRate);
    early.setSpace (0);
    // Snapping to space 0 and only then selecting space 2 leaves a pending glide from the space 0
    // taps to the space 2 ones.
    early.moveTapsToTargets();
    early.setSpace (2);

    // Space 0 placement: spread 80 ms, offset 12 ms, power 1.4.
    const auto start = expectedTaps (0xA11CE501u, 80.0, 12.0, 1.4, sampleRate);
    const auto played = expectedTaps (0xA11CE503u, 25.0, 3.0, 1.0, sampleRate);
    auto farthest = 0.0;
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 12; ++k)
        {
            const auto s = static_cast<size_t> (side), t = static_cast<size_t> (k);
            farthest = std::max (farthest, std::abs (start[s][t].time - played[s][t].time));
        }

    // Right after preparation the taps still sit where the starting space puts them.
    const auto first = tapResponse (early, 64);
    // Every space 0 tap sits at least 12 ms (576 samples) in, and 64 samples of glide move a tap
    // under 2 samples, so nothing reaches the first block.
    EXPECT_TRUE (std::all_of (first.left.begin(), first.left.end(), [] (float v) { return v == 0.0f; }));

    // They move 0.03 samples per sample, so the farthest arrives after distance / 0.03 samples.
    const auto glide = static_cast<size_t> (std::ceil (farthest / 0.03));
    // The farthest move is about 95 ms to 29 ms, roughly 3170 samples, which at 0.03 per sample
    // takes about 2.2 s.
    EXPECT_NEAR (static_cast<double> (glide) / sampleRate, 2.2, 0.1);
    const auto run = [&early] (size_t n)
    {
        auto signal = silence (n);
        early.processTaps (signal.left.data(), signal.right.data(), signal.left.data(), signal.right.data(),
                           static_cast<int> (n));
    };
    // The 64 samples already played count toward the glide; at 99 percent of it the last tap of
    // side 0 must still be moving.
    run (glide * 99 / 100 - 64);
    EXPECT_NE (early.currentTapTime (0, 11), early.targetTapTime (0, 11));
    run (glide * 2 / 100);
    // Another 2 percent runs past the end of the glide; every tap must then equal its target
    // exactly, not just come close.
    for (int side = 0; side < 2; ++side)
        for (int k = 0; k < 12; ++k)
        {
            EXPECT_EQ (early.currentTapTime (side, k), early.targetTapTime (side, k));
            EXPECT_NEAR (early.currentTapTime (side, k),
                         played[static_cast<size_t> (side)][static_cast<size_t> (k)].time, 1e-3);
        }
}

TEST (ReverbSpaces, ClearSilencesTheNetworkButKeepsItsDesign)
{
    auto tank = preparedTank (48000.0);
    corra::dsp::TankParameters parameters;
    auto noiseIn = noise (48000, 5);
    // One second of noise in 480-sample blocks, with update called before each block, fills the
    // lines and lets the design settle.
    for (int start = 0; start < 48000; start += 480)
    {
        tank.update (parameters);
        tank.process (noiseIn.left.data() + start, noiseIn.right.data() + start, noiseIn.left.data() + start,
                      noiseIn.right.data() + start, 480);
    }

    // Two copies: one keeps ringing and is then cleared, the other hears only silence from a cleared state.
    auto cleared = tank;
    auto silent = tank;
    silent.clear();
    const auto runBlocks = [&parameters] (corra::dsp::FdnTank& t, Stereo s)
    {
        const auto n = static_cast<int> (s.size());
        for (int start = 0; start < n; start += 480)
        {
            t.update (parameters);
            t.process (s.left.data() + start, s.right.data() + start, s.left.data() + start, s.right.data() + start,
                       std::min (480, n - start));
        }
        return s;
    };
    // One copy keeps ringing on fresh noise before being cleared; the other was cleared at once
    // and must stay silent on silent input.
    runBlocks (cleared, noise (9600, 6));
    const auto quiet = runBlocks (silent, silence (9600));
    EXPECT_TRUE (std::all_of (quiet.left.begin(), quiet.left.end(), [] (float v) { return v == 0.0f; }));

    std::array<Cascade::Gains, 8> designBefore {};
    for (int i = 0; i < 8; ++i)
        designBefore[static_cast<size_t> (i)] = cleared.decayDesign().targetGains (i);
    // Clearing must leave the decay design and the current line lengths as they were, matching the
    // copy cleared earlier.
    cleared.clear();
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (cleared.decayDesign().targetGains (i), designBefore[static_cast<size_t> (i)]);
        EXPECT_EQ (cleared.currentLineLength (i), silent.currentLineLength (i));
    }

    // After clear, the two copies with different histories must give identical impulse responses;
    // the RMS check shows the response is not simply zero.
    const auto a = runBlocks (cleared, impulse (24000));
    const auto b = runBlocks (silent, impulse (24000));
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_GT (rms (a.left.data(), a.size()), 1e-4);
}
