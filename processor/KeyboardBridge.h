// Lock-free note hand-over between the on-screen keyboard state (message thread) and the audio
// callback: notes played on screen travel to the audio thread, host notes travel back for display.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>

class KeyboardBridge : public juce::MidiKeyboardState::Listener, public juce::Timer
{
public:
    struct NoteRecord
    {
        std::uint8_t channel = 1;
        std::uint8_t note = 0;
        std::uint8_t velocity = 0;
        std::uint8_t on = 0;
    };

    explicit KeyboardBridge (juce::MidiKeyboardState& state);
    ~KeyboardBridge() override;

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void timerCallback() override;

    /** Message thread: shows the host notes mirrored by the audio thread on the keyboard state. */
    void applyHostNotes();

    /** Audio thread: fills `merged` with the host's events, then the pending on-screen notes at sample 0. */
    void mergeBlock (const juce::MidiBuffer& hostMidi);

    /** Message thread, before audio starts: room for a normal block's events without allocating. */
    void reserveMerged();

    juce::MidiBuffer merged;

    static constexpr int capacity = 512;

private:
    // Single-producer, single-consumer ring; one place always stays empty, so 511 records wait at most.
    class Queue
    {
    public:
        bool push (NoteRecord record) noexcept;
        template <typename Fn> void takeBatch (Fn&& handle) noexcept
        {
            const auto read = readIndex.load (std::memory_order_relaxed);
            const auto write = writeIndex.load (std::memory_order_acquire);
            const auto count = (write - read + capacity) % capacity;
            for (int i = 0; i < count; ++i)
                handle (slots[(size_t) ((read + i) % capacity)]);
            readIndex.store ((read + count) % capacity, std::memory_order_release);
        }

    private:
        std::atomic<int> readIndex { 0 }, writeIndex { 0 };
        std::array<NoteRecord, capacity> slots {};
    };

    static NoteRecord makeRecord (int midiChannel, int midiNoteNumber, float velocity, bool isOn) noexcept;
    static juce::MidiMessage toMessage (NoteRecord record) noexcept;

    juce::MidiKeyboardState& keyboardState;
    Queue toAudio, toUi;
    bool applyingHostNotes = false;
};
