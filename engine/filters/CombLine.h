// One side of the tuned comb: a feedback delay line of 8192 samples read with linear interpolation.
#pragma once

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

    void clear() noexcept;

    // The delay in samples is limited to 2..8188 and the feedback to 0..0.98 by the caller.
    void setCoefficients (float newDelaySamples, float newFeedback) noexcept
    {
        delaySamples = newDelaySamples;
        feedback = newFeedback;
    }

    bool hasLine() const noexcept { return !buffer.empty(); }

    float processSample (float x) noexcept
    {
        // The read position may lie before index 0: the mask wraps it as a two's-complement integer.
        const float position = static_cast<float> (writeIndex) - delaySamples;
        const float floorPosition = std::floor (position);
        const int index = static_cast<int> (floorPosition);
        const float a = buffer[static_cast<size_t> (index & mask)];
        const float b = buffer[static_cast<size_t> ((index + 1) & mask)];
        const float y = x + feedback * (a + (b - a) * (position - floorPosition));
        buffer[static_cast<size_t> (writeIndex)] = y;
        writeIndex = (writeIndex + 1) & mask;
        return 0.5f * y;
    }

private:
    std::vector<float> buffer;
    int writeIndex = 0;
    float delaySamples = 2.0f;
    float feedback = 0.0f;
};
} // namespace vesk
