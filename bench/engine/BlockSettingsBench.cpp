// Cost of the per-block records: reading every bound parameter and filling the three records.
#include "processor/VeskAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
void fillBlockRecords (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    VeskAudioProcessor processor;
    auto& engine = processor.engine;
    engine.prepare (48000.0, 512);
    auto* cutoff = processor.parameterTree.getRawParameterValue ("flt1Cutoff");
    float value = 100.0f;
    for (auto _ : state)
    {
        // A parameter moves every block, as host automation does.
        value = value > 19000.0f ? 100.0f : value * 1.01f;
        cutoff->store (value);
        vesk::Voice::Snapshot snapshot;
        engine.fillVoiceSnapshot (snapshot);
        vesk::VoiceManager::Globals globals;
        engine.fillGlobals (globals);
        vesk::FxRack::Settings rack;
        engine.fillFxSettings (rack, engine.effectiveQuality (false), 120.0);
        const auto arp = engine.readArpSettings();
        benchmark::DoNotOptimize (snapshot);
        benchmark::DoNotOptimize (globals);
        benchmark::DoNotOptimize (rack);
        benchmark::DoNotOptimize (arp);
    }
}
} // namespace

BENCHMARK (fillBlockRecords);
