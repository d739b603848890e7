// The frame clock's arithmetic with crafted voice records and hand-made times: pacing, key glows during holds,
// releases and glides, stale records, the start sweep, the output meter's ballistics and hold, the warm state.
#include "ui/editor/FrameTick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace fc = vesk::ui::frameclock;

struct Art
{
    struct Tile
    {
        float pitch, level;
    };
    std::uint64_t lastSequence = 0;
    float staleMs = 0;
    std::array<float, 61> glow {};
    std::array<bool, 61> keyDown {};
    std::vector<Tile> tiles;
    float tileSignature = 0, sweepMs = 400, sweepLevel = 0; // the sweep is over unless a test starts it
    bool baseDirty = false, compositeDirty = false;
};

struct Meter
{
    float level = 0, hold = 0, holdMs = 0;
    int drawnLevel = 0, drawnHold = 0;
};

vesk::VoiceDisplay recordWith (std::uint64_t sequence, std::initializer_list<vesk::VoiceDisplay::Entry> voices)
{
    vesk::VoiceDisplay record;
    record.sequence = sequence;
    size_t i = 0;
    for (const auto& v : voices)
        record.voices[i++] = v;
    return record;
}

vesk::VoiceDisplay::Entry held (int note, float level = 1.0f)
{
    vesk::VoiceDisplay::Entry e;
    e.active = 1;
    e.displayNote = (std::uint8_t) note;
    e.pitch = e.originPitch = (float) note;
    e.level = level;
    return e;
}

const std::function<bool (int)> noKeysDown = [] (int) { return false; };

TEST (FramePacing, FirstFrameIsNominalCloseCallbacksAreThinnedLongGapsClamp)
{
    fc::DisplayPacing pacing;
    EXPECT_FLOAT_EQ (*pacing.accept (10.0), 16.7f);
    EXPECT_FALSE (pacing.accept (10.005).has_value());
    EXPECT_FALSE (pacing.accept (10.012).has_value());
    EXPECT_NEAR (*pacing.accept (10.015625), 15.625f, 1e-3f);
    EXPECT_FLOAT_EQ (*pacing.accept (10.515625), 100.0f);
    EXPECT_NEAR (*pacing.accept (10.53125), 15.625f, 1e-3f);
}

TEST (KeyGlow, HeldNoteRisesWithTwentyFiveMillisecondsAndFallsWithNinety)
{
    Art art;
    auto record = recordWith (1, { held (60) });
    fc::advanceKeys (art, &record, noKeysDown, 25.0f);
    EXPECT_NEAR (art.glow[60 - 36], 0.65f * (1.0f - std::exp (-1.0f)), 1e-4f); // about 63 % of the target
    EXPECT_EQ (art.tiles.size(), 1u);
    EXPECT_TRUE (art.compositeDirty);

    for (std::uint64_t s = 2; s < 40; ++s)
    {
        record.sequence = s;
        fc::advanceKeys (art, &record, noKeysDown, 16.0f);
    }
    const auto top = art.glow[60 - 36];
    EXPECT_NEAR (top, 0.65f, 1e-3f);

    auto released = recordWith (40, {});
    fc::advanceKeys (art, &released, noKeysDown, 90.0f);
    EXPECT_NEAR (art.glow[60 - 36], top * std::exp (-1.0f), 1e-4f);
    EXPECT_TRUE (art.tiles.empty());
}

TEST (KeyGlow, DrivenVoicesShineBrighterAndQuietOnesAreIgnored)
{
    struct Case
    {
        float level, driveDb, expected;
    };
    const Case cases[] = {
        { 1.0f, 18.0f, 1.0f }, { 1.0f, 9.0f, 0.825f }, { 0.25f, -6.0f, 0.325f }, { 0.0015f, 0.0f, 0.0f }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        auto voice = held (48, c.level);
        voice.driveChangeDb = c.driveDb;
        Art art;
        auto record = recordWith (7, { voice });
        // A long frame settles the glow on its target.
        fc::advanceKeys (art, &record, noKeysDown, 100000.0f);
        EXPECT_NEAR (art.glow[48 - 36], c.expected, 1e-4f);
    }
}

