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

BassDrive::BassDrive() { updateRateCoefficients(); }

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

    // The crossovers keep the low-keep frequency they hold, recomputed for the new rate.
    if (lowKeepHz > 0.0f)
    {
        dryCrossover.setCutoff (lowKeepHz, sampleRate);
        wetCrossover.setCutoff (lowKeepHz, sampleRate);
    }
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
    dryCrossover.reset();
    wetCrossover.reset();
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
    float dryLeft[maxChunk], dryRight[maxChunk];
    std::copy (left, left + numSamples, dryLeft);
    std::copy (right, right + numSamples, dryRight);

    auto* oversampler = quality == 2 ? oversampler4x.get() : oversampler2x.get();
    if (oversampler != nullptr)
    {
        float* buffers[2] = { left, right };
        juce::dsp::AudioBlock<float> block (buffers, 2, static_cast<size_t> (numSamples));
        auto upsampled = oversampler->processSamplesUp (juce::dsp::AudioBlock<const float> (block));
        float* shaped[2] = { upsampled.getChannelPointer (0), upsampled.getChannelPointer (1) };
        shapeAll (shaped, static_cast<int> (upsampled.getNumSamples()), settings,
                  quality == 2 ? followerCoefficient4x : followerCoefficient2x);
        oversampler->processSamplesDown (block);
    }

    const float tone = std::clamp (settings.tone, -1.0f, 1.0f);
    if (tone != toneValue)
        updateTone (tone);

    // The crossovers get a new cutoff only when the limited frequency changes.
    if (settings.lowKeep >= 20.0f)
    {
        const float frequency = std::min (settings.lowKeep, 400.0f);
        if (frequency != lowKeepHz)
        {
            lowKeepHz = frequency;
            dryCrossover.setCutoff (frequency, sampleRate);
            wetCrossover.setCutoff (frequency, sampleRate);
        }
    }
    if (settings.outGain != outGainDb)
    {
        outGainDb = settings.outGain;
        outputGain = outGainDb > -100.0f ? decibelsToGain (outGainDb) : 0.0f;
    }

    postStage (left, right, dryLeft, dryRight, numSamples, settings);
}

void BassDrive::shapeAll (float* const* samples, int numSamples, const Settings& settings,
                          float followerCoefficient) noexcept
{
    const float drive = std::clamp (settings.drive, 0.0f, 36.0f);
    if (drive != driveDb)
    {
        driveDb = drive;
        driveGain = decibelsToGain (drive);
    }
    const float bias = std::clamp (settings.bias, 0.0f, 1.0f);
    switch (settings.type >= 0 && settings.type <= 5 ? settings.type : 0)
    {
    case 1:
        shape<1> (samples, numSamples, driveGain, bias, followerCoefficient);
        break;
    case 2:
        shape<2> (samples, numSamples, driveGain, bias, followerCoefficient);
        break;
    case 3:
        shape<3> (samples, numSamples, driveGain, bias, followerCoefficient);
        break;
    case 4:
        shape<4> (samples, numSamples, driveGain, bias, followerCoefficient);
        break;
    case 5:
        shape<5> (samples, numSamples, driveGain, bias, followerCoefficient);
        break;
    default:
        shape<0> (samples, numSamples, driveGain, bias, followerCoefficient);
        break;
    }
}

template <int type>
void BassDrive::shape (float* const* samples, int numSamples, float gain, float bias,
                       float followerCoefficient) noexcept
{
    const auto& t = *curves;
    // Types 0, 2 and 3 shape with one table, Even with two; the biased types shift theirs.
    const adaa::Table& table = type == 2 || type == 4 ? t.hard : (type == 3 ? t.fold : (type == 5 ? t.even : t.soft));

    const auto shapeSample = [&] (Channel& c, float s)
    {
        // Instant attack, exponential release.
        const float magnitude = std::abs (s);
        const float released = followerCoefficient * c.follower;
        c.follower = magnitude > released ? magnitude : released;
        const double x = static_cast<double> (gain * s);
        const double p = c.previousDriven;
        c.previousDriven = x;

        if constexpr (type == 1 || type == 4)
        {
            // Tube and Fuzz: a level-following offset makes the curve asymmetric; the curve's value at
            // the offset is taken back out so silence stays silent.
            const float offset = (type == 1 ? 0.45f : 0.8f) * gain * bias * c.follower;
            const double shifted = table.fastStep (x + offset, p + offset);
            return static_cast<float> (shifted - (type == 1 ? tanhApprox (offset) : hardCurve (offset)));
        }
        else if constexpr (type == 5)
            return static_cast<float> (2.5 * table.fastStep (x, p) + 0.9 * bias * t.evenSquare.fastStep (x, p));
        else
            return static_cast<float> (table.fastStep (x, p));
    };

    // Both sides in one loop, their recursions being independent; the states live in locals so the
    // stores to the buffers cannot force them back to memory every sample.
    Channel leftState = channels[0], rightState = channels[1];
    float* left = samples[0];
    float* right = samples[1];
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = shapeSample (leftState, left[i]);
        right[i] = shapeSample (rightState, right[i]);
    }
    channels[0] = leftState;
    channels[1] = rightState;
}

void BassDrive::postStage (float* left, float* right, const float* dryLeft, const float* dryRight, int numSamples,
                           const Settings& settings) noexcept
{
    const float mix = std::clamp (settings.mix, 0.0f, 1.0f);
    const bool keepsLow = settings.lowKeep >= 20.0f;
    // Local copies: the output stores could otherwise alias every state and pin it in memory.
    Channel state[2] = { channels[0], channels[1] };
    Crossover dryLow = dryCrossover, wetHigh = wetCrossover;
    const float dc = dcCoefficient, darkGain = darkG, darkNorm = darkH, brightPole = brightCoefficient,
                brightLift = brightGain;
    const float tone = toneValue, gain = outputGain;
    float* const outputs[2] = { left, right };
    const float* const dry[2] = { dryLeft, dryRight };
    float peak = lastPeak;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int side = 0; side < 2; ++side)
        {
            auto& c = state[side];
            const float w = outputs[side][i];
            const float x0 = dry[side][i];
            float v = w - c.dcInput + dc * c.dcOutput;
            c.dcInput = w;
            c.dcOutput = v;

            if (tone < 0.0f)
            {
                const float bp = ((v - c.darkS2) * darkGain + c.darkS1) * darkNorm;
                const float lp = darkGain * bp + c.darkS2;
                c.darkS1 = 2.0f * bp - c.darkS1;
                c.darkS2 = 2.0f * lp - c.darkS2;
                v = lp;
            }
            else if (tone > 0.0f)
            {
                c.bright = v + brightPole * (c.bright - v);
                v = c.bright + (v - c.bright) * brightLift;
            }

            // The dry signal's low band replaces the driven one.
            if (keepsLow)
                v = dryLow.low (side, x0) + wetHigh.high (side, v);

            const float out = (x0 + (v - x0) * mix) * gain;
            outputs[side][i] = out;
            peak = std::max (peak, std::abs (out));
        }
    }
    channels[0] = state[0];
    channels[1] = state[1];
    dryCrossover = dryLow;
    wetCrossover = wetHigh;
    lastPeak = peak;
}
} // namespace vesk
