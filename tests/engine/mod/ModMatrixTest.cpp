// Modulation matrix: polarity, curves, depth routes, skipped routes, unlimited sums and each target's rule.
#include "engine/mod/ModMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vesk::ModMatrix;
using vesk::ModSource;
namespace mt = vesk::modtarget;

// Holds one voice's route table, per-slot depths, source values and output sums. route appends a
// route and sets the depth of the slot it names.
struct Matrix
{
    vesk::RouteTable table;
    std::array<float, vesk::numModSlots> depth {};
    ModMatrix::Sources sources {};
    ModMatrix::Sums sums;

    void route (ModSource source, int target, int slot, float slotDepth, bool bipolar = true, float curve = 0.0f,
                bool mute = false)
    {
        table.routes[(size_t) table.count++] = {
            (int) source, target, slot, curve, (std::uint8_t) (bipolar ? 1 : 0), (std::uint8_t) (mute ? 1 : 0)
        };
        depth[(size_t) slot] = slotDepth;
    }

    void set (ModSource source, float value) { sources[(size_t) source] = value; }
    const ModMatrix::Sums& evaluate()
    {
        ModMatrix::evaluate (&table, depth, sources, sums);
        return sums;
    }
};
} // namespace

TEST (ModMatrix, PolarityMovesSourcesToTheRoutesRange)
{
    struct Case
    {
        ModSource source;
        bool bipolar;
        float in, out;
    };
    for (const auto c :
         { Case { ModSource::lfo1, false, -1.0f, 0.0f }, Case { ModSource::lfo1, false, 0.5f, 0.75f },
           Case { ModSource::lfo1, true, -0.5f, -0.5f }, Case { ModSource::velocity, true, 0.25f, -0.5f },
           Case { ModSource::velocity, false, 0.25f, 0.25f }, Case { ModSource::pitchWheel, false, 1.0f, 1.0f },
           Case { ModSource::env2, true, 1.0f, 1.0f } })
    {
        SCOPED_TRACE ((int) c.source);
        // A unipolar route maps a bipolar source from −1..1 onto 0..1: (0.5 + 1) / 2 = 0.75. A
        // bipolar route maps a unipolar source onto −1..1: 2 × 0.25 − 1 = −0.5. An input of 1 maps
        // to 1 either way.
        EXPECT_FLOAT_EQ (ModMatrix::routeValue (c.in, (int) c.source, c.bipolar, 0.0f), c.out);
    }
}

TEST (ModMatrix, CurvesBendTowardsOrAwayFromTheExtremesKeepingTheSign)
{
    // Curve 0.5 gives an exponent of 2^−1 = 0.5, applied to the magnitude: √0.25 = 0.5, with the
    // sign kept.
    EXPECT_FLOAT_EQ (ModMatrix::routeValue (-0.25f, (int) ModSource::lfo1, true, 0.5f), -0.5f);
    for (float curve : { -1.0f, -0.3f, 0.3f, 1.0f })
        for (float x : { -0.8f, -0.1f, 0.2f, 0.9f })
        {
            SCOPED_TRACE (testing::Message() << curve << " " << x);
            const auto expected = std::copysign (std::pow (std::abs (x), std::exp2 (-2.0f * curve)), x);
            EXPECT_NEAR (ModMatrix::routeValue (x, (int) ModSource::random, true, curve), expected, 1.0e-6f);
        }
}

TEST (ModMatrix, DepthRoutesOffsetUnmodulatedDepthsWithoutChaining)
{
    for (float wheel : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (wheel);
        Matrix m;
        m.set (ModSource::macro1, 1.0f);
        m.set (ModSource::macro2, 1.0f);
        m.set (ModSource::modWheel, wheel);
        m.route (ModSource::macro1, 0, 0, 0.5f, false);                   // slot 0 on osc1Level
        m.route (ModSource::modWheel, mt::depthBase + 0, 1, 1.0f, false); // mod1Depth
        m.route (ModSource::macro2, mt::depthBase + 1, 2, 1.0f, false);   // mod2Depth: must not chain
        const auto& sums = m.evaluate();
        // 0.5 + the wheel, limited to 1.
        EXPECT_FLOAT_EQ (sums[0], wheel > 0.0f ? 1.0f : 0.5f);
        // depthOffset[0] carries the wheel alone. If macro2's route raised slot 1's depth to 2
        // before slot 1 was applied, it would read 2 with the wheel up.
        EXPECT_FLOAT_EQ (sums.depthOffset[0], wheel);
    }
}

TEST (ModMatrix, SkippedRoutesContributeNothingAndSumsAreNotLimited)
{
    Matrix m;
    m.set (ModSource::macro1, 1.0f);
    m.route (ModSource::macro1, 5, 0, 1.0f, false);
    m.route (ModSource::macro1, 5, 1, 1.0f, false);
    m.route (ModSource::macro1, 5, 2, 0.0f, false);             // zero depth, zero offset
    m.route (ModSource::macro1, 5, 3, 1.0f, false, 0.0f, true); // muted
    m.route (ModSource::none, 5, 4, 1.0f, false);               // no source
    m.route (ModSource::macro1, -1, 5, 1.0f, false);            // no target
    // Only the first two routes count, 1 + 1 = 2, and the sum is not held at 1. Zero depth with no
    // offset, a mute, ModSource::none and target −1 each add nothing.
    EXPECT_FLOAT_EQ (m.evaluate()[5], 2.0f);

    ModMatrix::Sums sums;
    sums.target.fill (3.0f);
    // A null table still clears the sums, overwriting the 3 placed in them beforehand.
    ModMatrix::evaluate (nullptr, m.depth, m.sources, sums);
    EXPECT_EQ (sums[5], 0.0f);
    m.table.count = 0;
    EXPECT_EQ (m.evaluate()[5], 0.0f);
}

