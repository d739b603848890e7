// Tests of the local tuning: the 128-key table against closed forms, refusals, and lock-free publication.
#include "sources/Tuning.h"
#include "support/AllocationGuard.h"
#include "support/FakeBlockEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using vesk::Tuning;

// Scala text for an equal division of the 1200-cent octave into steps degrees, for example 5 gives
// 240, 480, 720, 960 and 1200 cents.
juce::String equalScale (int steps)
{
    juce::String text = juce::String (steps) + "-tone equal\n" + juce::String (steps) + "\n";
    for (int k = 1; k <= steps; ++k)
        text << juce::String (1200.0 * k / steps, 9) << "\n";
    return text;
}

// Writes key-map text in header order (map size, first key, last key, middle key, reference key,
// reference frequency to seven decimals, formal octave degree), then one line per entry. A map
// size of 0 with no entries plays successive degrees key by key, as the mapped-range test shows.
juce::String keyMap (int mapSize, int first, int last, int middle, int reference, double hz, int octave,
                     const juce::StringArray& entries)
{
    juce::String text;
    text << mapSize << "\n"
         << first << "\n"
         << last << "\n"
         << middle << "\n"
         << reference << "\n"
         << juce::String (hz, 7) << "\n"
         << octave << "\n";
    for (const auto& entry : entries)
        text << entry << "\n";
    return text;
}

// Returns the published table, and records a failure when there is none. In that case it hands
// back a static all-default table, so callers can keep indexing without following a null pointer.
const Tuning::Published& tableOf (const Tuning& tuning)
{
    const auto* table = tuning.published();
    EXPECT_NE (table, nullptr);
    static const Tuning::Published none {};
    return table != nullptr ? *table : none;
}

TEST (Tuning, DefaultScaleAndKeyMapAreNeutral)
{
    Tuning::Published table;
    juce::String error;
    // buildTable is static and fills a table from a scale and a map; empty map text gives the
    // default mapping.
    ASSERT_TRUE (Tuning::buildTable (vesk::scala::defaultScale(), {}, table, error));
    for (int key = 0; key < 128; ++key)
    {
        EXPECT_NEAR (table.semitones[(size_t) key], 0.0, 1e-10);
        EXPECT_EQ (table.mapped[(size_t) key], 1);
    }
}

TEST (Tuning, OneDegreeScaleRepeatsEveryKeyAnOctaveUp)
{
    Tuning tuning;
    juce::String error;
    // The scale's one degree is 2/1, so every key step climbs a whole octave.
    ASSERT_TRUE (tuning.setLocal ("octaves\n1\n2/1\n", "octaves.scl", {}, {}, error)) << error;
    const auto& table = tableOf (tuning);
    // Key 60 + k sounds k octaves above 261.63 Hz: 12k semitones, of which k are equal temperament's.
    for (int key = 0; key < 128; ++key)
    {
        SCOPED_TRACE (key);
        // A key k steps from 60 sounds 12k semitones away, of which equal temperament supplies k,
        // so the offset is 11k. The result is clamped to ±127: key 72 gives 132, which becomes
        // 127, and key 48 gives -132, which becomes -127.
        EXPECT_NEAR (table.semitones[(size_t) key], std::clamp (11.0 * (key - 60), -127.0, 127.0), 1e-9);
    }
    EXPECT_NEAR (table.semitones[61], 11.0, 1e-9);
    EXPECT_NEAR (table.semitones[59], -11.0, 1e-9);
    EXPECT_EQ (table.semitones[72], 127.0); // 132 unclamped
}

TEST (Tuning, NineteenToneEqualScaleFollowsItsStepSize)
{
    Tuning tuning;
    juce::String error;
    ASSERT_TRUE (tuning.setLocal (equalScale (19), "19.scl", {}, {}, error)) << error;
    const auto& table = tableOf (tuning);
    for (int key = 0; key < 128; ++key)
        EXPECT_NEAR (table.semitones[(size_t) key], (key - 60) * (12.0 / 19.0 - 1.0), 1e-9);
    EXPECT_NEAR (table.semitones[61], -0.3684, 1e-4);
    EXPECT_NEAR (table.semitones[79], -7.0, 1e-9);
    // local() reports the scale's parsed degree count and its description line.
    EXPECT_EQ (tuning.local().noteCount, 19);
    EXPECT_EQ (tuning.local().description, "19-tone equal");
}

