// Compressor and three-band upward/downward compressor.
#include "fx/Compressor.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
    constexpr float floorDb = -100.0f;

    // Detection is stereo-linked: the louder channel sets one level for both. For example, a peak
    // of 0.5 gives about −6.02 dB, and silence gives exactly the −100 dB floor.
    float peakLevelDb (float a, float b) noexcept
    {
        const auto peak = std::max (std::abs (a), std::abs (b));
        return peak > 0.0f ? std::max (20.0f * std::log10 (peak), floorDb) : floorDb;
    }

    // A change at or below the floor mutes fully instead of giving 1e-5. For example, −6 dB gives
    // a gain of about 0.501.
    float gainOf (float changeDb) noexcept { return changeDb <= floorDb ? 0.0f : std::pow (10.0f, changeDb / 20.0f); }

    // The detector smooths in dB: the attack coefficient while the level rises above the envelope.
    float follow (float envelope, float levelDb, float attack, float release) noexcept
    {
        // k weights the old envelope, so a k near 1 moves slowly. The attack coefficient applies
        // only while the new level is above the envelope.
        const auto k = envelope < levelDb ? attack : release;
        return k * envelope + (1.0f - k) * levelDb;
    }
} // namespace

void Compressor::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    // The crossovers are prepared for two channels, which are indexed 0 and 1 in splitBands. A
    // block size below 1 is raised to 1.
    const juce::dsp::ProcessSpec spec{ newSampleRate, (juce::uint32) std::max (1, maximumBlockSize), 2 };
    const std::array<std::pair<Crossover*, std::pair<float, Crossover::Type>>, 5> crossovers{ {
        { &lowPass120, { 120.0f, Crossover::Type::lowpass } },
        { &highPass120, { 120.0f, Crossover::Type::highpass } },
        { &lowPass2500, { 2500.0f, Crossover::Type::lowpass } },
        { &highPass2500, { 2500.0f, Crossover::Type::highpass } },
        { &allPass2500, { 2500.0f, Crossover::Type::allpass } },
    } };
    for (const auto& [filter, design] : crossovers)
    {
        filter->prepare (spec);
        filter->setType (design.second);
        filter->setCutoffFrequency (design.first);
        filter->reset();
    }
    for (auto* band : { &lowBand, &midBand, &highBand })
    {
        // splitBands writes numSamples values into these buffers, so process must never be given
        // more than maximumBlockSize samples.
        band->setSize (2, std::max (1, maximumBlockSize));
        band->clear();
    }
    // Envelopes start at the floor, so the first sound is met by the attack coefficient, as if
    // rising from silence.
    envelopeDb = floorDb;
    bandEnvelopesDb.fill (floorDb);
}

void Compressor::reset() noexcept
{
    for (auto* filter : { &lowPass120, &highPass120, &lowPass2500, &highPass2500, &allPass2500 })
        filter->reset();
    for (auto* band : { &lowBand, &midBand, &highBand })
        band->clear();
    envelopeDb = floorDb;
    bandEnvelopesDb.fill (floorDb);
}

float Compressor::kneeGainDb (float overDb, float ratio) noexcept
{
    // For example, ratio 4 gives a slope of 0.75. Ratios at or below 1 are raised to 1.0001, which
    // gives almost no gain change instead of a boost or a division by zero.
    const auto slope = 1.0f - 1.0f / std::max (ratio, 1.0001f);
    // The knee spans overDb from −3 to +3. The quadratic is 0 at −3 and −3·slope at +3, so it
    // joins both straight parts. With ratio 4 and overDb 0 it gives −0.5625 dB.
    if (2.0f * overDb < -6.0f)
        return 0.0f;
    if (2.0f * overDb <= 6.0f)
        return -slope * (overDb + 3.0f) * (overDb + 3.0f) / 12.0f;
    return -slope * overDb;
}

Compressor::Timing Compressor::timingOf (const FxSettings& settings) const noexcept
{
    const auto msToSamples = 0.001 * sampleRate;
    // Each time constant becomes a per-sample one-pole coefficient exp(−1 / samples). For example,
    // 10 ms at 48 kHz is 480 samples, giving about 0.99792. Attack is floored at 0.1 ms and
    // release at 1 ms.
    return { (float) std::exp (-1.0 / (std::max (settings.cmpAttack, 0.1f) * msToSamples)),
             (float) std::exp (-1.0 / (std::max (settings.cmpRelease, 1.0f) * msToSamples)) };
}

