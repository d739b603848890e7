// The eight tunings ("spaces") of the reverb's delay network and early reflections.
#pragma once

#include <array>
#include <cstdint>

namespace corra::dsp
{
struct SpaceTuning
{
    std::array<float, 8> lineMs;    // nominal length of each network line
    std::array<float, 8> allpassMs; // length of the allpass inside each line
    std::uint32_t modMode;          // 0 smoothed random walk, 1 sine
    float modRateHz;
    float modDepth; // samples at 48 kHz
    float erSpreadMs;
    float erOffsetMs;
    float erGainPower; // exponent of the early-reflection gain curve
    std::uint32_t seed;
};

extern const std::array<SpaceTuning, 8> spaceTunings;

/** Space 2 is the one the reverb plays; space 0 only supplies the taps' starting positions. */
constexpr int playedSpace = 2;
constexpr int startingSpace = 0;

inline std::uint32_t xorshift32 (std::uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

/** Maps the low 24 bits of a hash onto -1..1. */
inline float bipolarFromHash (std::uint32_t x) noexcept
{
    return static_cast<float> (x & 0xFFFFFFu) / 8388607.0f - 1.0f;
}
} // namespace corra::dsp
