// The keyboard bridge: on-screen notes to the audio thread, host notes back to the keyboard state.
#include "processor/KeyboardBridge.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

namespace
{
// Fixture pairing a keyboard state with a bridge built on it; state is declared first because
// members are constructed in declaration order and the bridge takes the state by reference. The
// constructor calls reserveMerged before any merge, so every test starts from that reserved
// buffer.
struct Bridge
{
    juce::MidiKeyboardState state;
    KeyboardBridge bridge { state };

    Bridge() { bridge.reserveMerged(); }

    // Runs one mergeBlock and copies bridge.merged into plain messages. Each message's timestamp
    // is set to its sample position so tests can check placement with getTimeStamp. The default
    // empty host buffer means only queued on-screen notes come out.
    std::vector<juce::MidiMessage> merge (const juce::MidiBuffer& host = {})
    {
        bridge.mergeBlock (host);
        std::vector<juce::MidiMessage> messages;
        for (const auto metadata : bridge.merged)
        {
            auto message = metadata.getMessage();
            message.setTimeStamp (metadata.samplePosition);
            messages.push_back (message);
        }
        return messages;
    }
};
} // namespace

TEST (KeyboardBridge, ClampsVelocityAndChannelOfOnScreenNotes)
{
    Bridge b;
    // Velocity 0.0 must still come out as a note-on with velocity 1, and 1.0 as 127; the note-off
    // from noteOff carries velocity 0.
    b.state.noteOn (1, 60, 0.0f);
    b.state.noteOn (1, 61, 1.0f);
    b.state.noteOff (1, 60, 0.0f);
    // The keyboard state itself only takes channels 1..16; the bridge clamps whatever its listener
    // call carries.
    b.bridge.handleNoteOn (&b.state, 0, 62, 0.5f);
    b.bridge.handleNoteOn (&b.state, 17, 63, 0.5f);
    // Both direct listener calls queue like keyboard presses. Channel 0 is raised to 1 and channel
    // 17 is lowered to 16.
    const auto messages = b.merge();
    // Five messages: three from the keyboard state and two from the direct calls, in the order
    // they were played.
    ASSERT_EQ (messages.size(), 5u);
    EXPECT_TRUE (messages[0].isNoteOn());
    EXPECT_EQ (messages[0].getVelocity(), 1);
    EXPECT_EQ (messages[1].getVelocity(), 127);
    EXPECT_TRUE (messages[2].isNoteOff());
    EXPECT_EQ (messages[2].getVelocity(), 0);
    EXPECT_EQ (messages[3].getChannel(), 1);
    EXPECT_EQ (messages[3].getVelocity(), 64); // 63.5 rounds half to even
    EXPECT_EQ (messages[4].getChannel(), 16);
    for (const auto& message : messages)
        EXPECT_EQ (message.getTimeStamp(), 0.0);
}

TEST (KeyboardBridge, OnScreenNotesFollowHostEventsAtSampleZeroInPlayedOrder)
{
    Bridge b;
    for (int i = 0; i < 10; ++i)
        b.state.noteOn (1, 40 + i, 0.8f);
    juce::MidiBuffer host;
    // Host events at samples 0 and 10. The ten queued notes go in at sample 0, after the host's
    // sample-0 controller and before its sample-10 note, so the total is 1 + 10 + 1 = 12.
    host.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    host.addEvent (juce::MidiMessage::noteOn (2, 70, (juce::uint8) 90), 10);
    const auto messages = b.merge (host);
    ASSERT_EQ (messages.size(), 12u);
    EXPECT_TRUE (messages[0].isController());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (messages[(size_t) i + 1].getNoteNumber(), 40 + i);
    EXPECT_EQ (messages[11].getTimeStamp(), 10.0);
    // The merge drained the queue, so a second merge with no host events gives nothing.
    EXPECT_TRUE (b.merge().empty());
}

