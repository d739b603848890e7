// Cutoff arithmetic the filter models share: key tracking, the prewarped gain and a safe 0..1 clamp.
#pragma once

#include <cmath>

namespace vesk
{
// The angle arithmetic runs with pi rounded to single precision, so 20 pi is 62.831856.
constexpr float filterPi = 3.14159265358979f;

// Limits a value to 0..1; a NaN becomes 0 so one bad modulation sum cannot poison a filter's state.
inline float clampUnit (float x) noexcept { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// Cutoff in Hz after key tracking about note 60: keytrack 1 follows the note one octave per octave.
inline float keytrackedCutoff (float cutoffHz, float keytrack, double noteNumber) noexcept
{
    return cutoffHz * std::exp2 (static_cast<float> (noteNumber - 60.0) * keytrack / 12.0f);
}

// tan(w / sampleRate) of the bilinear transform, with w = pi f limited to 20 Hz below and to
// ceilingShare x sampleRate above; a NaN cutoff takes the floor.
inline float prewarpedGain (float cutoffHz, double ceilingShare, double sampleRate) noexcept
{
    float w = 20.0f * filterPi;
    if (cutoffHz >= 20.0f)
        w = filterPi * std::fmin (static_cast<float> (ceilingShare * sampleRate), cutoffHz);
    return static_cast<float> (std::tan (static_cast<double> (w) / sampleRate));
}
} // namespace vesk
