// Chord glide and strum: gathering, pairing, voice re-use, the memory windows, jitter, pedal release
// and the bounds of late notes, under the current and the legacy rule.
#include "VoiceManagerRig.h"
#include "sources/SeedHash.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vesk::Envelope;
using vesk::VoiceManager;
using vesk::test::VoiceManagerRig;

struct ChordRig : VoiceManagerRig
{
    explicit ChordRig (int version = 1)
    {
        globals.polyGlide = true;
        globals.glideTime = 0.2f;
        globals.chordGlideVersion = version;
        globals.polyMax = 32;
    }

    void press (std::initializer_list<int> notes)
    {
        for (auto note : notes)
            noteOn (note);
    }
    void lift (std::initializer_list<int> notes)
    {
        for (auto note : notes)
            noteOff (note);
    }
    /** Plays the chord at one offset and renders past it, which starts it. */
    void chord (std::initializer_list<int> notes)
    {
        press (notes);
        advance (32);
    }

    // The glide length a timed chord glide gets on this voice for its current start.
    double jitteredSeconds (int index, double seconds)
    {
        const auto h = vesk::hashSeed ((std::uint64_t) index + 119, voice (index).startCounter, vm.seed);
        return std::max (seconds * (1.0 + 0.12 * ((double) (h % 2001) / 1000.0 - 1.0)), 0.001);
    }
};
} // namespace

TEST (ChordGlide, NotesAtOneOffsetStartTogetherWhenTheChordCommits)
{
    ChordRig r;
    r.press ({ 64, 60, 67 });
    EXPECT_TRUE (r.vm.gathering);
    EXPECT_EQ (r.activeCount(), 0);
    EXPECT_EQ (r.vm.lastNote, 64.0); // later gathered notes leave the last note alone
    r.advance (1);
    EXPECT_FALSE (r.vm.gathering);
    EXPECT_EQ (r.activeCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (r.voice (i).chordGlided);
}

TEST (ChordGlide, WhichEventsEndTheGathering)
{
    {
        SCOPED_TRACE ("current rule");
        ChordRig r;
        r.chord ({ 50 });
        r.advanceSeconds (0.1);
        r.press ({ 60, 64 });
        r.noteOff (50); // a key outside the chord: still gathering
        EXPECT_TRUE (r.vm.gathering);
        r.cc (1, 127); // any other message commits first, then applies
        EXPECT_FALSE (r.vm.gathering);
        EXPECT_EQ (r.voice (0).note, 60); // the released 50 glides on to the nearer new note
        EXPECT_EQ (r.activeCount(), 2);

        r.advanceSeconds (0.1);
        r.press ({ 70, 74 });
        r.noteOff (74); // one of the chord's own keys commits
        EXPECT_FALSE (r.vm.gathering);
    }
    {
        SCOPED_TRACE ("legacy rule");
        ChordRig r (0);
        r.chord ({ 50 });
        r.advanceSeconds (0.1);
        r.lift ({ 50 });
        r.advanceSeconds (0.1);
        r.press ({ 60, 64 });
        EXPECT_TRUE (r.vm.gathering);
        r.noteOff (40);
        EXPECT_FALSE (r.vm.gathering);
    }
}

TEST (ChordGlide, ThirtyThirdGatheredNoteIsDropped)
{
    ChordRig r;
    r.globals.polyMax = 64;
    for (int k = 0; k < 33; ++k)
        r.noteOn (40 + k);
    r.advance (32);
    EXPECT_EQ (r.activeCount(), 32);
    EXPECT_EQ (r.vm.heldCount, 32);
    EXPECT_EQ (r.voiceOf (72), -1);
}

TEST (ChordGlide, PairsInPitchOrderAtTheLeastTotalDistance)
{
    struct Case
    {
        std::vector<int> newNotes; // arrival order
        std::vector<double> oldPitches;
        std::vector<double> from; // expected source per new note, arrival order
    };
    const Case cases[] = {
        { { 65, 69, 72 }, { 60, 64, 67 }, { 60, 64, 67 } },
        { { 62, 69 }, { 60, 64, 67 }, { 60, 67 } },     // an equal total: the lower partner for the first
        { { 60, 62, 71 }, { 61, 70 }, { 61, 61, 70 } }, // more new notes: neighbours share
        { { 64 }, { 60, 63, 67 }, { 63 } },             // fewer: the nearest
        { { 72, 60 }, { 59, 73 }, { 73, 59 } },         // arrival order does not matter
        { { 60, 60, 60 }, { 50, 70 }, { 50, 50, 50 } }, // equal distances: the smaller old entry
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.newNotes));
        ChordRig r;
        r.vm.newCount = (int) c.newNotes.size();
        for (size_t k = 0; k < c.newNotes.size(); ++k)
            r.vm.newNote[k] = c.newNotes[k];
        r.vm.oldCount = (int) c.oldPitches.size();
        for (size_t j = 0; j < c.oldPitches.size(); ++j)
            r.vm.oldPitch[j] = c.oldPitches[j];
        r.vm.matchChord();
        for (size_t k = 0; k < c.newNotes.size(); ++k)
        {
            EXPECT_EQ (r.vm.glideFrom[k], c.from[k]) << k;
            EXPECT_EQ (r.vm.oldPitch[(size_t) r.vm.matchOld[k]], c.from[k]) << k;
        }
    }
}

