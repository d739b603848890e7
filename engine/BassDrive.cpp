// Drive stage: shared curve tables, oversampled shaping and the post stage at the base rate.
#include "engine/BassDrive.h"

#include "engine/FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
    constexpr double pi = 3.141592653589793;

    // x / (1 + x^8)^(1/8) in single precision, as the hard curve and the fuzz bias correction use it.
    float hardCurve (float x) noexcept
    {
        const float x2 = x * x;
        const float x4 = x2 * x2;
        return x / std::sqrt (std::sqrt (std::sqrt (1.0f + x4 * x4)));
    }

    float decibelsToGain (float decibels) noexcept { return std::pow (10.0f, 0.05f * decibels); }
} // namespace

BassDrive::Tables::Tables()
    : soft ([] (double x) { return std::tanh (x); })
    , hard ([] (double x) { return static_cast<double> (hardCurve (static_cast<float> (x))); })
    , fold ([] (double x) { return std::sin (x / (1.0 + std::abs (x) / 12.0)); })
    , even ([] (double x) { return std::tanh (0.1 * x); })
    , evenSquare (
          [] (double x)
          {
              const double t = std::tanh (0.5 * x);
              return t * t;
          })
{
}

const BassDrive::Tables& BassDrive::tables()
{
    // A function-local static: built once under the language's thread-safe initialisation.
    static const Tables shared;
    return shared;
}

BassDrive::BassDrive()
    : dryCrossover (std::make_unique<juce::dsp::LinkwitzRileyFilter<float>>())
    , wetCrossover (std::make_unique<juce::dsp::LinkwitzRileyFilter<float>>())
{
    updateRateCoefficients();
}

BassDrive::~BassDrive() = default;

void BassDrive::prepare (double newSampleRate)
{
    curves = &tables();
    sampleRate = newSampleRate;

    using Oversampler = juce::dsp::Oversampling<float>;
    oversampler2x = std::make_unique<Oversampler> (2, 1, Oversampler::filterHalfBandPolyphaseIIR, true, false);
    oversampler4x = std::make_unique<Oversampler> (2, 2, Oversampler::filterHalfBandPolyphaseIIR, true, false);
    oversampler2x->initProcessing (maxChunk);
    oversampler4x->initProcessing (maxChunk);

    const juce::dsp::ProcessSpec spec{ sampleRate, static_cast<juce::uint32> (maxChunk), 2 };
    dryCrossover->prepare (spec);
    wetCrossover->prepare (spec);

    updateRateCoefficients();

    reset();
}

void BassDrive::updateRateCoefficients() noexcept
{
    // The level follower releases over 60 ms at the oversampled rate.
    followerCoefficient2x = static_cast<float> (std::exp (-1.0 / (0.06 * sampleRate * 2.0)));
    followerCoefficient4x = static_cast<float> (std::exp (-1.0 / (0.06 * sampleRate * 4.0)));
    // A DC blocker corner near 8 Hz.
    dcCoefficient = 1.0f + static_cast<float> (-16.0 * pi / sampleRate);
    brightCoefficient = std::exp (static_cast<float> (-2.0 * pi * 1500.0 / sampleRate));
    updateTone (toneValue);
}

void BassDrive::reset() noexcept
{
    if (oversampler2x != nullptr)
        oversampler2x->reset();
    if (oversampler4x != nullptr)
        oversampler4x->reset();
    dryCrossover->reset();
    wetCrossover->reset();
    for (auto& channel : channels)
        channel = Channel{};
    lastPeak = 0.0f;
}

void BassDrive::updateTone (float tone) noexcept
{
    toneValue = tone;
    if (tone < 0.0f)
    {
        // From 18 kHz as the tone nears 0 down to 350 Hz at -1.
        const float cutoff =
            std::min (static_cast<float> (0.45 * sampleRate), 18000.0f * std::pow (0.019444445f, -tone));
        darkG = static_cast<float> (std::tan (pi * cutoff / sampleRate));
        darkH = 1.0f / ((std::sqrt (2.0f) + darkG) * darkG + 1.0f);
    }
    // The band above about 1.5 kHz rises by up to 6 dB.
    brightGain = tone > 0.0f ? std::pow (10.0f, 0.3f * tone) : 1.0f;
}

void BassDrive::process (float* left, float* right, int numSamples, const Settings& settings, int quality) noexcept
{
    lastPeak = 0.0f;
    for (int start = 0; start < numSamples; start += maxChunk)
        processChunk (left + start, right + start, std::min (maxChunk, numSamples - start), settings, quality);
}

void BassDrive::processChunk (float* left, float* right, int numSamples, const Settings& settings, int quality) noexcept
{
    // The dry signal is not delayed to match the oversampling filters.
    float dry[2][maxChunk];
    std::copy (left, left + numSamples, dry[0]);
    std::copy (right, right + numSamples, dry[1]);

    auto* oversampler = quality == 2 ? oversampler4x.get() : oversampler2x.get();
    if (oversampler != nullptr)
    {
        float* buffers[2] = { left, right };
        juce::dsp::AudioBlock<float> block (buffers, 2, static_cast<size_t> (numSamples));
        auto upsampled = oversampler->processSamplesUp (juce::dsp::AudioBlock<const float> (block));
        const int upsampledLength = static_cast<int> (upsampled.getNumSamples());
        const float follower = quality == 2 ? followerCoefficient4x : followerCoefficient2x;

        const int type = settings.type >= 0 && settings.type <= 5 ? settings.type : 0;
        if (type != lastType)
        {
            for (auto& channel : channels)
                channel.hasPreviousIntegral = false;
            lastType = type;
        }
        for (int c = 0; c < 2; ++c)
            shape (upsampled.getChannelPointer (static_cast<size_t> (c)), upsampledLength, channels[c], settings,
                   follower);
        oversampler->processSamplesDown (block);
    }

    const float tone = std::clamp (settings.tone, -1.0f, 1.0f);
    if (tone != toneValue)
        updateTone (tone);

    // The crossovers get a new cutoff only when the limited frequency changes.
    if (settings.lowKeep >= 20.0f && oversampler2x != nullptr)
    {
        const float frequency = std::min (settings.lowKeep, 400.0f);
        if (frequency != lowKeepHz)
        {
            lowKeepHz = frequency;
            dryCrossover->setCutoffFrequency (frequency);
            wetCrossover->setCutoffFrequency (frequency);
        }
    }

    postStage (left, dry[0], numSamples, 0, settings);
    postStage (right, dry[1], numSamples, 1, settings);
}