TEST (KeyboardBridge, AQueueHoldsAtMost511Notes)
{
    Bridge b;
    // 600 presses cycle channels 1..16 and notes 0..127, but only the first 511 survive. Entry 510
    // is note 510 % 128 = 126 on channel 1 + 510 % 16 = 15, which shows that the later presses are
    // the ones dropped.
    for (int i = 0; i < 600; ++i)
        b.state.noteOn (1 + i % 16, i % 128, 0.5f);
    const auto messages = b.merge();
    ASSERT_EQ (messages.size(), 511u);
    EXPECT_EQ (messages[510].getNoteNumber(), 510 % 128);
    EXPECT_EQ (messages[510].getChannel(), 1 + 510 % 16);
}

TEST (KeyboardBridge, HostNotesShowOnTheKeyboardWithoutReturningToTheEngine)
{
    Bridge b;
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 100), 5);
    host.addEvent (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 100), 6);
    host.addEvent (juce::MidiMessage::pitchWheel (1, 0), 7);
    host.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 7);
    // All four host events pass through, pitch wheel and controller included. applyHostNotes then
    // mirrors only the notes into the keyboard state.
    EXPECT_EQ (b.merge (host).size(), 4u);
    b.bridge.applyHostNotes();
    EXPECT_TRUE (b.state.isNoteOn (3, 64));
    EXPECT_TRUE (b.state.isNoteOn (1, 65));

    // Nothing the mirror did goes back to the audio thread; a note played meanwhile still does.
    b.state.noteOn (1, 30, 0.5f);
    // Only note 30 comes back. The mirrored host notes changed the state too, but they were not
    // queued for the audio thread.
    const auto next = b.merge();
    ASSERT_EQ (next.size(), 1u);
    EXPECT_EQ (next[0].getNoteNumber(), 30);

    juce::MidiBuffer releases;
    releases.addEvent (juce::MidiMessage::noteOn (3, 64, (juce::uint8) 0), 0); // velocity 0 releases
    releases.addEvent (juce::MidiMessage::noteOff (1, 65, (juce::uint8) 64), 1);
    // A velocity-0 note-on and a plain note-off are both taken as releases by the mirror.
    b.merge (releases);
    b.bridge.applyHostNotes();
    EXPECT_FALSE (b.state.isNoteOn (3, 64));
    EXPECT_FALSE (b.state.isNoteOn (1, 65));
    // The releases the mirror applied are not echoed into the next merge either.
    EXPECT_TRUE (b.merge().empty());
}

TEST (KeyboardBridge, ShortEventsAreReadOnlyAsFarAsTheyReach)
{
    Bridge b;
    juce::MidiBuffer host;
    // Only the status byte is present, so the note number and velocity bytes are missing; the
    // check is that channel 2 note 0 is not left on.
    const juce::uint8 truncated[] = { 0x91 }; // a note-on status byte alone
    host.addEvent (truncated, 1, 0);
    b.merge (host);
    b.bridge.applyHostNotes(); // mirrored as a release of note 0: nothing was read past the event
    EXPECT_FALSE (b.state.isNoteOn (2, 0));
}

TEST (KeyboardBridge, RunsItsTimerAndMergesWithoutAllocating)
{
    Bridge b;
    // The timer is already running right after construction, at a 33 ms interval.
    EXPECT_TRUE (b.bridge.isTimerRunning());
    EXPECT_EQ (b.bridge.getTimerInterval(), 33);

    juce::MidiBuffer host;
    for (int i = 0; i < 32; ++i)
        host.addEvent (juce::MidiMessage::noteOn (1, i, (juce::uint8) 80), i);
    for (int i = 0; i < 20; ++i)
        b.state.noteOn (1, 80 + i, 0.5f);
    // The guard is created after all setup, so it sees only the one mergeBlock call that merges 32
    // host events with 20 queued notes.
    vesk::test::AllocationGuard guard;
    b.bridge.mergeBlock (host);
    EXPECT_TRUE (guard.clean());
}