TEST (ChordGlide, ReleasedChordHandsItsVoicesToTheNextOne)
{
    ChordRig r;
    r.chord ({ 60, 64, 67 });
    r.advanceSeconds (0.2);
    r.lift ({ 60, 64, 67 });
    r.advanceSeconds (0.05);
    r.chord ({ 65, 69, 72 });

    EXPECT_EQ (r.activeCount(), 3);
    EXPECT_DOUBLE_EQ (r.vm.chordGlideTime, (double) 0.2f);
    const int expected[][2] = { { 60, 65 }, { 64, 69 }, { 67, 72 } };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        auto& v = r.voice (i);
        EXPECT_EQ (v.note, expected[i][1]);
        EXPECT_TRUE (v.chordGlided);
        EXPECT_EQ (v.timedGlide, 1);
        EXPECT_EQ (v.glideStartPitch, expected[i][0]);
        EXPECT_EQ (v.targetPitch, expected[i][1]);
        EXPECT_DOUBLE_EQ (v.glideDuration, r.jitteredSeconds (i, r.vm.chordGlideTime));
        EXPECT_EQ (v.env[0].stage, Envelope::Stage::attack); // a released chord restarts its envelopes
        EXPECT_EQ (r.vm.releaseStamp[(size_t) i], 0u);
    }
    r.advanceSeconds (0.3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (r.voice (i).pitch, expected[i][1]);
}

TEST (ChordGlide, LateNoteTakesTheUnpairedOldNoteBetweenItsNeighbours)
{
    ChordRig r;
    r.chord ({ 60, 64, 67 });
    r.advanceSeconds (0.2);
    r.lift ({ 60, 64, 67 });
    r.advanceSeconds (0.05);
    r.chord ({ 62, 69 });
    EXPECT_EQ (r.voice (0).note, 62);
    EXPECT_EQ (r.voice (2).note, 69);
    EXPECT_TRUE (VoiceManager::isReleasing (r.voice (1))); // E4 stayed unpaired

    r.advance (480 - 32); // 10 ms after the chord
    r.noteOn (65);
    EXPECT_EQ (r.vm.lateCount, 1);
    EXPECT_EQ (r.vm.lateFrom[0], 64.0);
    EXPECT_EQ (r.voice (1).note, 65);
    EXPECT_EQ (r.voice (1).glideStartPitch, 64.0);
    EXPECT_TRUE (r.voice (1).chordGlided);
    EXPECT_EQ (r.activeCount(), 3);
}

