// Wavetable oscillator: level choice, frames, unison layout, warps, sync sweep, hard sync, FM, silence and
// allocation.
#include "OscTestSupport.h"
#include "engine/osc/Unison.h"
#include "sources/SeedHash.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <set>

namespace
{
using vesk::OscLinks;
using vesk::Unison;
using vesk::WavetableOsc;
using Settings = vesk::WavetableOsc::Settings;
using vesk::test::twoPi;

// The fractional part in [0, 1), also for negatives: frac (-0.25) is 0.75.
double frac (double x) { return x - std::floor (x); }

// Retrigger mode 1 with seed 0 zeroes every phase, as RetriggerModesSetThePhases shows, so the
// expected waves below start at phase 0.
WavetableOsc oscFor (const vesk::Wavetable& table)
{
    WavetableOsc osc;
    osc.table = &table;
    osc.noteOn (1, 0);
    return osc;
}

Settings centred (float level = 1.0f)
{
    Settings s;
    s.level = level;
    return s;
}

// Renders in chunks of 32 by default. The FM and sibling pointers are offset by each chunk's
// start, so a chunk reads the source samples that line up with its output.
vesk::test::Stereo render (WavetableOsc& osc, int n, double increment, const Settings& s, const OscLinks& links = {},
                           bool legacy = false, int chunk = 32)
{
    return vesk::test::renderChunked (n, chunk,
                                      [&] (float* l, float* r, int len, int start)
                                      {
                                          auto piece = links;
                                          if (links.fm != nullptr)
                                              piece.fm = links.fm + start;
                                          if (links.sibling != nullptr)
                                              piece.sibling = links.sibling + start;
                                          osc.render (l, r, len, increment, s, piece, legacy);
                                      });
}
} // namespace

TEST (WavetableOsc, LevelKeepsTheMostHarmonicsThatStayBelowNyquist)
{
    // The increments grow geometrically by 7 %, from 1.0e-5 up to just under 0.7, so the sweep
    // goes past Nyquist at 0.5.
    for (double increment = 1.0e-5; increment < 0.7; increment *= 1.07)
    {
        SCOPED_TRACE (increment);
        const auto level = WavetableOsc::levelFor (increment);
        // For example, increment 0.01 leaves 50 harmonics below Nyquist.
        const auto fitting = 0.5 / increment; // harmonics below Nyquist
        ASSERT_GE (level, 0);
        ASSERT_LE (level, vesk::Wavetable::levelCount - 1);
        // The chosen level must fit below Nyquist unless it is the last one, which also has to
        // serve increments too high for any level. The level before it must not fit, so the choice
        // keeps the most harmonics that fit.
        if (level < vesk::Wavetable::levelCount - 1)
        {
            EXPECT_LE (vesk::Wavetable::harmonicLimit (level), fitting);
        }
        if (level > 0)
        {
            EXPECT_GT (vesk::Wavetable::harmonicLimit (level - 1), fitting);
        }
    }
}

TEST (WavetableOsc, SingleVoicePlaysTheTableCentredAtFullLevel)
{
    auto osc = oscFor (vesk::test::sineTable());
    auto s = centred();
    // A start phase of 0.25 offsets the sine by a quarter cycle from the first sample.
    s.phase = 0.25f;
    const auto inc = 440.0 / vesk::test::oscRate;
    const auto out = render (osc, 500, inc, s);
    for (int j = 0; j < 500; ++j)
    {
        const auto expected = std::sin (twoPi * (j * inc + 0.25));
        ASSERT_NEAR (out.left[(size_t) j], expected, 2.0e-6) << j;
        ASSERT_EQ (out.right[(size_t) j], out.left[(size_t) j]) << j;
    }
}

TEST (WavetableOsc, SecondOfTwoVoicesIsDetunedUpAndPannedRight)
{
    auto osc = oscFor (vesk::test::sineTable());
    auto s = centred (0.8f);
    s.uniCount = 2;
    s.uniDetune = 50.0f;
    s.uniSpread = 1.0f;
    s.uniBlend = 0.6f;
    const auto inc = 300.0 / vesk::test::oscRate;
    const auto upper = inc * std::exp2 (50.0 / 1200.0);
    const auto out = render (osc, 600, inc, s);
    // Each of the two voices is scaled by level / sqrt(count): 0.8 / sqrt 2 ≈ 0.566.
    const auto g = 0.8 / std::sqrt (2.0);
    for (int j = 0; j < 600; ++j)
    {
        const auto centre = std::sin (twoPi * j * inc) * g;
        ASSERT_NEAR (out.left[(size_t) j], centre, 2.0e-6) << j;
        // The centre voice at position 0 sounds in both channels. The second voice sits at
        // position 1, plays 50 cents up (300 Hz becomes about 308.8 Hz), reaches only the right
        // channel and is weighted by the blend of 0.6.
        ASSERT_NEAR (out.right[(size_t) j], centre + 0.6 * g * std::sin (twoPi * j * upper), 2.0e-6) << j;
    }
}

