// Voice: deterministic note start, control chunks, glide, pitch envelope, pitch, drift, steal fade and drive tail.
#include "engine/Voice.h"
#include "engine/osc/OscTestSupport.h"
#include "sources/SeedHash.h"
#include "sources/Tuning.h"
#include "support/AllocationGuard.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using vesk::Voice;
using Snapshot = vesk::Voice::Snapshot;
using Stage = vesk::Envelope::Stage;
using vesk::test::fs;

using vesk::test::preparedVoice;

// Oscillator 1 on as a pure analog sine, no drift: the voice's pitch is exactly the note's.
Snapshot sineSnapshot()
{
    Snapshot s;
    s.osc[0].on = true;
    s.osc[0].engine = 1;
    s.osc[0].anaShape = 0.0f;
    s.osc[0].retrig = 1;
    s.drift = 0.0f;
    s.driftVariance = 0.0f;
    return s;
}

void start (Voice& voice, const Snapshot& s, int note = 60, int voiceIndex = 0, std::uint64_t counter = 1)
{
    // Velocity 1. The final false asks for a fresh start rather than a continued note, as the
    // legato test shows.
    voice.noteOn (note, 1.0f, counter, voiceIndex, 1, true, s, 1, false);
    // Setting the pitch to the note leaves no glide from an earlier pitch.
    voice.pitch = voice.targetPitch = note;
}

std::vector<float> renderLeft (Voice& voice, const Snapshot& s, int n)
{
    // The right channel is rendered but discarded.
    std::vector<float> left ((size_t) n), right ((size_t) n);
    voice.render (left.data(), right.data(), n, s);
    return left;
}

// Frequency from the interpolated upward zero crossings.
double measureHz (const std::vector<float>& x)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Upward crossings, since the sine starts at zero and rises. The crossing position is
            // interpolated as in the processor test.
            const auto t = (double) (i - 1) + (double) x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    // Fewer than two crossings give 0.
    return count > 1 ? (count - 1) * fs / (last - first) : 0.0;
}

double cents (double hz, double reference) { return 1200.0 * std::log2 (hz / reference); }

vesk::ModRoute route (vesk::ModSource source, int target, int slot)
{
    return { (int) source, target, slot, 0.0f, 1, 0 };
}
} // namespace

TEST (Voice, NoteStartsIdenticallyOnTheSameVoiceFromItsOwnSeededStreams)
{
    auto s = sineSnapshot();
    // Drift, noise, a sample-and-hold LFO and two routes are enabled so that every seeded stream
    // reaches the sound.
    s.drift = 1.0f;
    s.driftVariance = 1.0f;
    s.noiseOn = true;
    s.lfo[0].shape = vesk::Lfo::Shape::sampleAndHold;
    vesk::RouteTable routes;
    routes.routes[0] = route (vesk::ModSource::random, 0, 0);
    routes.routes[1] = route (vesk::ModSource::lfo1, 1, 1);
    routes.count = 2;
    s.routes = &routes;
    s.modDepth[0] = -0.3f;
    s.modDepth[1] = 0.5f;

    auto voice = preparedVoice();
    // Note 64, voice index 5, counter 1.
    start (*voice, s, 64, 5, 1);

    // Each stream is seeded from the hash of (voice index, note, seed) and its own salt.
    const auto h = vesk::hashSeed (5, 64, 1);
    // The first uniform draw of a freshly seeded SplitMix64.
    const auto firstDraw = [] (std::uint64_t seed) { return vesk::SplitMix64 { seed }.nextUniform(); };
    EXPECT_FLOAT_EQ (voice->randomValue, 2.0f * firstDraw (vesk::hashSeed (h, 0x5A4D, 0)) - 1.0f);
    // The same -1..1 mapping, scaled by 3.
    EXPECT_FLOAT_EQ (voice->driftOffset, (2.0f * firstDraw (vesk::hashSeed (h, 0x0D21F7, 0)) - 1.0f) * 3.0f);
    for (std::uint64_t i = 0; i < 4; ++i)
    {
        // Each LFO's seed is hashed twice: first with the salt plus the LFO index, then with the
        // salt alone.
        const auto lfoSeed = vesk::hashSeed (vesk::hashSeed (h, 0x01F0 + i, 0), 0x01F0, 0);
        EXPECT_FLOAT_EQ (voice->lfo[i].held, 2.0f * firstDraw (lfoSeed) - 1.0f);
    }
    EXPECT_EQ (voice->noiseRng, vesk::hashSeed (h, 0x04015E, 0));

    const auto first = renderLeft (*voice, s, 3000);
    voice->release();
    renderLeft (*voice, s, 10000);
    ASSERT_FALSE (voice->isActive());
    // Counter 2 instead of 1, yet the 3000 samples match exactly.
    start (*voice, s, 64, 5, 2);
    EXPECT_EQ (renderLeft (*voice, s, 3000), first);

    auto other = preparedVoice();
    // Another voice index draws a different random value.
    start (*other, s, 64, 6, 3);
    EXPECT_NE (other->randomValue, voice->randomValue);
}