TEST (ChordGlide, ChordPlayedByHandGathersTheFirstNoteAloneAndStrumsTheRest)
{
    ChordRig r;
    r.chord ({ 48 });
    r.advanceSeconds (0.2);
    r.lift ({ 48 });
    r.advanceSeconds (0.1);

    r.noteOn (60);
    r.advance (480);
    EXPECT_EQ (r.voice (0).note, 60); // re-used the released 48, gliding from it
    EXPECT_EQ (r.voice (0).glideStartPitch, 48.0);
    r.noteOn (64);
    r.advance (480);
    r.noteOn (67); // 20 ms after the first: still late, strummed
    EXPECT_EQ (r.vm.lateCount, 2);
    // Both late notes lie above the only source (48, taken): no unused partner, so each glides from
    // the used one.
    EXPECT_EQ (r.vm.lateFrom[0], 48.0);
    EXPECT_EQ (r.vm.lateFrom[1], 48.0);
    EXPECT_EQ (r.activeCount(), 3);

    r.advance (960); // 40 ms: a new gathering, with no old chord any more
    r.lift ({ 60, 64, 67 });
    r.advanceSeconds (2.0);
    r.noteOn (50);
    r.advance (480);
    r.noteOn (55); // late, but without an old chord: a fresh start
    EXPECT_FALSE (r.voice (r.voiceOf (55)).chordGlided);
    EXPECT_EQ (r.voice (r.voiceOf (55)).pitch, 55.0);
}

TEST (ChordGlide, TwoNewNotesShareOneOldNote)
{
    ChordRig r;
    r.chord ({ 60 });
    r.advanceSeconds (0.2);
    r.lift ({ 60 });
    r.advanceSeconds (0.05);
    r.chord ({ 62, 69 });
    EXPECT_EQ (r.voice (0).note, 62); // the nearer note re-uses the old voice
    const auto other = r.voiceOf (69);
    ASSERT_GT (other, 0);
    EXPECT_EQ (r.voice (other).glideStartPitch, 60.0);
    EXPECT_TRUE (r.voice (other).chordGlided);
}

TEST (ChordGlide, ReleasedChordIsForgottenAfterOneAndAHalfSeconds)
{
    ChordRig r;
    r.chord ({ 60, 64, 67 });
    r.advanceSeconds (0.2);
    r.lift ({ 60, 64, 67 });
    r.advanceSeconds (2.0);
    r.chord ({ 65, 69, 72 });
    for (int note : { 65, 69, 72 })
    {
        const auto& v = r.voice (r.voiceOf (note));
        EXPECT_FALSE (v.chordGlided);
        EXPECT_EQ (v.pitch, note); // "Glide Legato Only" is on: no glide at all
    }
}

TEST (ChordGlide, OnlyReleasesCloseToTheLatestFormTheOldChord)
{
    ChordRig r;
    r.chord ({ 48, 60, 64 });
    r.advanceSeconds (0.2);
    r.lift ({ 48 });
    r.advanceSeconds (0.1); // more than the 80 ms spread
    r.lift ({ 60, 64 });
    r.advanceSeconds (0.05);
    r.chord ({ 62, 65 });
    EXPECT_EQ (r.vm.oldCount, 2);
    EXPECT_EQ (r.vm.oldPitch[0], 60.0);
    EXPECT_EQ (r.vm.oldPitch[1], 64.0);
    EXPECT_NE (r.vm.releaseStamp[0], 0u); // 48 keeps its stamp
}

TEST (ChordGlide, PedalHeldChordIsFoundAndItsUntakenNotesStop)
{
    ChordRig r;
    r.chord ({ 60, 64, 67 });
    r.cc (64, 127);
    r.lift ({ 60, 64, 67 });
    r.advanceSeconds (5.0); // beyond the memory, but the pedal still holds them
    r.chord ({ 65, 69 });
    EXPECT_EQ (r.vm.oldCount, 3);
    EXPECT_EQ (r.voice (1).note, 65); // E4 → F4
    EXPECT_EQ (r.voice (2).note, 69); // G4 → A4
    auto& c4 = r.voice (0);
    EXPECT_TRUE (VoiceManager::isReleasing (c4));
    EXPECT_FALSE (c4.sustained);
    EXPECT_EQ (c4.releaseVelocity, 0.5f);
}

