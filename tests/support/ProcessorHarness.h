// A processor built the way a host builds it, prepared, with helpers to render blocks.
#pragma once

#include "processor/VeskAudioProcessor.h"

#include <functional>
#include <memory>

namespace vesk::test
{
/** Renders as a real-time host does, with the CPU governor held at full quality, so that no result
    depends on the machine's load. */
struct ProcessorHarness
{
    explicit ProcessorHarness (double sampleRate = 48000.0, int blockSize = 512, bool viaCreationFunction = true,
                               const std::function<void (VeskAudioProcessor&)>& beforePrepare = {});

    /** Renders one block of the given length with the given MIDI into `buffer` (resized, no allocation
        when the length fits the prepared block size). */
    void render (int numSamples, const juce::MidiBuffer& midi = {});

    /** Renders `seconds` of audio in blocks of the prepared size and returns it. */
    juce::AudioBuffer<float> renderSeconds (double seconds, const juce::MidiBuffer& firstBlockMidi = {});

    void setParameter (const juce::String& id, float plainValue);

    std::unique_ptr<VeskAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    double sampleRate;
    int blockSize;
};
} // namespace vesk::test