TEST (Unison, PositionsAlternateAroundTheCentre)
{
    // The positions alternate outward from the centre. With four voices they are 0, 0.5, -0.5 and
    // 1, so an even count ends on the right.
    const std::vector<std::vector<float>> expected {
        { 0.0f }, { 0.0f, 1.0f }, { 0.0f, 1.0f, -1.0f }, { 0.0f, 0.5f, -0.5f, 1.0f }, { 0.0f, 0.5f, -0.5f, 1.0f, -1.0f }
    };
    for (const auto& row : expected)
    {
        const auto n = (int) row.size();
        SCOPED_TRACE (n);
        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ (Unison::position (i, n), row[(size_t) i]) << i;
    }
    // The sixteen-voice layout must also stay within -1 to 1.
    for (int i = 0; i < 16; ++i)
        EXPECT_LE (std::abs (Unison::position (i, 16)), 1.0f);
}

TEST (Unison, CurveAndStacksShapeTheDetune)
{
    struct Case
    {
        int count, curve, stack;
        std::set<int> stacked;
        double stackCents;
    };
    // In cents, a voice's detune is its curved position times the detune, plus the stack interval
    // on the listed voices. Stack 1 adds 1200 and stack 2 adds 700, and stack 0 adds nothing.
    const Case cases[] = {
        { 4, 0, 1, { 1 }, 1200.0 }, { 7, 0, 1, { 1, 4 }, 1200.0 }, { 7, 1, 2, { 1, 4 }, 700.0 }, { 16, 2, 0, {}, 0.0 }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        Unison::Settings s;
        s.count = c.count;
        s.detune = 40.0f;
        s.curve = c.curve;
        s.stack = c.stack;
        for (int i = 0; i < c.count; ++i)
        {
            const auto pos = (double) Unison::position (i, c.count);
            // Curve 0 is linear; the other curves used here follow pos times |pos|, which keeps
            // the sign and bunches voices near the centre.
            const auto detunePosition = c.curve == 0 ? pos : pos * std::abs (pos);
            const auto extra = c.stacked.count (i) != 0 ? c.stackCents : 0.0;
            EXPECT_NEAR (Unison::cents (i, c.count, s), detunePosition * 40.0 + extra, 1.0e-5) << i;
        }
    }
}

TEST (WavetableOsc, FramePositionCrossfadesNeighbouringFrames)
{
    // Four constant frames, so each output sample equals the crossfade between frames at the frame
    // position.
    const auto table = vesk::test::constantTable ({ 0.0f, 1.0f, 2.0f, 4.0f });
    const auto valueAt = [] (double position)
    {
        // The position maps onto q in 0 to 3, with linear interpolation between neighbouring
        // frames. Position 0.9 gives q = 2.7 and the value 2 + 2 × 0.7 = 3.4, while position 1
        // reads the last frame exactly.
        const auto q = std::clamp (position, 0.0, 1.0) * 3.0;
        const auto a = std::min ((int) q, 3);
        const std::array<double, 4> v { 0.0, 1.0, 2.0, 4.0 };
        return a == 3 ? v[3] : v[(size_t) a] + (v[(size_t) a + 1] - v[(size_t) a]) * (q - a);
    };
    for (float position : { 0.0f, 0.2f, 0.5f, 0.9f, 1.0f })
    {
        SCOPED_TRACE (position);
        auto osc = oscFor (table);
        auto s = centred();
        s.wtPos = position;
        EXPECT_NEAR (render (osc, 40, 0.01, s).left[20], valueAt (position), 1.0e-5);

        // Table spread moves each voice's frame by half its position times the spread.
        auto spread = oscFor (table);
        s.uniCount = 3;
        s.uniSpreadMode = Unison::tableSpread;
        s.uniSpread = 0.6f;
        s.uniBlend = 0.5f;
        // With a spread of 0.6, the side voices sit at ±0.3 of the frame position and are weighted
        // by the blend of 0.5. The sum is divided by sqrt 3, and valueAt clamps, so 1.0 + 0.3
        // reads the last frame. This spread mode does not pan: left equals right.
        const auto expected =
            (valueAt (position) + 0.5 * valueAt (position + 0.3) + 0.5 * valueAt (position - 0.3)) / std::sqrt (3.0);
        const auto out = render (spread, 40, 0.01, s);
        EXPECT_NEAR (out.left[20], expected, 1.0e-5);
        EXPECT_EQ (out.left[20], out.right[20]);
    }
}

