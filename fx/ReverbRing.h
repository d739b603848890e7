// Power-of-two delay ring shared by every delay of the reverb, with its Catmull-Rom read and allpass step.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace corra::dsp
{
/** Smallest power of two that holds `minimum` samples. */
inline int nextPowerOfTwo (int minimum) noexcept
{
    int size = 1;
    while (size < minimum)
        size <<= 1;
    return size;
}

/** A delay time in samples rounded to an odd count, so no two reverb delays share a common factor of 2;
    anything shorter than 4 samples becomes 3. */
inline int oddLength (double seconds, double sampleRate) noexcept
{
    const auto rounded = static_cast<int> (std::lround (seconds * sampleRate)) | 1;
    return rounded < 4 ? 3 : rounded;
}

inline int oddLengthMs (float milliseconds, double sampleRate) noexcept
{
    return oddLength (static_cast<double> (milliseconds) * 0.001, sampleRate);
}

/** Reads count back from the most recently written sample. A ring that is written before it is read therefore
    delays by exactly the delay value; a ring in a feedback path, read before the current sample is written,
    delays by the delay value plus one. */
class ReverbRing
{
public:
    /** Allocates and zeroes; never on the audio thread. */
    void allocate (int minimumSize)
    {
        const auto size = nextPowerOfTwo (std::max (4, minimumSize));
        data.assign (static_cast<size_t> (size), 0.0f);
        mask = size - 1;
        writePosition = 0;
    }

    void clear() noexcept { std::fill (data.begin(), data.end(), 0.0f); }
    void rewind() noexcept { writePosition = 0; }
    int size() const noexcept { return mask + 1; }

    void write (float x) noexcept
    {
        data[static_cast<size_t> (writePosition)] = x;
        writePosition = (writePosition + 1) & mask;
    }

    float readBehind (int samples) const noexcept { return at (writePosition - 1 - samples); }

    /** Catmull-Rom weights of the newer neighbour, the sample at the whole delay and the two older ones. */
    struct CubicTap
    {
        int whole = 1;
        std::array<float, 4> weights{ 0.0f, 1.0f, 0.0f, 0.0f };
    };

    static CubicTap cubicTap (float delay) noexcept
    {
        CubicTap tap;
        tap.whole = static_cast<int> (delay);
        const auto f = delay - static_cast<float> (tap.whole);
        const auto f2 = f * f;
        const auto f3 = f2 * f;
        tap.weights = { -0.5f * f + f2 - 0.5f * f3, 1.0f - 2.5f * f2 + 1.5f * f3, 0.5f * f + 2.0f * f2 - 1.5f * f3,
                        -0.5f * f2 + 0.5f * f3 };
        return tap;
    }

    float read (const CubicTap& tap) const noexcept
    {
        const auto reference = writePosition - tap.whole;
        return tap.weights[0] * at (reference) + tap.weights[1] * at (reference - 1) +
               tap.weights[2] * at (reference - 2) + tap.weights[3] * at (reference - 3);
    }

    /** Catmull-Rom read `delay` samples behind the newest sample; delay must be at least 1 so that the newer
        neighbour exists. */
    float readCubic (float delay) const noexcept { return read (cubicTap (delay)); }

    /** Schroeder allpass around this ring as its delay: (z^-(N+1) - g) / (1 - g z^-(N+1)). */
    float allpass (float x, int length, float gain) noexcept
    {
        const auto delayed = readBehind (length);
        const auto fed = gain * delayed + x;
        write (fed);
        return delayed - gain * fed;
    }

    float allpass (float x, float length, float gain) noexcept
    {
        const auto delayed = readCubic (length);
        const auto fed = gain * delayed + x;
        write (fed);
        return delayed - gain * fed;
    }

private:
    float at (int position) const noexcept { return data[static_cast<size_t> (position & mask)]; }

    std::vector<float> data;
    int mask = 0;
    int writePosition = 0;
};
} // namespace corra::dsp
