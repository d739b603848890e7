// Saturation with oversampling, mix and tone.
#include "fx/Saturation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk
{
namespace
{
    // Compared against settings.satType. In shape, any type other than tube and fold takes the
    // quantising branch.
    enum SatType
    {
        tape = 0,
        tube = 1,
        fold = 2
    };

    // The tube curve is biased so that even harmonics appear; subtracting the bias's own output keeps 0 at 0.
    const float tubeOffset = std::tanh (0.54f * 0.15f);

    // Two channels with 2^stages oversampling through JUCE's half-band polyphase IIR filters.
    // initProcessing allocates for the largest block (at least 1 sample), so this is called only
    // from prepare.
    std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (size_t stages, int maximumBlockSize)
    {
        auto sampler = std::make_unique<juce::dsp::Oversampling<float>> (
            2, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
        sampler->initProcessing ((size_t) std::max (1, maximumBlockSize));
        sampler->reset();
        return sampler;
    }
} // namespace

Saturation::Saturation() = default;
Saturation::~Saturation() = default;

void Saturation::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    twice = makeOversampler (1, maximumBlockSize);
    fourTimes = makeOversampler (2, maximumBlockSize);
    // Generator i runs at rate·2^i (48, 96 and 192 kHz for a 48 kHz base). This matches the
    // rateIndex that drive receives for quality 0, 1 and 2.
    for (size_t i = 0; i < harmonics.size(); ++i)
        harmonics[i].prepare (newSampleRate * (double) (1 << i));
}

void Saturation::reset() noexcept
{
    // The null checks let reset run before the first prepare.
    for (auto* sampler : { twice.get(), fourTimes.get() })
        if (sampler != nullptr)
            sampler->reset();
    // Preparing each generator again at its own rate is what clears its memory here.
    for (size_t i = 0; i < harmonics.size(); ++i)
        harmonics[i].prepare (sampleRate * (double) (1 << i));
    toneShelf = {};
    for (auto& state : toneStates)
        state.reset();
}

float Saturation::shape (int type, float u) noexcept
{
    switch (type)
    {
    case tube:
        // Subtracting tubeOffset makes u = 0 give 0. Dividing by 0.54 brings the slope at zero
        // close to 1 (about 0.99).
        return (std::tanh (0.54f * (std::clamp (u, -8.0f, 8.0f) + 0.15f)) - tubeOffset) / 0.54f;
    case fold:
        // u = 1 gives 1, and u = 2 folds back to 0.
        return std::sin (u * std::numbers::pi_v<float> * 0.5f);
    default: // "Crush": 49 levels over -1..1, halves rounded away from zero
        // For example, u = 0.5 stays 0.5 and u = 0.03 becomes 1/24. Inputs beyond ±1 are not
        // clamped.
        return std::round (24.0f * u) / 24.0f;
    }
}

void Saturation::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    float* channels[] = { left, right };
    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
    // Quality 1 picks 2× and quality 2 picks 4×; any other value runs at the base rate. Before
    // prepare both pointers are null, so the base-rate path is taken then too.
    auto* sampler = settings.quality == 1 ? twice.get() : settings.quality == 2 ? fourTimes.get() : nullptr;
    if (sampler != nullptr && numSamples > 0)
    {
        auto up = sampler->processSamplesUp (block);
        float* upChannels[] = { up.getChannelPointer (0), up.getChannelPointer (1) };
        drive (settings, upChannels, (int) up.getNumSamples(), settings.quality);
        // Filtering down writes the result back into left and right through the block.
        sampler->processSamplesDown (block);
    }
    else
    {
        drive (settings, channels, numSamples, 0);
    }

    // The tone shelf always runs at the base rate, after downsampling.
    if (settings.satTone != 0.0f)
        tone (settings, left, right, numSamples);
}

void Saturation::drive (const FxSettings& settings, float* const* channels, int numSamples, int rateIndex) noexcept
{
    const auto g = std::pow (10.0f, settings.satDrive / 20.0f);
    const auto mix = std::clamp (settings.satMix, 0.0f, 1.0f);
    // Above about 4.4 dB of drive the curves are scaled back so the level stays put.
    const auto norm = std::max (1.0f, 0.6f * g);
    const auto isFullyWet = mix >= 1.0f || settings.satMixLegacy; // legacy sounds were always fully wet
    auto& tapeHarmonics = harmonics[(size_t) rateIndex];

    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = channels[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto u = g * x;
            // Tape keeps per-channel state in the generator whose rate matches the working rate.
            // The other curves go through the memoryless shape.
            auto y = settings.satType == tape ? tapeHarmonics.processSample (ch, u) : shape (settings.satType, u);
            y /= norm;
            samples[i] = isFullyWet ? y : x + (y - x) * mix;
        }
    }
}

void Saturation::tone (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    const auto gainDb = 6.0 * settings.satTone;
    if (std::abs (gainDb) < 0.0001)
    {
        toneShelf = {};
    }
    else
    {
        // The shelf corner is 2 kHz, held at 0.45·rate at low rates. satTone ±1 gives ±6 dB, and
        // +6 dB gives A ≈ 1.413.
        const auto w = 2.0 * std::numbers::pi * std::min (2000.0, 0.45 * sampleRate) / sampleRate;
        // Shelf slope 1: 2·√A·α = 2·√A·sin w·0.70710677, the cookbook's q of 1 / (2 · 0.70710677).
        toneShelf = cookbook::highShelf (w, std::pow (10.0, gainDb / 40.0), 1.0 / (2.0 * 0.70710677));
    }
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = toneStates[0].process (toneShelf, left[i]);
        right[i] = toneStates[1].process (toneShelf, right[i]);
    }
}
} // namespace vesk