TEST (ChordGlide, HeldOldChordIsTakenOverWithoutRetriggerAndItsKeysAreSwallowed)
{
    ChordRig r;
    r.chord ({ 60, 64 });
    r.advanceSeconds (0.2);
    r.chord ({ 62, 65 });
    EXPECT_TRUE (r.vm.oldChordHeld);
    EXPECT_EQ (r.activeCount(), 2);
    for (const auto& [index, note] : { std::pair { 0, 62 }, std::pair { 1, 65 } })
    {
        EXPECT_EQ (r.voice (index).note, note);
        EXPECT_EQ (r.voice (index).env[0].stage, Envelope::Stage::decay); // not retriggered
    }
    EXPECT_EQ (r.vm.strikeCount[60], 1);
    EXPECT_EQ (r.vm.strikeCount[64], 1);

    r.lift ({ 60, 64 }); // the old keys come up: swallowed
    EXPECT_EQ (r.vm.strikeCount[60], 0);
    EXPECT_FALSE (VoiceManager::isReleasing (r.voice (0)));
    EXPECT_FALSE (VoiceManager::isReleasing (r.voice (1)));
    r.lift ({ 62 });
    EXPECT_TRUE (VoiceManager::isReleasing (r.voice (0)));
}

TEST (ChordGlide, LegacyRuleGathersOnlyAfterARecentRelease)
{
    {
        SCOPED_TRACE ("no release: plain notes at once");
        ChordRig r (0);
        r.press ({ 60, 64, 67 });
        EXPECT_FALSE (r.vm.gathering);
        EXPECT_EQ (r.activeCount(), 3);
    }
    {
        SCOPED_TRACE ("old voices in release are retriggered with the linear glide");
        ChordRig r (0);
        r.press ({ 60, 64, 67 });
        r.advanceSeconds (0.2);
        r.lift ({ 60, 64, 67 });
        r.advanceSeconds (0.05);
        r.chord ({ 65, 69, 72 });
        EXPECT_EQ (r.activeCount(), 3);
        auto& v = r.voice (0);
        EXPECT_EQ (v.note, 65);
        EXPECT_TRUE (v.chordGlided);
        EXPECT_EQ (v.timedGlide, 0);
        EXPECT_EQ (v.env[0].stage, Envelope::Stage::attack);
        EXPECT_NEAR (v.glideRate, 5.0 / (48000.0 * (double) 0.2f / 32.0), 1e-9);
    }
    {
        SCOPED_TRACE ("old voices that ended: fresh voices glide from the partners");
        ChordRig r (0);
        r.press ({ 60, 64, 67 });
        r.advanceSeconds (0.2);
        r.lift ({ 60, 64, 67 });
        r.advanceSeconds (1.0);
        ASSERT_EQ (r.activeCount(), 0);
        r.chord ({ 65, 69, 72 });
        EXPECT_EQ (r.activeCount(), 3);
        for (const auto& [note, from] : { std::pair { 65, 60 }, std::pair { 69, 64 }, std::pair { 72, 67 } })
        {
            const auto& v = r.voice (r.voiceOf (note));
            EXPECT_TRUE (v.chordGlided);
            EXPECT_NEAR (v.glideRate, (note - from) / (48000.0 * (double) 0.2f / 32.0), 1e-9);
        }
    }
}

