// LFO: shapes, tempo sync, rate modulation, one-shot, sample-and-hold, smoothing and start phases.
#include "engine/mod/Lfo.h"
#include "sources/SeedHash.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vesk::Lfo;
using LfoSettings = vesk::VoiceSnapshot::LfoSettings;
using vesk::test::fs;
using vesk::test::pi;
} // namespace

TEST (Lfo, ShapesFollowTheirFormulas)
{
    for (float x : { 0.0f, 0.1f, 0.25f, 0.49f, 0.5f, 0.75f, 0.99f })
    {
        SCOPED_TRACE (x);
        EXPECT_NEAR (Lfo::shapeValue (Lfo::Shape::sine, x, 0.0f), std::sin (2 * pi * x), 1.0e-5);
        // Triangle is −1 at phase 0 and +1 at 0.5. Saw falls from +1 to −1 over the cycle.
        // Sample-and-hold returns its held argument at any phase.
        EXPECT_NEAR (Lfo::shapeValue (Lfo::Shape::triangle, x, 0.0f), 1 - 4 * std::abs (x - 0.5), 1.0e-6);
        EXPECT_NEAR (Lfo::shapeValue (Lfo::Shape::saw, x, 0.0f), 1 - 2 * x, 1.0e-6);
        EXPECT_EQ (Lfo::shapeValue (Lfo::Shape::square, x, 0.0f), x < 0.5f ? 1.0f : -1.0f);
        EXPECT_EQ (Lfo::shapeValue (Lfo::Shape::sampleAndHold, x, 0.3f), 0.3f);
        // Custom has no drawn shape: it plays the sine.
        EXPECT_EQ (Lfo::shapeValue (Lfo::Shape::custom, x, 0.0f), Lfo::shapeValue (Lfo::Shape::sine, x, 0.0f));
    }
}

TEST (Lfo, SyncedRateFollowsTempoAndIgnoresRateModulation)
{
    LfoSettings s;
    s.sync = true;
    s.rateSync = 6; // "1/4": one beat
    for (float mod : { -1.0f, 0.0f, 0.7f })
        EXPECT_DOUBLE_EQ (Lfo::rateHz (s, 120.0, mod), 2.0);

    // Dotted divisions stay at 0.75 × their plain length, as sounds were voiced with.
    s.rateSync = 5; // "1/2." next to "1/2"
    const auto dotted = Lfo::rateHz (s, 120.0);
    s.rateSync = 4;
    EXPECT_DOUBLE_EQ (dotted, Lfo::rateHz (s, 120.0) / 0.75);

    s.rateSync = 99;
    // An index past the division list gives 32 Hz, a length of 0.0625 beat at 120 bpm.
    EXPECT_DOUBLE_EQ (Lfo::rateHz (s, 120.0), 2.0 / 0.0625);
}

TEST (Lfo, FreeRateScalesByEightPerUnitOfModulation)
{
    LfoSettings s;
    s.rateHz = 3.0f;
    // The free rate is multiplied by 8 to the power of the modulation: 3 × 8 = 24 and 3 / 8 =
    // 0.375.
    EXPECT_NEAR (Lfo::rateHz (s, 120.0, 1.0f), 24.0, 1.0e-9);
    EXPECT_NEAR (Lfo::rateHz (s, 120.0, -1.0f), 0.375, 1.0e-9);

    Lfo lfo;
    lfo.start (s, 120.0, 0.0, 1);
    lfo.step (s, 120.0, 1.0f / 3.0f, 32, fs); // twice the rate
    // Modulation 1/3 gives 8^(1/3) = 2, so 6 Hz. From its start at 0, the phase advances 6 × 32 /
    // 48000 = 0.004 over 32 samples.
    EXPECT_NEAR (lfo.phase, 6.0 * 32 / fs, 1.0e-9);
}

TEST (Lfo, OneShotStopsAtTheEndOfItsCycle)
{
    LfoSettings s;
    s.rateHz = 10.0f;
    s.oneShot = true;
    s.shape = Lfo::Shape::saw;
    Lfo lfo;
    lfo.start (s, 120.0, 0.0, 7);
    for (int chunk = 0; chunk < 200; ++chunk)
        lfo.step (s, 120.0, 0.0f, 32, fs);
    // The 200 chunks are 6400 samples, past the 4800 of one 10 Hz cycle. The phase stops at
    // exactly 1 and the saw rests at −1.
    EXPECT_TRUE (lfo.done);
    EXPECT_EQ (lfo.phase, 1.0);
    EXPECT_NEAR (lfo.value, -1.0f, 1.0e-6f);
}