TEST (Voice, EmptySegmentChangesNothingAndChunksHoldAtMost32Samples)
{
    auto s = sineSnapshot();
    auto voice = preparedVoice();
    start (*voice, s);
    voice->timedGlide = 1;
    voice->glideStartPitch = 60.0;
    voice->targetPitch = 72.0;
    voice->glideDuration = 10.0;

    float dummy = 0.0f;
    // A zero-length render; the dummy sample must stay untouched.
    voice->render (&dummy, &dummy, 0, s);
    EXPECT_EQ (voice->glideElapsed, 0.0);
    EXPECT_EQ (voice->noteTime, 0.0);
    EXPECT_EQ (voice->env[0].time, 0.0);
    EXPECT_EQ (dummy, 0.0f);

    // 33 samples: a chunk of 32 and a chunk of 1; a timed glide counts 32 samples for each.
    renderLeft (*voice, s, 33);
    // The glide counts 2 × 32 samples (64 / 48000 ≈ 1.33 ms), while noteTime counts the real 33.
    EXPECT_DOUBLE_EQ (voice->glideElapsed, 2 * 32 / fs);
    EXPECT_DOUBLE_EQ (voice->noteTime, 33 / fs);
}

TEST (Voice, TimedGlideFollowsItsCurveInWholeChunks)
{
    auto s = sineSnapshot();
    for (int callLength : { 320, 8 })
    {
        SCOPED_TRACE (callLength);
        auto voice = preparedVoice();
        start (*voice, s);
        voice->timedGlide = 1;
        voice->glideStartPitch = 60.0;
        voice->targetPitch = 67.0;
        voice->glideDuration = 0.1;
        renderLeft (*voice, s, callLength);
        // Whole chunks, rounded up: 320 samples give 10 chunks and 8 samples give 1.
        const auto chunks = (callLength + 31) / 32;
        // Fraction of the glide elapsed: 320 / 48000 / 0.1 ≈ 0.0667 for 10 chunks, and 0.00667 for
        // 1.
        const auto x = chunks * 32 / fs / 0.1;
        EXPECT_NEAR (voice->pitch, 60.0 + 7.0 * (1.0 - std::exp (-4.0 * x)) / Voice::shapeNorm, 1.0e-9);
    }

    auto voice = preparedVoice();
    start (*voice, s);
    voice->timedGlide = 1;
    voice->glideStartPitch = 60.0;
    voice->targetPitch = 67.0;
    voice->glideDuration = 0.1;
    // 4832 samples are 151 chunks, one past the 150 that make up 0.1 s. The glide lands exactly on
    // 67 and ends.
    renderLeft (*voice, s, 4800 + 32);
    EXPECT_EQ (voice->pitch, 67.0);
    EXPECT_EQ (voice->timedGlide, 0);
}

