// Stereo chorus.
#include "fx/Chorus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk
{
void Chorus::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 50 ms holds the longest voice (22 ms + 3.5 ms swing) with room for the interpolator.
    const auto wanted = (int) (0.05 * sampleRate) + 72;
    lineLeft.prepare (wanted);
    lineRight.prepare (wanted);
    phase = 0.0f;
}

void Chorus::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    phase = 0.0f;
}

void Chorus::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    const auto voices = std::clamp (settings.choVoices, 2, 4);
    const auto increment = (float) (settings.choRate / sampleRate);
    const auto samplesPerMs = 0.001 * sampleRate;
    const auto swing = (double) settings.choDepth * 0.0035 * sampleRate; // ±3.5 ms at full depth
    const auto maxDelay = (double) (lineLeft.getLength() - 6);
    const auto mix = settings.choMix;
    constexpr auto twoPi = 2.0f * std::numbers::pi_v<float>;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = left[i], y = right[i];
        lineLeft.write (x);
        lineRight.write (y);
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;

        auto wetL = 0.0, wetR = 0.0;
        for (int k = 0; k < voices; ++k)
        {
            // Voices spread evenly over the LFO cycle; each swings the two sides in opposite directions.
            const auto s = std::sin (twoPi * ((float) k / (float) voices + phase));
            const auto base = (7.0 + 5.0 * k) * samplesPerMs;
            const auto mod = s * swing;
            wetL += lineLeft.read (std::clamp (base + mod, 3.0, maxDelay));
            wetR += lineRight.read (std::clamp (base - mod, 3.0, maxDelay));
        }
        wetL /= voices;
        wetR /= voices;
        left[i] = x + ((float) wetL - x) * mix;
        right[i] = y + ((float) wetR - y) * mix;
    }
}
} // namespace vesk
