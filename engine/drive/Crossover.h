// A stereo fourth-order Linkwitz-Riley crossover (two identical two-pole stages), inline per sample.
#pragma once

#include <cmath>

namespace vesk
{
// The framework's LinkwitzRileyFilter computes the same outputs with the same arithmetic, but one
// out-of-line call per sample and side; the drive runs two of these per voice at the base rate.
class Crossover
{
public:
    void setCutoff (float cutoffHz, double sampleRate) noexcept
    {
        g = static_cast<float> (std::tan (3.141592653589793 * static_cast<double> (cutoffHz) / sampleRate));
        h = static_cast<float> (1.0 / (1.0 + static_cast<double> (root2 * g) + static_cast<double> (g * g)));
    }

    void reset() noexcept
    {
        for (auto& side : state)
            side = Side{};
    }

    // The low output, and the high output as the all-pass response minus the low one, so the two
    // halves sum flat.
    float low (int channel, float input) noexcept
    {
        float lowOut, highOut;
        split (channel, input, lowOut, highOut);
        return lowOut;
    }

    float high (int channel, float input) noexcept
    {
        float lowOut, highOut;
        split (channel, input, lowOut, highOut);
        return highOut;
    }

private:
    void split (int channel, float input, float& lowOut, float& highOut) noexcept
    {
        auto& s = state[channel];
        const float yH = (input - (root2 + g) * s.s1 - s.s2) * h;
        const float yB = g * yH + s.s1;
        s.s1 = g * yH + yB;
        const float yL = g * yB + s.s2;
        s.s2 = g * yB + yL;

        const float yH2 = (yL - (root2 + g) * s.s3 - s.s4) * h;
        const float yB2 = g * yH2 + s.s3;
        s.s3 = g * yH2 + yB2;
        const float yL2 = g * yB2 + s.s4;
        s.s4 = g * yB2 + yL2;

        lowOut = yL2;
        highOut = yL - root2 * yB + yH - yL2;
    }

    struct Side
    {
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    };

    static constexpr float root2 = 1.41421356f;
    float g = 0.0f, h = 1.0f;
    Side state[2];
};
} // namespace vesk
