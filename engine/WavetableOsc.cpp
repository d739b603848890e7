// Wavetable oscillator: note start, level choice, frame reads and the centre voice.
#include "engine/WavetableOsc.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
    constexpr int frameMask = Wavetable::frameLength - 1;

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

float WavetableOsc::cubicRead (const float* frame, double readPhase) noexcept
{
    const auto x = readPhase * Wavetable::frameLength;
    const auto i = (int) std::floor (x);
    const auto t = (float) (x - i);
    const auto ym1 = frame[(i - 1) & frameMask];
    const auto y0 = frame[i & frameMask];
    const auto y1 = frame[(i + 1) & frameMask];
    const auto y2 = frame[(i + 2) & frameMask];
    const auto c1 = 0.5f * (y1 - ym1);
    const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return y0 + t * (c1 + t * (c2 + t * c3));
}

float WavetableOsc::linearRead (const float* frame, double readPhase) noexcept
{
    const auto x = readPhase * Wavetable::frameLength;
    const auto i = (int) std::floor (x);
    const auto t = (float) (x - i);
    const auto y0 = frame[i & frameMask];
    return y0 + t * (frame[(i + 1) & frameMask] - y0);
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
    const auto read = settings.eco ? linearRead : cubicRead;

    const auto gain = settings.level;
    auto& p = phase[0];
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
}
} // namespace vesk