TEST (Lfo, HeldValuesAreSeededAndRedrawnAtEachWrap)
{
    LfoSettings s;
    s.rateHz = 100.0f;
    s.shape = Lfo::Shape::sampleAndHold;
    const std::uint64_t seed = 0x1234;

    vesk::SplitMix64 expected { seed };
    Lfo lfo;
    lfo.start (s, 120.0, 0.0, seed);
    // start already draws the first held value, mapped from a uniform draw onto −1..1.
    EXPECT_FLOAT_EQ (lfo.held, 2.0f * expected.nextUniform() - 1.0f);

    // 100 Hz in 32-sample chunks at 48 kHz: one wrap every 15 chunks, so 20 chunks wrap once.
    for (int chunk = 0; chunk < 20; ++chunk)
        lfo.step (s, 120.0, 0.0f, 32, fs);
    EXPECT_FLOAT_EQ (lfo.held, 2.0f * expected.nextUniform() - 1.0f);
    EXPECT_EQ (lfo.value, lfo.held);
}

TEST (Lfo, SmoothingMovesTheSameShareOfTheWayPerSecondAtEveryRate)
{
    LfoSettings s;
    s.rateHz = 0.001f;
    s.shape = Lfo::Shape::square; // +1 from the start
    s.smooth = 0.95f;

    Lfo plain;
    plain.start (s, 120.0, 0.0, 1);
    plain.step (s, 120.0, 0.0f, 32, fs);
    // At 48 kHz, smooth 0.95 moves 5% of the way to the target each 32-sample chunk, so rising
    // from 0 towards +1 gives 0.05.
    EXPECT_NEAR (plain.value, 0.05f, 1.0e-6f);

    // At 96 kHz the corrected coefficient moves 1 - 0.95^0.5 per chunk; two chunks match one at 48 kHz.
    s.smoothCoef = (float) (1.0 - std::pow (0.95, 0.5));
    Lfo doubled;
    doubled.start (s, 120.0, 0.0, 1);
    doubled.step (s, 120.0, 0.0f, 32, 2 * fs);
    // 1 − 0.95^0.5 ≈ 0.0253, and (1 − 0.0253)^2 = 0.95, so two chunks leave 0.05, as one chunk did
    // at 48 kHz.
    EXPECT_NEAR (doubled.value, 0.0253f, 1.0e-4f);
    doubled.step (s, 120.0, 0.0f, 32, 2 * fs);
    EXPECT_NEAR (doubled.value, 0.05f, 1.0e-5f);

    s.smoothCoef = -1.0f;
    s.smooth = -0.5f;
    Lfo unsmoothed;
    unsmoothed.start (s, 120.0, 0.0, 1);
    unsmoothed.step (s, 120.0, 0.0f, 32, fs);
    // With both smoothing values negative, the output jumps to the shape's value in the first
    // chunk.
    EXPECT_EQ (unsmoothed.value, 1.0f);
}

TEST (Lfo, GlobalLfoStartsWhereAFreeRunningOneWouldBe)
{
    LfoSettings s;
    s.rateHz = 1.7f;
    s.phase = 0.25f;
    s.perVoice = false;

    Lfo early;
    early.start (s, 120.0, 0.0, 1);
    for (int chunk = 0; chunk < 100; ++chunk)
        early.step (s, 120.0, 0.0f, 32, fs);

    Lfo late;
    // 3200 / fs is the 100 chunks of 32 samples the early LFO ran. A global LFO started that late
    // lands on the same phase, and the different seed does not change it.
    late.start (s, 120.0, 3200.0 / fs, 2);
    EXPECT_NEAR (late.phase, early.phase, 1.0e-9);

    s.perVoice = true;
    late.start (s, 120.0, 3200.0 / fs, 2);
    // Per voice, the start ignores elapsed time and uses the phase setting; value stays 0 until
    // the first step.
    EXPECT_EQ (late.phase, 0.25);
    EXPECT_EQ (late.value, 0.0f);
}