void Compressor::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    if (settings.cmpMode == 0)
        compress (settings, left, right, numSamples);
    else
        compressBands (settings, left, right, numSamples);
}

void Compressor::compress (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    const auto timing = timingOf (settings);
    const auto mix = settings.cmpMix;
    for (int i = 0; i < numSamples; ++i)
    {
        envelopeDb = follow (envelopeDb, peakLevelDb (left[i], right[i]), timing.attack, timing.release);
        const auto g = gainOf (kneeGainDb (envelopeDb - settings.cmpThreshold, settings.cmpRatio));
        // The mix blends the gain, not the signal: no comb from mixing a delayed copy.
        const auto applied = g * mix + (1.0f - mix);
        // With g 0.5 and mix 0.5 both channels are scaled by 0.75. A mix of 0 leaves them
        // untouched.
        left[i] *= applied;
        right[i] *= applied;
    }
}

void Compressor::splitBands (int channel, const float* input, int numSamples) noexcept
{
    auto* low = lowBand.getWritePointer (channel);
    auto* mid = midBand.getWritePointer (channel);
    auto* high = highBand.getWritePointer (channel);
    // The high buffer serves as scratch. The input is split at 120 Hz into low and high, then high
    // is split again at 2500 Hz into mid and high. Writing in place works because each sample is
    // read into v before its slot is overwritten.
    std::copy (input, input + numSamples, high);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = high[i];
        low[i] = lowPass120.processSample (channel, v);
        high[i] = highPass120.processSample (channel, v);
    }
    // The crossover objects hold both channels' state, so each channel passes its own index to
    // processSample.
    lowPass120.snapToZero();
    highPass120.snapToZero();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = high[i];
        mid[i] = lowPass2500.processSample (channel, v);
        high[i] = highPass2500.processSample (channel, v);
    }
    lowPass2500.snapToZero();
    highPass2500.snapToZero();

    // The low band has not passed the 2500 Hz split; its all-pass gives it that split's phase, so the
    // three bands sum to a flat magnitude.
    for (int i = 0; i < numSamples; ++i)
        low[i] = allPass2500.processSample (channel, low[i]);
    allPass2500.snapToZero();
}

void Compressor::compressBands (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    // Both channels are split before the loop because each sample's band detection reads the left
    // and right bands together.
    splitBands (0, left, numSamples);
    splitBands (1, right, numSamples);

    const auto timing = timingOf (settings);
    // The low, mid and high band thresholds sit 0, 3 and 6 dB above the setting.
    const std::array<float, 3> thresholds{ settings.cmpThreshold, settings.cmpThreshold + 3.0f,
                                           settings.cmpThreshold + 6.0f };
    const std::array<const float*, 3> bandsL{ lowBand.getReadPointer (0), midBand.getReadPointer (0),
                                              highBand.getReadPointer (0) };
    const std::array<const float*, 3> bandsR{ lowBand.getReadPointer (1), midBand.getReadPointer (1),
                                              highBand.getReadPointer (1) };
    const auto mix = settings.cmpMix;

    for (int i = 0; i < numSamples; ++i)
    {
        auto sumL = 0.0f, sumR = 0.0f;
        for (size_t b = 0; b < thresholds.size(); ++b)
        {
            const auto bandL = bandsL[b][i], bandR = bandsR[b][i];
            auto& envelope = bandEnvelopesDb[b];
            envelope = follow (envelope, peakLevelDb (bandL, bandR), timing.attack, timing.release);
            const auto e = envelope - thresholds[b];
            // Below threshold a band is raised 0.6 dB per dB, capped at 24 dB, and scaled by
            // cmpUpAmt. Above threshold it is cut 0.75 dB per dB, scaled by cmpDownAmt. For
            // example, 10 dB under with an amount of 1 gives +6 dB, and 4 dB over gives −3 dB.
            const auto changeDb =
                e <= 0.0f ? std::min (-0.6f * e, 24.0f) * settings.cmpUpAmt : -0.75f * e * settings.cmpDownAmt;
            const auto g = gainOf (changeDb);
            sumL += g * bandL;
            sumR += g * bandR;
        }
        // The mix crossfades the dry sample with the recombined bands; at 1 the output is the band
        // sum alone.
        left[i] += (sumL - left[i]) * mix;
        right[i] += (sumR - right[i]) * mix;
    }
}
} // namespace vesk
