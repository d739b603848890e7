// The event dispatch: pedals, pitch bend, MPE member channels, pressure, resets, ignored and short
// messages, the keyboard-map filter and sample-accurate event offsets.
#include "VoiceManagerRig.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
using vesk::VoiceManager;
using vesk::test::VoiceManagerRig;

// Everything the dispatch may change, for comparing before and after a message.
auto stateOf (const VoiceManagerRig& r)
{
    const auto& vm = r.vm;
    std::vector<std::tuple<int, bool, int, float, float, float, float, float>> voices;
    for (const auto& v : vm.voices)
        voices.emplace_back (v.note, v.isActive(), v.env[0].stage, v.polyPressure, v.mpePressure, v.slide, v.noteBend,
                             v.releaseVelocity);
    return std::make_tuple (voices, vm.heldCount, vm.sustainDown, vm.bendSemis, vm.pitchWheel, vm.modWheel,
                            vm.aftertouch, vm.rpnMsb, vm.rpnLsb, vm.mpeDetected, vm.noteCounter);
}

void sendMpeConfiguration (VoiceManagerRig& r, int value)
{
    r.cc (101, 0);
    r.cc (100, 6);
    r.cc (6, value);
}
} // namespace

TEST (Midi, SustainPedalHoldsReleasedKeysUntilItRises)
{
    VoiceManagerRig r;
    r.noteOn (60);
    r.cc (64, 127);
    r.noteOff (60, 100);
    auto& voice = r.voice (0);
    EXPECT_TRUE (voice.sustained);
    EXPECT_FALSE (VoiceManager::isReleasing (voice));
    EXPECT_EQ (r.vm.releaseStamp[0], 1u); // registered for chord glide under the current rule

    r.cc (64, 63);
    EXPECT_FALSE (voice.sustained);
    EXPECT_TRUE (VoiceManager::isReleasing (voice));
    EXPECT_EQ (voice.releaseVelocity, 0.5f);
    EXPECT_EQ (voice.lift, 0.5f);
}

TEST (Midi, LegacyChordRuleDoesNotRegisterPedalHeldReleases)
{
    VoiceManagerRig r;
    r.globals.chordGlideVersion = 0;
    r.noteOn (60);
    r.noteOn (64);
    r.noteOff (64);
    r.cc (64, 127);
    r.noteOff (60);
    EXPECT_EQ (r.vm.releaseStamp[0], 0u);
    EXPECT_EQ (r.vm.releaseStamp[1], 1u);
    EXPECT_EQ (r.vm.releasePitch[1], 64.0);
}

TEST (Midi, SostenutoHoldsOnlyTheNotesDownWhenPressed)
{
    VoiceManagerRig r;
    r.noteOn (60);
    r.cc (66, 127);
    r.noteOff (60);
    const auto c4 = r.voiceOf (60);
    ASSERT_GE (c4, 0);
    EXPECT_FALSE (VoiceManager::isReleasing (r.voice (c4)));

    r.noteOn (64);
    const auto e4 = r.voiceOf (64);
    r.noteOff (64, 127);
    EXPECT_TRUE (VoiceManager::isReleasing (r.voice (e4)));
    EXPECT_FLOAT_EQ (r.voice (e4).releaseVelocity, 1.0f);
    EXPECT_FALSE (VoiceManager::isReleasing (r.voice (c4)));

    r.cc (66, 0);
    EXPECT_TRUE (VoiceManager::isReleasing (r.voice (c4)));
    EXPECT_EQ (r.voice (c4).releaseVelocity, 0.5f);
}

TEST (Midi, SostenutoReleasedUnderTheSustainPedalHandsTheNoteToIt)
{
    VoiceManagerRig r;
    r.noteOn (60);
    r.noteOn (67);
    r.cc (66, 127);
    r.noteOff (60);
    r.cc (64, 127);
    r.cc (66, 0);
    auto& c4 = r.voice (0);
    EXPECT_TRUE (c4.sustained);
    EXPECT_FALSE (VoiceManager::isReleasing (c4));
    EXPECT_FALSE (r.voice (1).sustained); // its key is still down: it plays on

    r.cc (64, 0);
    EXPECT_TRUE (VoiceManager::isReleasing (c4));
    EXPECT_FALSE (VoiceManager::isReleasing (r.voice (1)));
}

