// Stereo flanger.
#include "fx/Flanger.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk
{
void Flanger::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Room for 20 ms of delay plus 72 samples; at 48 kHz that is 960 + 72 = 1032.
    const auto wanted = (int) (0.02 * sampleRate) + 72;
    lineLeft.prepare (wanted);
    lineRight.prepare (wanted);
    phase = 0.0f;
}

void Flanger::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    phase = 0.0f;
}

void Flanger::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    // LFO step in cycles per sample; 0.25 Hz at 48 kHz gives about 5.2e-6.
    const auto increment = (float) (settings.flgRate / sampleRate);
    const auto samplesPerMs = 0.001 * sampleRate;
    // Taps are kept between 3 samples and the line length less 6.
    const auto maxDelay = (double) (lineLeft.getLength() - 6);
    const auto wet = 0.7f * settings.flgMix;
    const auto fb = settings.flgFeedback;

    for (int i = 0; i < numSamples; ++i)
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
        const auto s = std::sin (2.0f * std::numbers::pi_v<float> * phase);
        // 0.7 ms to 6.7 ms; the right side runs 2 % longer so the two combs never line up.
        const auto delayL = ((0.5 * s + 0.5) * settings.flgDepth * 6.0 + 0.7) * samplesPerMs;
        // Read before write, so each tap holds earlier input, and the feedback adds it to the
        // sample written.
        const auto tapL = lineLeft.read (std::clamp (delayL, 3.0, maxDelay));
        const auto tapR = lineRight.read (std::clamp (1.02 * delayL, 3.0, maxDelay));
        lineLeft.write (left[i] + fb * tapL);
        lineRight.write (right[i] + fb * tapR);
        // The dry sample stays; at most 0.7 of the tap is added on top.
        left[i] += wet * tapL;
        right[i] += wet * tapR;
    }
}
} // namespace vesk
