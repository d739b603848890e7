// The arpeggiator, and the engine's event list for each block.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace vesk
{
class Arp
{
public:
    static constexpr int maxKeys = 16;     // held and latched keys each
    static constexpr int maxSounding = 32; // notes started and not yet released

    // Salts of the random draws.
    static constexpr std::uint64_t probabilitySalt = 2633;
    static constexpr std::uint64_t randomModeSalt = 2635;

    // The eight arpeggiator parameters, read once per block.
    struct Settings
    {
        bool on = false;
        int mode = 0; // 0 Up, 1 Down, 2 Up-Down, 3 As Played, 4 Random, anything else Chord
        int octaves = 1;
        int rateSync = 11;
        float gate = 0.6f;
        float swing = 0.0f;
        bool latch = false;
        float probability = 1.0f;
    };

    struct Held
    {
        std::int32_t note = 0;
        float velocity = 0.0f; // 0..1
    };

    struct Sounding
    {
        std::int32_t note = 0;
        std::int32_t remaining = 0; // samples left of the gate
    };

    double sampleRate = 48000.0;
    std::uint64_t seed = 1;
    std::array<Held, maxKeys> held {};    // keys now down, in press order
    std::array<Held, maxKeys> latched {}; // the latched chord, in press order
    int heldCount = 0;
    int latchedCount = 0;
    int keysDown = 0;
    int step = 0;      // steps since the arpeggiator was switched on
    int countdown = 0; // samples until the next step (<= 0: due now)
    std::array<Sounding, maxSounding> sounding {};
    int soundingCount = 0;
    bool active = false;                         // it ran in the previous block
    std::array<bool, 128> keysPlayedDirectly {}; // keys down that sounded while the arpeggiator was off

    /** The block's events, in time order, as the engine applies them. */
    juce::MidiBuffer events;

    /** Message thread (engine prepare): room for a normal block's events, then idle. */
    void prepare (double newSampleRate);

    /** Idle: no held, latched or sounding notes, first step next. */
    void reset() noexcept;

    /** Audio thread: fills `events` for a block of n samples from the block's input. */
    void run (const juce::MidiBuffer& input, int n, double bpm, const Settings& settings) noexcept;

    /** The note (with its octave shift) and velocity at a position of the pitch-sorted pattern of `count`
        notes over `octaves` octaves, counted from the bottom, or from the top when descending. */
    static Held sortedAt (int position, int count, int octaves, const Held* notes, bool descending) noexcept;

    /** The draw of this step for a salt: the same for the same step every time. */
    std::uint64_t draw (std::uint64_t salt) const noexcept;

private:
    void trackKeyPlayedDirectly (const juce::MidiMessageMetadata& event) noexcept;
    void passOrCollect (const juce::MidiMessageMetadata& event, const Settings& settings) noexcept;
    void playStep (int position, int gateSamples, int octaves, const Settings& settings) noexcept;
    void startNote (int note, float velocity, int position, int gateSamples) noexcept;
    void releaseDue (int position) noexcept;
    void addNoteOff (int note, int position) noexcept;
};
} // namespace vesk