TEST (Voice, LinearAndExponentialGlidesFollowTheirLaws)
{
    auto s = sineSnapshot();
    auto linear = preparedVoice();
    start (*linear, s);
    linear->pitch = 60.0;
    linear->targetPitch = 72.0;
    // 12 / (48000 × 0.1 × 0.03125) = 0.08 semitones per chunk, so 50 chunks reach 64.0.
    linear->glideRate = 12.0 / (fs * 0.1 * 0.03125);
    renderLeft (*linear, s, 32 * 50);
    EXPECT_NEAR (linear->pitch, 60.0 + 50 * linear->glideRate, 1.0e-9);
    // 151 chunks in all would make 12.08 semitones, so the pitch is clamped at 72 and the rate
    // cleared.
    renderLeft (*linear, s, 32 * 101);
    EXPECT_EQ (linear->pitch, 72.0);
    EXPECT_EQ (linear->glideRate, 0.0);

    s.glideCurve = 1;
    auto exponential = preparedVoice();
    start (*exponential, s);
    exponential->pitch = 72.0;
    exponential->targetPitch = 60.0;
    exponential->glideSeconds = 0.05;
    renderLeft (*exponential, s, 32);
    // k = exp(-128 / 2400) ≈ 0.948, so the first chunk moves about 0.62 semitones toward 60.
    const auto k = std::exp (-128.0 / (0.05 * fs));
    EXPECT_NEAR (exponential->pitch, 72.0 - 12.0 * (1.0 - k), 1.0e-9);
    // After a second, the pitch has snapped exactly onto the target.
    renderLeft (*exponential, s, 48000);
    EXPECT_EQ (exponential->pitch, 60.0);
}

TEST (Voice, PitchEnvelopeStartsAtItsFullAmountAndEndsAfterItsDecay)
{
    auto s = sineSnapshot();
    s.pEnvAmt = 12.0f;
    s.pEnvDecay = 0.04f;
    s.pEnvCurve = 0.6f;
    auto voice = preparedVoice();
    start (*voice, s);
    renderLeft (*voice, s, 32);
    // During the first chunk the envelope still holds its full 12 semitones.
    EXPECT_FLOAT_EQ (voice->shownPitch, 72.0f);
    renderLeft (*voice, s, 32);
    // (1 - 32/48000/0.04)^4.6 = 0.98333^4.6 ≈ 0.926, so the pitch is about 71.11.
    EXPECT_NEAR (voice->shownPitch, 60.0 + 12.0 * std::pow (1.0 - 32 / fs / 0.04, 6.0 * 0.6 + 1.0), 1.0e-4);
    // 1952 samples in all, past the 1920 that make up the 0.04 s decay.
    renderLeft (*voice, s, 1920 - 64 + 32);
    EXPECT_FLOAT_EQ (voice->shownPitch, 60.0f);

    // "pEnvAmt" modulated by -0.25 takes the 12 semitones away: 12 - 48 × 0.25 = 0.
    vesk::RouteTable routes;
    routes.routes[0] = route (vesk::ModSource::macro1, vesk::modtarget::pEnvAmt, 0);
    routes.count = 1;
    s.routes = &routes;
    s.macro[0] = 1.0f;
    s.modDepth[0] = -0.25f;
    // Restarts the same voice with the route applied.
    start (*voice, s);
    renderLeft (*voice, s, 32);
    EXPECT_FLOAT_EQ (voice->shownPitch, 60.0f);
}

TEST (Voice, SoundsAtThePitchOfNoteBendsTuneAndOscillatorOffset)
{
    vesk::Tuning tuning; // no table published: equal temperament
    struct Case
    {
        float oscPitch, bendSemis, masterTune, noteBend;
        double semitones; // above A4
    };
    // masterTune 50 gives half a semitone. The last case adds the oscillator's -7 and the note
    // bend's -1.5 to make -8.5.
    for (const auto c : { Case { 0, 0, 0, 0, 0 }, Case { 12, 0, 0, 0, 12 }, Case { 0, 2, 0, 0, 2 },
                          Case { 0, 0, 50, 0, 0.5 }, Case { -7, 0, 0, -1.5f, -8.5 } })
    {
        SCOPED_TRACE (c.semitones);
        auto s = sineSnapshot();
        s.osc[0].pitch = c.oscPitch;
        s.bendSemis = c.bendSemis;
        s.masterTune = c.masterTune;
        s.tuning = &tuning;
        auto voice = preparedVoice();
        start (*voice, s, 69);
        voice->noteBend = c.noteBend;
        const auto out = renderLeft (*voice, s, 12000);
        const auto expected = 440.0 * std::exp2 (c.semitones / 12.0);
        EXPECT_NEAR (cents (measureHz (out), expected), 0.0, 0.2);
        // shownPitch leaves out the oscillator offset; for example, the +12 case shows 69.
        EXPECT_NEAR (voice->shownPitch, 69.0 + c.semitones - c.oscPitch, 1.0e-4);
    }
    // Both a null tuning and equal temperament add nothing.
    EXPECT_EQ (Voice::tuningOffset (nullptr, 60, 1), 0.0);
    EXPECT_EQ (Voice::tuningOffset (&tuning, 60, 1), 0.0);
}

