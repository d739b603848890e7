// Benchmarks of the processor's audio callback.
#include "processor/VeskAudioProcessor.h"
#include "support/BenchCounters.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
// An idle instrument (no notes). With the blank init sound that is the block frame alone (MIDI merge,
// parameter reads, output stage); with the start sound its effects (chorus, reverb) keep running.
void idleBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto blockSize = (int) state.range (0);
    std::unique_ptr<VeskAudioProcessor> processor (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    if (state.range (1) == 0)
        processor->loadBlankInit();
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
    state.counters["ns/sample"] = vesk::bench::timePer ((double) state.iterations() * blockSize);
}
} // namespace

BENCHMARK (idleBlock)->ArgNames ({ "block", "startSound" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } });
