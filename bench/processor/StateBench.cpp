// Benchmarks of the plug-in state document: save and restore of a full state with three embedded samples.
#include "processor/VeskAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdint>

namespace
{
// Stereo 24-bit noise: FLAC hardly compresses it, so the embedded data is as large as such audio gets.
juce::File writeNoise (const juce::File& folder, const juce::String& name, double seconds, std::uint32_t seed)
{
    const auto frames = (int) (seconds * 48000.0);
    juce::AudioBuffer<float> audio (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            audio.setSample (c, i, 0.5f * ((float) (seed >> 8) / 8388608.0f - 1.0f));
        }
    const auto file = folder.getChildFile (name);
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

// A state with every kind of content: routes, tables, effect order, a tuning and three embedded samples
// of `seconds` each (18 s each nearly fills the 16 MiB the samples may embed together).
struct FullState
{
    explicit FullState (double seconds)
    {
        folder.createDirectory();
        processor.reset (static_cast<VeskAudioProcessor*> (createPluginFilter()));
        processor->setModRoute (5, "lfo2", "osc2Pan", 0.3f, true);
        processor->setOscTable (1, "Grit 2");
        processor->parameterTree.state.setProperty ("fxOrder", "8,7,6,5,4,3,2,1,0", nullptr);
        for (int slot = 0; slot < 3; ++slot)
            embedded += processor->engine.sampleStore
                                .importFile (slot, writeNoise (folder, "noise" + juce::String (slot) + ".wav", seconds,
                                                               1u + (std::uint32_t) slot))
                                .embedded
                            ? 1
                            : 0;
        juce::String error;
        processor->engine.tuning.setLocal ("q\n3\n350.0\n700.0\n2/1\n", "q.scl", {}, {}, error);
        processor->getStateInformation (document);
    }
    ~FullState() { folder.deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI framework;
    juce::File folder { juce::File ("/tmp").getNonexistentChildFile ("vesk-state-bench", {}, false) };
    std::unique_ptr<VeskAudioProcessor> processor;
    juce::MemoryBlock document;
    int embedded = 0;
};

void report (benchmark::State& state, const FullState& full)
{
    state.counters["embedded"] = full.embedded;
    state.counters["documentMB"] = (double) full.document.getSize() / 1048576.0;
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) full.document.getSize());
}

void saveFullState (benchmark::State& state)
{
    FullState full ((double) state.range (0));
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        full.processor->getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
    report (state, full);
}

// The restore decodes the three FLAC streams again each time and publishes them to the engine.
void restoreFullState (benchmark::State& state)
{
    FullState full ((double) state.range (0));
    std::unique_ptr<VeskAudioProcessor> target (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    for (auto _ : state)
    {
        target->setStateInformation (full.document.getData(), (int) full.document.getSize());
        benchmark::DoNotOptimize (target->engine.sampleStore.sample (2));
    }
    report (state, full);
}
} // namespace

BENCHMARK (saveFullState)->Arg (1)->Arg (18)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreFullState)->Arg (1)->Arg (18)->Unit (benchmark::kMillisecond);