TEST (Voice, DriftStaysWithinNineCents)
{
    auto s = sineSnapshot();
    s.drift = 1.0f;
    s.driftVariance = 1.0f;
    double largest = 0.0;
    // Nine voices, each rendered for 1500 chunks, which is one second.
    for (int index : { 0, 17, 63 })
        for (int note : { 24, 60, 100 })
        {
            auto voice = preparedVoice();
            start (*voice, s, note, index);
            for (int chunk = 0; chunk < 1500; ++chunk)
            {
                renderLeft (*voice, s, 32);
                // Semitones × 100 gives cents.
                largest = std::max (largest, std::abs (voice->shownPitch - (float) note) * 100.0);
            }
        }
    EXPECT_LE (largest, 9.0 + 1.0e-3);
    // Above one cent, so the drift does move the pitch.
    EXPECT_GT (largest, 1.0);

    // With "drift" 0 only the note's static offset, scaled by the variance, remains.
    s.drift = 0.0f;
    s.driftVariance = 0.15f;
    auto voice = preparedVoice();
    start (*voice, s, 60, 9);
    for (int chunk = 0; chunk < 100; ++chunk)
    {
        renderLeft (*voice, s, 32);
        // Only the static offset remains, and it is scaled by the variance: 0.15 × driftOffset
        // cents.
        ASSERT_NEAR (voice->shownPitch, 60.0 + 0.15 * voice->driftOffset / 100.0, 1.0e-5);
    }
}

TEST (Voice, StolenVoiceFadesOutInFiveMillisecondsAndIsThenIdle)
{
    auto s = sineSnapshot();
    auto voice = preparedVoice();
    start (*voice, s);
    // A tenth of a second of sound before the steal.
    renderLeft (*voice, s, 4800);
    voice->stealFading = true;
    voice->fadeGain = 1.0f;
    // 1 / (48000 × 0.005) = 1/240 per sample, so the fade lasts 240 samples.
    voice->fadeStep = (float) (1.0 / (fs * 0.005));

    // 224 samples are 7 chunks; the gain is still about 16/240, so the voice stays active.
    const auto fading = renderLeft (*voice, s, 224);
    EXPECT_TRUE (voice->isActive());
    for (size_t j = 0; j < fading.size(); ++j)
        ASSERT_LE (std::abs (fading[j]), 1.0f - (float) j / 240.0f + 1.0e-3f);
    // Reaches 256 samples, past 240, so the fade ends inside this chunk and the voice resets.
    renderLeft (*voice, s, 32);
    EXPECT_FALSE (voice->isActive());
    for (const auto& e : voice->env)
    {
        EXPECT_TRUE (e.isIdle());
        EXPECT_EQ (e.value, 0.0f);
    }
    EXPECT_EQ (voice->fadeGain, 1.0f);
    EXPECT_EQ (voice->note, -1);
    EXPECT_FALSE (voice->stealFading);
}

TEST (Voice, ReleasedVoiceEndsInTheChunkWhereItsEnvelopeEnds)
{
    auto s = sineSnapshot();
    s.env[0].release = 0.01f; // 480 samples: 15 chunks
    auto voice = preparedVoice();
    start (*voice, s);
    // A second of sound before the release.
    renderLeft (*voice, s, 48000);
    voice->release();
    // 14 chunks; the envelope ends in the 15th.
    renderLeft (*voice, s, 448);
    EXPECT_TRUE (voice->isActive());
    EXPECT_EQ (voice->note, 60);
    // Covers the 15th chunk, so the voice ends and frees its note.
    renderLeft (*voice, s, 64);
    EXPECT_FALSE (voice->isActive());
    EXPECT_EQ (voice->note, -1);
    // Without the drive, the voice leaves no tail.
    EXPECT_FALSE (voice->driveTail);
}

