// A chain of Schroeder all-passes with a smoothed gain; the last two stages' reads wander slowly.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace dvq
{
template <int numStages> class DiffuserChain
{
    static_assert (numStages >= 2, "the two last stages are the modulated pair");

public:
    /** Message thread: sizes each stage for its time in ms (at least 32 samples) and resets. The last
        two stages read 14 samples early so their ±12-sample wander never reaches the write position. */
    void prepare (double newSampleRate, const std::array<float, (std::size_t) numStages>& stageTimesMs)
    {
        sampleRate = newSampleRate;
        latency = 0.0;
        for (std::size_t k = 0; k < stages.size(); ++k)
        {
            auto& stage = stages[k];
            stage.length = std::max (32, (int) std::lround (sampleRate * stageTimesMs[k] / 1000.0));
            stage.ring.assign ((std::size_t) stage.length, 0.0f);
            stage.isModulated = k + 2 >= stages.size();
            stage.readDelay = stage.isModulated ? stage.length - 14 : stage.length;
            latency += stage.readDelay;
        }
        const auto step = 2.0 * std::numbers::pi * 0.9 / sampleRate; // the wander turns at 0.9 Hz
        rotationCos = std::cos (step);
        rotationSin = std::sin (step);
        smoothing = 1.0 - std::exp (-1.0 / (0.02 * sampleRate)); // 20 ms gain glide
        gain = targetGain = 0.0;
        reset();
    }

    /** Zeroes the rings, puts the rotor back at its start and jumps the gain to its target; no allocation. */
    void reset() noexcept
    {
        for (auto& stage : stages)
        {
            std::fill (stage.ring.begin(), stage.ring.end(), 0.0f);
            stage.writeIndex = 0;
        }
        gain = targetGain;
        rotorSin = 0.0;
        rotorCos = 1.0;
        renormaliseCountdown = 4096;
    }

    /** All-pass gain the chain glides to (0 makes it a pure delay of `getLatency()` samples). */
    void setTargetGain (double newTarget) noexcept { targetGain = newTarget; }

    /** Sum of the stages' read delays in samples. */
    double getLatency() const noexcept { return latency; }

    float process (float x) noexcept
    {
        gain += (targetGain - gain) * smoothing;
        const auto sn = rotorSin * rotationCos + rotorCos * rotationSin;
        const auto cs = rotorCos * rotationCos - rotorSin * rotationSin;
        rotorSin = sn;
        rotorCos = cs;
        // The rotor drifts off the unit circle by rounding; pull it back now and then.
        if (renormaliseCountdown-- <= 1)
        {
            const auto radius = std::sqrt (std::max (rotorSin * rotorSin + rotorCos * rotorCos, 1.0e-12));
            rotorSin /= radius;
            rotorCos /= radius;
            renormaliseCountdown = 4096;
        }
        const auto wander = std::min (10.0 * gain, 1.0) * 12.0 * rotorSin; // fades in with the gain

        auto u = x;
        for (std::size_t k = 0; k < stages.size(); ++k)
        {
            auto& stage = stages[k];
            float w;
            if (!stage.isModulated)
                w = stage.ring[(std::size_t) stage.writeIndex];
            else
                w = stage.readAt (stage.readDelay + (k + 2 == stages.size() ? wander : -wander));
            const auto v = (float) (u - gain * w);
            stage.ring[(std::size_t) stage.writeIndex] = v;
            if (++stage.writeIndex >= stage.length)
                stage.writeIndex = 0;
            u = (float) (gain * v + w);
        }
        return u;
    }

private:
    struct Stage
    {
        std::vector<float> ring;
        int length = 32, writeIndex = 0, readDelay = 32;
        bool isModulated = false;

        float readAt (double age) const noexcept
        {
            auto position = writeIndex - age;
            if (position < 0.0)
                position += length;
            auto i = (int) position;
            const auto f = position - i;
            if (i >= length) // a position a hair below 0 can round up to the length when wrapped
                i -= length;
            const auto a = ring[(std::size_t) i];
            if (f < 1.0e-9)
                return a;
            const auto b = ring[(std::size_t) (i + 1 < length ? i + 1 : 0)];
            return (float) (a + (b - a) * f);
        }
    };

    std::array<Stage, (std::size_t) numStages> stages;
    double sampleRate = 48000.0, latency = 0.0;
    double gain = 0.0, targetGain = 0.0, smoothing = 0.0;
    double rotorSin = 0.0, rotorCos = 1.0, rotationCos = 1.0, rotationSin = 0.0;
    int renormaliseCountdown = 4096;
};
} // namespace dvq
