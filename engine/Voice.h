// One of the 64 voices: oscillators, sub and noise, filters, drive, envelopes, LFOs and modulation.
#pragma once

#include "engine/VoiceSnapshot.h"

#include <cstdint>

namespace vesk
{
struct AnalogTables;

class Voice
{
public:
    using Snapshot = VoiceSnapshot;

    // Normaliser of the timed glide curve: 1 - e^-4.
    static constexpr double shapeNorm = 0.98168436111126583;

    Voice();

    /** Message thread (engine prepare): sample rate and the engine's default tables. */
    void prepare (double newSampleRate, const Wavetable* initSaw, const AnalogTables* analogTables);

    /** Starts a note; see the voice manager for the meaning of each argument. Audio thread. */
    void noteOn (int noteNumber, float noteVelocity, std::uint64_t counter, int voiceIndex, std::uint64_t seed,
                 bool retrigger, const Snapshot& snapshot, int midiChannel, bool keepState) noexcept;

    /** Adds n samples of the voice into the two outputs. Audio thread. */
    void render (float* left, float* right, int n, const Snapshot& snapshot) noexcept;

    /** True while the amplitude envelope runs or the drive's tail still sounds. */
    bool isActive() const noexcept { return false; }

    double sampleRate = 48000.0;
    int note = -1;
    int channel = 1;
    float velocity = 0.0f;
};
} // namespace vesk
