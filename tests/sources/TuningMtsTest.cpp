// Tests of the MTS-ESP client: an absent library means no master; a fake library built by the tests
// acts as a master that retunes notes.
#include "sources/Tuning.h"
#include "support/AllocationGuard.h"
#include "support/FakeMtsMaster.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vesk::Tuning;
using vesk::test::FakeMaster;

// Frequency of a note in 12-tone equal temperament with note 69 at 440 Hz, for example note 57
// gives 440 · 2^(-12/12) = 220 Hz, the value the no-library test expects.
double equalHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// Scala text for 19 equal steps: a description line, the count, then degree k at 1200·k/19 cents
// with nine decimals, so the last degree is exactly 1200.
juce::String nineteenTone()
{
    juce::String text = "19-tone equal\n19\n";
    for (int k = 1; k <= 19; ++k)
        text << juce::String (1200.0 * k / 19.0, 9) << "\n";
    return text;
}

// Key-map text in header order: map size 12, keys 0 to 127, middle key 60, reference key 69 at 440
// Hz, formal octave at degree 12, then twelve entries. The second entry is "x", so key 61, and
// every key twelve away from it, is left unmapped.
juce::String unmapSecondKey() { return "12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n"; }

TEST (TuningMts, AnAbsentLibraryMeansNoMaster)
{
    Tuning tuning;
    // No library exists at this path, so no master can appear. Frequencies fall back to equal
    // temperament, with 69 giving exactly 440, and no note is filtered.
    tuning.registerMtsClient (juce::File ("/nonexistent/libMTS.so"));
    EXPECT_FALSE (tuning.hasMtsMaster());
    EXPECT_EQ (tuning.mtsNoteFrequencyHz (69), 440.0);
    EXPECT_FALSE (tuning.mtsShouldFilterNote (60));

    // The local tuning rules alone: unmapped keys stay silent.
    juce::String error;
    // Empty scale text with this map gives the default 12-tone scale. Only the unmapped key 61
    // stops playing, and its offset reads 0.
    ASSERT_TRUE (tuning.setLocal ({}, {}, unmapSecondKey(), "k.kbm", error)) << error;
    EXPECT_FALSE (tuning.keyPlays (61));
    EXPECT_EQ (tuning.noteOffsetSemitones (61), 0.0);
}

TEST (TuningMts, TheStandardPlaceWithoutALibraryMeansNoMaster)
{
    // The argument-less registration below is expected to find a library at this path, so the test
    // only holds on a machine without one.
    if (juce::File ("/usr/local/lib/libMTS.so").exists())
        GTEST_SKIP() << "an MTS-ESP library is installed on this machine";
    Tuning tuning;
    tuning.registerMtsClient();
    EXPECT_FALSE (tuning.hasMtsMaster());
    // Note 57 lies twelve semitones under 69, so 220 Hz; pow rounding is why the check uses a
    // tolerance.
    EXPECT_NEAR (tuning.mtsNoteFrequencyHz (57), 220.0, 1e-12);
}

TEST (TuningMts, RegistersOnceAndDeregistersWithTheTuning)
{
    // The fake counts the clients that register with the library built at this path.
    FakeMaster fake (VESK_FAKE_MTS_LIBRARY);
    {
        Tuning tuning;
        EXPECT_EQ (fake.clientCount(), 0);
        tuning.registerMtsClient (juce::File (VESK_FAKE_MTS_LIBRARY));
        EXPECT_EQ (fake.clientCount(), 1);
        // Registering the same Tuning again must not add a second client.
        tuning.registerMtsClient (juce::File (VESK_FAKE_MTS_LIBRARY)); // a second prepare
        EXPECT_EQ (fake.clientCount(), 1);
        {
            Tuning other;
            // A second Tuning is a separate client, and destroying it at the end of this scope
            // takes the count from 2 back to 1.
            other.registerMtsClient (juce::File (VESK_FAKE_MTS_LIBRARY));
            EXPECT_EQ (fake.clientCount(), 2);
        }
        EXPECT_EQ (fake.clientCount(), 1);
    }
    EXPECT_EQ (fake.clientCount(), 0);
}

