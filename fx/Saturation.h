// Saturation: four drive curves, oversampled by the engine's quality, with a dry/wet mix and a tone shelf.
#pragma once

#include "fx/Biquad.h"
#include "fx/FxSettings.h"
#include "fx/SpaceHarmonics.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

namespace vesk
{
class Saturation
{
public:
    Saturation();
    ~Saturation();

    /** Message thread: builds the oversamplers for `maximumBlockSize` and clears the harmonics. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Back to a new, prepared state without allocating: oversamplers, harmonics and tone shelf at rest. */
    void reset() noexcept;

    /** Audio thread: at most the prepared maximum of samples, in place. */
    void process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

    /** The curve of `type` for one driven sample `u`, before the level normalisation; "Tape" is not
        memoryless and is not served here. */
    static float shape (int type, float u) noexcept;

private:
    void drive (const FxSettings& settings, float* const* channels, int numSamples, int rateIndex) noexcept;
    void tone (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

    std::unique_ptr<juce::dsp::Oversampling<float>> twice, fourTimes;
    // One harmonics generator per working rate (base, 2×, 4×), so its corners sit where designed
    // whatever the quality.
    std::array<brask::dsp::SpaceHarmonics, 3> harmonics;
    BiquadCoefficients toneShelf;
    std::array<BiquadState, 2> toneStates{};
    double sampleRate = 48000.0;
};
} // namespace vesk
