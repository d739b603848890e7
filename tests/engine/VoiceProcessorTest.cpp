// Voices through the whole processor: the init sound's pitch, release, display records and no allocation.
#include "support/AllocationGuard.h"
#include "support/FakeMtsMaster.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Frequency from interpolated downward zero crossings: the init saw falls smoothly through zero once a cycle.
double measureHz (const float* x, int n, double sampleRate)
{
    // -1 marks that no crossing has been seen yet.
    double first = -1.0, last = -1.0;
    int count = 0;
    for (int i = 1; i < n; ++i)
        if (x[i - 1] > 0.0f && x[i] <= 0.0f)
        {
            // Linear interpolation between the two samples. For example, 0.3 then -0.1 places the
            // crossing 0.75 past i - 1.
            const auto t = (double) (i - 1) + (double) x[i - 1] / (double) (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    // The first and last crossings span count - 1 cycles. Fewer than two crossings give 0.
    return count > 1 ? (count - 1) * sampleRate / (last - first) : 0.0;
}

// One note-on, velocity 100, at sample 0.
juce::MidiBuffer noteOn (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    return midi;
}
} // namespace

TEST (VoiceProcessor, InitSoundPlaysMiddleCAt261Hz)
{
    vesk::test::ProcessorHarness harness;
    harness.processor->loadBlankInit();
    const auto out = harness.renderSeconds (1.0, noteOn (60));
    // 440 × 2^(-9/12) ≈ 261.63 Hz.
    const auto middleC = 440.0 * std::exp2 (-9.0 / 12.0);
    // Skips the first 4800 samples (0.1 s at 48 kHz).
    const auto hz = measureHz (out.getReadPointer (0) + 4800, out.getNumSamples() - 4800, 48000.0);
    // The init sound's drift moves the pitch by at most about a cent.
    EXPECT_NEAR (1200.0 * std::log2 (hz / middleC), 0.0, 2.0);
    // Checks the peak over the second tenth of a second.
    EXPECT_GT (out.getMagnitude (0, 4800, 4800), 0.1f);
}

TEST (VoiceProcessor, NoteOffReleasesToSilence)
{
    vesk::test::ProcessorHarness harness;
    harness.processor->loadBlankInit();
    harness.renderSeconds (0.2, noteOn (64));
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, 64), 0);
    // One second after the note-off for the release to finish; the following 0.1 s must be exactly
    // zero.
    harness.renderSeconds (1.0, off);
    const auto tail = harness.renderSeconds (0.1);
    EXPECT_EQ (tail.getMagnitude (0, 0, tail.getNumSamples()), 0.0f);
    // The display must also show no active voice.
    EXPECT_EQ (harness.processor->engine.voiceDisplay.read().activeCount, 0);
}

TEST (VoiceProcessor, DisplayRecordsShowTheSoundingNoteOnce)
{
    vesk::test::ProcessorHarness harness;
    harness.processor->loadBlankInit();
    harness.render (512, noteOn (67));
    auto& engine = harness.processor->engine;
    const auto& first = engine.voiceDisplay.read();
    EXPECT_EQ (first.activeCount, 1);
    const auto& entry = first.voices[0];
    EXPECT_EQ (entry.active, 1);
    EXPECT_EQ (entry.displayNote, 67);
    EXPECT_EQ (entry.noteStarted, 1);
    // The first voice started after the init gets display id 1.
    EXPECT_EQ (entry.displayId, 1);
    EXPECT_NEAR (entry.pitch, 67.0f, 0.02f);
    // Without a glide, the origin equals the current pitch.
    EXPECT_EQ (entry.originPitch, entry.pitch);
    EXPECT_GT (entry.level, 0.0f);
    EXPECT_LE (entry.level, 1.0f);
    EXPECT_EQ (entry.driveChangeDb, 0.0f);
    EXPECT_EQ (entry.unison, 1);

    harness.render (512);
    const auto& second = engine.voiceDisplay.read();
    // noteStarted is set only in the frame of the block where the note began.
    EXPECT_EQ (second.voices[0].noteStarted, 0);
    EXPECT_EQ (second.voices[0].active, 1);
    EXPECT_EQ (second.voices[1].active, 0);
}

TEST (VoiceProcessor, PlayingBlocksNeverAllocate)
{
    vesk::test::ProcessorHarness harness;
    harness.processor->loadBlankInit();
    // One block renders before the guard exists, so only the three blocks after it are checked.
    harness.render (512);
    juce::MidiBuffer chord;
    for (int note : { 48, 52, 55, 59 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 17 * note % 512);
    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::noteOff (1, 52), 100);

    vesk::test::AllocationGuard guard;
    harness.render (512, chord);
    harness.render (512);
    harness.render (512, release);
    // The guard spans the chord block, a plain block and the release block.
    EXPECT_TRUE (guard.clean());
}

TEST (VoiceProcessor, ConnectedTuningMasterRetunesTheNote)
{
    vesk::test::FakeMaster master (VESK_FAKE_MTS_LIBRARY);
    // The engine registers its tuning client when it is first prepared.
    vesk::test::ProcessorHarness harness (48000.0, 512, true,
                                          [] (VeskAudioProcessor& processor)
                                          {
                                              processor.loadBlankInit();
                                              // Registered inside the setup callback, before the
                                              // engine is first prepared.
                                              processor.engine.tuning.registerMtsClient (
                                                  juce::File (VESK_FAKE_MTS_LIBRARY));
                                          });
    master.setMaster (true);
    // Raises note 69 by one semitone.
    master.setRetuning (69, 1.0);
    ASSERT_TRUE (harness.processor->engine.tuning.hasMtsMaster());
    ASSERT_DOUBLE_EQ (harness.processor->engine.tuning.noteOffsetSemitones (69, 0), 1.0);
    const auto out = harness.renderSeconds (1.0, noteOn (69));
    const auto hz = measureHz (out.getReadPointer (0) + 4800, out.getNumSamples() - 4800, 48000.0);
    // 440 × 2^(1/12) ≈ 466.16 Hz, within 2 cents.
    EXPECT_NEAR (1200.0 * std::log2 (hz / (440.0 * std::exp2 (1.0 / 12.0))), 0.0, 2.0);
}
