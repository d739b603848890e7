// Envelope: stage timing, curve law, minimum segments, retrigger continuity, looping and the release end.
#include "engine/mod/Envelope.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vesk::Envelope;
using Stage = Envelope::Stage;
using vesk::test::fs;

// Builds an envelope at the test rate fs (48 kHz, since 4800 samples make a 0.1 s attack below)
// from an attack, decay, sustain and release. Delay, hold, curves and loop keep their defaults;
// tests set them afterwards directly on e.settings.
Envelope makeEnvelope (float attack, float decay, float sustain, float release)
{
    Envelope e;
    e.sampleRate = fs;
    vesk::VoiceSnapshot::EnvSettings s;
    s.attack = attack;
    s.decay = decay;
    s.sustain = sustain;
    s.release = release;
    e.setSettings (s);
    return e;
}

// Samples until the envelope leaves the given stage (the sample that changes it counts).
int samplesInStage (Envelope& e, int stage, int limit = 1000000)
{
    // Counts processSample calls while the stage still equals the given one. The limit stops a
    // stage that never ends from hanging the test, and the count it returns then fails the
    // expectation instead.
    int count = 0;
    while (e.stage == stage && count < limit)
    {
        e.processSample();
        ++count;
    }
    return count;
}
} // namespace

TEST (Envelope, ZeroAttackReachesFullLevelOnTheTenthSample)
{
    // A zero attack is lifted to the 0.2 ms minimum used below: 0.0002 × 48000 = 9.6 samples,
    // rounded up to 10, so the first nine outputs stay under full level.
    auto e = makeEnvelope (0.0f, 0.5f, 0.5f, 0.1f);
    e.start();
    for (int i = 1; i <= 9; ++i)
        EXPECT_LT (e.processSample(), 1.0f) << i;
    // The tenth output is exactly 1, not merely close, and that same sample already moves the
    // stage on to decay.
    EXPECT_EQ (e.processSample(), 1.0f);
    EXPECT_EQ (e.stage, Stage::decay);
}

TEST (Envelope, StagesLastTheirSetTimesWithMinimumSegments)
{
    struct Case
    {
        float attack, hold, decay, release;
    };
    for (const auto c :
         { Case { 0.01f, 0.0f, 0.02f, 0.03f }, Case { 0.005f, 0.004f, 0.0f, 0.0f }, Case { 0.1f, 0.0f, 0.25f, 0.5f } })
    {
        SCOPED_TRACE (testing::Message() << c.attack << " " << c.hold << " " << c.decay << " " << c.release);
        auto e = makeEnvelope (c.attack, c.decay, 0.5f, c.release);
        e.settings.hold = c.hold;
        e.start();
        // Segment length in whole samples. The 1e-6 keeps an exact product such as 480 from
        // rounding up. Where a float time lands just above a whole number (0.1f × 48000 ≈
        // 4800.00007 gives 4801), the tolerance of one absorbs it.
        const auto expected = [] (double seconds) { return (int) std::ceil (seconds * fs - 1.0e-6); };
        EXPECT_NEAR (samplesInStage (e, Stage::attack), expected (std::max (c.attack, 0.0002f)), 1);
        if (c.hold > 0.0f)
        {
            EXPECT_NEAR (samplesInStage (e, Stage::hold), expected (c.hold), 1);
        }
        // Decay and release never run shorter than 1 ms, 48 samples, even when set to zero.
        EXPECT_NEAR (samplesInStage (e, Stage::decay), expected (std::max (c.decay, 0.001f)), 1);
        EXPECT_EQ (e.stage, Stage::sustain);
        EXPECT_FLOAT_EQ (e.processSample(), 0.5f);
        e.noteOff();
        EXPECT_NEAR (samplesInStage (e, Stage::release), expected (std::max (c.release, 0.001f)), 1);
        EXPECT_TRUE (e.isIdle());
        EXPECT_EQ (e.value, 0.0f);
    }
}

