// The arpeggiator: step and gate timing with swing, every mode's sequence, octaves, latch, probability,
// switching on and off, pass-through, and its fixed capacities under a flood of notes.
#include "engine/play/Arp.h"
#include "VoiceManagerRig.h"
#include "sources/SeedHash.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace
{
using vesk::Arp;

// One emitted message flattened for comparison: status is the first byte, and note and velocity
// fall back to -1 when the message is shorter than two or three bytes, so a pitch wheel or other
// short message still records.
struct Event
{
    std::int64_t time; // absolute sample
    int status;
    int note;
    int velocity;
};

// Input events at absolute sample times, handed to the arpeggiator block by block.
using Input = std::multimap<std::int64_t, juce::MidiMessage>;

// Drives one Arp through consecutive blocks on an absolute sample clock, so tests can state
// expected times across block boundaries; out keeps every emitted message from all blocks until a
// test clears it.
struct ArpRig
{
    Arp arp;
    Arp::Settings settings;
    double bpm = 120.0;
    std::int64_t now = 0;
    std::vector<Event> out;

    // The 48 kHz rate fixes the sample figures used throughout: a beat at 120 beats per minute is
    // 24000 samples, so a 1/16 step is 6000 and a 1/64 step is 1500.
    ArpRig()
    {
        arp.prepare (48000.0);
        settings.on = true;
    }

    // Only input events in the half-open range [now, now + n) are copied, rebased to block
    // offsets, so one Input map can be passed to every block of a run and each event is delivered
    // exactly once.
    void block (int n, const Input& input = {})
    {
        juce::MidiBuffer midi;
        for (auto it = input.lower_bound (now); it != input.end() && it->first < now + n; ++it)
            midi.addEvent (it->second, (int) (it->first - now));
        arp.run (midi, n, bpm, settings);
        for (const auto e : arp.events)
        {
            const auto* d = e.data;
            // Sample positions come back relative to the block, so now is added to make them
            // absolute like the input times.
            out.push_back ({ now + e.samplePosition, d[0], e.numBytes > 1 ? d[1] : -1, e.numBytes > 2 ? d[2] : -1 });
        }
        now += n;
    }

    // The last block is shortened to the remainder: 60000 samples in blocks of 512 gives 117 full
    // blocks and one of 96.
    void run (std::int64_t samples, int blockSize, const Input& input = {})
    {
        for (const auto end = now + samples; now < end;)
            block ((int) std::min<std::int64_t> (blockSize, end - now), input);
    }

    // Only status 0x90 counts, which is a note-on on channel 1.
    std::vector<Event> noteOns() const
    {
        std::vector<Event> ons;
        for (const auto& e : out)
            if (e.status == 0x90)
                ons.push_back (e);
        return ons;
    }
    std::vector<int> notesPlayed() const
    {
        std::vector<int> notes;
        for (const auto& e : noteOns())
            notes.push_back (e.note);
        return notes;
    }
};

// Every note is pressed at the same sample with velocity 100; a multimap keeps equal keys in
// insertion order, which the As Played case relies on.
Input keys (std::initializer_list<int> notes, std::int64_t at = 0)
{
    Input input;
    for (auto note : notes)
        input.emplace (at, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));
    return input;
}

// Recomputes the draw the arpeggiator makes for a step from hashSeed of 1, a salt and the step
// index, so a test can predict random mode and probability outcomes step by step.
std::uint64_t drawFor (int step, std::uint64_t salt)
{
    return vesk::SplitMix64 { vesk::hashSeed (1, salt, (std::uint64_t) step) }.next();
}
} // namespace

