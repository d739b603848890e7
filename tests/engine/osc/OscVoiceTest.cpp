// The oscillators inside a voice: routing to the filter buses, FM, ring modulation and hard sync between
// oscillators, Eco's unison halving, frozen phases, the sub's pitch and the audio path's allocation.
#include "OscTestSupport.h"
#include "engine/SignalMeasure.h"
#include "engine/Voice.h"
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
using vesk::test::fs;

using vesk::test::preparedVoice;

// Oscillator 1 a pure analog sine at full level, no drift, envelope at once at full level.
Snapshot steadySineSnapshot()
{
    // Every oscillator gets the same engine, shape, level and retrigger, so a test that only
    // switches another one on gets the same steady tone from it. Only oscillator 1 is on here.
    Snapshot s;
    for (auto& o : s.osc)
    {
        o.engine = 1;
        o.anaShape = 0.0f;
        o.level = 1.0f;
        o.retrig = 1;
    }
    s.osc[0].on = true;
    // Drift and its variance are zeroed so that two voices given the same snapshot render the same
    // samples; the EXPECT_EQ comparisons of whole buffers below depend on that.
    s.drift = 0.0f;
    s.driftVariance = 0.0f;
    s.env[0].attack = 0.0f;
    // With attack 0, sustain 1 and no velocity amount, a settled full-scale sine has an RMS of
    // sqrt(0.5) ≈ 0.707, the level the tests below expect.
    s.env[0].sustain = 1.0f;
    s.envVel[0] = 0.0f;
    return s;
}

vesk::test::Stereo play (const Snapshot& s, int note, int n)
{
    // A fresh voice on each call, so no phase or envelope state carries from one render into the
    // next.
    auto voice = preparedVoice();
    voice->noteOn (note, 1.0f, 1, 0, 7, true, s, 1, false);
    // Both the current and the target pitch are set to the note, so the render begins at the note
    // itself.
    voice->pitch = voice->targetPitch = note;
    vesk::test::Stereo out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    // Unlike renderChunked, all n samples go through a single render call.
    voice->render (out.left.data(), out.right.data(), n, s);
    return out;
}

// Period in samples: the lag of the largest normalised autocorrelation within the range.
int periodOf (const std::vector<float>& x, int start, int minLag, int maxLag)
{
    // bestScore starts below -1, the lowest a normalised correlation can reach, so the first lag
    // is always taken at first; the strict comparison keeps the shortest lag on ties.
    int best = minLag;
    double bestScore = -2.0;
    // Every lag is scored over the same window of count samples from start, which keeps i + lag
    // inside the buffer: 9600 samples from 2000 with maxLag 250 give 7350.
    const auto count = (int) x.size() - start - maxLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = start; i < start + count; ++i)
        {
            xy += (double) x[(size_t) i] * x[(size_t) (i + lag)];
            xx += (double) x[(size_t) i] * x[(size_t) i];
            yy += (double) x[(size_t) (i + lag)] * x[(size_t) (i + lag)];
        }
        // The tiny constant keeps an all-zero window from dividing by zero; a silent signal then
        // scores 0.
        const auto score = xy / std::sqrt (xx * yy + 1.0e-30);
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

// Note number to frequency, with note 69 at 440 Hz: note 57 gives 220 Hz.
double hz (double note) { return 440.0 * std::exp2 ((note - 69.0) / 12.0); }
} // namespace

TEST (OscVoice, RoutesEachOscillatorToItsBuses)
{
    // Two set-ups tell the four routes apart. Split, both filters off, balance fully left: the left output is
    // bus 1 plus direct, the right output all three buses. Parallel, filter 1 a low-pass far below the note:
    // whatever reaches bus 1 is gone.
    struct Case
    {
        int route;
        double splitLeft, splitRight, parallel;
    };
    // Read against the comment above: route 0 reaches only bus 1 (gone in parallel), route 1 only
    // bus 2 (absent on the left), route 2 both filter buses (summing to 2 on the right), route 3
    // one heard on both sides and untouched by filter 1.
    const Case cases[] = { { 0, 1.0, 1.0, 0.0 }, { 1, 0.0, 1.0, 1.0 }, { 2, 1.0, 2.0, 1.0 }, { 3, 1.0, 1.0, 1.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.route);
        auto s = steadySineSnapshot();
        s.osc[0].route = c.route;
        s.filter[0].on = s.filter[1].on = false;
        s.fltRouting = 2;
        s.fltBalance = -1.0f;
        const auto split = play (s, 81, 4800);
        // unit is the RMS of a full-scale sine; measuring only the second half of the 4800 samples
        // skips the start.
        const auto unit = std::sqrt (0.5);
        EXPECT_NEAR (vesk::test::rms (split.left, 2400, 4800), c.splitLeft * unit, 0.01);
        EXPECT_NEAR (vesk::test::rms (split.right, 2400, 4800), c.splitRight * unit, 0.01);

        s.fltRouting = 1;
        s.filter[0].on = true;
        // Note 81 is 880 Hz, so a 20 Hz low-pass removes it from bus 1 almost entirely.
        s.filter[0].cutoff = 20.0f;
        const auto parallel = play (s, 81, 4800);
        EXPECT_NEAR (vesk::test::rms (parallel.left, 2400, 4800), c.parallel * unit, 0.01);
    }
}