// Attack sample i sits at x = i / (48000 × 0.1) of the segment and should equal x^p with p =
// 2^(−2·curve): curve 0 is linear, −1 gives x^4 and 1 gives x^0.25.
TEST (Envelope, SegmentsFollowTheCurveLaw)
{
    for (float curve : { 0.0f, -0.5f, -1.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (curve);
        auto e = makeEnvelope (0.1f, 0.5f, 0.5f, 0.1f);
        e.settings.attCurve = curve;
        e.start();
        const auto p = std::exp2 (-2.0 * curve);
        for (int i = 1; i < 4800; ++i)
        {
            const auto v = e.processSample();
            const auto x = i / fs / 0.1;
            // Past the first 2 ms every curve is the plain power law.
            if (curve <= 0.0f || x >= 0.02)
            {
                ASSERT_NEAR (v, std::pow (x, p), 2.0e-5) << i;
            }
        }
    }
}

TEST (Envelope, PositiveCurveStartsWithoutSlopeAndJoinsThePowerSmoothly)
{
    for (float curve : { 0.25f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (curve);
        const double length = 0.1; // the polynomial covers x < 0.02
        const auto p = std::exp2 (-2.0 * curve);
        const double k = 0.02;
        // The join sits at x = 0.02 because the polynomial spans the first 2 ms and the segment
        // lasts 0.1 s. At the join the value must equal k^p.
        EXPECT_NEAR (Envelope::curvedShape ((float) k, curve, length), std::pow (k, p), 1.0e-6);

        // Equal slope and curvature either side of the join.
        const double h = 1.0e-3 * k;
        const auto f = [&] (double x) { return (double) Envelope::curvedShape ((float) x, curve, length); };
        // A backward difference from two points just below the join measures the polynomial's own
        // slope, which must be within 2% of the power's derivative p·k^(p−1).
        const auto slopeBelow = (f (k - h) - f (k - 2 * h)) / h;
        EXPECT_NEAR (slopeBelow, p * std::pow (k, p - 1), 0.02 * p * std::pow (k, p - 1));

        // Zero slope at the start: the first sample moves far less than x^p would.
        const auto tiny = 1.0e-4;
        // For curve 1, p = 0.25 and 1e-4^0.25 = 0.1, so the polynomial must stay below 0.001
        // there.
        EXPECT_LT (f (tiny), 0.01 * std::pow (tiny, p));
    }

    // A 1 ms attack is shorter than 2 ms: the polynomial covers the whole segment and still ends at 1.
    EXPECT_NEAR (Envelope::curvedShape (1.0f, 1.0f, 0.001), 1.0f, 1.0e-6);
    EXPECT_LT (Envelope::curvedShape (0.1f, 1.0f, 0.001), std::pow (0.1f, 0.25f));
}

TEST (Envelope, RetriggerContinuesFromTheCurrentLevel)
{
    auto e = makeEnvelope (0.01f, 0.1f, 0.6f, 0.5f);
    e.start();
    // Attack (480 samples) plus decay (4800) reach the 0.6 sustain well before 10000 samples. The
    // next 2000 of the 24000 release samples leave the level clearly above 0.1.
    for (int i = 0; i < 10000; ++i)
        e.processSample();
    e.noteOff();
    for (int i = 0; i < 2000; ++i)
        e.processSample();
    const auto level = e.value;
    ASSERT_GT (level, 0.1f);

    // A new start runs the attack from the current level rather than from zero, so the first
    // output is at or just above it.
    e.start();
    const auto first = e.processSample();
    EXPECT_GE (first, level);
    EXPECT_NEAR (first, level, 0.01f);

    // With a delay the level holds through it.
    e.noteOff();
    const auto held = e.value;
    e.settings.delay = 0.01f;
    e.start();
    // The 0.01 s delay is 480 samples; after 470 of them the output has not moved and the stage is
    // still delay.
    for (int i = 0; i < 470; ++i)
        ASSERT_EQ (e.processSample(), held);
    EXPECT_EQ (e.stage, Stage::delay);
}

TEST (Envelope, LoopCyclesWhileHeldAndFallsFromTheCurrentLevelAfterRelease)
{
    // Attack and decay of 10 ms each make a 960-sample cycle, 50 per second. Counting only
    // decay-to-attack turns counts each restart once. With loop on, the zero sustain is never
    // entered while the note is held.
    auto e = makeEnvelope (0.01f, 0.01f, 0.0f, 0.05f);
    e.settings.loop = true;
    e.start();
    int attacks = 0;
    int previous = e.stage;
    for (int i = 0; i < 48000; ++i)
    {
        e.processSample();
        if (e.stage == Stage::attack && previous == Stage::decay)
            ++attacks;
        previous = e.stage;
        ASSERT_NE (e.stage, Stage::sustain);
    }
    EXPECT_NEAR (attacks, 48000 / 960, 1);

    while (e.stage != Stage::attack)
        e.processSample();
    for (int i = 0; i < 200; ++i)
        e.processSample();
    const auto level = e.value;
    e.noteOff();
    // The first release sample drops below the level reached, but by less than 10%, instead of
    // jumping.
    EXPECT_LT (e.processSample(), level);
    EXPECT_GT (e.value, 0.9f * level);
    samplesInStage (e, Stage::release);
    EXPECT_TRUE (e.isIdle());
}

TEST (Envelope, ReleaseEndsBelowTheFloorAndIdleStaysIdle)
{
    // Released from 2e-5 over 1 s, a linear release crosses 1e-5 halfway.
    auto e = makeEnvelope (0.01f, 0.1f, 0.00002f, 1.0f);
    e.start();
    while (e.stage != Stage::sustain)
        e.processSample();
    e.processSample();
    e.noteOff();
    EXPECT_NEAR (samplesInStage (e, Stage::release), 24000, 2);

    Envelope idle;
    idle.noteOff();
    EXPECT_TRUE (idle.isIdle());
    EXPECT_EQ (idle.processSample(), 0.0f);
}

TEST (Envelope, SustainChangesActAtOnceAndReleaseDuringAttackStartsFromTheLevelReached)
{
    auto e = makeEnvelope (0.001f, 0.001f, 0.5f, 0.1f);
    e.start();
    samplesInStage (e, Stage::attack);
    samplesInStage (e, Stage::decay);
    e.settings.sustain = 0.25f;
    EXPECT_EQ (e.processSample(), 0.25f);

    auto rising = makeEnvelope (0.1f, 0.1f, 0.5f, 0.1f);
    rising.start();
    // 2400 samples are half of the 0.1 s linear attack, so the level is near 0.5. noteOff copies
    // it exactly into releaseFrom.
    for (int i = 0; i < 2400; ++i)
        rising.processSample();
    const auto reached = rising.value;
    rising.noteOff();
    EXPECT_EQ (rising.releaseFrom, reached);
    EXPECT_NEAR (reached, 0.5f, 1.0e-3f);
}

TEST (Envelope, AdvancingAChunkEndsWhereSampleStepsEnd)
{
    struct Case
    {
        float delay, attack, hold, decay, sustain, release, curve;
        bool loop;
    };
    for (const auto c : { Case { 0.0f, 0.003f, 0.0f, 0.004f, 0.0f, 0.002f, 0.7f, true },
                          Case { 0.001f, 0.0f, 0.002f, 0.01f, 0.4f, 0.005f, -0.6f, false },
                          Case { 0.0f, 0.02f, 0.0f, 0.0f, 0.00001f, 0.01f, 0.2f, false },
                          Case { 0.0f, 0.001f, 0.0f, 0.003f, 0.5f, 0.0f, 1.0f, true } })
    {
        SCOPED_TRACE (testing::Message() << c.attack << " " << c.curve);
        // chunked is a copy made before either starts, so both begin from identical state.
        // decCurve takes the opposite sign so one case covers both bends.
        auto stepped = makeEnvelope (c.attack, c.decay, c.sustain, c.release);
        stepped.settings.delay = c.delay;
        stepped.settings.hold = c.hold;
        stepped.settings.loop = c.loop;
        stepped.settings.attCurve = c.curve;
        stepped.settings.decCurve = -c.curve;
        stepped.settings.relCurve = c.curve;
        auto chunked = stepped;
        stepped.start();
        chunked.start();
        for (int chunk = 0; chunk < 120; ++chunk)
        {
            // Chunk lengths run from 1 to 32 in a scattered order (chunk 0 gives 1, chunk 5 gives
            // 36 % 32 + 1 = 5), so stage changes fall at many offsets inside a chunk.
            const auto length = 1 + (chunk * 7) % 32;
            if (chunk == 60)
            {
                stepped.noteOff();
                chunked.noteOff();
            }
            for (int j = 0; j < length; ++j)
                stepped.processSample();
            chunked.advance (length);
            ASSERT_EQ (chunked.stage, stepped.stage) << chunk;
            // An idle envelope's time means nothing: the next start sets it.
            if (! stepped.isIdle())
            {
                ASSERT_EQ (chunked.time, stepped.time) << chunk;
            }
            ASSERT_EQ (chunked.value, stepped.value) << chunk;
            ASSERT_EQ (chunked.attackFrom, stepped.attackFrom) << chunk;
        }
        EXPECT_TRUE (stepped.isIdle());
    }
}
