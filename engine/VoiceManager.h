// The 64 voices with allocation, stealing, glide and chord bookkeeping, and the note and controller
// state of the event dispatch.
#pragma once

#include "engine/Voice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace vesk
{
class VoiceManager
{
public:
    static constexpr int numVoices = 64;

    // Voice-allocation and glide settings of one block.
    struct Globals
    {
        int polyMax = 16;
        int voiceMode = 0; // 0 Poly, 1 Mono, 2 Legato
        float glideTime = 0.0f;
        int glideMode = 0; // 0 Time, 1 Rate
        bool glideLegato = true;
        float bendRange = 2.0f;
        int mpeMode = 0; // 0 Auto, 1 On, 2 Off
        bool polyGlide = false;
        bool fadeSteal = false;
        int chordGlideVersion = 0;
    };

    std::array<Voice, numVoices> voices;

    // Controller state, copied into the snapshot before every render segment.
    float bendSemis = 0.0f;
    float pitchWheel = 0.0f;
    float modWheel = 0.0f;
    float aftertouch = 0.0f;
    int heldCount = 0;

    std::uint64_t noteCounter = 0; // voice starts so far; never reset
    std::uint64_t seed = 1;        // handed to every voice start; never changed

    bool gathering = false;  // a chord is being gathered and commits before the next render
    std::uint64_t clock = 0; // samples rendered since the last reset

    /** Message thread (engine prepare): the sample rate; then reset. */
    void prepare (double newSampleRate);

    /** Every voice idle, no held keys, controllers at rest. */
    void reset() noexcept;

    /** Starts the gathered chord. Audio thread. */
    void commitChord (const Voice::Snapshot& snapshot) noexcept;

    /** Applies one MIDI event at its sample offset. Audio thread. */
    void dispatch (const juce::MidiMessageMetadata& event, const Globals& globals,
                   const Voice::Snapshot& snapshot) noexcept;

private:
    double sampleRate = 48000.0;
};
} // namespace vesk