TEST (OscVoice, PanAppliesAfterTheMonoOutput)
{
    auto s = steadySineSnapshot();
    // Pan 0.5 is expected to halve the left (0.354 RMS) and leave the right at full level (0.707).
    s.osc[0].pan = 0.5f;
    s.filter[0].on = s.filter[1].on = false;
    const auto out = play (s, 81, 4800);
    EXPECT_NEAR (vesk::test::rms (out.left, 2400, 4800), 0.5 * std::sqrt (0.5), 0.005);
    EXPECT_NEAR (vesk::test::rms (out.right, 2400, 4800), std::sqrt (0.5), 0.005);
}

TEST (OscVoice, FmNeedsAHigherNumberedSourceAndRingNeedsASoundingOne)
{
    auto plain = steadySineSnapshot();
    plain.osc[2].pitch = 7.0f; // oscillator 3, on or off per case
    const auto reference = play (plain, 69, 2000);

    // Oscillator 3 taking FM from oscillator 1: a lower number, so nothing changes.
    auto backwards = plain;
    backwards.osc[2].fmSource = 1;
    backwards.osc[2].fmAmt = 1.0f;
    // Whole-buffer equality: the ignored FM must leave the output bit-identical, not merely close.
    EXPECT_EQ (play (backwards, 69, 2000).left, reference.left);

    // Oscillator 1 taking FM from oscillator 3: changes only while oscillator 3 is on.
    auto forwards = plain;
    forwards.osc[0].fmSource = 3;
    forwards.osc[0].fmAmt = 0.5f;
    EXPECT_EQ (play (forwards, 69, 2000).left, reference.left);
    forwards.osc[2].on = true;
    forwards.osc[2].route = 3;
    forwards.osc[2].level = 0.0f; // on but silent: FM runs from zeros
    EXPECT_EQ (play (forwards, 69, 2000).left, reference.left);
    forwards.osc[2].level = 1.0f;
    forwards.osc[2].on = true;
    auto withSource = forwards;
    // The comparison is with the same set-up at FM amount 0, so a difference above 0.1 comes from
    // the modulation and not from oscillator 3's own sound.
    withSource.osc[0].fmAmt = 0.0f;
    EXPECT_GT (vesk::test::largestDifference (play (forwards, 69, 2000).left, play (withSource, 69, 2000).left), 0.1);

    // Ring modulation from a source that is off silences the target.
    auto ring = plain;
    ring.osc[0].fmSource = 2;
    ring.osc[0].ringOn = true;
    // The expected peak is exactly 0, not merely small.
    EXPECT_EQ (vesk::test::peak (play (ring, 69, 2000).left), 0.0);
    ring.osc[1].on = true;
    ring.osc[1].route = 3;
    ring.osc[1].level = 1.0f;
    EXPECT_GT (vesk::test::peak (play (ring, 69, 2000).left), 0.3);
}

TEST (OscVoice, HardSyncRepeatsAtTheNextOscillatorsPitchWhetherItSoundsOrNot)
{
    for (int engine : { 0, 1 })
    {
        SCOPED_TRACE (engine);
        auto s = steadySineSnapshot();
        s.osc[0].engine = engine;
        s.osc[0].anaShape = 2.0f / 3.0f;
        s.osc[0].pitch = 5.0f;
        s.osc[0].syncOn = true;
        s.osc[1].pitch = -12.0f; // the master, off
        const auto out = play (s, 69, 9600);
        // The master sits at 69 − 12 = note 57, 220 Hz, so about 218.2 samples a cycle. Oscillator
        // 1 alone would be note 74, about 587 Hz or 81.7 samples, also inside the searched
        // 60..250, so finding 218 shows the restarts.
        const auto masterPeriod = fs / hz (57.0);
        EXPECT_NEAR (periodOf (out.left, 2000, 60, 250), masterPeriod, 1.0);
    }
}

