// Sub oscillator and noise.
#include "engine/osc/SubNoise.h"
#include "engine/FastMath.h"
#include "engine/osc/WavetableOsc.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
void NoiseFilter::setCoefficients (int type, double cutoffHz, double sampleRate) noexcept
{
    constexpr double pi = 3.141592653589793;
    // A cutoff below 20 Hz is raised to 20 Hz, and one above 0.49 fs is capped there, which keeps
    // tan away from its pole at fs/2. For example, 1000 Hz at 48 kHz gives g = tan(0.0654) ≈
    // 0.0655.
    const auto w = cutoffHz < 20.0 ? 20.0 * pi : std::min (cutoffHz, 0.49 * sampleRate) * pi;
    g = (float) std::tan (w / sampleRate);
    // Damping of a Q near 0.72.
    k = 1.3851094f;
    // The shared denominator that process uses when solving for the band-pass output.
    a1 = 1.0f / (1.0f + g * (g + k));
    // Type 2 gives 1 and type 3 gives 0.5. Any other type, 1 included, gives 0 (low-pass).
    mode = type == 2 ? 1.0f : (type == 3 ? 0.5f : 0.0f);
}

void SubNoise::renderSub (double& phase, const AnalogTables* tables, int wave, double increment, float level,
                          float* left, float* right, int n) noexcept
{
    const auto hasTables = tables != nullptr && tables->isBuilt();
    // One table level serves the whole block, picked from the increment.
    const auto k = (size_t) WavetableOsc::levelFor (increment);
    for (int j = 0; j < n; ++j)
    {
        float v;
        // Wave 0, any unknown wave, or missing or unbuilt tables all play the sine.
        if (! hasTables || (wave != 1 && wave != 2))
            v = (float) sinUnitTurn (phase);
        else if (wave == 1)
            v = WavetableOsc::linearRead (tables->triangle.levels[k].data(), phase);
        else
        {
            // Builds the square from two saws half a cycle apart, with the second phase wrapped
            // back into 0..1: 0.7 becomes 1.2, then 0.2.
            auto opposite = phase + 0.5;
            opposite -= std::floor (opposite);
            const auto* saw = tables->saw.levels[k].data();
            v = WavetableOsc::linearRead (saw, phase) - WavetableOsc::linearRead (saw, opposite);
        }
        left[j] += v * level;
        right[j] += v * level;
        phase += increment;
        // Wraps only once the phase reaches 1. Using floor also handles increments above one
        // cycle.
        if (phase >= 1.0)
            phase -= std::floor (phase);
    }
}

void SubNoise::renderNoise (std::uint64_t& rng, float& low, float& previous, NoiseFilter& filter, bool filtered,
                            float colour, float level, float* left, float* right, int n) noexcept
{
    // Runs on a local copy of the state and writes it back at the end, so the next block continues
    // the same sequence.
    SplitMix64 generator { rng };
    const auto gain = level * 0.5f;
    for (int j = 0; j < n; ++j)
    {
        const auto white = 2.0f * generator.nextUniform() - 1.0f;
        // A one-pole low-pass at coefficient 0.1 whose state persists across blocks.
        low += (white - low) * 0.1f;
        auto x = white;
        if (colour < 0.0f)
            x = white + (3.0f * low - white) * (-colour);
        else if (colour > 0.0f)
            x = white - previous * colour;
        // Stored at every colour, so a change of colour mid-note finds a current previous sample.
        previous = white;
        if (filtered)
            x = filter.process (x);
        left[j] += x * gain;
        right[j] += x * gain;
    }
    rng = generator.state;
}
} // namespace vesk
