// LFO state of one voice, its shapes and its per-chunk step, and the tempo divisions.
#pragma once

#include "engine/VoiceSnapshot.h"
#include "fx/TempoDivisions.h"

#include <array>
#include <cstdint>

namespace vesk
{
struct Lfo
{
    /** Length in quarter-note beats of tempo division 0..15; shared with the arpeggiator and the delay. */
    static constexpr const std::array<double, 16>& divBeats = tempoDivisionBeats;

    struct Shape
    {
        static constexpr int sine = 0, triangle = 1, saw = 2, square = 3, sampleAndHold = 4, custom = 5;
    };

    double phase = 0.0;    // cycles, 0 <= phase < 1 (exactly 1 once a one-shot has run)
    bool done = false;     // a one-shot has reached the end of its cycle
    float value = 0.0f;    // smoothed output -1..1: the modulation source
    float held = 0.0f;     // current sample-and-hold value -1..1
    std::uint64_t rng = 1; // SplitMix64 state of the held values

    /** Rate in Hz: the tempo-synced rate when `sync` is set (rate modulation then does nothing), else
        `rateHz` × 2^(3 rateMod). */
    static double rateHz (const VoiceSnapshot::LfoSettings& settings, double bpm, float rateMod = 0.0f) noexcept;

    /** The shape's value at phase x 0..1; Custom and unknown shapes play the sine. */
    static float shapeValue (int shape, float x, float heldValue) noexcept;

    /** Note start: a per-voice LFO starts at its phase setting; a global one where a free-running LFO started
        at sample time 0 is now (seconds), so every voice of it moves together. seed starts the held values. */
    void start (const VoiceSnapshot::LfoSettings& settings, double bpm, double seconds, std::uint64_t seed) noexcept;

    /** Advances by a chunk of length samples, then smooths the output towards the shape's value. */
    void step (const VoiceSnapshot::LfoSettings& settings, double bpm, float rateMod, int length,
               double sampleRate) noexcept;

private:
    float drawHeld() noexcept;
};
} // namespace vesk
