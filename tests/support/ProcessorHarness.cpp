// Processor harness for tests.
#include "support/ProcessorHarness.h"

namespace vesk::test
{
ProcessorHarness::ProcessorHarness (double rate, int size, bool viaCreationFunction,
                                    const std::function<void (VeskAudioProcessor&)>& beforePrepare)
    : processor (viaCreationFunction ? static_cast<VeskAudioProcessor*> (createPluginFilter())
                                     : new VeskAudioProcessor())
    , buffer (2, size)
    , sampleRate (rate)
    , blockSize (size)
{
    // Renders compare and measure audio: the governor, which would lower the quality when a loaded machine
    // makes blocks slow, sees every block take no time at all.
    processor->engine.clockSeconds = []() noexcept { return 0.0; };
    // Runs before prepareToPlay, so whatever it changes is in place when the processor prepares.
    if (beforePrepare)
        beforePrepare (*processor);
    // No inputs and two outputs, matching the two-channel buffer.
    processor->setPlayConfigDetails (0, 2, rate, size);
    processor->prepareToPlay (rate, size);
}

void ProcessorHarness::render (int numSamples, const juce::MidiBuffer& midi)
{
    // With reallocation avoided, a length up to the prepared size reuses the buffer's storage; old
    // samples are neither kept nor cleared.
    buffer.setSize (2, numSamples, false, false, true);
    // processBlock may rewrite the MIDI it receives, so it gets a copy and the caller's buffer
    // stays as it was.
    juce::MidiBuffer copy (midi);
    processor->processBlock (buffer, copy);
}

juce::AudioBuffer<float> ProcessorHarness::renderSeconds (double seconds, const juce::MidiBuffer& firstBlockMidi)
{
    // One second at 48000 Hz with blocks of 512 gives 48000 samples: 93 full blocks, then a last
    // one of 48000 - 93 * 512 = 384.
    const auto total = (int) std::llround (seconds * sampleRate);
    juce::AudioBuffer<float> out (2, total);
    for (int start = 0; start < total; start += blockSize)
    {
        const auto length = std::min (blockSize, total - start);
        // Only the first block carries the given MIDI; later blocks get none.
        render (length, start == 0 ? firstBlockMidi : juce::MidiBuffer());
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, buffer, c, 0, length);
    }
    return out;
}

void ProcessorHarness::setParameter (const juce::String& id, float plainValue)
{
    auto* parameter = processor->parameterTree.getParameter (id);
    jassert (parameter != nullptr);
    // The plain value goes through the parameter's range to its normalised form, and listeners
    // hear of it as they would a host's change.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace vesk::test
