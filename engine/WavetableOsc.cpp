// Wavetable oscillator: note start, level choice, frame reads and the centre voice.
#include "engine/WavetableOsc.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
    // Salt bytes CE 11 05 of the random start phases.
    constexpr std::uint64_t randomPhaseSalt = 0x0511CE;
} // namespace

void WavetableOsc::noteOn (int mode, std::uint64_t seed) noexcept
{
    if (mode == 1)
        phase.fill (0.0);
    else if (mode == 2)
    {
        SplitMix64 generator { hashSeed (seed, randomPhaseSalt, 0) };
        for (auto& p : phase)
            p = (double) generator.nextUniform();
    }
    if (mode == 1 || mode == 2)
        syncPhase.fill (0.0);
}

int WavetableOsc::levelFor (double increment) noexcept
{
    const auto harmonics = 0.5 / std::max (increment, 1.0e-9);
    if (harmonics >= 1024.0)
        return 0;
    for (int k = 1; k <= 9; ++k)
        if (harmonics >= (double) (1024 >> k))
            return k;
    return Wavetable::levelCount - 1;
}

void WavetableOsc::render (float* left, float* right, int n, double increment, const Settings& settings) noexcept
{
    if (table == nullptr || table->frameCount < 1 || !std::isfinite (increment))
        return;

    const auto frames = table->frameCount;
    const auto q = std::clamp (settings.wtPos, 0.0f, 1.0f) * (float) (frames - 1);
    const auto a = std::clamp ((int) q, 0, frames - 1);
    const auto b = std::min (a + 1, frames - 1);
    const auto t = q - (float) a;
    const auto& level = table->levels[(size_t) levelFor (increment)];
    const auto* frameA = level.data() + (size_t) a * Wavetable::frameLength;
    const auto* frameB = level.data() + (size_t) b * Wavetable::frameLength;
    // The read is chosen once per chunk; each loop inlines its own.
    const auto gain = settings.level;
    auto& p = phase[0];
    const auto run = [&] (auto read)
    {
        for (int j = 0; j < n; ++j)
        {
            auto readPhase = p + (double) settings.phase;
            readPhase -= std::floor (readPhase);
            auto v = read (frameA, readPhase);
            if (a != b)
                v += (read (frameB, readPhase) - v) * t;
            left[j] += v * gain;
            right[j] += v * gain;
            p += increment;
            if (p >= 1.0)
                p -= std::floor (p);
        }
    };
    if (settings.eco)
        run ([] (const float* frame, double x) { return linearRead (frame, x); });
    else
        run ([] (const float* frame, double x) { return cubicRead (frame, x); });
}
} // namespace vesk
