// Keyboard bridge: the two note rings and the block's merged MIDI.
#include "processor/KeyboardBridge.h"

#include <cmath>

// Producer side of the ring. Only the pushing thread writes writeIndex, so a relaxed load of it is
// enough, and the acquire load of readIndex shows how far the consumer has taken. A full ring
// drops the record and returns false.
bool KeyboardBridge::Queue::push (NoteRecord record) noexcept
{
    const auto write = writeIndex.load (std::memory_order_relaxed);
    const auto read = readIndex.load (std::memory_order_acquire);
    // The number of records waiting is kept in 0..511 by adding capacity before the modulo: write
    // 3 and read 510 give (3 - 510 + 512) % 512 = 5.
    const auto ready = (write - read + capacity) % capacity;
    // This is the same test as ready >= 511. One slot stays empty, so write == read can only mean
    // an empty ring.
    if (capacity - 1 - ready < 1)
        return false;
    slots[(size_t) write] = record;
    // The slot is filled before this release store, so a consumer whose acquire load sees the new
    // writeIndex also sees the record.
    writeIndex.store ((write + 1) % capacity, std::memory_order_release);
    return true;
}

KeyboardBridge::KeyboardBridge (juce::MidiKeyboardState& state)
    : keyboardState (state)
{
    keyboardState.addListener (this);
    // The timer that shows host notes starts only if a message manager already exists. Without
    // one, nothing here takes records from toUi.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (33);
}

KeyboardBridge::~KeyboardBridge()
{
    stopTimer();
    keyboardState.removeListener (this);
}

KeyboardBridge::NoteRecord KeyboardBridge::makeRecord (int midiChannel, int midiNoteNumber, float velocity,
                                                       bool isOn) noexcept
{
    // nearbyint rounds halves to even under the default rounding mode.
    auto v = (int) std::nearbyint (velocity * 127.0f);
    // A velocity of 0.5 gives 63.5, which rounds to 64. A note-on is kept at 1 or above so it
    // cannot turn into a velocity-0 release; a note-off may be 0.
    v = isOn ? juce::jlimit (1, 127, v) : juce::jlimit (0, 127, v);
    NoteRecord record;
    record.channel = (std::uint8_t) juce::jlimit (1, 16, midiChannel);
    record.note = (std::uint8_t) (midiNoteNumber & 0xff);
    record.velocity = (std::uint8_t) v;
    record.on = isOn ? 1 : 0;
    return record;
}

juce::MidiMessage KeyboardBridge::toMessage (NoteRecord record) noexcept
{
    // A note-on on channel 3 gives 0x90 + 2 = 0x92, since the 1-based channel is clamped back to
    // 0..15.
    const auto status = (record.on == 1 ? 0x90 : 0x80) + juce::jlimit (0, 15, (int) record.channel - 1);
    return juce::MidiMessage (status, record.note & 127, juce::jmin ((int) record.velocity, 127));
}

void KeyboardBridge::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    // This flag is set while applyHostNotes feeds host notes into the keyboard state, whose
    // listeners call back here. Without it, those notes would go back to the audio thread as
    // on-screen notes.
    if (applyingHostNotes)
        return;
    toAudio.push (makeRecord (midiChannel, midiNoteNumber, velocity, true));
}

void KeyboardBridge::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (applyingHostNotes)
        return;
    toAudio.push (makeRecord (midiChannel, midiNoteNumber, velocity, false));
}

void KeyboardBridge::timerCallback() { applyHostNotes(); }

void KeyboardBridge::applyHostNotes()
{
    applyingHostNotes = true;
    // A processed event sets or clears the key and notifies listeners without queuing MIDI inside the
    // keyboard state; a note-on with velocity 0 reads as a release.
    toUi.takeBatch ([this] (NoteRecord record) { keyboardState.processNextMidiEvent (toMessage (record)); });
    applyingHostNotes = false;
}

void KeyboardBridge::reserveMerged()
{
    // ensureSize reserves 4096 bytes of event storage so that the addEvent calls in mergeBlock
    // need not allocate for normal blocks; clear keeps that storage.
    merged.ensureSize (4096);
    merged.clear();
}

void KeyboardBridge::mergeBlock (const juce::MidiBuffer& hostMidi)
{
    merged.clear();
    // Every host event is copied through unchanged, including events too short to read, before any
    // note is mirrored.
    for (const auto metadata : hostMidi)
    {
        const auto* data = metadata.data;
        const auto size = metadata.numBytes;
        merged.addEvent (data, size, metadata.samplePosition);
        if (size < 1)
            continue;
        const auto status = data[0];
        // The range 0x80..0x9f covers note-off and note-on on all 16 channels. A note-on with
        // velocity 0 is mirrored as a release.
        if (status >= 0x80 && status <= 0x9f)
        {
            // Read the data bytes only as far as the event carries them.
            NoteRecord record;
            record.channel = (std::uint8_t) ((status & 15) + 1);
            record.note = size > 1 ? data[1] : 0;
            record.velocity = size > 2 ? data[2] : 0;
            record.on = ((status & 0xf0) == 0x90 && record.velocity > 0) ? 1 : 0;
            toUi.push (record);
        }
    }

    toAudio.takeBatch (
        [this] (NoteRecord record)
        {
            const auto message = toMessage (record);
            // Every on-screen note goes at sample 0, after the host's events. toMessage builds a
            // note message of three bytes.
            merged.addEvent (message.getRawData(), 3, 0);
        });
}