// Each block size is tried so that step times must not depend on where block boundaries fall.
TEST (Arp, StepsFollowTempoRateAndSwing)
{
    for (const int blockSize : { 64, 512, 1000 })
        for (const float swing : { 0.0f, 0.5f })
        {
            SCOPED_TRACE (blockSize);
            SCOPED_TRACE (swing);
            ArpRig r;
            r.settings.swing = swing;
            r.run (60000, blockSize, keys ({ 60 }));
            const auto ons = r.noteOns();
            ASSERT_GE (ons.size(), 8u);
            // 1/16 at 120 beats per minute is 6000 samples; swing 0.5 makes them 7500 and 4500.
            std::int64_t expected = 0;
            for (size_t k = 0; k < 8; ++k)
            {
                EXPECT_EQ (ons[k].time, expected) << k;
                EXPECT_EQ (ons[k].velocity, 100);
                // With swing 0.5 the onsets are 0, 7500, 12000, 19500 and so on; with swing 0 they
                // are plain multiples of 6000.
                expected += (std::int64_t) (6000.0 * (k % 2 == 0 ? 1.0 + swing / 2.0 : 1.0 - swing / 2.0));
            }

            // Each note-off falls on the first step time or block end at or after its 3600-sample gate.
            for (size_t k = 0; k + 1 < 8; ++k)
            {
                // 3600 is 0.6 of an unswung 6000-sample step, and the same length is expected
                // under swing, so the gate does not stretch with a swung step.
                const auto gateEnd = ons[k].time + 3600;
                // Rounds the gate end up to the end of the block holding it: for block size 512, a
                // gate end of 3600 lies in the block 3584 to 4095, giving 4096.
                const auto blockEnd = (gateEnd + blockSize - 1) / blockSize * blockSize;
                // If the next onset comes before that block end the note-off lands on it;
                // otherwise it lands on the block's last sample, 4095 in the example.
                const auto offAt = ons[k + 1].time < blockEnd ? ons[k + 1].time : blockEnd - 1;
                const auto off =
                    std::find_if (r.out.begin(), r.out.end(),
                                  [&] (const Event& e) { return e.status == 0x80 && e.time >= ons[k].time; });
                ASSERT_NE (off, r.out.end());
                EXPECT_EQ (off->time, offAt) << k;
                EXPECT_EQ (off->note, 60);
            }
        }
}

TEST (Arp, SlowTemposAreTreatedAsTwentyBeatsPerMinute)
{
    ArpRig r;
    r.bpm = 10.0;
    // At the 20 beats per minute floor a beat is 144000 samples and a 1/16 step is 36000, so 40000
    // samples hold only the onsets at 0 and 36000.
    r.run (40000, 512, keys ({ 60 }));
    const auto ons = r.noteOns();
    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[1].time, 36000);
}