TEST (Midi, NoteOffVelocityAndVelocityZeroNoteOn)
{
    VoiceManagerRig r;
    r.noteOn (60);
    r.noteOn (62);
    r.noteOff (60, 64);
    EXPECT_FLOAT_EQ (r.voice (0).releaseVelocity, 64.0f * (1.0f / 127.0f));
    EXPECT_EQ (r.voice (0).lift, r.voice (0).releaseVelocity);
    r.send ({ 0x90, 62, 0 });
    EXPECT_TRUE (VoiceManager::isReleasing (r.voice (1)));
    EXPECT_EQ (r.voice (1).releaseVelocity, 0.0f);
    EXPECT_EQ (r.vm.heldCount, 0);
}

TEST (Midi, RepeatedKeySoundsTwiceAndOneNoteOffReleasesBoth)
{
    VoiceManagerRig r;
    r.noteOn (60);
    r.noteOn (60);
    EXPECT_EQ (r.liveCount(), 2);
    EXPECT_EQ (r.vm.heldCount, 2);
    r.noteOff (60);
    EXPECT_TRUE (VoiceManager::isReleasing (r.voice (0)));
    EXPECT_TRUE (VoiceManager::isReleasing (r.voice (1)));
    EXPECT_EQ (r.vm.heldCount, 1);
}

TEST (Midi, ThirtyThirdHeldKeyPlaysUnrecorded)
{
    VoiceManagerRig r;
    r.globals.polyMax = 64;
    for (int k = 0; k < 33; ++k)
        r.noteOn (30 + k);
    EXPECT_EQ (r.vm.heldCount, 32);
    EXPECT_EQ (r.liveCount(), 33);
    r.noteOff (62); // its key was never recorded: nothing to remove
    EXPECT_EQ (r.vm.heldCount, 32);
}

