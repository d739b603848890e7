// Effects rack: the slot loop, the chunking contract and the order of preparation.
#include "fx/FxRack.h"
#include "fx/TempoDivisions.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
void FxRack::prepare (double newSampleRate, int maximumBlock)
{
    sampleRate = newSampleRate;
    maximumBlockSize = maximumBlock;

    // The reverb first: it sizes its lines, loads space 0 then space 2, and clears its tank.
    reverb.prepare (sampleRate, maximumBlockSize);

    delay.prepare (sampleRate);
    compressor.prepare (sampleRate, maximumBlockSize);
    saturation.prepare (sampleRate, maximumBlockSize);
    chorus.prepare (sampleRate);
    flanger.prepare (sampleRate);
    phaser.prepare (sampleRate);
    equalizer.prepare (sampleRate);
    utility.prepare (sampleRate);
    master.prepare (sampleRate, maximumBlockSize);

    delay.resetDiffusers();
    isPrepared = true;
    resting = false;
    quietSamples = 0;
}

void FxRack::reset() noexcept
{
    if (! isPrepared)
        return;
    reverb.reset();
    delay.reset();
    compressor.reset();
    saturation.reset();
    chorus.reset();
    flanger.reset();
    phaser.reset();
    equalizer.prepare (sampleRate);
    utility.prepare (sampleRate);
    master.reset();
    resting = false;
    quietSamples = 0;
    restingEnabled = {};
    restingOrder = {};
}

void FxRack::processChunk (juce::AudioBuffer<float>& chunk, const Settings& settings) noexcept
{
    if (! isPrepared || chunk.getNumChannels() < 2)
        return;
    juce::ScopedNoDenormals noDenormals;

    const auto total = chunk.getNumSamples();
    const auto step = std::max (1, maximumBlockSize);
    if (total <= step)
    {
        processPiece (chunk, settings);
        return;
    }
    for (int start = 0; start < total; start += step)
    {
        // A view onto the caller's channels: no allocation for fewer than 32 channels.
        juce::AudioBuffer<float> piece (chunk.getArrayOfWritePointers(), 2, start, std::min (step, total - start));
        processPiece (piece, settings);
    }
}

void FxRack::processPiece (juce::AudioBuffer<float>& piece, const Settings& settings) noexcept
{
    const auto numSamples = piece.getNumSamples();
    // One non-finite sample from upstream would stay in every filter, envelope and loop it reaches and
    // silence the rack until the next preparation: it enters as silence instead.
    float inputPeak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* samples = piece.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
        {
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
            inputPeak = std::max (inputPeak, std::abs (samples[i]));
        }
    }

    // At rest the silent input passes as the silence it is: nothing is left ringing in any effect.
    if (resting && inputPeak == 0.0f && settings.enabled == restingEnabled && settings.order == restingOrder)
        return;
    if (resting)
    {
        resting = false;
        quietSamples = 0;
    }

    for (const auto kind : settings.order)
        if (kind >= 0 && kind < (int) settings.enabled.size() && settings.enabled[(size_t) kind])
            runEffect (kind, piece, settings);

    master.process (settings, piece.getWritePointer (0), piece.getWritePointer (1), numSamples);
    noteQuiet (piece, inputPeak, settings);
}

double FxRack::longestEchoSeconds (const Settings& settings) noexcept
{
    if (! settings.enabled[(size_t) FxKind::delay])
        return 0.0;
    const auto seconds = settings.dlySync ? divisionBeats (std::min (settings.dlyDivL, settings.dlyDivR)) * 60.0 /
                                                std::max (settings.bpm, 20.0)
                                          : std::max (settings.dlyTimeL, settings.dlyTimeR) / 1000.0;
    return std::min (seconds, Delay::longestSeconds);
}

void FxRack::noteQuiet (const juce::AudioBuffer<float>& piece, float inputPeak, const Settings& settings) noexcept
{
    const auto numSamples = piece.getNumSamples();
    float outputPeak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            outputPeak = std::max (outputPeak, std::abs (piece.getSample (ch, i)));

    if (inputPeak != 0.0f || outputPeak >= quietLevel)
    {
        quietSamples = 0;
        return;
    }
    // Long enough below -120 dB to be sure: every envelope has released and the delay has had two of its
    // longest echoes' time to bring anything back.
    quietSamples += numSamples;
    const auto needed = std::max (restAfterSeconds, 2.0 * longestEchoSeconds (settings)) * sampleRate;
    if ((double) quietSamples >= needed)
    {
        resting = true;
        restingEnabled = settings.enabled;
        restingOrder = settings.order;
    }
}

void FxRack::runEffect (int kind, juce::AudioBuffer<float>& piece, const Settings& settings) noexcept
{
    auto* left = piece.getWritePointer (0);
    auto* right = piece.getWritePointer (1);
    const auto numSamples = piece.getNumSamples();
    switch (static_cast<FxKind> (kind))
    {
    case FxKind::eq:
        equalizer.process (settings, left, right, numSamples);
        break;
    case FxKind::compressor:
        compressor.process (settings, left, right, numSamples);
        break;
    case FxKind::saturation:
        saturation.process (settings, left, right, numSamples);
        break;
    case FxKind::chorus:
        chorus.process (settings, left, right, numSamples);
        break;
    case FxKind::phaser:
        phaser.process (settings, left, right, numSamples);
        break;
    case FxKind::flanger:
        flanger.process (settings, left, right, numSamples);
        break;
    case FxKind::delay:
        delay.process (settings, left, right, numSamples);
        break;
    case FxKind::reverb:
        processReverb (piece, numSamples, settings);
        break;
    case FxKind::utility:
        utility.process (settings, left, right, numSamples);
        break;
    }
}

void FxRack::processReverb (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings) noexcept
{
    reverb.process (settings, buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
}
} // namespace vesk