TEST (Voice, DriveTailRingsOnWithoutANoteAndEndsWhenTheDriveIsSwitchedOff)
{
    auto s = sineSnapshot();
    s.env[0].release = 0.01f;
    s.drive.on = true;
    auto voice = preparedVoice();
    start (*voice, s);
    renderLeft (*voice, s, 4800);
    voice->release();
    renderLeft (*voice, s, 480);
    // Single samples stop at the first sample where the envelope is idle.
    while (! voice->env[0].isIdle())
        renderLeft (*voice, s, 1);
    EXPECT_TRUE (voice->driveTail);
    EXPECT_TRUE (voice->isActive());
    EXPECT_EQ (voice->note, -1);
    // The tail countdown never exceeds 0.2 s, which is 9600 samples.
    EXPECT_LE (voice->tailCountdown, (int) (0.2 * fs));

    // The drive's own ringing dies away: the tail ends once its output is quiet, within its time limit.
    int rendered = 0;
    // Capped at 0.25 s so that a tail that never ends still lets the test finish.
    while (voice->isActive() && rendered < (int) (0.25 * fs))
    {
        renderLeft (*voice, s, 32);
        rendered += 32;
    }
    EXPECT_FALSE (voice->isActive());
    // Ends within the 0.2 s limit, plus at most one chunk.
    EXPECT_LE (rendered, (int) (0.2 * fs) + 32);

    // A tail whose drive is switched off has nothing left to ring through: it ends at once.
    start (*voice, s);
    renderLeft (*voice, s, 4800);
    voice->release();
    // Advances until the envelope hands over to the tail.
    while (! voice->driveTail)
        renderLeft (*voice, s, 1);
    s.drive.on = false;
    std::vector<float> left (64, 0.0f), right (64, 0.0f);
    voice->render (left.data(), right.data(), 64, s);
    EXPECT_FALSE (voice->isActive());
    EXPECT_FALSE (voice->driveTail);
    // The switched-off tail writes nothing, and the buffers stay zero.
    EXPECT_EQ (left, std::vector<float> (64, 0.0f));
}

TEST (Voice, LegatoStartKeepsTheEnvelopesAndRetriggerStartsFromTheCurrentLevel)
{
    auto s = sineSnapshot();
    auto voice = preparedVoice();
    start (*voice, s);
    renderLeft (*voice, s, 4800);
    const auto stage = voice->env[0].stage;
    const auto time = voice->env[0].time;
    const auto level = voice->env[0].value;
    // After 0.1 s the envelope is in its decay, away from both ends.
    ASSERT_EQ (stage, Stage::decay);

    const auto lfoPhase = voice->lfo[0].phase;
    const auto driftOffset = voice->driftOffset;
    const auto randomValue = voice->randomValue;
    // The final true asks to continue the sounding note.
    voice->noteOn (64, 0.5f, 2, 0, 1, false, s, 1, true);
    EXPECT_EQ (voice->env[0].stage, stage);
    EXPECT_EQ (voice->env[0].time, time);
    EXPECT_EQ (voice->note, 64);
    // A continued note keeps its LFOs and drift; only the note's random value is drawn anew.
    EXPECT_EQ (voice->lfo[0].phase, lfoPhase);
    EXPECT_EQ (voice->driftOffset, driftOffset);
    EXPECT_NE (voice->randomValue, randomValue);

    // "Clean Legato" continues a sounding note even when the start asks for no continuation.
    s.monoClean = true;
    // Continues even though the final argument is false.
    voice->noteOn (62, 0.5f, 3, 0, 1, true, s, 1, false);
    EXPECT_EQ (voice->lfo[0].phase, lfoPhase);
    EXPECT_EQ (voice->driftOffset, driftOffset);
    s.monoClean = false;

    // A fresh start: the attack starts from the level reached, not from zero.
    voice->noteOn (65, 0.5f, 4, 0, 1, true, s, 1, false);
    EXPECT_EQ (voice->env[0].stage, Stage::attack);
    EXPECT_EQ (voice->env[0].attackFrom, level);
    EXPECT_TRUE (voice->noteStarted);
}

