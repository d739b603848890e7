// The rack's fixed master section: bass mono, the clipper and the soft clip, in that order.
#pragma once

#include "fx/FxSettings.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace vesk
{
class MasterSection
{
public:
    MasterSection();
    ~MasterSection();

    /** Message thread: builds both 2× oversamplers for `maximumBlockSize` and clears all state. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Back to just-prepared without allocating: crossover, oversamplers and clip memories at rest. */
    void reset() noexcept;

    /** Audio thread: at most the prepared maximum of samples, in place. */
    void process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

private:
    /** The clipper's curve at the oversampled rate: `n` from 2 (soft) to 32 (hard), limit 0.966. */
    static float clipCurve (float u, float n) noexcept;

    /** The base-rate ceiling after the clipper: samples above 0.92 bend smoothly towards 0.966. */
    static float ceiling (float x) noexcept;

    void monoBass (float cutoffHz, float* left, float* right, int numSamples) noexcept;
    void clip (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;
    void softClip (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

    juce::dsp::LinkwitzRileyFilter<float> crossover;
    float appliedCutoffHz = -1.0f;
    std::unique_ptr<juce::dsp::Oversampling<float>> clipSampler, softClipSampler;
    std::array<double, 2> softClipPrevious{}; // last up-sampled input per side, for the antiderivative
    double sampleRate = 48000.0;
};
} // namespace vesk
