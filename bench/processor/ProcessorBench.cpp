// Benchmarks of the processor's audio callback.
#include "processor/VeskAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
// An idle instrument (no notes) costs only the block frame: MIDI merge, parameter reads, the output stage.
void idleBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto blockSize = (int) state.range (0);
    std::unique_ptr<VeskAudioProcessor> processor (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    processor->setPlayConfigDetails (0, 2, 48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (idleBlock)->Arg (64)->Arg (512);
