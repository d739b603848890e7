// The per-block records: what each field carries and how it is converted.
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds a whole processor so the engine reads the processor's own parameter tree, and reads the
// engine's per-voice record from whatever raw values are stored at that moment.
struct Fixture
{
    // Must stay declared before the engine reference below, because members are initialised in
    // declaration order and that reference reads this processor.
    VeskAudioProcessor processor;
    vesk::VeskEngine& engine = processor.engine;

    // Writes a raw value straight into the parameter's published value, as a host could leave it.
    void raw (const char* id, float value) { processor.parameterTree.getRawParameterValue (id)->store (value); }

    // Each call starts from a default-constructed snapshot, so any raw value written before the
    // call is what the engine converts.
    vesk::Voice::Snapshot snapshot()
    {
        vesk::Voice::Snapshot s;
        engine.fillVoiceSnapshot (s);
        return s;
    }
};
} // namespace

TEST (BlockSettings, ConvertsBySwitchIndexAndCopy)
{
    Fixture f;
    // The switch reads on only above one half: exactly 0.5 is off, 0.50001 is on, and NaN is off.
    f.raw ("subOn", 0.5f);
    EXPECT_FALSE (f.snapshot().subOn);
    f.raw ("subOn", 0.50001f);
    EXPECT_TRUE (f.snapshot().subOn);
    f.raw ("subOn", std::nanf (""));
    EXPECT_FALSE (f.snapshot().subOn);

    // Choice indices drop the fraction rather than round (2.9 gives 2), and a negative value lands
    // on 0.
    f.raw ("osc1Engine", 2.9f);
    EXPECT_EQ (f.snapshot().osc[0].engine, 2);
    f.raw ("osc1Engine", -0.5f);
    EXPECT_EQ (f.snapshot().osc[0].engine, 0);

    // The stored octave index is one below the value carried: raw 0 gives 1 and raw 1 gives 2.
    f.raw ("subOct", 0.0f);
    EXPECT_EQ (f.snapshot().subOct, 1);
    f.raw ("subOct", 1.0f);
    EXPECT_EQ (f.snapshot().subOct, 2);

    // Pitch is carried in semitones: -1 octave is -12, plus 7 semitones, plus 50 fine as 0.5,
    // gives -4.5.
    f.raw ("osc2Oct", -1.0f);
    f.raw ("osc2Semi", 7.0f);
    f.raw ("osc2Fine", 50.0f);
    EXPECT_FLOAT_EQ (f.snapshot().osc[1].pitch, -4.5f);

    f.raw ("flt2Mix", 0.3f);
    const auto s = f.snapshot();
    // The glass mix carries the same value as the filter mix, not a separate parameter.
    EXPECT_EQ (s.filter[1].glassMix, s.filter[1].mix);
    EXPECT_FLOAT_EQ (s.filter[1].mix, 0.3f);
    EXPECT_TRUE (s.filter[0].slope);
    // With no parameter touched, the first filter's slope flag is set, no sample is attached, and
    // the tuning and route pointers refer to the engine's own objects.
    EXPECT_EQ (s.osc[0].sample, nullptr);
    EXPECT_EQ (s.tuning, &f.engine.tuning);
    // Routes point at whichever route table the engine currently marks as published.
    EXPECT_EQ (s.routes, &f.engine.routeTables[(size_t) f.engine.publishedRouteIndex.load()]);
}

TEST (BlockSettings, LfoSmoothingIsCorrectedForTheSampleRate)
{
    struct Case
    {
        double rate;
        float smooth;
        bool legacy;
        float coefficient;
    };
    // The coefficient is 1 - smooth^(48000/rate): at 44100 the exponent is about 1.088. For smooth
    // 1.0 at 96000 it uses 0.95 with exponent 0.5. A negative smooth gives 1.0, and -1.0 is
    // expected both at 48000 and for a legacy engine at any rate.
    const Case cases[] = {
        { 44100.0, 0.5f, false, (float) (1.0 - std::pow (0.5, 48000.0 / 44100.0)) },
        { 48000.0, 0.5f, false, -1.0f },
        { 96000.0, 1.0f, false, (float) (1.0 - std::pow (0.95, 0.5)) },
        { 96000.0, -0.2f, false, 1.0f },
        { 44100.0, 0.5f, true, -1.0f },
    };
    for (const auto& c : cases)
    {
        // Two cases share 44100 and two share 96000, so the trace alone does not tell those pairs
        // apart.
        SCOPED_TRACE (c.rate);
        Fixture f;
        f.engine.sampleRate = c.rate;
        f.engine.engine10Legacy = c.legacy;
        f.raw ("lfo3Smooth", c.smooth);
        EXPECT_FLOAT_EQ (f.snapshot().lfo[2].smoothCoef, c.coefficient);
    }
    // Checks the first case's arithmetic: 1 - 0.5^1.0884 is about 0.5297.
    EXPECT_NEAR ((1.0 - std::pow (0.5, 48000.0 / 44100.0)), 0.5297, 1.0e-4);
}

