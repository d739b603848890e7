// Granular pitch shifter inside the reverb loop: shifts the mean of the network lines up an octave, a fifth or
// two intervals at once, band-limits it and hands it back for injection into the lines.
#pragma once

#include "fx/ReverbRing.h"

#include <array>

namespace corra::dsp
{
class ShimmerShifter
{
public:
    /** Allocates the grain ring; never on the audio thread. Leaves the shifter as reset() does. */
    void prepare (double sampleRate);

    /** Back to the prepared state: octave interval, silent ring and filters, grain phases spread. */
    void reset() noexcept;

    /** Silences the ring and filters and respreads the grain phases; keeps interval and amounts. */
    void clear() noexcept;

    /** Per call. interval: 0 octave, 1 fifth, 2 octave and twelfth together. */
    void setup (bool isOn, float amount, int interval) noexcept;

    /** One sample: feeds the previous line mean and the shifter's own previous output back in and returns
        the shimmer signal for the lines (already scaled by 0.7); 0 while the shifter is idle. */
    float step (float previousLineMean) noexcept;

    float previousOutput() const noexcept { return lastOutput; }
    bool isRunning() const noexcept { return feed > 1.0e-4f || selfFeedback > 1.0e-4f; }

private:
    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float z1 = 0.0f, z2 = 0.0f;

        float process (float x) noexcept
        {
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };

    static constexpr int grainsPerShifter = 4;

    double sampleRate = 48000.0;
    float grainLength = 3840.0f; // samples
    ReverbRing ring;
    std::array<float, 2> ratios{ 2.0f, 3.0f };
    int activeShifters = 1;
    std::array<std::array<float, grainsPerShifter>, 2> phases{};
    Biquad highPass, lowPass;
    float dcCoefficient = 0.0f, dcInput = 0.0f, dcOutput = 0.0f;
    float feed = 0.0f, selfFeedback = 0.0f;
    float lastOutput = 0.0f;
};
} // namespace corra::dsp
