// Stereo chorus: two to four voices per side reading one line at sine-modulated delays.
#pragma once

#include "fx/DelayBuffer.h"
#include "fx/FxSettings.h"

namespace vesk
{
class Chorus
{
public:
    /** Message thread: sizes and zeroes the lines for 50 ms, LFO phase 0. */
    void prepare (double newSampleRate);

    /** Back to just-prepared without allocating: silent lines, LFO phase 0. */
    void reset() noexcept;

    void process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

private:
    dvq::DelayBuffer lineLeft, lineRight;
    float phase = 0.0f;
    double sampleRate = 48000.0;
};
} // namespace vesk
