// Utility effect: stereo width, balance, gain and a DC blocker.
#pragma once

#include "fx/FxSettings.h"

#include <array>

namespace vesk
{
class Utility
{
public:
    /** Computes the DC blocker's pole for `newSampleRate` and clears its memory. */
    void prepare (double newSampleRate) noexcept;

    void process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

private:
    struct DcMemory
    {
        float previousInput = 0.0f, previousOutput = 0.0f;
    };

    std::array<DcMemory, 2> dc{};
    float pole = 0.995f;
};
} // namespace vesk