TEST (Arp, ModesPlayTheirSequences)
{
    struct Case
    {
        const char* name;
        int mode, octaves, steps;
        std::initializer_list<int> pressed;
        std::vector<int> played;
    };
    const Case cases[] = {
        { "Up", 0, 2, 8, { 64, 60, 67 }, { 60, 64, 67, 72, 76, 79, 60, 64 } },
        { "Down", 1, 1, 4, { 64, 60, 67 }, { 67, 64, 60, 67 } },
        { "Down over two octaves", 1, 2, 7, { 64, 60, 67 }, { 79, 76, 72, 67, 64, 60, 79 } },
        { "Up-Down", 2, 1, 7, { 64, 60, 67 }, { 60, 64, 67, 64, 60, 64, 67 } },
        { "Up-Down with one key", 2, 1, 3, { 62 }, { 62, 62, 62 } },
        { "As Played", 3, 2, 7, { 64, 60, 67 }, { 64, 60, 67, 76, 72, 79, 64 } },
        { "Chord", 5, 3, 2, { 64, 60, 67 }, { 64, 60, 67, 64, 60, 67 } },
        { "Unknown mode plays as Chord", 9, 1, 2, { 64, 60 }, { 64, 60, 64, 60 } },
        { "Above the MIDI range is skipped", 0, 2, 5, { 120 }, { 120, 120, 120 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ArpRig r;
        r.settings.mode = c.mode;
        r.settings.octaves = c.octaves;
        r.settings.rateSync = 15; // 1/64: 1500 samples
        // One sample short of steps × 1500, so exactly steps onsets fall inside, the last at
        // (steps - 1) × 1500; Chord mode emits every key per step.
        r.run ((std::int64_t) c.steps * 1500 - 1, 512, keys (c.pressed));
        EXPECT_EQ (r.notesPlayed(), c.played);
        // In the second octave 120 + 12 = 132 lies beyond 127, so the odd steps are silent.
        if (c.played.front() == 120)
        {
            // The skipped steps still count: 120 plays on even steps only.
            for (const auto& e : r.noteOns())
                EXPECT_EQ (e.time % 3000, 0);
        }
    }
}

TEST (Arp, SortedAtCountsFromEitherEnd)
{
    // Sorted index 4 over three keys in two octaves is position 1 of the upper octave, 64 + 12 =
    // 76; counted from the top, index 0 is 67 + 12 = 79 and index 5 is the lowest key, 60.
    const Arp::Held notes[] = { { 64, 0.1f }, { 60, 0.2f }, { 67, 0.3f } };
    EXPECT_EQ (Arp::sortedAt (0, 3, 2, notes, false).note, 60);
    EXPECT_EQ (Arp::sortedAt (0, 3, 2, notes, false).velocity, 0.2f);
    EXPECT_EQ (Arp::sortedAt (4, 3, 2, notes, false).note, 76);
    EXPECT_EQ (Arp::sortedAt (0, 3, 2, notes, true).note, 79);
    EXPECT_EQ (Arp::sortedAt (5, 3, 2, notes, true).note, 60);
}

TEST (Arp, RandomModeAndProbabilityDependOnlyOnTheStep)
{
    ArpRig r;
    r.settings.mode = 4;
    r.settings.octaves = 2;
    r.settings.rateSync = 15;
    r.settings.probability = 0.5f;
    const int pressed[] = { 64, 60, 67 };
    r.run (40 * 1500, 512, keys ({ 64, 60, 67 }));

    std::vector<int> expected;
    for (int step = 0; step < 40; ++step)
    {
        // A step whose draw lies above the probability plays nothing, but its step number is still
        // used up.
        if (vesk::SplitMix64::toUniform (drawFor (step, Arp::probabilitySalt)) > 0.5f)
            continue;
        // Random mode chooses among keys × octaves = 6 candidates in pressed order, not pitch
        // order: i = 4 gives pressed[1] + 12 = 72.
        const auto i = (int) (drawFor (step, Arp::randomModeSalt) % 6u);
        expected.push_back (pressed[i % 3] + 12 * (i / 3));
    }
    EXPECT_EQ (r.notesPlayed(), expected);
    // These bounds only check that a probability of one half really thinned the 40 steps.
    EXPECT_GT (expected.size(), 10u);
    EXPECT_LT (expected.size(), 30u);

    // Off and on again: the pattern restarts from step 0 and skips the same steps.
    r.settings.on = false;
    // One block switched off is enough to reset the step counter to 0 and drop the held keys.
    r.block (512);
    r.settings.on = true;
    r.out.clear();
    // The keys are pressed again, because switching off forgot them.
    r.run (40 * 1500, 512, keys ({ 64, 60, 67 }, r.now));
    EXPECT_EQ (r.notesPlayed(), expected);

    // Both a probability of exactly one and one just under it must play all 100 steps with these
    // draws.
    for (const float probability : { 1.0f, 0.9995f })
    {
        SCOPED_TRACE (probability);
        ArpRig sure;
        sure.settings.rateSync = 15;
        sure.settings.probability = probability;
        sure.run (100 * 1500, 512, keys ({ 60 }));
        EXPECT_EQ (sure.noteOns().size(), 100u);
    }
}

TEST (Arp, LatchKeepsTheChordUntilANewOneStarts)
{
    ArpRig r;
    r.settings.latch = true;
    r.settings.rateSync = 15;
    Input input = keys ({ 60, 64 });
    // Releasing both keys 1000 samples in leaves the latched chord playing.
    input.emplace (1000, juce::MidiMessage::noteOff (1, 60));
    input.emplace (1000, juce::MidiMessage::noteOff (1, 64));
    r.run (6 * 1500, 512, input);
    EXPECT_EQ (r.notesPlayed(), (std::vector<int> { 60, 64, 60, 64, 60, 64 }));

    r.out.clear();
    // With every key up, pressing 67 starts a new chord and replaces the latched 60 and 64.
    Input next = keys ({ 67 }, r.now);
    next.emplace (r.now + 3 * 1500, juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100));
    r.run (7 * 1500, 512, next);
    // 72 joins at the step it is pressed on (step 9, the second of two notes).
    EXPECT_EQ (r.notesPlayed(), (std::vector<int> { 67, 67, 67, 72, 67, 72, 67 }));

    // Latch off: the pattern follows the keys actually down.
    r.out.clear();
    // 67 and 72 were never released, so both remain; steps 13 to 15 index the two sorted keys by
    // step parity, giving 72, 67, 72.
    r.settings.latch = false;
    r.run (3 * 1500, 512);
    EXPECT_EQ (r.notesPlayed(), (std::vector<int> { 72, 67, 72 }));
}

TEST (Arp, KeysOfTheWholeBlockCountBeforeItsSteps)
{
    ArpRig r;
    r.settings.rateSync = 15;
    r.block (1400, keys ({ 60 }, 300)); // the step at 0 already plays the key pressed at 300
    ASSERT_EQ (r.noteOns().size(), 1u);
    EXPECT_EQ (r.noteOns()[0].time, 0);
    // The block ended 1400 samples into a 1500-sample step, leaving 100 samples until the next
    // one.
    EXPECT_EQ (r.arp.countdown, 100);

    Input change;
    change.emplace (r.now + 300, juce::MidiMessage::noteOff (1, 60));
    change.emplace (r.now + 300, juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
    r.block (512, change); // the step at offset 100 no longer plays 60
    ASSERT_EQ (r.noteOns().size(), 2u);
    // The key change comes at offset 300, after the step at offset 100, yet that step already
    // plays 64.
    EXPECT_EQ (r.noteOns()[1].time, 1500);
    EXPECT_EQ (r.noteOns()[1].note, 64);
}

TEST (Arp, OtherEventsPassThroughAndNotesDoNot)
{
    ArpRig r;
    Input input = keys ({ 60 }, 100);
    input.emplace (100, juce::MidiMessage::pitchWheel (1, 0x3000));
    r.block (512, input);
    // The pressed key itself is consumed; only the step's note and the pitch wheel come out,
    // ordered by time.
    ASSERT_EQ (r.out.size(), 2u);
    EXPECT_EQ (r.out[0].status, 0x90); // the step at 0 plays the key pressed at 100
    EXPECT_EQ (r.out[0].time, 0);
    EXPECT_EQ (r.out[1].status, 0xE0);
    EXPECT_EQ (r.out[1].time, 100);

    // Off, the input is copied, but only what lies inside the block.
    ArpRig off;
    // The events at -1 and at 64 lie outside the 64-sample block and are dropped.
    off.settings.on = false;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), -1);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 63);
    midi.addEvent (juce::MidiMessage::noteOn (1, 63, (juce::uint8) 100), 64);
    off.arp.run (midi, 64, 120.0, off.settings);
    std::vector<int> notes;
    for (const auto e : off.arp.events)
        notes.push_back (e.data[1]);
    EXPECT_EQ (notes, (std::vector<int> { 61, 62 }));
}