TEST (KeyGlow, GlideHalfWaySplitsTheLightBetweenBothKeys)
{
    auto voice = held (67);
    voice.originPitch = 60.0f;
    voice.pitch = 63.5f;
    Art art;
    auto record = recordWith (3, { voice });
    fc::advanceKeys (art, &record, noKeysDown, 100000.0f);
    EXPECT_NEAR (art.glow[67 - 36], 0.325f, 1e-4f);
    EXPECT_NEAR (art.glow[60 - 36], 0.325f, 1e-4f);
    ASSERT_EQ (art.tiles.size(), 1u);
    EXPECT_FLOAT_EQ (art.tiles[0].pitch, 63.5f);
}

TEST (KeyGlow, StaleRecordsFadeOutAfterFourHundredMilliseconds)
{
    Art art;
    auto record = recordWith (5, { held (72) });
    fc::advanceKeys (art, &record, noKeysDown, 100000.0f);
    for (int i = 0; i < 24; ++i) // 384 ms of frames without a new record
        fc::advanceKeys (art, &record, noKeysDown, 16.0f);
    EXPECT_NEAR (art.glow[72 - 36], 0.65f, 1e-4f);
    for (int i = 0; i < 100; ++i)
        fc::advanceKeys (art, &record, noKeysDown, 16.0f);
    EXPECT_EQ (art.glow[72 - 36], 0.0f);
}

TEST (KeyGlow, KeyDownChangesDirtyTheBaseAndTheStartSweepPlaysOnce)
{
    Art art;
    art.sweepMs = 0;
    fc::advanceKeys (
        art, nullptr, [] (int note) { return note == 64; }, 16.7f);
    EXPECT_TRUE (art.keyDown[64 - 36]);
    EXPECT_TRUE (art.baseDirty);
    EXPECT_NEAR (art.sweepLevel, std::sin (3.14159265f * 16.7f / 400.0f) * 0.12f, 1e-5f);
    for (int i = 0; i < 30; ++i)
        fc::advanceKeys (art, nullptr, noKeysDown, 16.7f);
    EXPECT_EQ (art.sweepLevel, 0.0f);
    art.compositeDirty = false;
    EXPECT_FALSE (fc::advanceKeys (art, nullptr, noKeysDown, 16.7f));
    EXPECT_FALSE (art.compositeDirty);
}

TEST (OutputMeter, FullScaleFillsEightyEightPixelsAndTheHoldFallsAfterOneSecond)
{
    Meter meter;
    EXPECT_TRUE (fc::MeterBallistics::advance (meter, 0.0f, 0.0f));
    EXPECT_EQ (meter.drawnLevel, 88);
    EXPECT_EQ (meter.drawnHold, 88);

    // Silence: the level falls with 300 ms, the hold stays for 1000 ms...
    for (int i = 0; i < 50; ++i)
        fc::MeterBallistics::advance (meter, -100.0f, 20.0f);
    EXPECT_FLOAT_EQ (meter.hold, 1.0f);
    EXPECT_LT (meter.level, 0.05f);
    // ...then falls by 1/1500 of full scale per millisecond.
    fc::MeterBallistics::advance (meter, -100.0f, 20.0f);
    fc::MeterBallistics::advance (meter, -100.0f, 150.0f);
    EXPECT_NEAR (meter.hold, 1.0f - 170.0f / 1500.0f, 1e-4f);
}

TEST (OutputMeter, AttackIsFastAndUnchangedHeightsDoNotRepaint)
{
    Meter meter;
    fc::MeterBallistics::advance (meter, -24.0f, 10.0f);
    EXPECT_NEAR (meter.level, 0.5f * (1.0f - std::exp (-1.0f)), 1e-5f);
    Meter still;
    EXPECT_FALSE (fc::MeterBallistics::advance (still, -100.0f, 16.0f));
}

TEST (WarmState, WarmsOnTheFirstVoiceAndCoolsFifteenHundredMillisecondsAfterTheLast)
{
    fc::WarmState warm;
    EXPECT_TRUE (warm.advance (0, 16.7f)); // a fresh window turns cold on its first frame
    EXPECT_FALSE (warm.warm);
    EXPECT_TRUE (warm.advance (1, 16.7f));
    EXPECT_TRUE (warm.warm);
    EXPECT_FALSE (warm.advance (0, 1000.0f));
    EXPECT_FALSE (warm.advance (0, 499.0f));
    EXPECT_TRUE (warm.advance (0, 1.0f));
    EXPECT_FALSE (warm.warm);
}
} // namespace
