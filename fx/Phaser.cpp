// Stereo phaser.
#include "fx/Phaser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk
{
void Phaser::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& states : stageStates)
        states.fill (0.0f);
    phase = 0.0f;
}

// Goes through prepare at the current rate, which clears the stages and the LFO phase, and then
// also clears the feedback memories that prepare leaves alone.
void Phaser::reset() noexcept
{
    prepare (sampleRate);
    feedback.fill (0.0f);
}

void Phaser::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    const auto stages = std::clamp (settings.phsStages, 2, maxStages);
    // LFO advance per sample as a fraction of one cycle: 0.5 Hz at 48 kHz gives about 0.0000104.
    const auto increment = (float) (settings.phsRate / sampleRate);
    const auto depthOctaves = settings.phsDepth * 3.5f;
    const auto piOverRate = (float) (std::numbers::pi / sampleRate);
    // Keeps tan() below its pole at sample rates where 3.4 kHz would pass Nyquist.
    const auto maxCornerHz = (float) (0.45 * sampleRate);
    const auto wetShare = settings.phsMix * 0.5f; // full mix averages dry and all-passed: the notches
    float* channels[] = { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
        const auto s = std::sin (2.0f * std::numbers::pi_v<float> * phase);
        // The corner sweeps exponentially from 300 Hz up to 300·2^depthOctaves. At full depth (3.5
        // octaves) that is about 3394 Hz, well under the 21600 Hz cap at 48 kHz.
        const auto cornerHz = std::min (300.0f * std::exp2 ((0.5f * s + 0.5f) * depthOctaves), maxCornerHz);
        const auto t = std::tan (piOverRate * cornerHz);
        // One coefficient serves every stage on both sides. The inner loop runs each stage as the
        // first-order all-pass (a + z^-1) / (1 + a z^-1).
        const auto a = (t - 1.0f) / (t + 1.0f);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto x = channels[ch][i];
            // The previous sample's phaser output on this side, scaled by phsFeedback, is added
            // before the stages.
            auto u = x + settings.phsFeedback * feedback[ch];
            auto& z = stageStates[ch];
            for (int k = 0; k < stages; ++k)
            {
                const auto y = a * u + z[(size_t) k];
                z[(size_t) k] = u - a * y;
                u = y;
            }
            feedback[ch] = u;
            channels[ch][i] = x + (u - x) * wetShare;
        }
    }
}
} // namespace vesk
