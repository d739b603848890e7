// Analog oscillator model: note start and the shape morph of the centre voice.
#include "engine/AnalogOsc.h"
#include "engine/WavetableOsc.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
void AnalogOsc::noteOn (int mode, std::uint64_t seed) noexcept
{
    if (mode == 1)
        phase.fill (0.0);
    else if (mode == 2)
    {
        // Salt bytes CE 11 05, as the wavetable oscillator: both engines of a slot start alike.
        SplitMix64 generator { hashSeed (seed, 0x0511CE, 0) };
        for (auto& p : phase)
            p = (double) generator.nextUniform();
    }
    syncPhase.fill (0.0);
}

void AnalogOsc::render (float* left, float* right, int n, double increment, float level, float phaseOffset, float shape,
                        float pulseWidth) noexcept
{
    if (tables == nullptr || !tables->isBuilt() || !std::isfinite (increment))
        return;

    const auto k = (size_t) WavetableOsc::levelFor (increment);
    const auto* saw = tables->saw.levels[k].data();
    const auto* triangle = tables->triangle.levels[k].data();
    const auto* sine = tables->sine.levels[k].data();
    const auto width = (double) std::clamp (pulseWidth, 0.01f, 0.99f);
    auto& p = phase[0];
    for (int j = 0; j < n; ++j)
    {
        auto x = p + (double) phaseOffset;
        x -= std::floor (x);
        float v;
        if (shape < 1.0f / 3.0f)
        {
            const auto s = WavetableOsc::cubicRead (sine, x);
            v = s + (WavetableOsc::cubicRead (triangle, x) - s) * 3.0f * shape;
        }
        else if (shape < 2.0f / 3.0f)
        {
            const auto tri = WavetableOsc::cubicRead (triangle, x);
            v = tri + (WavetableOsc::cubicRead (saw, x) - tri) * (3.0f * shape - 1.0f);
        }
        else
        {
            auto shifted = x + width;
            shifted -= std::floor (shifted);
            v = WavetableOsc::cubicRead (saw, x) - WavetableOsc::cubicRead (saw, shifted) * (3.0f * shape - 2.0f);
        }
        left[j] += v * level;
        right[j] += v * level;
        p += increment;
        if (p >= 1.0)
            p -= std::floor (p);
    }
}
} // namespace vesk
