// Bass mono, clipper and soft clip.
#include "fx/MasterSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk
{
namespace
{
    std::unique_ptr<juce::dsp::Oversampling<float>> makeTwiceSampler (int maximumBlockSize)
    {
        auto sampler = std::make_unique<juce::dsp::Oversampling<float>> (
            2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
        sampler->initProcessing ((size_t) std::max (1, maximumBlockSize));
        sampler->reset();
        return sampler;
    }

    constexpr float softClipSlope = 0.9f;

    // log cosh(a·v), written so that it neither overflows nor loses its small values.
    double logCosh (double av) noexcept
    {
        const auto m = std::abs (av);
        return m + std::log1p (std::exp (-2.0 * m)) - std::numbers::ln2;
    }
} // namespace

MasterSection::MasterSection() = default;
MasterSection::~MasterSection() = default;

void MasterSection::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    clipSampler = makeTwiceSampler (maximumBlockSize);
    softClipSampler = makeTwiceSampler (maximumBlockSize);
    crossover.prepare ({ newSampleRate, (juce::uint32) std::max (1, maximumBlockSize), 2 });
    crossover.reset();
    appliedCutoffHz = -1.0f;
    softClipPrevious.fill (0.0);
}

void MasterSection::reset() noexcept
{
    for (auto* sampler : { clipSampler.get(), softClipSampler.get() })
        if (sampler != nullptr)
            sampler->reset();
    crossover.reset();
    appliedCutoffHz = -1.0f;
    softClipPrevious.fill (0.0);
}

void MasterSection::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    if (settings.bassMonoHz >= 20.0f)
        monoBass (std::min (settings.bassMonoHz, 500.0f), left, right, numSamples);
    if (settings.clipOn)
        clip (settings, left, right, numSamples);
    if (settings.softClip)
        softClip (settings, left, right, numSamples);
}

void MasterSection::monoBass (float cutoffHz, float* left, float* right, int numSamples) noexcept
{
    if (cutoffHz != appliedCutoffHz)
    {
        crossover.setCutoffFrequency (cutoffHz);
        appliedCutoffHz = cutoffHz;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        float lowL, highL, lowR, highR;
        crossover.processSample (0, left[i], lowL, highL);
        crossover.processSample (1, right[i], lowR, highR);
        const auto mono = (lowL + lowR) * 0.5f;
        left[i] = highL + mono;
        right[i] = highR + mono;
    }
}

float MasterSection::clipCurve (float u, float n) noexcept
{
    // y = 0.966·u / (1 + |u|^n)^(1/n). Above |u| = 1 it is written with |u|^-n, which cannot overflow:
    // |u|^32 does in floats from |u| ≈ 16 on, and the plain form then returned silence for loud input.
    const auto m = std::abs (u);
    if (m <= 1.0f)
        return 0.966f * u / std::pow (1.0f + std::pow (m, n), 1.0f / n);
    return std::copysign (0.966f / std::pow (std::pow (m, -n) + 1.0f, 1.0f / n), u);
}

float MasterSection::ceiling (float x) noexcept
{
    const auto m = std::abs (x);
    if (m <= 0.92f)
        return x;
    return std::copysign (0.92f + 0.046f * std::tanh ((m - 0.92f) / 0.046f), x);
}

void MasterSection::clip (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    const auto g = std::pow (10.0f, std::clamp (settings.clipDrive, 0.0f, 24.0f) / 20.0f);
    const auto knee = settings.clipSoft < 0.0f ? 0.0f : std::min (settings.clipSoft, 1.0f);
    const auto n = 2.0f + 30.0f * (1.0f - knee);
    const auto scale = g / 0.966f;

    if (numSamples > 0)
    {
        float* channels[] = { left, right };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
        auto up = clipSampler->processSamplesUp (block);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            auto* samples = up.getChannelPointer (ch);
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                samples[i] = clipCurve (scale * samples[i], n);
        }
        clipSampler->processSamplesDown (block);
    }

    // The down-sampler can overshoot the curve's limit; this ceiling at the base rate holds 0.966.
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = ceiling (left[i]);
        right[i] = ceiling (right[i]);
    }
}

void MasterSection::softClip (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    if (!settings.modern || softClipSampler == nullptr)
    {
        // Legacy sounds keep the plain curve at the base rate.
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = std::tanh (softClipSlope * left[i]) * 1.1111112f;
            right[i] = std::tanh (softClipSlope * right[i]) * 1.1111112f;
        }
        return;
    }
    if (numSamples == 0)
        return;

    float* channels[] = { left, right };
    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) numSamples);
    auto up = softClipSampler->processSamplesUp (block);
    // First-order antiderivative anti-aliasing of tanh(a·x)/a: the output is the curve's mean between
    // consecutive inputs, (F(x) - F(p)) / (x - p) with F = log cosh(a·x) / a².
    const auto a = (double) softClipSlope;
    const auto aSquared = a * a;
    for (size_t ch = 0; ch < 2; ++ch)
    {
        auto* samples = up.getChannelPointer (ch);
        auto p = softClipPrevious[ch];
        auto logCoshP = logCosh (a * p); // carried along: each input's F is needed twice
        for (size_t i = 0; i < up.getNumSamples(); ++i)
        {
            const auto x = (double) samples[i];
            const auto dx = x - p;
            const auto logCoshX = logCosh (a * x);
            const auto y =
                std::abs (dx) > 1.0e-5 ? (logCoshX - logCoshP) / (dx * aSquared) : std::tanh (a * (x + p) * 0.5) / a;
            p = x;
            logCoshP = logCoshX;
            samples[i] = (float) y;
        }
        softClipPrevious[ch] = p;
    }
    softClipSampler->processSamplesDown (block);
}
} // namespace vesk
