// The rack's reverb slot.
#include "fx/Reverb.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
// Network input: mostly the pre-delayed signal, the rest from the early reflections.
constexpr float preDelayedShare = 0.6f;
// The two shares into the network sum to 1. earlyInWet and tankInWet weigh the early reflections
// and the network output in the wet sum.
constexpr float earlyShare = 0.4f;
constexpr float earlyInWet = 0.35f;
constexpr float tankInWet = 0.4f;
} // namespace

void Reverb::prepare (double newSampleRate, int maximumChunk)
{
    sampleRate = newSampleRate;
    // chunkCapacity stays 0 until prepare runs, and reset and process return early on that value.
    // The clamp keeps it at 1 or more once prepared.
    chunkCapacity = std::max (1, maximumChunk);
    network.prepare (sampleRate);
    early.prepare (sampleRate);
    // A quarter second plus 72 samples, which allocate rounds up to a power of two: at 48 kHz,
    // 12072 becomes 16384.
    const auto preDelayRing = static_cast<int> (std::floor (0.25 * sampleRate)) + 72;
    preDelayLeft.allocate (preDelayRing);
    preDelayRight.allocate (preDelayRing);
    for (auto* buffer : { &bufferA, &bufferB, &bufferC, &bufferD })
        buffer->assign (static_cast<size_t> (chunkCapacity), 0.0f);
    reset();
}

void Reverb::reset() noexcept
{
    if (chunkCapacity == 0)
        return;
    network.reset();
    network.setSpace (corra::dsp::startingSpace);
    network.setSpace (corra::dsp::playedSpace);
    early.setSpace (corra::dsp::startingSpace);
    early.moveTapsToTargets();
    early.setSpace (corra::dsp::playedSpace);
    // Rewinding and then clearing leaves each pre-delay ring as allocate left it: write position 0
    // over silent data.
    preDelayLeft.rewind();
    preDelayRight.rewind();
    clearSignalState();
}

void Reverb::clearSignalState() noexcept
{
    network.clear();
    early.clear();
    preDelayLeft.clear();
    preDelayRight.clear();
}

int Reverb::preDelaySamples (float preDelayMs) const noexcept
{
    const auto raw = std::floor (static_cast<double> (preDelayMs) * 0.001 * sampleRate);
    // At 48 kHz, 20 ms gives raw 960 and a return of 959. Anything under 4 samples, 0 ms included,
    // is raised to 4 and returns 3. The cap is floor(0.24·rate) = 11520, and the ring size minus 6
    // limits it further.
    auto samples = raw >= 4.0 ? static_cast<int> (std::min (raw, std::floor (0.24 * sampleRate))) : 4;
    samples = std::min (samples, preDelayLeft.size() - 6);
    // The ring is read after the newest input is written, so P positions back is P - 1 samples of delay.
    return samples - 1;
}

void Reverb::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    if (chunkCapacity == 0 || numSamples <= 0)
        return;

    const auto decay = settings.revDecay;
    const auto damp = settings.revDamp;
    corra::dsp::TankParameters parameters;
    // Six band decay times. With decay 2 s and damp 1 they are 1.7, 2, 2, 1.3, 0.7 and 0.3 s, so
    // damping shortens only the last three.
    parameters.bandDecaySeconds = { 0.85f * decay,
                                    decay,
                                    decay,
                                    decay * (1.0f - 0.35f * damp),
                                    decay * (1.0f - 0.65f * damp),
                                    decay * (1.0f - 0.85f * damp) };
    parameters.decaySeconds = decay;
    // revSize 0 gives a size scale of 0.5, and revSize 1 gives 2.0.
    parameters.sizeScale = 0.5f + 1.5f * settings.revSize;
    parameters.isShimmerOn = settings.revShimmer > 0.001f;
    parameters.shimmerAmount = settings.revShimmer;
    parameters.shimmerInterval = settings.revShimmerInt;

    // One NaN or infinity would otherwise keep circulating: the early-reflection allpasses and the pre-delay feed
    // the network again after it has been cleared, so everything is cleared together.
    if (! network.hasFiniteState())
        clearSignalState();

    // Settings reach the network once per call, so every chunk of one call shares the same
    // parameters and pre-delay.
    network.update (parameters);
    const auto preDelay = preDelaySamples (settings.revPreDelay);

    for (int done = 0; done < numSamples;)
    {
        // Chunks never exceed the scratch buffers' length: 1000 samples with a capacity of 512 run
        // as 512, then 488.
        const auto piece = std::min (chunkCapacity, numSamples - done);
        processPiece (settings, left + done, right + done, piece, preDelay);
        done += piece;
    }
}

void Reverb::processPiece (const FxSettings& settings, float* left, float* right, int numSamples, int preDelay) noexcept
{
    auto* inL = bufferA.data();
    auto* inR = bufferB.data();
    auto* earlyL = bufferC.data();
    auto* earlyR = bufferD.data();

    for (int n = 0; n < numSamples; ++n)
    {
        // Each side is written before it is read, so readBehind counts back from the sample just
        // written.
        preDelayLeft.write (left[n]);
        preDelayRight.write (right[n]);
        inL[n] = preDelayLeft.readBehind (preDelay);
        inR[n] = preDelayRight.readBehind (preDelay);
    }

    early.processTaps (inL, inR, earlyL, earlyR, numSamples);
    early.processAllpasses (earlyL, earlyR, numSamples);

    for (int n = 0; n < numSamples; ++n)
    {
        inL[n] = preDelayedShare * inL[n] + earlyShare * earlyL[n];
        inR[n] = preDelayedShare * inR[n] + earlyShare * earlyR[n];
    }
    // The network works in place, so from here inL and inR hold its output, which the wet sum
    // below uses.
    network.process (inL, inR, inL, inR, numSamples);

    const auto width = settings.revWidth;
    const auto mix = settings.revMix;
    for (int n = 0; n < numSamples; ++n)
    {
        const auto wetL = earlyInWet * earlyL[n] + tankInWet * inL[n];
        const auto wetR = earlyInWet * earlyR[n] + tankInWet * inR[n];
        const auto mid = 0.5f * (wetL + wetR);
        // Width scales only the side part, so width 0 gives a mono wet signal. Mix 0 keeps the dry
        // input, and mix 1 replaces it with the wet signal.
        const auto side = 0.5f * (wetL - wetR) * width;
        left[n] += (mid + side - left[n]) * mix;
        right[n] += (mid - side - right[n]) * mix;
    }
}
} // namespace vesk