TEST (Voice, GlobalLfoGivesVoicesStartedApartOnePhase)
{
    auto s = sineSnapshot();
    s.lfo[0].rateHz = 1.3f;
    s.lfo[0].phase = 0.4f;
    s.lfo[0].perVoice = false;
    auto early = preparedVoice();
    s.sampleTime = 0;
    start (*early, s);
    renderLeft (*early, s, 320);

    auto late = preparedVoice();
    // The late voice starts 320 samples later. Its LFO phase is taken from that time, so it
    // matches the early voice after its 320 rendered samples.
    s.sampleTime = 320;
    start (*late, s);
    EXPECT_NEAR (late->lfo[0].phase, early->lfo[0].phase, 1.0e-9);

    s.lfo[0].perVoice = true;
    start (*late, s, 61);
    // Per voice: the LFO starts at the set phase 0.4, widened from float.
    EXPECT_EQ (late->lfo[0].phase, (double) 0.4f);
}

TEST (Voice, SourcesScaleEnvelopesByVelocityAndFadeLfosIn)
{
    auto s = sineSnapshot();
    s.lfoFade[0] = 2.0f;
    s.envVel[1] = 0.5f;
    s.heldKeys = 3;
    auto voice = preparedVoice();
    voice->noteOn (96, 0.4f, 1, 0, 1, true, s, 1, false);
    voice->lfo[0].value = 1.0f;
    voice->env[1].value = 0.8f;

    vesk::ModMatrix::Sources sources;
    // The fade-in is linear over 2 s, so 0.5 s gives 0.25; from 2 s on it holds at 1.
    for (const auto& [seconds, fade] : { std::pair { 0.0, 0.0f }, { 0.5, 0.25f }, { 2.0, 1.0f }, { 7.0, 1.0f } })
    {
        voice->noteTime = seconds;
        voice->fillSources (s, sources);
        EXPECT_FLOAT_EQ (sources[(size_t) vesk::ModSource::lfo1], fade);
    }
    // Velocity 0.4 with sensitivity 0.5 scales by 1 - 0.6 × 0.5 = 0.7, so 0.8 becomes 0.56.
    EXPECT_FLOAT_EQ (sources[(size_t) vesk::ModSource::env2], 0.8f * (1.0f - 0.6f * 0.5f));
    EXPECT_FLOAT_EQ (sources[(size_t) vesk::ModSource::note], 1.0f);
    // Three held keys give 0.375, which is 3/8.
    EXPECT_FLOAT_EQ (sources[(size_t) vesk::ModSource::gateCount], 0.375f);
}

TEST (Voice, StartAndRenderNeverAllocate)
{
    // Every oscillator, the sub, the noise, the drive, the pitch envelope and the filter FM are
    // enabled, so the render path touches them all.
    auto s = sineSnapshot();
    s.osc[1].on = true;
    s.osc[1].engine = 0;
    s.osc[1].route = 2;
    s.osc[2].on = true;
    s.osc[2].engine = 2;
    s.osc[0].ringOn = true;
    s.osc[0].fmSource = 2;
    s.subOn = true;
    s.subWave = 2;
    s.noiseOn = true;
    s.noiseFiltType = 3;
    s.noiseColor = -0.5f;
    s.drive.on = true;
    s.pEnvAmt = 5.0f;
    s.filter[0].oscFmSource = 2;
    s.filter[0].oscFmAmt = 0.5f;
    s.fltRouting = 2;
    vesk::RouteTable routes;
    for (int i = 0; i < 8; ++i)
    {
        // Sources 1 to 8 go to targets 0, 11, ..., 77, each with curve 0.3.
        routes.routes[(size_t) i] = route ((vesk::ModSource) (1 + i), i * 11, i);
        routes.routes[(size_t) i].curve = 0.3f;
        s.modDepth[(size_t) i] = 0.2f;
    }
    routes.count = 8;
    s.routes = &routes;

    auto voice = preparedVoice();
    std::vector<float> left (512), right (512);
    // The guard covers the note start, 20 blocks, the release and a 77-sample block that is not a
    // whole number of chunks.
    vesk::test::AllocationGuard guard;
    voice->noteOn (60, 0.9f, 1, 0, 1, true, s, 1, false);
    for (int block = 0; block < 20; ++block)
        voice->render (left.data(), right.data(), 512, s);
    voice->release();
    voice->render (left.data(), right.data(), 77, s);
    EXPECT_TRUE (guard.clean());
}
