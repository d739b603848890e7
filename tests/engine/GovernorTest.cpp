// The CPU governor with an injected clock, and the voice display records through the triple buffer.
#include "engine/play/VoiceManagerRig.h"
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Shared by every test in this file; nothing here changes it, so fakeClock reads 0.0 both before
// and after a block and the measured block time is zero.
double fakeNow = 0.0;
double fakeClock() noexcept { return fakeNow; }

// Holds a whole processor so that updateGovernor reads the real "governorOn" parameter from the
// processor's tree, while the tests call the engine's governor directly with chosen durations.
struct Governed
{
    VeskAudioProcessor processor;
    // Declared after processor, so it binds to a processor that is already constructed.
    vesk::VeskEngine& engine = processor.engine;

    // At 48 kHz a 512-sample block lasts 512 / 48000 ≈ 10.67 ms, the real-time duration that
    // block() scales by the load.
    Governed() { engine.sampleRate = 48000.0; }

    // One block of 512 samples that took load × its real-time duration.
    void block (float load) { engine.updateGovernor (load * 512.0 / 48000.0, 512, false); }
};
} // namespace

TEST (Governor, ClimbsOneLevelPerBlockWhileTheSmoothedLoadIsHigh)
{
    Governed g;
    int firstRise = 0;
    // Stops at level 3 or after 40 blocks. A steady 0.9 load takes many blocks to pull the
    // smoothed load over the rise threshold.
    for (int b = 1; b <= 40 && g.engine.governorLevel.load() < 3; ++b)
    {
        g.block (0.9f);
        // Records only the first block at which the level reaches 1.
        if (firstRise == 0 && g.engine.governorLevel.load() == 1)
            firstRise = b;
    }
    // The 28 depends on the smoothing and threshold inside updateGovernor. If either changes, this
    // count and the 30-block loop in the voice-count test move together.
    EXPECT_EQ (firstRise, 28);
    EXPECT_EQ (g.engine.governorLevel.load(), 3);
}

TEST (Governor, FallsAfterThreeCalmSeconds)
{
    Governed g;
    g.engine.governorLevel = 3;
    int blocks = 0;
    // Three seconds are 3 × 48000 / 512 = 281.25 blocks, so 281 whole calm blocks are counted and
    // the 282nd block drops one level.
    while (g.engine.governorLevel.load() == 3)
    {
        g.block (0.0f);
        ++blocks;
    }
    EXPECT_EQ (blocks, 282); // 281 calm blocks are counted, the next one drops the level
    blocks = 0;
    // The count restarts after each drop, so the next level takes the same 282 blocks.
    while (g.engine.governorLevel.load() == 2)
    {
        g.block (0.0f);
        ++blocks;
    }
    EXPECT_EQ (blocks, 282);

    // A load between the thresholds holds the level and restarts the calm count.
    g.engine.smoothedLoad = 0.6f;
    // The smoothed load and the block load are both 0.6, so the load stays between the thresholds;
    // 100 is preset only to show the reset.
    g.engine.calmBlocks = 100;
    g.block (0.6f);
    EXPECT_EQ (g.engine.calmBlocks, 0);
    // Still 1, the level left after the two drops above.
    EXPECT_EQ (g.engine.governorLevel.load(), 1);
}

TEST (Governor, OfflineOrSwitchedOffReturnsToLevelZeroAndEmptyBlocksChangeNothing)
{
    Governed g;
    g.engine.governorLevel = 2;
    g.engine.smoothedLoad = 0.7f;
    // Offline: the level goes straight to 0 and the smoothed load keeps its 0.7.
    g.engine.updateGovernor (1.0, 512, true);
    EXPECT_EQ (g.engine.governorLevel.load(), 0);
    EXPECT_EQ (g.engine.smoothedLoad, 0.7f);

    g.engine.governorLevel = 2;
    // A normalised value of 0 switches the governor parameter off, which also forces level 0.
    g.processor.parameterTree.getParameter ("governorOn")->setValueNotifyingHost (0.0f);
    g.engine.updateGovernor (1.0, 512, false);
    EXPECT_EQ (g.engine.governorLevel.load(), 0);

    g.processor.parameterTree.getParameter ("governorOn")->setValueNotifyingHost (1.0f);
    // A block of 0 samples reports 10 s but must leave the smoothed load at 0.7.
    g.engine.updateGovernor (10.0, 0, false);
    EXPECT_EQ (g.engine.smoothedLoad, 0.7f);
}

TEST (Governor, TopLevelLimitsTheVoices)
{
    Governed g;
    // Pairs of (setting, limit at level 3). 16 → 12 and 64 → 48 are three quarters; 6 → 4 rounds
    // 4.5 down; 5 → 4 shows a floor of 4; 4 and 2 are below that floor and keep their own value.
    const std::pair<int, int> cases[] = { { 16, 12 }, { 5, 4 }, { 6, 4 }, { 4, 4 }, { 2, 2 }, { 64, 48 } };
    g.engine.governorLevel = 3;
    for (const auto& [setting, limit] : cases)
        EXPECT_EQ (g.engine.voiceLimit (setting, false), limit) << setting;
    // With true as the second argument the setting is returned uncut, even at level 3.
    EXPECT_EQ (g.engine.voiceLimit (16, true), 16);
    g.engine.governorLevel = 2;
    // Level 2 does not cut voices; only level 3 does.
    EXPECT_EQ (g.engine.voiceLimit (16, false), 16);
}

