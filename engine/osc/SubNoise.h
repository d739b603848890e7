// The voice's sub oscillator and coloured, filtered noise source.
#pragma once

#include "engine/osc/AnalogTables.h"

#include <cstdint>

namespace vesk
{
// The noise's state-variable filter: coefficients set once per chunk, one state pair.
struct NoiseFilter
{
    float g = 0.5f;
    float k = 1.0f;
    float a1 = 0.5f;
    float mode = 0.0f; // 0 low-pass, 0.5 band-pass, 1 high-pass
    float s1 = 0.0f, s2 = 0.0f;

    /** type 1 LP, 2 HP, 3 BP (0 unfiltered leaves the coefficients); cutoffHz limited to 20..0.49 fs. */
    void setCoefficients (int type, double cutoffHz, double sampleRate) noexcept;

    float process (float x) noexcept
    {
        const auto bp = (g * (x - s2) + s1) * a1;
        const auto lp = s2 + g * bp;
        s1 = 2.0f * bp - s1;
        s2 = 2.0f * lp - s2;
        if (mode <= 0.5f)
            return lp + (bp - lp) * 2.0f * mode;
        const auto hp = x - k * bp - lp;
        return bp + (hp - bp) * (2.0f * mode - 1.0f);
    }
};

struct SubNoise
{
    /** Adds n samples of the sub oscillator (wave 0 sine, 1 triangle, 2 square) at increment cycles per
        sample into both channels; without tables it plays the sine. */
    static void renderSub (double& phase, const AnalogTables* tables, int wave, double increment, float level,
                           float* left, float* right, int n) noexcept;

    /** Adds n samples of noise coloured by colour -1..1 (darker below 0, brighter above), filtered when
        filtered is set, at level × 0.5 into both channels. */
    static void renderNoise (std::uint64_t& rng, float& low, float& previous, NoiseFilter& filter, bool filtered,
                             float colour, float level, float* left, float* right, int n) noexcept;
};
} // namespace vesk
