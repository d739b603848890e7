// Dynamics: a stereo-linked feed-forward compressor, or a three-band upward and downward compressor (OTT).
#pragma once

#include "fx/FxSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

namespace vesk
{
class Compressor
{
public:
    /** Message thread: sets the crossovers, sizes the band buffers for `maximumBlockSize` and clears
        every envelope to -100 dB. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Back to just-prepared without allocating: crossovers, bands and envelopes at rest. */
    void reset() noexcept;

    /** Audio thread: `cmpMode` 0 compresses, any other value runs the three-band mode. At most the
        prepared maximum of samples. */
    void process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

private:
    /** Gain change in dB for `overDb` above the threshold with a 6 dB soft knee. */
    static float kneeGainDb (float overDb, float ratio) noexcept;

    struct Timing
    {
        float attack = 0.0f, release = 0.0f; // one-pole coefficients per sample
    };

    Timing timingOf (const FxSettings& settings) const noexcept;
    void compress (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;
    void compressBands (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;
    void splitBands (int channel, const float* input, int numSamples) noexcept;

    using Crossover = juce::dsp::LinkwitzRileyFilter<float>;
    Crossover lowPass120, highPass120, lowPass2500, highPass2500, allPass2500;
    juce::AudioBuffer<float> lowBand, midBand, highBand;

    float envelopeDb = -100.0f;
    std::array<float, 3> bandEnvelopesDb{ -100.0f, -100.0f, -100.0f }; // low, mid, high
    double sampleRate = 48000.0;
};
} // namespace vesk
