// The master effects rack: nine effects in a stored order over the summed voices, then the master section.
#pragma once

#include "fx/Chorus.h"
#include "fx/Compressor.h"
#include "fx/Delay.h"
#include "fx/DlyTransport.h"
#include "fx/Equalizer.h"
#include "fx/Flanger.h"
#include "fx/FxSettings.h"
#include "fx/MasterSection.h"
#include "fx/Phaser.h"
#include "fx/Reverb.h"
#include "fx/Saturation.h"
#include "fx/Utility.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace vesk
{
class FxRack
{
public:
    /** Plain per-block copy of every effect and master-section parameter. */
    using Settings = FxSettings;
    using DlyTransport = vesk::DlyTransport;

    /** Message thread: sizes every buffer for the sample rate and the longest chunk, then clears all
        state. Must run again on every sample-rate or block-size change. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Every effect back to the silent state of a newly prepared rack (tails, LFO phases, envelopes, the
        saturation's tone memory), without allocating: what follows sounds as it would from a new
        instrument. Audio thread or between blocks; nothing before the first preparation. */
    void reset() noexcept;

    /** Audio thread: runs the enabled effects in `settings.order`, then bass mono, the clipper and the
        soft clip, in place on channels 0 and 1. A buffer longer than the prepared maximum is taken in
        consecutive pieces of at most that length. Does nothing before the first preparation or with
        fewer than two channels. */
    void processChunk (juce::AudioBuffer<float>& chunk, const Settings& settings) noexcept;

    /** True while the rack rests: its input and everything left in its effects have been silent long
        enough that silent input needs no processing. Any sound, or a changed choice of effects, wakes it. */
    bool isResting() const noexcept { return resting; }

    double getSampleRate() const noexcept { return sampleRate; }
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

private:
    void processPiece (juce::AudioBuffer<float>& piece, const Settings& settings) noexcept;
    void runEffect (int kind, juce::AudioBuffer<float>& piece, const Settings& settings) noexcept;

    // The reverb's slot (effect kind 7): channels 0 and 1 of the first `numSamples` samples, in place.
    void processReverb (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings) noexcept;

    Equalizer equalizer;
    Compressor compressor;
    Saturation saturation;
    Chorus chorus;
    Phaser phaser;
    Flanger flanger;
    Delay delay;
    Utility utility;
    Reverb reverb;
    MasterSection master;

    double sampleRate = 48000.0;
    int maximumBlockSize = 512;
    bool isPrepared = false;

    // Resting on silence: an idle instrument costs next to nothing.
    static constexpr float quietLevel = 1.0e-6f; // -120 dBFS
    static constexpr double restAfterSeconds = 5.0;
    void noteQuiet (const juce::AudioBuffer<float>& piece, float inputPeak, const Settings& settings) noexcept;
    static double longestEchoSeconds (const Settings& settings) noexcept;
    bool resting = false;
    std::int64_t quietSamples = 0;
    std::array<bool, 9> restingEnabled {};
    std::array<int, 9> restingOrder {};
};
} // namespace vesk