TEST (Arp, SwitchingOffReleasesEverySoundingNoteAtOnce)
{
    ArpRig r;
    // Chord mode with a full gate keeps all three keys sounding through the first step.
    r.settings.mode = 5;
    r.settings.gate = 1.0f;
    r.run (3000, 512, keys ({ 60, 64, 67 }));
    ASSERT_EQ (r.arp.soundingCount, 3);

    r.out.clear();
    r.settings.on = false;
    // The three note-offs come at the block start, ahead of the 70 pressed at offset 10.
    r.block (512, keys ({ 70 }, r.now + 10));
    ASSERT_EQ (r.out.size(), 4u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ (r.out[(size_t) k].status, 0x80);
        EXPECT_EQ (r.out[(size_t) k].time, r.now - 512);
    }
    EXPECT_EQ (r.out[3].note, 70); // input notes pass again
    EXPECT_EQ (r.arp.soundingCount, 0);
    EXPECT_EQ (r.arp.heldCount, 0);
    EXPECT_EQ (r.arp.step, 0);
    EXPECT_FALSE (r.arp.active);

    // Keys already down when it is switched on again do not play until pressed again.
    r.settings.on = true;
    r.out.clear();
    // 60, 64 and 67 were never released, but their held list was cleared, so nothing plays.
    r.run (3000, 512);
    EXPECT_TRUE (r.out.empty());
}

TEST (Arp, FloodsOfNotesNeverOverflowOrLeaveANoteHanging)
{
    std::mt19937 random (7);
    ArpRig r;
    std::map<int, int> balance; // note-ons minus note-offs per note
    for (int b = 0; b < 400; ++b)
    {
        // Settings that jump every few blocks, including rates and gates that shrink under long notes.
        if (b % 8 == 0)
        {
            // Seven modes are drawn, so the unknown mode 6 is covered as well; rateSync ranges
            // over 0 to 15.
            r.settings.mode = (int) (random() % 7);
            r.settings.octaves = 1 + (int) (random() % 4);
            r.settings.rateSync = (int) (random() % 16);
            // Gate spans 0.05 to 1.0, swing 0, 0.25, 0.5 or 0.75, probability 0 to 1 in quarters,
            // and tempo 20 to 999.
            r.settings.gate = 0.05f + 0.95f * (float) (random() % 100) / 99.0f;
            r.settings.swing = 0.75f * (float) (random() % 4) / 3.0f;
            r.settings.latch = random() % 3 == 0;
            r.settings.probability = (float) (random() % 5) / 4.0f;
            r.bpm = 20.0 + (double) (random() % 980);
        }
        Input input;
        const auto count = (int) (random() % 40);
        for (int k = 0; k < count; ++k)
        {
            // Every random event falls inside the coming 256-sample block.
            const auto at = r.now + (std::int64_t) (random() % 256);
            const auto note = 30 + (int) (random() % 60);
            if (random() % 2 == 0)
                input.emplace (at, juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random() % 127)));
            else
                input.emplace (at, juce::MidiMessage::noteOff (1, note));
        }
        r.block (256, input);
        ASSERT_LE (r.arp.heldCount, Arp::maxKeys);
        ASSERT_LE (r.arp.latchedCount, Arp::maxKeys);
        ASSERT_LE (r.arp.soundingCount, Arp::maxSounding);
    }
    // The final switch-off releases whatever still sounds, so each note's count of ons minus offs
    // must end at zero.
    r.settings.on = false;
    r.block (256);
    for (const auto& e : r.out)
        if (e.status == 0x90)
            ++balance[e.note];
        else if (e.status == 0x80)
            --balance[e.note];
    for (const auto& [note, open] : balance)
        EXPECT_EQ (open, 0) << note;
}