TEST (Tuning, KeysOutsideTheMappedRangeKeepEqualTemperament)
{
    Tuning tuning;
    juce::String error;
    // The map has size 0 and retunes keys 36 to 96 only, with the reference key 60 at its
    // equal-tempered frequency 440·2^(-9/12) ≈ 261.6256 Hz, so key 60 keeps offset 0.
    ASSERT_TRUE (
        tuning.setLocal (equalScale (19), "19.scl", keyMap (0, 36, 96, 60, 60, 261.6255653, 0, {}), "r.kbm", error))
        << error;
    const auto& table = tableOf (tuning);
    for (int key = 0; key < 128; ++key)
    {
        SCOPED_TRACE (key);
        // Keys outside the mapped range keep offset 0 but still play: being outside the range does
        // not silence a key.
        const bool retuned = key >= 36 && key <= 96;
        EXPECT_NEAR (table.semitones[(size_t) key], retuned ? (key - 60) * (12.0 / 19.0 - 1.0) : 0.0, 1e-6);
        EXPECT_EQ (table.mapped[(size_t) key], 1);
    }
}

TEST (Tuning, MappingPlaysDegreesFromTheMiddleKeyAndShiftsByTheFormalOctave)
{
    // A whole-tone map: key 60 + i plays degree 2i of 12-TET within each repetition of 6 keys, and
    // each repetition climbs the formal octave, degree 12. A4 stays at 440 Hz.
    Tuning tuning;
    juce::String error;
    ASSERT_TRUE (tuning.setLocal ({}, {}, keyMap (6, 0, 127, 60, 69, 440.0, 12, { "0", "2", "4", "6", "8", "10" }),
                                  "wt.kbm", error))
        << error;
    const auto& table = tableOf (tuning);
    // Key 69 is 9 keys above the middle: repetition floor(9/6) = 1 and entry 3, so its degree lies
    // 2·3 + 12 = 18 semitones above key 60's.
    const double pitch69 = 2.0 * 3 + 12.0 * 1; // key 69 = repetition 1, entry 3
    for (int key = 0; key < 128; ++key)
    {
        SCOPED_TRACE (key);
        const int fromMiddle = key - 60;
        // floor puts keys below 60 into negative repetitions, for example key 59 gives fromMiddle
        // -1, repetition -1, entry 5 and pitch 10 - 12 = -2.
        const int repetition = (int) std::floor (fromMiddle / 6.0);
        const int entry = fromMiddle - 6 * repetition;
        const double pitch = 2.0 * entry + 12.0 * repetition;
        // Key 69 sounds at 440 Hz, so a key sounds at note 69 + (pitch - pitch69), and its offset
        // is that minus the key. For key 61, pitch 2 gives 69 + 2 - 18 = 53, so the offset is -8.
        const double expected = 69.0 + (pitch - pitch69) - key;
        EXPECT_NEAR (table.semitones[(size_t) key], std::clamp (expected, -127.0, 127.0), 1e-9);
    }
    EXPECT_NEAR (table.semitones[69], 0.0, 1e-12);
}