TEST (BlockSettings, LegacyFlagsAreCarriedAndInvertedWhereTheyNameCurrentBehaviour)
{
    Fixture f;
    vesk::VoiceManager::Globals globals;
    vesk::FxRack::Settings rack;
    f.engine.fillGlobals (globals);
    // Quality level 1 and 120 BPM; only the legacy fields of the rack matter here.
    f.engine.fillFxSettings (rack, 1, 120.0);
    EXPECT_TRUE (globals.fadeSteal);
    EXPECT_EQ (globals.chordGlideVersion, 1);
    EXPECT_TRUE (rack.modern);
    EXPECT_TRUE (f.snapshot().filter[0].modern);
    EXPECT_FALSE (rack.satMixLegacy);

    // The flags are set together, so this test shows each carried field flipping but not which
    // flag drives it.
    f.engine.engineLegacy = true;
    f.engine.chordGlideLegacy = true;
    f.engine.satMixLegacy = true;
    f.engine.engine10Legacy = true;
    f.engine.fillGlobals (globals);
    f.engine.fillFxSettings (rack, 1, 120.0);
    EXPECT_FALSE (globals.fadeSteal);
    EXPECT_EQ (globals.chordGlideVersion, 0);
    EXPECT_FALSE (rack.modern);
    EXPECT_FALSE (f.snapshot().filter[1].modern);
    EXPECT_TRUE (rack.satMixLegacy);
    EXPECT_TRUE (rack.engine10Legacy);
    EXPECT_TRUE (f.snapshot().engine10Legacy);
}

TEST (BlockSettings, StoredEffectOrderReplacesOnlyItsPositions)
{
    Fixture f;
    // Only positions 0 and 3 are stored; the other seven keep their default order, as the expected
    // array shows.
    f.engine.fxOrder[0] = 3;
    f.engine.fxOrder[3] = 0;
    vesk::FxRack::Settings rack;
    f.engine.fillFxSettings (rack, 1, 120.0);
    EXPECT_EQ (rack.order, (std::array<int, 9> { 3, 1, 2, 0, 4, 5, 6, 7, 8 }));
    f.raw ("fxChoOn", 1.0f);
    f.engine.fillFxSettings (rack, 1, 97.0);
    // With the order swapped, switching chorus on shows in enabled[3] while enabled[0] stays off.
    // The tempo argument is copied into the rack unchanged.
    EXPECT_TRUE (rack.enabled[3]);
    EXPECT_FALSE (rack.enabled[0]);
    EXPECT_EQ (rack.bpm, 97.0);
}

TEST (BlockSettings, RackQualityKeepsOnlyTheThreeLevels)
{
    Fixture f;
    vesk::FxRack::Settings rack;
    // The same rack is refilled on each pass, so each fill must overwrite quality. Out-of-range 3
    // and -1 both become 1.
    for (auto [quality, expected] : { std::pair { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 1 }, { -1, 1 } })
    {
        f.engine.fillFxSettings (rack, quality, 120.0);
        EXPECT_EQ (rack.quality, expected) << quality;
    }
}

TEST (BlockSettings, EffectiveQualityFollowsTheGovernorAndOffline)
{
    Fixture f;
    struct Case
    {
        float quality;
        int level;
        bool offline;
        int expected;
    };
    // Governor level 0 keeps the raw quality. Level 1 turns 2 into 1 and leaves 0 at 0. Levels 2
    // and 3 give 0. Offline rendering gives 2 whatever the quality and level.
    for (const auto& c :
         { Case { 2, 0, false, 2 }, Case { 2, 1, false, 1 }, Case { 0, 1, false, 0 }, Case { 2, 2, false, 0 },
           Case { 1, 3, false, 0 }, Case { 0, 3, true, 2 }, Case { 1, 0, true, 2 } })
    {
        // One fixture serves every case, so each case overwrites both inputs first.
        f.raw ("quality", c.quality);
        f.engine.governorLevel = c.level;
        EXPECT_EQ (f.engine.effectiveQuality (c.offline), c.expected)
            << c.quality << " " << c.level << " " << c.offline;
    }
}