TEST (WavetableOsc, WarpsReshapeThePhase)
{
    struct Case
    {
        int mode;
        float amount;
        std::function<double (double)> shaped;
    };
    const auto sibling = std::vector<float> (512, 0.5f);
    // Each entry is the phase map the warp must apply to the sine table in legacy mode without
    // links. Quantize at 0.5 gives 34 steps, consistent with 4 at amount near 0 and 64 at 1.
    const Case cases[] = {
        { WavetableOsc::warpBend, 0.7f, [] (double p) { return p + 0.7f * std::sin (twoPi * p) / twoPi; } },
        { WavetableOsc::warpSync, 0.5f, [] (double p) { return p * 5.0; } }, // legacy: ⌊3.5⌉ + 1
        { WavetableOsc::warpPwm, 0.6f,
          [] (double p)
          {
              // The pulse width grows from 0.5 with the amount: 0.6 gives 0.77, and the first half
              // of the output cycle is stretched over that part of the input.
              const auto w = 0.5 + 0.45 * 0.6f;
              return p < w ? 0.5 * p / w : 0.5 + 0.5 * (p - w) / (1.0 - w);
          } },
        { WavetableOsc::warpFormant, 0.8f, [] (double p) { return p + 0.18 * 0.8f * std::sin (2.0 * twoPi * p); } },
        { WavetableOsc::warpMirror, 0.4f,
          [] (double p) { return p + ((p < 0.5 ? 2.0 * p : 2.0 - 2.0 * p) - p) * 0.4f; } },
        { WavetableOsc::warpQuantize, 0.5f, [] (double p) { return std::floor (p * 34.0) / 34.0; } },
        { WavetableOsc::warpFmSibling, 0.9f, [] (double p) { return p + 0.25 * 0.9f * std::sin (twoPi * p); } },
    };
    const auto inc = 1.0 / 512.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto osc = oscFor (vesk::test::sineTable());
        auto s = centred();
        s.wtWarpMode = c.mode;
        s.wtWarpAmt = c.amount;
        // Legacy is on and no links are passed, so FM Sibling takes its fallback here.
        const auto out = render (osc, 512, inc, s, {}, true);
        for (int j = 0; j < 512; ++j)
            ASSERT_NEAR (out.left[(size_t) j], std::sin (twoPi * frac (c.shaped (j * inc))), 2.0e-5) << j;
    }

    // FM Sibling follows the next oscillator's output where it is not exactly zero.
    auto osc = oscFor (vesk::test::sineTable());
    auto s = centred();
    s.wtWarpMode = WavetableOsc::warpFmSibling;
    s.wtWarpAmt = 1.0f;
    OscLinks links;
    links.sibling = sibling.data();
    // Not legacy this time. A constant sibling of 0.5 at amount 1 must give a fixed shift of 0.125
    // cycle.
    const auto out = render (osc, 512, inc, s, links);
    for (int j = 0; j < 512; ++j)
        ASSERT_NEAR (out.left[(size_t) j], std::sin (twoPi * frac (j * inc + 0.125)), 2.0e-5) << j;
}

TEST (WavetableOsc, QuantizeHoldsFourToSixtyFourStepsPerCycle)
{
    for (const auto& [amount, steps] : { std::pair { 0.0001f, 4 }, std::pair { 1.0f, 64 } })
    {
        SCOPED_TRACE (amount);
        auto osc = oscFor (vesk::test::sineTable());
        auto s = centred();
        s.wtWarpMode = WavetableOsc::warpQuantize;
        s.wtWarpAmt = amount;
        // One cycle: the value changes once per step, the wrap included.
        const auto out = render (osc, 1024, 1.0 / 1024.0, s);
        int changes = out.left.front() != out.left.back() ? 1 : 0;
        for (size_t j = 1; j < out.left.size(); ++j)
            changes += out.left[j] != out.left[j - 1] ? 1 : 0;
        EXPECT_EQ (changes, steps);
    }
}