TEST (Governor, MeasuresBlocksWithTheEngineClock)
{
    Governed g;
    g.engine.prepare (48000.0, 512);
    // Injected after prepare, so the process call below times the block with fakeClock.
    g.engine.clockSeconds = fakeClock;
    juce::AudioBuffer<float> buffer (2, 512);
    // The clock does not move during the block: zero load.
    g.engine.process (buffer, {}, 120.0, false);
    // Equal readings before and after the block give zero load, so the smoothed load stays 0.
    EXPECT_EQ (g.engine.smoothedLoad, 0.0f);
}

TEST (VoiceDisplayBuffer, HandsOverTheNewestCompleteFrame)
{
    vesk::VoiceDisplayBuffer display;
    // Before any publish, the reader gets the initial frame, which has sequence 0 and voice
    // entries with unison 1.
    const auto& first = display.read();
    EXPECT_EQ (first.sequence, 0u);
    EXPECT_EQ (first.voices[0].unison, 1);

    // writeFrame gives the writer's frame and publish hands it over. Two publishes before a read
    // leave only the newest for the reader.
    display.writeFrame().sequence = 1;
    display.publish();
    display.writeFrame().sequence = 2;
    display.publish();
    EXPECT_EQ (display.read().sequence, 2u); // the older frame was overwritten, never seen
    EXPECT_EQ (display.read().sequence, 2u); // no new frame: the same one again

    display.writeFrame().sequence = 3;
    display.publish();
    EXPECT_EQ (display.read().sequence, 3u);
}

TEST (VoiceDisplayBuffer, EngineNumbersItsFrames)
{
    VeskAudioProcessor processor;
    processor.engine.prepare (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    // Each process call publishes one numbered frame, so three blocks give sequence 3.
    for (int i = 0; i < 3; ++i)
        processor.engine.process (buffer, {}, 120.0, false);
    EXPECT_EQ (processor.engine.voiceDisplay.read().sequence, 3u);
    EXPECT_EQ (processor.engine.voiceDisplay.read().activeCount, 0);
}

namespace
{
// A clock that moves by a fixed step at every reading: each block then takes exactly one step.
double steppingNow = 0.0;
// Set by each EngineUnderLoad; shared by all the tests below.
double steppingStep = 0.0;
// Returns the time and then advances it, so consecutive readings are exactly one step apart.
double steppingClock() noexcept
{
    const auto now = steppingNow;
    steppingNow += steppingStep;
    return now;
}

// The rig supplies the engine and the set, liveCount and voice helpers used below.
struct EngineUnderLoad : vesk::test::VoiceManagerRig
{
    juce::AudioBuffer<float> buffer { 2, 512 };

    // Scales the step so a 512-sample block appears to take load × its real time; for example, 0.9
    // gives 0.0096 s.
    explicit EngineUnderLoad (double load)
    {
        // Resets the global clock so that each fixture starts from zero.
        steppingNow = 0.0;
        steppingStep = load * 512.0 / 48000.0;
        engine.clockSeconds = steppingClock;
    }

    void block (const juce::MidiBuffer& midi = {}, int n = 512, bool offline = false)
    {
        // Uses JUCE setSize with avoidReallocating true: sizes up to 512 reuse the buffer, and the
        // contents are not kept.
        buffer.setSize (2, n, false, false, true);
        engine.process (buffer, midi, 120.0, offline);
    }
};

// Every event is on channel 1 at sample 0; note-ons use velocity 100.
juce::MidiBuffer chord (std::initializer_list<int> notes, bool on = true)
{
    juce::MidiBuffer midi;
    for (auto note : notes)
        midi.addEvent (
            on ? juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, note), 0);
    return midi;
}
} // namespace