TEST (ModMatrix, EachTargetActsInItsOwnUnitAndLimit)
{
    ModMatrix::Sums sums;
    const auto osc2 = mt::oscBase + mt::oscFieldCount;
    sums.target[(size_t) osc2 + 0] = 2.0f;  // level
    sums.target[(size_t) osc2 + 1] = -0.5f; // pan
    sums.target[(size_t) osc2 + 2] = 0.5f;  // pitch: 18 semitones
    sums.target[(size_t) osc2 + 3] = 0.25f; // fine: a quarter semitone
    sums.target[(size_t) osc2 + 5] = 0.3f;  // warp
    sums.target[(size_t) osc2 + 6] = 1.5f;  // unison detune, cents
    sums.target[(size_t) osc2 + 9] = -1.0f; // pulse width
    vesk::VoiceSnapshot::OscSettings osc;
    osc.level = 0.5f;
    osc.pan = -0.8f;
    osc.pitch = 12.0f;
    osc.uniDetune = 40.0f;
    osc.wtWarpAmt = 0.2f;
    // Index 1 reads the second oscillator's block of oscFieldCount targets. Level 0.5 + 2 is held
    // at 1 and pan −0.8 − 0.5 at −1. Pitch gains 36 semitones per unit and fine 1. Detune stops at
    // 100 and pulse width at 0.01.
    const auto o = ModMatrix::oscSettings (osc, sums, 1, false);
    EXPECT_EQ (o.level, 1.0f);
    EXPECT_EQ (o.pan, -1.0f);
    EXPECT_FLOAT_EQ (o.pitch, 12.0f + 18.0f + 0.25f);
    EXPECT_FLOAT_EQ (o.wtWarpAmt, 0.5f);
    EXPECT_EQ (o.uniDetune, 100.0f);
    EXPECT_EQ (o.anaPw, 0.01f);
    // With the last argument true, the warp keeps its base 0.2. Oscillator 0's targets are all
    // zero, so its level is unchanged.
    EXPECT_FLOAT_EQ (ModMatrix::oscSettings (osc, sums, 1, true).wtWarpAmt, 0.2f);
    EXPECT_EQ (ModMatrix::oscSettings (osc, sums, 0, false).level, 0.5f);

    const auto flt2 = mt::filterBase + mt::filterFieldCount;
    sums.target[(size_t) flt2 + 0] = 0.2f;  // cutoff: one octave
    sums.target[(size_t) flt2 + 3] = 0.5f;  // drive: 12 dB
    sums.target[(size_t) flt2 + 4] = -0.3f; // mix
    vesk::FilterSlot::Settings filter;
    filter.cutoff = 1000.0f;
    filter.drive = 20.0f;
    filter.mix = 1.0f;
    filter.glassMix = 1.0f;
    // Cutoff moves 5 octaves per unit, so 0.2 doubles 1000 Hz. Drive 20 + 12 = 32 dB comes back as
    // 24, its ceiling here. The mix target lowers both mix and glassMix by 0.3.
    const auto f = ModMatrix::filterSettings (filter, sums, 1, false);
    EXPECT_FLOAT_EQ (f.cutoff, 2000.0f);
    EXPECT_EQ (f.drive, 24.0f);
    EXPECT_FLOAT_EQ (f.mix, 0.7f);
    EXPECT_FLOAT_EQ (f.glassMix, 0.7f);
    EXPECT_EQ (ModMatrix::filterSettings (filter, sums, 1, true).glassMix, 1.0f);

    const auto env3 = mt::envBase + 2 * mt::envStageCount;
    sums.target[(size_t) env3 + 0] = 1.0f;   // attack × 16
    sums.target[(size_t) env3 + 1] = -0.25f; // decay / 2
    sums.target[(size_t) env3 + 2] = 0.5f;   // sustain
    sums.target[(size_t) env3 + 3] = -1.0f;  // release / 16
    vesk::VoiceSnapshot::EnvSettings env;
    // Times scale by 16 to the power of the target, so 16^−0.25 = 0.5. Sustain adds its target and
    // is held at 1.
    const auto e = ModMatrix::envSettings (env, sums, 2);
    EXPECT_FLOAT_EQ (e.attack, env.attack * 16.0f);
    EXPECT_FLOAT_EQ (e.decay, env.decay * 0.5f);
    EXPECT_EQ (e.sustain, 1.0f);
    EXPECT_FLOAT_EQ (e.release, env.release / 16.0f);

    sums.target[(size_t) mt::drvDrive] = 0.25f; // 9 dB
    sums.target[(size_t) mt::drvMix] = -2.0f;
    vesk::BassDrive::Settings drive;
    drive.drive = 30.0f;
    // Drive gains 36 dB per unit, 0.25 giving 9, and 30 + 9 = 39 is held at 36. A mix target of −2
    // is held at 0.
    const auto d = ModMatrix::driveSettings (drive, sums);
    EXPECT_EQ (d.drive, 36.0f);
    EXPECT_EQ (d.mix, 0.0f);
}
