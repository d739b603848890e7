// Tape wander generator.
#include "fx/WowFlutter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dvq
{
void WowFlutter::prepare (double newSampleRate, const std::array<double, 3>& startPhases) noexcept
{
    sampleRate = newSampleRate;
    current = target = {};
    // About 20 ms at 48 kHz, counted in slow steps.
    smoothing = (float) (1.0 - std::exp (-2.0 * std::numbers::pi * 256.0 / sampleRate));
    countdown = 0;
    previous = next = value = step = 0.0;
    wowPhase = startPhases[0];
    flutterPhase63 = startPhases[1];
    flutterPhase97 = startPhases[2];
}

void WowFlutter::setTargets (float wowDepth, float wowRateHz, float flutterDepth) noexcept
{
    target = { wowDepth, wowRateHz, flutterDepth };
}

double WowFlutter::computeSlow() noexcept
{
    current.wowDepth += (target.wowDepth - current.wowDepth) * smoothing;
    current.wowRateHz += (target.wowRateHz - current.wowRateHz) * smoothing;
    current.flutterDepth += (target.flutterDepth - current.flutterDepth) * smoothing;
    if (current.wowDepth + current.flutterDepth < 1.0e-7f)
        return 0.0;

    constexpr auto twoPi = 2.0 * std::numbers::pi;
    const auto dt = slowStep / sampleRate;
    const auto rate = std::clamp ((double) current.wowRateHz, 0.2, 4.0);
    // Phases start above 1 on some channels; they shed one cycle per step until they are below 1.
    const auto advance = [] (double& phase, double by)
    {
        phase += by;
        if (phase >= 1.0)
            phase -= 1.0;
    };
    advance (wowPhase, dt * rate);
    advance (flutterPhase63, dt * 6.3);
    advance (flutterPhase97, dt * 9.7);

    // Each sine is a pitch deviation of the given depth integrated into a delay change: amplitude
    // depth · sr / (2π f) samples.
    return std::sin (twoPi * wowPhase) * sampleRate / (twoPi * rate) * current.wowDepth +
           (0.4 * std::sin (twoPi * flutterPhase97) * sampleRate / (twoPi * 9.7) +
            0.6 * std::sin (twoPi * flutterPhase63) * sampleRate / (twoPi * 6.3)) *
               current.flutterDepth;
}
} // namespace dvq
