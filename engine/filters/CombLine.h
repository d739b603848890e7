// One side of the tuned comb: a feedback delay line of 8192 samples read with linear interpolation.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk
{
class CombLine
{
public:
    static constexpr int length = 8192;
    static constexpr int mask = length - 1;

    // Message thread: sizes the line (zeroed). A line never sized passes its input.
    void allocate() { buffer.assign (length, 0.0f); }

    // Zeroes what was written since the last clear: a voice starts every note with a clear, and a line
    // that was never used costs nothing to clear.
    void clear() noexcept;

    // The delay in samples is limited to 2..8188 and the feedback to 0..0.98 by the caller.
    void setCoefficients (float newDelaySamples, float newFeedback) noexcept
    {
        delaySamples = newDelaySamples;
        feedback = newFeedback;
    }

    bool hasLine() const noexcept { return ! buffer.empty(); }

    // Filters samples in place, blended dry/wet by mix; a line never sized passes them unchanged.
    void process (float* samples, int numSamples, float mix) noexcept
    {
        if (buffer.empty())
            return;
        float* line = buffer.data();
        const float delay = delaySamples, gain = feedback;
        int index = writeIndex;
        for (int i = 0; i < numSamples; ++i)
        {
            // The read position may lie before index 0: the mask wraps it as a two's-complement integer.
            const float position = static_cast<float> (index) - delay;
            const float floorPosition = std::floor (position);
            const int read = static_cast<int> (floorPosition);
            const float a = line[read & mask];
            const float b = line[(read + 1) & mask];
            const float x = samples[i];
            const float y = x + gain * (a + (b - a) * (position - floorPosition));
            line[index] = y;
            index = (index + 1) & mask;
            samples[i] = x + (0.5f * y - x) * mix;
        }
        writeIndex = index;
        // Writing starts at 0 after a clear, so the samples written since lie at the front of the line.
        written = std::min (length, written + numSamples);
    }

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    int written = 0; // samples at the front of the line written since the last clear
    float delaySamples = 2.0f;
    float feedback = 0.0f;
};
} // namespace vesk