TEST (Midi, PitchBendScalesByTheBendRange)
{
    struct Case
    {
        int value;
        float expected; // times the range
    };
    const Case cases[] = { { 0x2000, 0.0f }, { 0, -1.0f }, { 0x3FFF, 8191.0f / 8192.0f }, { 0x1000, -0.5f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        VoiceManagerRig r;
        r.globals.bendRange = 12.0f;
        r.bend (c.value, 5);
        EXPECT_FLOAT_EQ (r.vm.pitchWheel, c.expected);
        EXPECT_FLOAT_EQ (r.vm.bendSemis, c.expected * 12.0f);

        // A new range does not rescale a wheel already away from centre.
        r.globals.bendRange = 2.0f;
        r.cc (1, 10);
        EXPECT_FLOAT_EQ (r.vm.bendSemis, c.expected * 12.0f);
    }
}

TEST (Midi, MpeAutoTurnsMemberChannelsOnAtTheConfigurationMessage)
{
    VoiceManagerRig r;
    ASSERT_EQ (r.globals.mpeMode, 0);
    r.noteOn (60, 100, 3);
    r.noteOn (64, 100, 1);
    const auto onThree = r.voiceOf (60), onOne = r.voiceOf (64);

    r.bend (0x3FFF, 3); // before detection channel 3 bends everything
    EXPECT_FLOAT_EQ (r.vm.bendSemis, 2.0f * 8191.0f / 8192.0f);
    EXPECT_EQ (r.voice (onThree).noteBend, 0.0f);

    sendMpeConfiguration (r, 0); // a zero value configures nothing
    EXPECT_FALSE (r.vm.mpeDetected);
    sendMpeConfiguration (r, 15);
    EXPECT_TRUE (r.vm.mpeDetected);

    r.bend (0, 3);
    EXPECT_EQ (r.voice (onThree).noteBend, -48.0f);
    EXPECT_EQ (r.voice (onOne).noteBend, 0.0f);
    EXPECT_FLOAT_EQ (r.vm.bendSemis, 2.0f * 8191.0f / 8192.0f);
    r.bend (0x2000, 1); // the master channel still bends everything
    EXPECT_EQ (r.vm.bendSemis, 0.0f);

    // Detection outlives a reset; "Off" ignores it.
    r.vm.reset();
    EXPECT_TRUE (r.vm.mpeDetected);
    r.globals.mpeMode = 2;
    r.noteOn (60, 100, 3);
    r.bend (0, 3);
    EXPECT_EQ (r.voice (r.voiceOf (60)).noteBend, 0.0f);
    EXPECT_FLOAT_EQ (r.vm.bendSemis, -2.0f);
}

TEST (Midi, MemberChannelSlideAndPressureReachOnlyTheirNotes)
{
    VoiceManagerRig r;
    r.globals.mpeMode = 1; // On: no configuration message needed
    r.noteOn (60, 100, 2);
    r.noteOn (64, 100, 3);
    auto& two = r.voice (r.voiceOf (60));
    auto& three = r.voice (r.voiceOf (64));

    const std::pair<int, float> slides[] = { { 0, -1.0f }, { 64, 64.0f / 63.5f - 1.0f }, { 127, 1.0f } };
    for (const auto& [value, slide] : slides)
    {
        SCOPED_TRACE (value);
        r.cc (74, value, 2);
        EXPECT_FLOAT_EQ (two.slide, slide);
        EXPECT_EQ (three.slide, 0.0f);
    }

    r.send ({ 0xD2, 127 }); // channel pressure on channel 3
    EXPECT_FLOAT_EQ (three.mpePressure, 1.0f);
    EXPECT_EQ (two.mpePressure, 0.0f);
    EXPECT_EQ (r.vm.aftertouch, 0.0f);
    r.send ({ 0xD0, 64 }); // on the master channel it is global
    EXPECT_FLOAT_EQ (r.vm.aftertouch, 64.0f / 127.0f);

    r.send ({ 0xA7, 60, 32 }); // polyphonic pressure goes by note on any channel
    EXPECT_FLOAT_EQ (two.polyPressure, 32.0f / 127.0f);
    EXPECT_EQ (three.polyPressure, 0.0f);

    r.cc (74, 0, 1); // CC74 outside a member channel changes nothing
    EXPECT_FLOAT_EQ (two.slide, 1.0f);
}

TEST (Midi, AllNotesOffAndAllSoundOffResetOnAnyChannel)
{
    for (const auto& [number, channel] : { std::pair { 120, 1 }, std::pair { 123, 16 } })
    {
        SCOPED_TRACE (number);
        VoiceManagerRig r;
        r.noteOn (60);
        r.noteOn (64);
        r.cc (1, 100);
        r.cc (64, 127);
        r.bend (0, 1);
        r.cc (number, 0, channel);
        EXPECT_EQ (r.activeCount(), 0);
        EXPECT_FALSE (r.vm.sustainDown);
        EXPECT_EQ (r.vm.heldCount, 0);
        EXPECT_EQ (r.vm.bendSemis, 0.0f);
        EXPECT_EQ (r.vm.pitchWheel, -1.0f);
        EXPECT_FLOAT_EQ (r.vm.modWheel, 100.0f / 127.0f);

        // The pedal counts as up: the next release is not held.
        r.noteOn (62);
        r.noteOff (62);
        EXPECT_TRUE (VoiceManager::isReleasing (r.voice (r.voiceOf (62))));
    }
}

TEST (Midi, EveryOtherMessageChangesNothing)
{
    const std::vector<std::vector<int>> messages = {
        { 0xC0, 5 },                            // program change
        { 0xB0, 7, 100 },                       // volume
        { 0xB0, 11, 30 },                       // expression
        { 0xB0, 6, 50 },                        // data entry without the MPE parameter selected
        { 0xB0, 74, 10 },                       // slide outside a member channel
        { 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7 }, // system exclusive
        { 0xF8 },                               // clock
        { 0xF2, 0x10, 0x20 },                   // song position
        { 0x40, 0x40 },                         // a data byte without status
    };
    VoiceManagerRig r;
    r.noteOn (60);
    r.noteOn (64, 80, 2);
    const auto before = stateOf (r);
    for (const auto& message : messages)
    {
        SCOPED_TRACE (message[0]);
        std::vector<juce::uint8> data (message.begin(), message.end());
        r.vm.dispatch (juce::MidiMessageMetadata (data.data(), (int) data.size(), 0), r.globals, r.snapshot);
        EXPECT_TRUE (stateOf (r) == before);
    }
}

TEST (Midi, MessagesCutShortAreReadOnlyAsFarAsTheyGo)
{
    // Each message stops before its last data byte. The bytes live in a block of exactly that size,
    // so a read past the end shows up under the address sanitizer.
    const std::vector<std::vector<int>> messages = { { 0x90, 60 }, { 0x90 },    { 0x80, 60 }, { 0xB0, 64 },
                                                     { 0xB0 },     { 0xE0, 0 }, { 0xA0, 60 }, { 0xD0 } };
    VoiceManagerRig r;
    r.noteOn (60);
    const auto before = stateOf (r);
    for (const auto& message : messages)
    {
        SCOPED_TRACE (message[0]);
        const auto size = message.size();
        auto data = std::make_unique<juce::uint8[]> (size);
        std::copy (message.begin(), message.end(), data.get());
        r.vm.dispatch (juce::MidiMessageMetadata (data.get(), (int) size, 0), r.globals, r.snapshot);
        EXPECT_TRUE (stateOf (r) == before);
    }
    // A complete two-byte message still works, and an empty event is harmless.
    r.send ({ 0xD0, 127 });
    EXPECT_EQ (r.vm.aftertouch, 1.0f);
    r.vm.dispatch (juce::MidiMessageMetadata (nullptr, 0, 0), r.globals, r.snapshot);
}

TEST (Midi, UnmappedKeysOfTheKeyboardMapAreSilent)
{
    VoiceManagerRig r;
    juce::String error;
    const juce::String keyMap = "12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";
    ASSERT_TRUE (r.engine.tuning.setLocal ({}, {}, keyMap, "k.kbm", error)) << error;
    r.noteOn (61);
    EXPECT_EQ (r.activeCount(), 0);
    EXPECT_EQ (r.vm.heldCount, 0); // the note-on is dropped entirely
    r.noteOn (60);
    EXPECT_EQ (r.activeCount(), 1);
    r.engine.tuning.clearLocal();
    r.noteOn (61);
    EXPECT_EQ (r.activeCount(), 2);
}

TEST (Midi, EventsTakeEffectAtTheirSampleOffset)
{
    vesk::test::ProcessorHarness harness (48000.0, 512);
    harness.processor->loadBlankInit();
    harness.setParameter ("softClipOn", 0.0f); // its oversampling would smear the edges
    harness.render (512);
    for (const int offset : { 0, 100, 511 })
    {
        SCOPED_TRACE (offset);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), offset);
        harness.render (512, midi);
        const auto* left = harness.buffer.getReadPointer (0);
        for (int i = 0; i < offset; ++i)
            ASSERT_EQ (left[i], 0.0f) << i;
        EXPECT_GT (harness.buffer.getMagnitude (0, offset, 512 - offset), 0.0f);

        // A note-off at the next block's offset 300 releases from sample 300 on: an all-sound-off at
        // the same offset leaves the first 300 samples sounding and the rest silent.
        juce::MidiBuffer stop;
        stop.addEvent (juce::MidiMessage::allSoundOff (1), 300);
        harness.render (512, stop);
        EXPECT_GT (harness.buffer.getMagnitude (0, 290, 10), 0.0f);
        EXPECT_EQ (harness.buffer.getMagnitude (0, 300, 212), 0.0f);
        harness.render (512);
    }
}
