// Slow tape wander of a delay's read position: one wow sine and two flutter sines, evaluated every 32 samples.
#pragma once

#include <array>

namespace dvq
{
class WowFlutter
{
public:
    /** Message thread or audio thread, no allocation: parameters to rest, the given starting phases in
        cycles (wow, 6.3 Hz flutter, 9.7 Hz flutter), interpolation cleared. */
    void prepare (double newSampleRate, const std::array<double, 3>& startPhases) noexcept;

    /** Wow depth and flutter depth are relative pitch deviations (0.0018 is ±0.18 %); the rate is in Hz. */
    void setTargets (float wowDepth, float wowRateHz, float flutterDepth) noexcept;

    /** One slow step: the wander in samples for the next 32 samples. */
    double computeSlow() noexcept;

    /** Per sample: the wander in samples, interpolated linearly between slow steps. */
    double nextOffset() noexcept
    {
        if (countdown == 0)
        {
            previous = next;
            next = computeSlow();
            value = previous;
            step = (next - previous) / slowStep;
            countdown = slowStep - 1;
        }
        else
        {
            --countdown;
        }
        value += step;
        return value;
    }

private:
    static constexpr int slowStep = 32;

    struct Parameters
    {
        float wowDepth = 0.0f, wowRateHz = 1.0f, flutterDepth = 0.0f;
    };

    double sampleRate = 48000.0;
    Parameters current, target;
    float smoothing = 0.001f; // per slow step
    int countdown = 0;
    double previous = 0.0, next = 0.0, value = 0.0, step = 0.0;
    double wowPhase = 0.0, flutterPhase63 = 0.0, flutterPhase97 = 0.0;
};
} // namespace dvq
