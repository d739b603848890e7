// Three-band equaliser with tilt: low shelf, mid peak and high shelf per channel.
#pragma once

#include "fx/Biquad.h"
#include "fx/FxSettings.h"

#include <array>

namespace vesk
{
class Equalizer
{
public:
    /** Message thread: identity sections, cleared states; the next run takes its targets without a glide. */
    void prepare (double newSampleRate) noexcept;

    /** Audio thread: glides the controls once per call, redesigns, then filters both channels in place. */
    void process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

private:
    struct Controls
    {
        float lowDb = 0.0f, midDb = 0.0f, midHz = 900.0f, highDb = 0.0f, tilt = 0.0f;
    };

    void design() noexcept;

    std::array<BiquadCoefficients, 3> sections{}; // low shelf, mid peak, high shelf
    std::array<BiquadState, 3> leftStates{}, rightStates{};
    Controls smoothed;
    bool hasSmoothed = false;
    double sampleRate = 48000.0;
};
} // namespace vesk