TEST (Arp, FastStepsUnderLongNotesSkipWhatCannotBeReleased)
{
    // Sixteen keys in Chord mode with full gates and heavy swing: a slow odd step leaves its sixteen notes
    // sounding far into the next, and a faster rate then stacks further steps on top of them.
    ArpRig r;
    r.settings.mode = 5;
    r.settings.gate = 1.0f;
    r.settings.swing = 0.75f;
    // A 96000-sample step swung by 0.75 gives an even step of 132000 and an odd one of 60000, so
    // 150000 samples end inside the odd step that began at 132000.
    r.settings.rateSync = 3; // 1/1: 96000 samples
    Input input;
    for (int k = 0; k < 16; ++k)
        input.emplace (0, juce::MidiMessage::noteOn (1, 48 + k, (juce::uint8) 100));
    r.run (150000, 512, input);
    r.settings.rateSync = 15;
    for (int b = 0; b < 200; ++b)
    {
        r.block (512);
        ASSERT_LE (r.arp.soundingCount, Arp::maxSounding);
    }
    r.settings.on = false;
    r.block (512);

    std::map<int, int> balance;
    int started = 0;
    for (const auto& e : r.out)
        if (e.status == 0x90)
        {
            ++balance[e.note];
            ++started;
        }
        else if (e.status == 0x80)
            --balance[e.note];
    // More than 160 note-ons shows the fast steps kept playing rather than stalling behind the
    // long notes.
    EXPECT_GT (started, 16 * 10);
    for (const auto& [note, open] : balance)
        EXPECT_EQ (open, 0) << note;
}

TEST (Arp, ArpeggiatedNotesIgnoreMemberChannelMessages)
{
    vesk::test::VoiceManagerRig r;
    r.set ("arpOn", 1.0f);
    r.set ("mpeEnable", 1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The key arrives on member channel 3, but the arpeggiated voice is expected on channel 1.
    midi.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), 0);
    r.engine.process (buffer, midi, 120.0, false);
    const auto index = r.voiceOf (60);
    ASSERT_GE (index, 0);
    EXPECT_EQ (r.voice (index).channel, 1);

    midi.clear();
    // Per-note bend and controller 74 on channel 3 must not reach a voice now on channel 1.
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 0), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 74, 127), 0);
    r.engine.process (buffer, midi, 120.0, false);
    EXPECT_EQ (r.voice (index).noteBend, 0.0f);
    EXPECT_EQ (r.voice (index).slide, 0.0f);

    midi.clear();
    // Pitch wheel 0 on channel 1 is the lowest value and gives -2 semitones across every voice.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 0);
    r.engine.process (buffer, midi, 120.0, false);
    EXPECT_FLOAT_EQ (r.vm.bendSemis, -2.0f);
}

TEST (Arp, KeysDownBeforeSwitchingOnStillReleaseTheirVoices)
{
    vesk::test::VoiceManagerRig r;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    r.engine.process (buffer, midi, 120.0, false);
    // The key goes down before the arpeggiator is switched on, so it owns a voice directly.
    ASSERT_EQ (r.voiceOf (60), 0);

    r.set ("arpOn", 1.0f);
    midi.clear();
    // Its release still reaches the voice manager after the switch-on, leaving no key held by
    // either.
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
    r.engine.process (buffer, midi, 120.0, false);
    EXPECT_TRUE (vesk::VoiceManager::isReleasing (r.voice (0)));
    EXPECT_EQ (r.vm.heldCount, 0);
    EXPECT_EQ (r.engine.arp.keysDown, 0);

    // A key pressed while the arpeggiator runs stays its own: its release is not passed on.
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
    r.engine.process (buffer, midi, 120.0, false);
    // A key pressed and released within one block while the arpeggiator runs emits nothing at its
    // release offset.
    for (const auto e : r.engine.arp.events)
        EXPECT_NE (e.samplePosition, 100);
}
