// A power-of-two ring of floats with a write index and four-point Lagrange reads.
#pragma once

#include <cstddef>
#include <vector>

namespace dvq
{
class DelayBuffer
{
public:
    /** Message thread: sizes the ring to the smallest power of two not below `minimumLength`, zeroed. */
    void prepare (int minimumLength);

    /** Zeroes the ring and the write index; no allocation. */
    void clear() noexcept;

    void write (float x) noexcept
    {
        data[(std::size_t) writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    /** Reads `delaySamples` behind the write index with third-order Lagrange interpolation over the
        samples at i - 1, i, i + 1 and i + 2 behind it (i the whole part). The caller keeps the delay
        within [3, length - 6] so that every point read is written history. */
    float read (double delaySamples) const noexcept
    {
        const auto whole = (int) delaySamples;
        const auto t = delaySamples - whole;
        const auto v = writeIndex + length - whole;
        const auto* ring = data.data();
        const auto newer = (double) ring[(v + 1) & mask], at = (double) ring[v & mask];
        const auto older = (double) ring[(v - 1) & mask], oldest = (double) ring[(v - 2) & mask];
        const auto tPlus = t + 1.0, tMinus = t - 1.0, tMinus2 = t - 2.0;
        return (float) (-tMinus * t * tMinus2 / 6.0 * newer + tPlus * tMinus * tMinus2 * 0.5 * at -
                        t * tPlus * tMinus2 * 0.5 * older + t * tPlus * tMinus / 6.0 * oldest);
    }

    int getLength() const noexcept { return length; }

private:
    std::vector<float> data;
    int length = 0, mask = 0, writeIndex = 0;
};
} // namespace dvq
