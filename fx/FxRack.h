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

    /** Audio thread: runs the enabled effects in `settings.order`, then bass mono, the clipper and the
        soft clip, in place on channels 0 and 1. A buffer longer than the prepared maximum is taken in
        consecutive pieces of at most that length. Does nothing before the first preparation or with
        fewer than two channels. */
    void processChunk (juce::AudioBuffer<float>& chunk, const Settings& settings) noexcept;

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
};
} // namespace vesk