void BassDrive::shape (float* samples, int numSamples, Channel& channel, const Settings& settings,
                       float followerCoefficient) noexcept
{
    const auto& t = *curves;
    const float gain = decibelsToGain (std::clamp (settings.drive, 0.0f, 36.0f));
    const float bias = std::clamp (settings.bias, 0.0f, 1.0f);
    const int type = lastType;
    float follower = channel.follower;
    double previous = channel.previousDriven;

    // The unbiased curves reuse the antiderivative at the previous input, computed one sample earlier.
    const auto cachedStep = [&channel] (const adaa::Table& table, double x, double p, double& cached)
    {
        const double difference = x - p;
        if (std::abs (difference) > 1e-6)
        {
            const double now = table.integral (x);
            const double before = channel.hasPreviousIntegral ? cached : table.integral (p);
            cached = now;
            return (now - before) / difference;
        }
        return table.valueAt (0.5 * (x + p));
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const float s = samples[i];
        // Instant attack, exponential release.
        const float magnitude = std::abs (s);
        follower = magnitude > followerCoefficient * follower ? magnitude : followerCoefficient * follower;
        const double x = static_cast<double> (gain * s);

        double y;
        switch (type)
        {
        case 1: // Tube: a level-following offset makes the curve asymmetric
        {
            const float offset = 0.45f * gain * bias * follower;
            y = t.soft.step (x + offset, previous + offset) - tanhApprox (offset);
            break;
        }
        case 2:
        {
            const bool continues = std::abs (x - previous) > 1e-6;
            y = cachedStep (t.hard, x, previous, channel.previousIntegral);
            channel.hasPreviousIntegral = continues;
            break;
        }
        case 3:
        {
            const bool continues = std::abs (x - previous) > 1e-6;
            y = cachedStep (t.fold, x, previous, channel.previousIntegral);
            channel.hasPreviousIntegral = continues;
            break;
        }
        case 4: // Fuzz
        {
            const float offset = 0.8f * gain * bias * follower;
            y = t.hard.step (x + offset, previous + offset) - hardCurve (offset);
            break;
        }
        case 5: // Even: an odd curve plus a share of an even one
        {
            const bool continues = std::abs (x - previous) > 1e-6;
            const double odd = cachedStep (t.even, x, previous, channel.previousIntegral);
            const double evenPart = cachedStep (t.evenSquare, x, previous, channel.previousEvenIntegral);
            channel.hasPreviousIntegral = continues;
            y = 2.5 * odd + 0.9 * bias * evenPart;
            break;
        }
        default:
        {
            const bool continues = std::abs (x - previous) > 1e-6;
            y = cachedStep (t.soft, x, previous, channel.previousIntegral);
            channel.hasPreviousIntegral = continues;
            break;
        }
        }
        previous = x;
        samples[i] = static_cast<float> (y);
    }
    channel.follower = follower;
    channel.previousDriven = previous;
}

void BassDrive::postStage (float* samples, const float* dry, int numSamples, int channelIndex,
                           const Settings& settings) noexcept
{
    auto& c = channels[channelIndex];
    const float mix = std::clamp (settings.mix, 0.0f, 1.0f);
    const float outputGain = settings.outGain > -100.0f ? decibelsToGain (settings.outGain) : 0.0f;
    const bool keepsLow = settings.lowKeep >= 20.0f && oversampler2x != nullptr;
    float peak = lastPeak;

    for (int i = 0; i < numSamples; ++i)
    {
        const float w = samples[i];
        const float x0 = dry[i];
        float v = w - c.dcInput + dcCoefficient * c.dcOutput;
        c.dcInput = w;
        c.dcOutput = v;

        if (toneValue < 0.0f)
        {
            const float bp = ((v - c.darkS2) * darkG + c.darkS1) * darkH;
            const float lp = darkG * bp + c.darkS2;
            c.darkS1 = 2.0f * bp - c.darkS1;
            c.darkS2 = 2.0f * lp - c.darkS2;
            v = lp;
        }
        else if (toneValue > 0.0f)
        {
            c.bright = v + brightCoefficient * (c.bright - v);
            v = c.bright + (v - c.bright) * brightGain;
        }

        if (keepsLow)
        {
            // The dry signal's low band replaces the driven one; both crossovers split flat.
            float low = 0.0f, high = 0.0f, unusedHigh = 0.0f, unusedLow = 0.0f;
            dryCrossover->processSample (channelIndex, x0, low, unusedHigh);
            wetCrossover->processSample (channelIndex, v, unusedLow, high);
            v = low + high;
        }

        const float out = (x0 + (v - x0) * mix) * outputGain;
        samples[i] = out;
        peak = std::max (peak, std::abs (out));
    }
    lastPeak = peak;
}
} // namespace vesk