TEST (Tuning, UnmappedKeysAreSilentAndAnUnmappedReferenceIsRefused)
{
    const juce::StringArray twelve { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" };
    auto secondUnmapped = twelve;
    secondUnmapped.set (1, "x");
    auto referenceUnmapped = twelve;
    // Entry 9 is key 69, the reference key, and a map that leaves it unmapped has no anchor
    // frequency.
    referenceUnmapped.set (9, "x");

    Tuning tuning;
    juce::String error;
    // The refusal comes with a message, and nothing is published.
    EXPECT_FALSE (tuning.setLocal ({}, {}, keyMap (12, 0, 127, 60, 69, 440.0, 12, referenceUnmapped), "k.kbm", error));
    EXPECT_EQ (error, "the reference key is unmapped");
    EXPECT_EQ (tuning.published(), nullptr);

    ASSERT_TRUE (tuning.setLocal ({}, {}, keyMap (12, 0, 127, 60, 69, 440.0, 12, secondUnmapped), "k.kbm", error));
    const auto& table = tableOf (tuning);
    for (int key = 0; key < 128; ++key)
    {
        SCOPED_TRACE (key);
        // Entry 1 is "x", so keys 61, 49, 73 and every other key a multiple of 12 from 61 are
        // silent. The test only checks for a zero remainder, so negative differences such as key 1
        // give -60 % 12 = 0 and work as well.
        const bool silent = (key - 61) % 12 == 0;
        EXPECT_EQ (table.mapped[(size_t) key], silent ? 0 : 1);
        EXPECT_NEAR (table.semitones[(size_t) key], 0.0, 1e-9);
        EXPECT_EQ (tuning.keyPlays (key), ! silent);
    }
    EXPECT_FALSE (tuning.keyPlays (49));
    EXPECT_FALSE (tuning.keyPlays (73));
    // 200 is read as 127, and (127 - 61) % 12 is 6, so that key plays.
    EXPECT_TRUE (tuning.keyPlays (200)); // clamped to 127
}

TEST (Tuning, RefusesPitchesThatAreNotFinite)
{
    // Each repetition of the map climbs 16384 periods of 16 octaves: far beyond any number.
    Tuning tuning;
    juce::String error;
    // The single degree 65536 is 16 octaves, and the formal octave is degree 16384. Key 61 alone
    // would sit 2^(16·16384) times above the reference, far past what a double can hold, so the
    // tuning is refused.
    EXPECT_FALSE (tuning.setLocal ("huge\n1\n65536\n", "h.scl", keyMap (1, 0, 127, 60, 60, 440.0, 16384, { "0" }),
                                   "h.kbm", error));
    EXPECT_EQ (error, "the tuning produces a non-finite pitch");
    EXPECT_EQ (tuning.published(), nullptr);
}

TEST (Tuning, KeepsTextsNamesAndDescription)
{
    Tuning tuning;
    juce::String error;
    // Map size 0 over keys 0 to 127, with the reference key 69 at 432 Hz and no entries.
    const auto kbm = keyMap (0, 0, 127, 60, 69, 432.0, 0, {});
    // Empty scale text means the default 12-tone scale, and the scale name passed with it is
    // dropped.
    ASSERT_TRUE (tuning.setLocal ({}, "ignored.scl", kbm, "a432.kbm", error));
    auto local = tuning.local();
    EXPECT_TRUE (local.sclText.isEmpty());
    EXPECT_TRUE (local.sclName.isEmpty());
    EXPECT_EQ (local.kbmText, kbm);
    EXPECT_EQ (local.kbmName, "a432.kbm");
    EXPECT_EQ (local.description, "12-TET");
    EXPECT_EQ (local.noteCount, 12);
    EXPECT_TRUE (tuning.hasLocal());
    // Every key shifts by 12·log2(432/440) ≈ -0.318 semitones; key 69 is checked.
    EXPECT_NEAR (tableOf (tuning).semitones[69], 12.0 * std::log2 (432.0 / 440.0), 1e-9);

    const auto longName = juce::String::repeatedString ("n", 300);
    // A name longer than 256 characters is cut to 256. Empty map text drops the map name passed
    // with it.
    ASSERT_TRUE (tuning.setLocal (equalScale (5), longName, {}, "ignored.kbm", error));
    local = tuning.local();
    EXPECT_EQ (local.sclName, longName.substring (0, 256));
    EXPECT_TRUE (local.kbmName.isEmpty());
    EXPECT_EQ (local.description, "5-tone equal");
    EXPECT_EQ (local.noteCount, 5);
}

TEST (Tuning, ARefusedFileChangesNothing)
{
    Tuning tuning;
    juce::String error;
    ASSERT_TRUE (tuning.setLocal (equalScale (19), "19.scl", {}, {}, error));
    const auto* before = tuning.published();
    const auto localBefore = tuning.local();

    struct Case
    {
        juce::String scl, kbm;
        const char* error;
    };
    // Each case fails at a different stage: a map with only four header lines, a scale count of 0,
    // a scale with fewer degrees than its count, and a one-entry map whose reference key 60 is
    // unmapped.
    const Case cases[] = {
        { equalScale (19), "0\n0\n127\n60\n", ".kbm: missing header lines" },
        { "d\n0\n", {}, ".scl: note count must be 1 to 1024" },
        { "d\n2\n100.0\n", {}, ".scl: fewer degrees than the note count" },
        { {}, keyMap (1, 0, 127, 60, 60, 440.0, 0, { "x" }), "the reference key is unmapped" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error);
        juce::String message;
        EXPECT_FALSE (tuning.setLocal (c.scl, "new.scl", c.kbm, "new.kbm", message));
        EXPECT_EQ (message, c.error);
        // A refused change leaves the very same table pointer published, along with the previous
        // texts and names.
        EXPECT_EQ (tuning.published(), before);
        const auto local = tuning.local();
        EXPECT_EQ (local.sclText, localBefore.sclText);
        EXPECT_EQ (local.sclName, "19.scl");
        EXPECT_TRUE (local.kbmName.isEmpty());
        EXPECT_EQ (local.noteCount, 19);
    }
}

TEST (Tuning, ClearingFallsBackToEqualTemperament)
{
    Tuning tuning;
    juce::String error;
    ASSERT_TRUE (tuning.setLocal (equalScale (19), "19.scl", {}, {}, error));
    // Clearing unpublishes the table, so lookups fall back to equal temperament and every key
    // plays.
    tuning.clearLocal();
    EXPECT_EQ (tuning.published(), nullptr);
    EXPECT_FALSE (tuning.hasLocal());
    const auto local = tuning.local();
    EXPECT_TRUE (local.sclText.isEmpty() && local.sclName.isEmpty() && local.kbmText.isEmpty() &&
                 local.kbmName.isEmpty() && local.description.isEmpty());
    EXPECT_EQ (local.noteCount, 0);
    EXPECT_EQ (tuning.noteOffsetSemitones (61), 0.0);
    EXPECT_TRUE (tuning.keyPlays (61));

    ASSERT_TRUE (tuning.setLocal (equalScale (19), "19.scl", {}, {}, error));
    // Setting both texts empty acts as a clear: the names given are ignored and nothing is
    // published.
    EXPECT_TRUE (tuning.setLocal ({}, "a", {}, "b", error));
    EXPECT_EQ (tuning.published(), nullptr);
    EXPECT_TRUE (tuning.local().sclName.isEmpty());
}

using vesk::test::FakeEngine;

TEST (Tuning, RetiresReplacedTablesUntilTheirBlocksCompleted)
{
    juce::String error;
    {
        // A Tuning with no counters never frees what it retires. The 5- and 7-tone tables are
        // replaced and the 19-tone one is cleared, which makes three retired tables.
        Tuning unbound; // before the engine binds: tag 0 and nothing freed
        for (int steps : { 5, 7, 19 })
            ASSERT_TRUE (unbound.setLocal (equalScale (steps), "s.scl", {}, {}, error));
        unbound.clearLocal();
        EXPECT_EQ (unbound.retiredCount(), 3u);
    }

    FakeEngine engine;
    Tuning tuning;
    // The counters shared with the fake engine tell the tuning which audio blocks have completed.
    tuning.counters = engine.counters();
    ASSERT_TRUE (tuning.setLocal (equalScale (5), "5.scl", {}, {}, error));
    const auto block = engine.beginBlock();
    const auto* playing = tuning.published();
    tuning.clearLocal();
    // The cleared table is retired rather than freed, because the block begun above may still be
    // reading it.
    EXPECT_EQ (tuning.retiredCount(), 1u);
    // In 5 equal steps a key step is 12/5 = 2.4 semitones, so key 61's offset is 1.4.
    EXPECT_NEAR (playing->semitones[61], 12.0 / 5.0 - 1.0, 1e-9); // still intact for the running block
    ASSERT_TRUE (tuning.setLocal (equalScale (7), "7.scl", {}, {}, error));
    // Nothing was published after the clear, so installing the 7-tone table retires nothing and
    // the count stays 1.
    EXPECT_EQ (tuning.retiredCount(), 1u);
    engine.endBlock (block);
    // The block has completed: the next change frees the 5-tone table and the 7-tone one it replaces,
    // which no block can hold.
    ASSERT_TRUE (tuning.setLocal (equalScale (19), "19.scl", {}, {}, error));
    EXPECT_EQ (tuning.retiredCount(), 0u);
}

TEST (Tuning, AudioThreadLookupsNeitherAllocateNorLock)
{
    Tuning tuning;
    juce::String error;
    ASSERT_TRUE (tuning.setLocal (equalScale (19), "19.scl", {}, {}, error));
    vesk::test::AllocationGuard guard;
    double sum = 0.0;
    for (int key = 0; key < 128; ++key)
        sum += tuning.noteOffsetSemitones (key) + (tuning.keyPlays (key) ? 1.0 : 0.0) + tuning.mtsNoteFrequencyHz (key);
    EXPECT_TRUE (guard.clean());
    EXPECT_TRUE (std::isfinite (sum));
}

// An audio thread reads the table at every "note" while the message thread swaps tunings; every read
// must see one whole table (a 5-, 7- or 19-tone one, or none).
TEST (Tuning, PublishesWholeTablesToAConcurrentReader)
{
    FakeEngine engine;
    Tuning tuning;
    tuning.counters = engine.counters();
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    std::thread audio (
        [&]
        {
            while (! stop.load())
            {
                // Every read of the table is bracketed by a block, so a table the reader holds is
                // not freed during its check.
                const auto block = engine.beginBlock();
                if (const auto* table = tuning.published())
                {
                    // For an n-tone table, key 61 holds one step's offset 12/n - 1. Every key must
                    // equal that times (key - 60), clamped, and a mismatch means the reader saw
                    // parts of two tables or a freed one.
                    const double step = table->semitones[61];
                    for (int key = 0; key < 128; ++key)
                    {
                        const double expected = std::clamp (step * (key - 60), -127.0, 127.0);
                        if (std::abs (table->semitones[(size_t) key] - expected) > 1e-6)
                            torn.fetch_add (1);
                    }
                }
                engine.endBlock (block);
            }
        });
    juce::String error;
    for (int i = 0; i < 300; ++i)
    {
        const int steps[] = { 5, 7, 19 };
        // Every fourth round clears, so the reader also sees no table. i % 3 cycles through the
        // 5-, 7- and 19-tone scales.
        if (i % 4 == 3)
            tuning.clearLocal();
        else
            ASSERT_TRUE (tuning.setLocal (equalScale (steps[i % 3]), "s.scl", {}, {}, error));
    }
    stop.store (true);
    audio.join();
    EXPECT_EQ (torn.load(), 0);
}
} // namespace
