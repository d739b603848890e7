// Tape harmonics: even harmonics from the lows and odd harmonics from the presence range, added to the input.
#pragma once

#include "fx/Biquad.h"

#include <array>

namespace brask::dsp
{
class SpaceHarmonics
{
public:
    /** Computes every section for `newSampleRate` (the rate the samples arrive at) and zeroes all state. */
    void prepare (double newSampleRate) noexcept;

    /** Channel 0 or 1. The third argument is accepted for callers that pass a control value; it has no effect. */
    float processSample (int channel, float x, float unused = 0.0f) noexcept;

private:
    static constexpr int numChannels = 2;

    // Sections 0..2: 6th-order Butterworth low-pass at 300 Hz (the low chain). Sections 3..5: 6th-order
    // Butterworth high-pass at 1350 Hz, sections 6..7: 4th-order Butterworth low-pass at 5500 Hz (the
    // presence chain).
    std::array<vesk::BiquadCoefficients, 8> sections{};
    std::array<std::array<vesk::BiquadState, 8>, numChannels> states{};
    std::array<float, numChannels> offsetState{}; // 10 Hz one-pole high-pass, topology-preserving form
    float offsetGain = 0.0f;
    double sampleRate = 48000.0;

    float lowAmount = 1.0f, presenceAmount = 1.0f, evenBlend = 0.5f, presenceDriveBlend = 0.5f;
};
} // namespace brask::dsp