TEST (OscVoice, HeavyCrossModulationStaysFiniteAndBounded)
{
    auto s = steadySineSnapshot();
    for (int k = 0; k < 3; ++k)
    {
        auto& o = s.osc[(size_t) k];
        o.on = true;
        o.engine = k == 1 ? 1 : 0;
        o.uniCount = 16;
        o.uniDetune = 60.0f;
        o.pitch = 12.0f * (float) k;
        // Oscillator 1 takes FM from 2, oscillator 2 from 3 and oscillator 3 from none, so every
        // source has a higher number than its target.
        o.fmSource = k + 2 <= 3 ? k + 2 : 0;
        o.fmAmt = 1.0f;
        o.syncOn = true;
        o.wtWarpMode = vesk::WavetableOsc::warpFmSibling;
        o.wtWarpAmt = 1.0f;
    }
    s.osc[0].ringOn = true;
    // Note 100 with the oscillators 0, 12 and 24 semitones up, each with 16 detuned unison voices,
    // gives very high pitches.
    const auto out = play (s, 100, 48000);
    for (size_t j = 0; j < out.left.size(); ++j)
    {
        ASSERT_TRUE (std::isfinite (out.left[j]) && std::isfinite (out.right[j])) << j;
        // 50 is a loose bound: the check is for blow-up, not for a level.
        ASSERT_LT (std::abs (out.left[j]), 50.0f) << j;
    }
}

TEST (OscVoice, EcoHalvesTheUnisonCountRoundingUp)
{
    auto s = steadySineSnapshot();
    s.quality = 0;
    s.osc[0].engine = 0;
    s.osc[0].uniDetune = 30.0f;
    const auto withCount = [&] (int count)
    {
        auto c = s;
        c.osc[0].uniCount = count;
        return play (c, 60, 1000).left;
    };
    // Halving and rounding up: 5 and 6 both become 3, 4 becomes 2 and so differs from 5, and 1 and
    // 2 both become 1.
    EXPECT_EQ (withCount (5), withCount (6));
    EXPECT_NE (withCount (4), withCount (5));
    EXPECT_EQ (withCount (1), withCount (2));
}

TEST (OscVoice, SilentOscillatorKeepsItsPhases)
{
    auto s = steadySineSnapshot();
    auto voice = preparedVoice();
    voice->noteOn (60, 1.0f, 1, 0, 7, true, s, 1, false);
    std::vector<float> left (64), right (64);
    voice->render (left.data(), right.data(), 64, s);
    // The first phase entry must have moved after 64 samples, or the equality below would prove
    // nothing.
    const auto phase = voice->analogOsc[0].phase[0];
    EXPECT_GT (phase, 0.0);
    s.osc[0].level = 0.0001f;
    voice->render (left.data(), right.data(), 64, s);
    // Exact equality: at level 0.0001 the phase is expected not to advance at all.
    EXPECT_EQ (voice->analogOsc[0].phase[0], phase);
}

TEST (OscVoice, SubFollowsTheVoiceNotTheOscillatorOctaves)
{
    auto s = steadySineSnapshot();
    // Oscillator 1 is off and two octaves up; the sub is expected at 220 Hz for note 69 (48000 /
    // 220 ≈ 218.2 samples a cycle), an octave below the voice note regardless of the oscillator's
    // pitch.
    s.osc[0].pitch = 24.0f;
    s.osc[0].on = false;
    s.subOn = true;
    s.subLevel = 1.0f;
    s.filter[0].on = false;
    const auto out = play (s, 69, 9600);
    EXPECT_NEAR (vesk::test::rms (out.left, 4800, 9600), std::sqrt (0.5), 0.01);
    EXPECT_NEAR (periodOf (out.left, 1000, 150, 300), fs / 220.0, 1.0);
}

TEST (OscVoice, RenderWithEveryEngineNeverAllocates)
{
    vesk::SampleData sample;
    // Two channels with only channel 0 written; the 200..3000 loop gives the playback a region to
    // wrap inside.
    sample.buffer.setSize (2, 4000);
    for (int i = 0; i < 4000; ++i)
        sample.buffer.setSample (0, i, (float) std::sin (0.05 * i));
    sample.loopStart = 200;
    sample.loopEnd = 3000;
    auto s = steadySineSnapshot();
    for (int k = 0; k < 3; ++k)
    {
        auto& o = s.osc[(size_t) k];
        o.on = true;
        o.engine = k;
        o.uniCount = 16;
        o.fmSource = k + 2 <= 3 ? k + 2 : 0;
        o.fmAmt = 0.3f;
        o.syncOn = k == 0;
        o.smpLoop = 2;
        o.sample = &sample;
    }
    s.subOn = s.noiseOn = true;
    s.noiseFiltType = 3;
    s.quality = 2;
    auto voice = preparedVoice();
    std::vector<float> left (512), right (512);
    // The guard is created after the voice and the buffers exist, so only noteOn and render are
    // counted.
    vesk::test::AllocationGuard guard;
    voice->noteOn (48, 1.0f, 1, 0, 7, true, s, 1, false);
    voice->render (left.data(), right.data(), 512, s);
    EXPECT_TRUE (guard.clean());
}