TEST (ChordGlide, ShortGlidesKeepTheirFloorAndTheJitterRepeats)
{
    for (const auto& [mode, seconds] : { std::pair { 0, 0.001f }, std::pair { 1, 0.2f } })
    {
        SCOPED_TRACE (mode);
        std::vector<double> durations;
        for (int take = 0; take < 2; ++take)
        {
            ChordRig r;
            r.chord ({ 60, 64 });
            r.advanceSeconds (0.2);
            r.lift ({ 60, 64 });
            r.advanceSeconds (0.05);
            r.globals.glideTime = seconds;
            r.globals.glideMode = mode;
            // In Rate mode 64 → 64 spans nothing, so the floor applies too.
            r.chord ({ 60, 64 });
            EXPECT_EQ (r.vm.chordGlideTime, 0.005);
            for (int i = 0; i < 2; ++i)
            {
                const auto& v = r.voice (i);
                EXPECT_EQ (v.timedGlide, 0); // the source already is the note
                EXPECT_EQ (v.pitch, v.note);
            }

            r.advanceSeconds (0.2);
            r.lift ({ 60, 64 });
            r.advanceSeconds (0.05);
            r.globals.glideTime = 0.001f;
            r.globals.glideMode = 0;
            r.chord ({ 62, 65 });
            for (int i = 0; i < 2; ++i)
            {
                const auto& v = r.voice (i);
                EXPECT_EQ (v.timedGlide, 1);
                EXPECT_GE (v.glideDuration, 0.0044 - 1e-12);
                EXPECT_LE (v.glideDuration, 0.0056 + 1e-12);
                EXPECT_DOUBLE_EQ (v.glideDuration, r.jitteredSeconds (i, 0.005));
                durations.push_back (v.glideDuration);
            }
        }
        // The same voices, note counts and seed give the same glides.
        EXPECT_EQ (durations[0], durations[2]);
        EXPECT_EQ (durations[1], durations[3]);
    }
}

TEST (ChordGlide, StrumBoundsAndTies)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, double>> placed; // notes of the chord with their sources
        std::vector<double> oldPitches;
        std::vector<bool> used;
        int note;
        double source;
    };
    const Case cases[] = {
        { "only an upper bound: the higher of two equal", { { 70, 67 } }, { 60, 64 }, { false, false }, 62, 64 },
        { "only a lower bound: the lower of two equal", { { 50, 55 } }, { 60, 64 }, { false, false }, 62, 60 },
        { "both bounds: the earlier of two equal", { { 50, 55 }, { 70, 67 } }, { 60, 64 }, { false, false }, 62, 60 },
        { "an unused partner before a used one", { { 50, 55 } }, { 61, 64 }, { true, false }, 62, 64 },
        { "only used partners", { { 50, 55 } }, { 61, 64 }, { true, true }, 62, 61 },
        { "nothing in bounds, below the lower bound", { { 40, 66 } }, { 60 }, { false }, 62, 66 },
        { "nothing in bounds, under the upper bound", { { 70, 58 } }, { 60 }, { false }, 62, 58 },
        { "nothing at all", {}, {}, {}, 62, 62 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ChordRig r;
        r.vm.newCount = (int) c.placed.size();
        for (size_t k = 0; k < c.placed.size(); ++k)
        {
            r.vm.newNote[k] = c.placed[k].first;
            r.vm.glideFrom[k] = c.placed[k].second;
        }
        r.vm.oldCount = (int) c.oldPitches.size();
        for (size_t j = 0; j < c.oldPitches.size(); ++j)
        {
            r.vm.oldPitch[j] = c.oldPitches[j];
            r.vm.oldUsed[j] = c.used[j];
            r.vm.oldVoice[j] = 40 + (int) j; // idle voices: nothing to re-use
        }
        r.vm.strumNote (c.note, 0.8f, 1, r.globals, r.snapshot);
        ASSERT_EQ (r.vm.lateCount, 1);
        EXPECT_EQ (r.vm.lateFrom[0], c.source);
        const auto& v = r.voice (0);
        EXPECT_EQ (v.note, c.note);
        EXPECT_EQ (v.timedGlide, std::abs (c.source - c.note) >= 1e-9 ? 1 : 0);
    }
}

TEST (ChordGlide, LateListStopsGrowingAtThirtyTwo)
{
    ChordRig r;
    r.globals.polyMax = 64;
    r.vm.oldCount = 1;
    r.vm.oldPitch[0] = 60.0;
    r.vm.oldVoice[0] = 63;
    for (int k = 0; k < 34; ++k)
        r.vm.strumNote (40 + k, 0.5f, 1, r.globals, r.snapshot);
    EXPECT_EQ (r.vm.lateCount, 32);
    EXPECT_EQ (r.liveCount(), 34); // every late note still sounds
}