TEST (TuningMts, AConnectedMasterRetunesNotesAndOverridesTheLocalTable)
{
    FakeMaster fake (VESK_FAKE_MTS_LIBRARY);
    Tuning tuning;
    tuning.registerMtsClient (juce::File (VESK_FAKE_MTS_LIBRARY));
    juce::String error;
    // The local table is set while no master is connected, so the later checks can show what the
    // master overrides.
    ASSERT_TRUE (tuning.setLocal (nineteenTone(), "19.scl", unmapSecondKey(), "k.kbm", error)) << error;

    // Registered, but no master yet: the local table rules.
    EXPECT_FALSE (tuning.hasMtsMaster());
    EXPECT_FALSE (tuning.keyPlays (61));
    EXPECT_NEAR (tuning.noteOffsetSemitones (62), tuning.published()->semitones[62], 1e-12);

    // With the master connected, each listed note gets retuning[note % 4]: 0 and 60 get 0, 61 gets
    // 0.5, 64 gets 0 and 127 gets 1.0.
    fake.setMaster (true);
    const double retuning[] = { 0.0, 0.5, -0.25, 1.0 };
    for (int note : { 0, 60, 61, 64, 127 })
        fake.setRetuning (note, retuning[note % 4]);
    EXPECT_TRUE (tuning.hasMtsMaster());
    for (int note : { 0, 60, 61, 64, 127 })
    {
        SCOPED_TRACE (note);
        const double semitones = retuning[note % 4];
        // The expected frequency is the equal-tempered one raised by the master's offset, for
        // example note 61 becomes equalHz(61) · 2^(0.5/12).
        EXPECT_NEAR (tuning.mtsNoteFrequencyHz (note), equalHz (note) * std::pow (2.0, semitones / 12.0), 1e-9);
        EXPECT_NEAR (tuning.noteOffsetSemitones (note), semitones, 1e-12);
    }
    EXPECT_TRUE (tuning.keyPlays (61)) << "a connected master plays keys the local map leaves out";
    // Note 300 is out of range and is read as 127. Since 127 % 4 is 3, the note sits one semitone
    // above equalHz(127).
    EXPECT_NEAR (tuning.mtsNoteFrequencyHz (300), equalHz (127) * std::pow (2.0, retuning[127 % 4] / 12.0), 1e-9);

    fake.setFiltered (64, true);
    EXPECT_TRUE (tuning.mtsShouldFilterNote (64));
    EXPECT_FALSE (tuning.mtsShouldFilterNote (65));

    // A channel the master tunes on its own is asked for by number; others get the common tuning.
    fake.setChannelShift (3, 2.0);
    // Channel 3 adds its shift of 2 to note 60's common offset of 0. Channel 4 has no shift set,
    // so it gets the common offset alone.
    EXPECT_NEAR (tuning.noteOffsetSemitones (60, 3), retuning[0] + 2.0, 1e-12);
    EXPECT_NEAR (tuning.noteOffsetSemitones (60, 4), retuning[0], 1e-12);
    EXPECT_NEAR (tuning.mtsNoteFrequencyHz (60, 3), equalHz (60) * std::pow (2.0, 2.0 / 12.0), 1e-9);

    // Once the master disconnects, the local map rules again: key 61 is silent, nothing is
    // filtered, and frequencies are exactly equal-tempered.
    fake.setMaster (false);
    EXPECT_FALSE (tuning.hasMtsMaster());
    EXPECT_FALSE (tuning.keyPlays (61));
    EXPECT_FALSE (tuning.mtsShouldFilterNote (64));
    EXPECT_EQ (tuning.mtsNoteFrequencyHz (60), equalHz (60));
}

TEST (TuningMts, LookupsWithAMasterNeitherAllocateNorFree)
{
    FakeMaster fake (VESK_FAKE_MTS_LIBRARY);
    Tuning tuning;
    tuning.registerMtsClient (juce::File (VESK_FAKE_MTS_LIBRARY));
    fake.setMaster (true);
    fake.setRetuning (69, 0.5);
    vesk::test::AllocationGuard guard;
    double sum = 0.0;
    // note % 16 spreads the lookups over all sixteen channels. The sum keeps every result in use,
    // and it must be finite.
    for (int note = 0; note < 128; ++note)
        sum += tuning.noteOffsetSemitones (note, note % 16) + tuning.mtsNoteFrequencyHz (note) +
               (tuning.keyPlays (note) ? 1.0 : 0.0);
    EXPECT_TRUE (guard.clean());
    EXPECT_TRUE (std::isfinite (sum));
}

TEST (TuningMts, ALibraryMissingAFunctionCountsAsAbsent)
{
    // The fake is made a master with a retuning, so any retuned value seen below could only come
    // from using the partial library.
    FakeMaster fake (VESK_FAKE_MTS_PARTIAL_LIBRARY);
    fake.setMaster (true);
    fake.setRetuning (60, 1.0);
    auto client = vesk::MtsClient::connect (juce::File (VESK_FAKE_MTS_PARTIAL_LIBRARY));
    EXPECT_FALSE (client->isLibraryLoaded());
    EXPECT_FALSE (client->hasMaster());
    // A count of zero shows the client never registered with the library it refused.
    EXPECT_EQ (fake.clientCount(), 0) << "nothing is called in a library that is not usable";
    // Without a usable library, frequencies stay equal-tempered and the retuning is 0, even though
    // the fake has a master set.
    EXPECT_EQ (client->noteFrequencyHz (60, -1), equalHz (60));
    EXPECT_EQ (client->retuningSemitones (60, -1), 0.0);
}
} // namespace