TEST (WavetableOsc, SyncSweepPlaysWholeMultiplesAndBlendsBetweenThem)
{
    const auto inc = 50.0 / vesk::test::oscRate;
    for (float amount : { 1.0f / 7.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (amount);
        // The ratio r runs from 1 to 8. Amount 1/7 gives r = 2, a pure double, and 0.5 gives r =
        // 4.5, an equal blend of 4 and 5 times the phase.
        const auto r = 1.0 + 7.0 * amount;
        const auto k = std::floor (r);
        auto osc = oscFor (vesk::test::sineTable());
        auto s = centred();
        s.wtWarpMode = WavetableOsc::warpSync;
        s.wtWarpAmt = amount;
        const auto out = render (osc, 1000, inc, s);
        for (int j = 0; j < 1000; ++j)
        {
            const auto phi = j * inc;
            const auto low = std::sin (twoPi * frac (k * phi));
            // The upper multiple is capped at 8, so at amount 1 (r = 8) both reads are 8 times the
            // phase.
            const auto high = std::sin (twoPi * frac (std::min (k + 1.0, 8.0) * phi));
            ASSERT_NEAR (out.left[(size_t) j], low + (high - low) * (r - k), 2.0e-5) << j;
        }
    }

    // At amount 0 the warp is off and the table plays unchanged.
    auto osc = oscFor (vesk::test::sineTable());
    auto s = centred();
    s.wtWarpMode = WavetableOsc::warpSync;
    const auto out = render (osc, 300, inc, s);
    for (int j = 0; j < 300; ++j)
        ASSERT_NEAR (out.left[(size_t) j], std::sin (twoPi * j * inc), 2.0e-6);
}

TEST (WavetableOsc, HardSyncRestartsTheVoiceExactlyEveryMasterCycle)
{
    auto osc = oscFor (vesk::test::sineTable());
    const auto inc = 0.013;
    OscLinks links;
    // The master runs 128 samples per cycle, so the voice restarts from phase 0 every 128 samples,
    // and each sample repeats the one 128 earlier exactly.
    links.syncIncrement = 1.0 / 128.0;
    const auto out = render (osc, 1000, inc, centred(), links);
    for (int j = 0; j < 1000; ++j)
    {
        ASSERT_NEAR (out.left[(size_t) j], std::sin (twoPi * (j % 128) * inc), 2.0e-6) << j;
        if (j >= 128)
        {
            ASSERT_EQ (out.left[(size_t) j], out.left[(size_t) j - 128]) << j;
        }
    }
    // The last restart followed sample 895; the master has run 1000 / 128 cycles.
    EXPECT_NEAR (osc.phase[0], frac (104 * inc), 1.0e-12);
    // The master has run 1000 / 128 = 7.8125 cycles, leaving a sync phase of 0.8125.
    EXPECT_NEAR (osc.syncPhase[0], frac (1000.0 / 128.0), 1.0e-12);
}

TEST (WavetableOsc, FmShiftsThePhaseBySourceTimesIndexAndStaysBounded)
{
    const auto inc = 220.0 / vesk::test::oscRate;
    std::vector<float> source (600, 0.25f);
    source[100] = std::numeric_limits<float>::quiet_NaN(); // a broken source shifts nothing
    OscLinks links;
    links.fm = source.data();
    links.fmIndex = 1.0f;
    auto osc = oscFor (vesk::test::sineTable());
    const auto out = render (osc, 600, inc, centred(), links);
    for (int j = 0; j < 600; ++j)
        ASSERT_NEAR (out.left[(size_t) j], std::sin (twoPi * (j * inc + (j == 100 ? 0.0 : 0.25))), 2.0e-6) << j;

    // A huge index on a loud source keeps every sample finite and within the level.
    for (size_t j = 0; j < source.size(); ++j)
        source[j] = (float) (8.0 * std::sin (0.37 * (double) j));
    links.fmIndex = 2.0e4f;
    auto driven = oscFor (vesk::test::sineTable());
    auto s = centred();
    // Sixteen detuned voices, each scaled by 1 / sqrt 16, bound the sum at 4 whatever the FM does
    // to the phase.
    s.uniCount = 16;
    s.uniDetune = 40.0f;
    const auto loud = render (driven, 600, inc, s, links);
    for (int j = 0; j < 600; ++j)
    {
        ASSERT_TRUE (std::isfinite (loud.left[(size_t) j]));
        ASSERT_LE (std::abs (loud.left[(size_t) j]), 4.0f); // 16 voices at 1 / 4 each
    }
}

TEST (WavetableOsc, EcoReadsLinearly)
{
    // A saw at its full band, where the two reads differ most: around its jump.
    static const auto table = vesk::Wavetable::createInitSaw();
    const auto inc = 0.0003;
    // The expected reads use the frame of the level the oscillator chooses for this increment.
    const auto* frame = table.levels[(size_t) WavetableOsc::levelFor (inc)].data();
    for (bool eco : { true, false })
    {
        SCOPED_TRACE (eco);
        auto osc = oscFor (table);
        auto s = centred();
        s.eco = eco;
        const auto out = render (osc, 300, inc, s);
        double linearError = 0.0, cubicError = 0.0;
        for (int j = 0; j < 300; ++j)
        {
            const auto phi = frac (j * inc);
            const auto v = (double) out.left[(size_t) j];
            linearError = std::max (linearError, std::abs (v - WavetableOsc::linearRead (frame, phi)));
            cubicError = std::max (cubicError, std::abs (v - WavetableOsc::cubicRead (frame, phi)));
        }
        // Eco must match the linear read to 2.0e-5 and miss the cubic read by more than 1.0e-3.
        // Without eco the roles swap.
        EXPECT_LT (eco ? linearError : cubicError, 2.0e-5);
        EXPECT_GT (eco ? cubicError : linearError, 1.0e-3);
    }
}

TEST (WavetableOsc, RetriggerModesSetThePhases)
{
    WavetableOsc osc;
    osc.phase.fill (0.3);
    osc.syncPhase.fill (0.6);
    // Mode 0 leaves both the phases and the sync phases as they were, so the voices run on freely.
    osc.noteOn (0, 99);
    EXPECT_EQ (osc.phase[5], 0.3);
    EXPECT_EQ (osc.syncPhase[5], 0.6);

    osc.noteOn (2, 99);
    // Mode 2 draws each voice's phase from a generator seeded by the note's seed 99 through
    // hashSeed.
    vesk::SplitMix64 generator { vesk::hashSeed (99, 0x0511CE, 0) };
    for (size_t j = 0; j < 16; ++j)
        EXPECT_EQ (osc.phase[j], (double) (generator.next() >> 40) * 0x1.0p-24) << j;
    // Random retrigger still resets the sync phase to 0.
    EXPECT_EQ (osc.syncPhase[5], 0.0);

    osc.noteOn (1, 99);
    // Mode 1 sets every phase to 0.
    for (size_t j = 0; j < 16; ++j)
        EXPECT_EQ (osc.phase[j], 0.0);
}

TEST (WavetableOsc, OutputDoesNotDependOnHowCallsAreSplit)
{
    Settings s;
    s.uniCount = 11;
    s.uniDetune = 20.0f;
    s.wtPos = 0.3f;
    auto whole = oscFor (vesk::test::morphTable());
    // The copy is taken before any rendering, so both start from the same state.
    auto split = whole;
    const auto one = render (whole, 400, 0.004, s, {}, false, 400);
    // Chunks of 13 give 30 full chunks and one of 10, none of them aligned to the default 32.
    const auto pieces = render (split, 400, 0.004, s, {}, false, 13);
    EXPECT_LT (vesk::test::largestDifference (one.left, pieces.left), 1.0e-5);
}

// Three calls that must produce no sound: no table, a table with no levels, and an infinite
// increment.
TEST (WavetableOsc, MissingTableOrEmptyTableOrBadIncrementIsSilent)
{
    WavetableOsc osc;
    std::vector<float> left (64), right (64);
    osc.render (left.data(), right.data(), 64, 0.01, centred(), {}, false);
    vesk::Wavetable empty;
    osc.table = &empty;
    osc.render (left.data(), right.data(), 64, 0.01, centred(), {}, false);
    osc.table = &vesk::test::sineTable();
    osc.render (left.data(), right.data(), 64, std::numeric_limits<double>::infinity(), centred(), {}, false);
    EXPECT_EQ (vesk::test::peak (left) + vesk::test::peak (right), 0.0);
    // The first phase is still 0, so none of the three calls advanced the voice.
    EXPECT_EQ (osc.phase[0], 0.0);
}

TEST (WavetableOsc, RenderNeverAllocates)
{
    auto osc = oscFor (vesk::test::morphTable());
    Settings s;
    s.uniCount = 16;
    s.uniSpreadMode = Unison::formantSpread;
    s.uniSpread = 0.5f;
    s.wtWarpMode = WavetableOsc::warpFmSibling;
    s.wtWarpAmt = 0.5f;
    OscLinks links;
    links.fm = vesk::test::fmSource().data();
    links.fmIndex = 0.5f;
    links.sibling = vesk::test::fmSource().data();
    links.syncIncrement = 0.003;
    std::vector<float> left (200), right (200);
    // The guard covers two renders. Between them the warp switches to sync, so a change of
    // settings at run time must not allocate either.
    vesk::test::AllocationGuard guard;
    osc.render (left.data(), right.data(), 200, 0.01, s, links, false);
    s.wtWarpMode = WavetableOsc::warpSync;
    osc.render (left.data(), right.data(), 200, 0.01, s, links, false);
    EXPECT_TRUE (guard.clean());
}
