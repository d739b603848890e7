// Chorus: voice delays at rest and swinging with depth, measured from impulse responses; mix.
#include "fx/Chorus.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test
{
TEST (Chorus, VoicesSitAtTheirBaseDelaysAtDepthZero)
{
    // The line is read after the current sample is written, so a read delay of D samples hears the
    // input of D - 1 samples ago.
    constexpr double rate = 44100.0;
    // Counts of 1 and 9 probe the clamp below; 2 to 4 are taken as given.
    for (const auto voices : { 2, 3, 4, 1, 9 })
    {
        SCOPED_TRACE (voices);
        auto settings = neutralSettings();
        settings.choVoices = voices;
        settings.choDepth = 0.0f;
        settings.choMix = 1.0f;
        Chorus unit;
        auto left = impulses (4096, 4096, 100), right = left;
        render (prepared (unit, settings, rate), left, right);
        // The voice count is held to 2..4, so 1 plays as 2 and 9 as 4; the impulse's weight is
        // shared equally among them.
        const auto expectedVoices = std::clamp (voices, 2, 4);
        for (int k = 0; k < expectedVoices; ++k)
        {
            SCOPED_TRACE (k);
            // Voice k rests at 7 + 5k ms; at 44.1 kHz voice 1 is 0.012 × 44100 − 1 = 528.2 samples
            // late.
            const auto delay = (7.0 + 5.0 * k) * 0.001 * rate - 1.0;
            const auto from = (size_t) (100 + delay - 20), to = (size_t) (100 + delay + 20);
            EXPECT_NEAR (sum (left, from, to), 1.0 / expectedVoices, 1.0e-6);
            // A fractional centroid checks that the read interpolates between samples rather than
            // rounding to one.
            EXPECT_NEAR (centroid (left, from, to), 100.0 + delay, 1.0e-4);
            EXPECT_NEAR (centroid (right, from, to), 100.0 + delay, 1.0e-4);
        }
    }
}

TEST (Chorus, VoicesSwingThreePointFiveMillisecondsAtFullDepthInOppositeDirectionsPerSide)
{
    // Two voices half a cycle apart; at depth 0.5 they swing ±1.75 ms around 7 and 12 ms, so their
    // pulses stay apart and each can be located.
    constexpr double rate = 48000.0;
    auto settings = neutralSettings();
    settings.choVoices = 2;
    settings.choDepth = 0.5f;
    settings.choRate = 1.0f;
    settings.choMix = 1.0f;
    Chorus unit;
    // 960 samples is 20 ms, more than the longest swung delay of 12 + 1.75 ms, so each impulse's
    // pulses fall clear of the next.
    constexpr int spacing = 960;
    auto left = impulses ((int) rate, spacing, 0), right = left;
    render (prepared (unit, settings, rate), left, right);
    const auto phases = lfoPhases (settings.choRate, rate, (int) rate);

    // Depth 0.5 × 3.5 ms × 48000 = 84 samples each way.
    const auto swing = 0.5 * 0.0035 * rate;
    double widestLeft = 0.0;
    // The last impulse is skipped because its delayed pulses could run past the buffer end.
    for (int n0 = 0; n0 + spacing < (int) rate; n0 += spacing)
    {
        for (int k = 0; k < 2; ++k)
        {
            for (const auto side : { 1.0, -1.0 })
            {
                const auto delayAt = [&] (double n)
                {
                    const auto phase = at (phases, n);
                    // Voice k's LFO is offset by k half-cycles, and the right side uses the
                    // negated sine.
                    return (7.0 + 5.0 * k) * 0.001 * rate + side * std::sin (2.0 * pi * (k / 2.0 + phase)) * swing -
                           1.0;
                };
                SCOPED_TRACE (testing::Message() << "impulse " << n0 << " voice " << k << " side " << side);
                const auto base = n0 + (7.0 + 5.0 * k) * 0.001 * rate;
                const auto from = (size_t) (base - swing - 10), to = (size_t) (base + swing + 10);
                const auto& out = side > 0.0 ? left : right;
                const auto measured = centroid (out, from, to);
                EXPECT_NEAR (measured, arrival (n0, delayAt), 0.02);
                if (k == 0 && side > 0.0)
                    widestLeft = std::max (widestLeft, measured - n0);
            }
        }
    }
    // Voice 0's widest left delay is 336 + 84 − 1 = 419 samples.
    EXPECT_NEAR (widestLeft, 7.0 * 0.001 * rate + swing - 1.0, 0.2);
}

TEST (Chorus, MixZeroIsDry)
{
    auto settings = neutralSettings();
    settings.choMix = 0.0f;
    Chorus unit;
    auto left = noise (4096, 1.0f, 5), right = noise (4096, 1.0f, 6);
    const auto inLeft = left, inRight = right;
    render (prepared (unit, settings, 48000.0), left, right);
    // Exact equality: at mix 0 the input passes through bit for bit.
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);
}
} // namespace vesk::test