TEST (Governor, HeavyBlocksLowerTheQualityAndAtTheTopTheVoiceCount)
{
    EngineUnderLoad e (0.9);
    e.set ("quality", 2.0f);
    // Indexed by governor level: level 0 keeps the set quality 2, level 1 gives 1, and levels 2
    // and 3 give 0.
    const int expectedQuality[] = { 2, 1, 0, 0 };
    for (int b = 1; b <= 30; ++b)
    {
        e.block();
        EXPECT_EQ (e.engine.effectiveQuality (false), expectedQuality[e.engine.governorLevel.load()]);
        // The true case is never lowered by the governor.
        EXPECT_EQ (e.engine.effectiveQuality (true), 2);
    }
    // 30 blocks at 0.9 load suffice, as in the first test: the first rise comes at block 28, then
    // one level per block.
    ASSERT_EQ (e.engine.governorLevel.load(), 3);

    // Sixteen notes with "polyMax" 16: three quarters of them may sound.
    e.block (chord ({ 48, 50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72, 74 }));
    // 12 matches voiceLimit(16, false) at level 3.
    EXPECT_EQ (e.liveCount(), 12);

    // Offline, the level returns to 0 at once; empty blocks leave the load alone.
    const auto load = e.engine.smoothedLoad;
    const auto calm = e.engine.calmBlocks;
    // A zero-sample block.
    e.block ({}, 0);
    EXPECT_EQ (e.engine.smoothedLoad, load);
    EXPECT_EQ (e.engine.calmBlocks, calm);
    EXPECT_EQ (e.engine.governorLevel.load(), 3);
    // An offline block: the level drops to 0 at once and the load is untouched.
    e.block ({}, 512, true);
    EXPECT_EQ (e.engine.governorLevel.load(), 0);
    EXPECT_EQ (e.engine.smoothedLoad, load);
}

TEST (Governor, SwitchedOffItNeverMoves)
{
    // Each block appears to take five times its real duration.
    EngineUnderLoad e (5.0);
    e.set ("governorOn", 0.0f);
    for (int b = 0; b < 40; ++b)
        e.block();
    EXPECT_EQ (e.engine.governorLevel.load(), 0);
    // 1 is the rig's starting quality, since nothing sets it here.
    EXPECT_EQ (e.engine.effectiveQuality (false), 1);
    EXPECT_EQ (e.engine.voiceLimit (16, false), 16);
}

TEST (VoiceDisplayBuffer, RecordsFollowAChordGlide)
{
    // Load 0: the clock never advances, so the governor stays at level 0.
    EngineUnderLoad e (0.0);
    e.set ("polyGlide", 1.0f);
    e.set ("glideTime", 0.2f);
    // The first chord sounds for 19 blocks, is released for 4, and then the new chord glides from
    // it.
    e.block (chord ({ 60, 64, 67 }));
    for (int b = 0; b < 18; ++b)
        e.block();
    e.block (chord ({ 60, 64, 67 }, false));
    for (int b = 0; b < 4; ++b)
        e.block();
    e.block (chord ({ 65, 69, 72 }));

    // Read right after the new chord's first block, while the glide is still under way.
    const auto& frame = e.engine.voiceDisplay.read();
    EXPECT_EQ (frame.activeCount, 3);
    const int from[] = { 60, 64, 67 }, to[] = { 65, 69, 72 };
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto& entry = frame.voices[i];
        EXPECT_EQ (entry.active, 1);
        EXPECT_EQ (entry.displayNote, to[i]);
        EXPECT_EQ (entry.chordGlided, 1);
        EXPECT_EQ (entry.noteStarted, 1);
        EXPECT_EQ (entry.originPitch, (float) from[i]); // the glide is under way: shown from its start
        EXPECT_GT (entry.pitch, (float) from[i]);
        EXPECT_LT (entry.pitch, (float) to[i]);
        EXPECT_GT (entry.level, 0.0f);
    }

    // 30 more blocks, 30 × 512 / 48000 = 0.32 s, give the glide time to land.
    for (int b = 0; b < 30; ++b)
        e.block();
    const auto& later = e.engine.voiceDisplay.read();
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        const auto& entry = later.voices[i];
        EXPECT_EQ (entry.noteStarted, 0);
        EXPECT_EQ (entry.originPitch, entry.pitch); // landed
        EXPECT_NEAR (entry.pitch, (float) to[i], 0.05f);
    }
}

TEST (VoiceDisplayBuffer, DriveChangeAndPeakComeFromTheDriveStage)
{
    for (const bool driveOn : { false, true })
    {
        SCOPED_TRACE (driveOn);
        EngineUnderLoad e (0.0);
        e.set ("drvOn", driveOn ? 1.0f : 0.0f);
        // The same drive amount in both passes; only "drvOn" differs.
        e.set ("drvDrive", 24.0f);
        e.block (chord ({ 57 }));
        e.block();
        const auto& entry = e.engine.voiceDisplay.read().voices[0];
        ASSERT_EQ (entry.active, 1);
        if (driveOn)
        {
            EXPECT_TRUE (std::isfinite (entry.driveChangeDb));
            EXPECT_NE (entry.driveChangeDb, 0.0f);
            // The peak is measured only by the drive stage, so it stays 0 when the drive is off.
            EXPECT_GT (e.engine.peakVoiceLevel.load(), 0.0f);
        }
        else
        {
            EXPECT_EQ (entry.driveChangeDb, 0.0f);
            EXPECT_EQ (e.engine.peakVoiceLevel.load(), 0.0f);
        }
        // Publishing took the block's measurements: the voice starts the next block from zero.
        EXPECT_EQ (e.voice (0).drivePeak, 0.0f);
        EXPECT_EQ (e.voice (0).driveEnergyIn, 0.0);
    }
}
