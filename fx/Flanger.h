// Stereo flanger: one swept short delay per side with feedback, added on top of the dry signal.
#pragma once

#include "fx/DelayBuffer.h"
#include "fx/FxSettings.h"

namespace vesk
{
class Flanger
{
public:
    /** Message thread: sizes and zeroes the lines for 20 ms, LFO phase 0. */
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
