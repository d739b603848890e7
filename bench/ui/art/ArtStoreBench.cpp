// Benchmarks of the art store: the first lookup of a master (file choice, read and decode), a cached exact-size
// image, and adding a light over a 96 × 96 piece.
#include "support/BenchCounters.h"
#include "ui/art/ArtDrawing.h"
#include "ui/art/Store.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{
using namespace vesk::ui::art;

// A knob frame as the art ships it: 192 × 192 at 2x, a lit disc on transparency.
juce::MemoryBlock knobFramePng()
{
    juce::Image image (juce::Image::ARGB, 192, 192, true);
    {
        juce::Graphics g (image);
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0xffd0d4da), 60, 50, juce::Colour (0xff30343a), 150, 170, true));
        g.fillEllipse (16, 16, 160, 160);
    }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock glowPng()
{
    juce::Image image (juce::Image::ARGB, 192, 192, true);
    {
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, 96, 96, juce::Colours::black, 96, 0, true));
        g.fillAll();
    }
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Two hundred pieces listed, as a full art set has, so that the file choice searches a realistic index.
std::unique_ptr<Store> makeStore()
{
    static const auto files = []
    {
        std::map<juce::String, juce::MemoryBlock> all;
        for (int i = 0; i < 200; ++i)
            all["piece" + juce::String (i) + "@2x.png"] = {};
        all["knob_032@2x.png"] = knobFramePng();
        all["glow@2x.png"] = glowPng();
        return all;
    }();
    ArtFiles art;
    for (const auto& [name, bytes] : files)
        art.names.add (name);
    art.read = [] (const juce::String& name) { return files.at (name); };
    return std::make_unique<Store> (art);
}

void firstMasterLookup (benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto store = makeStore();
        state.ResumeTiming();
        benchmark::DoNotOptimize (store->master ("knob_032", 2.0f).image);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["time per lookup"] = vesk::bench::timePer ((double) state.iterations());
}
BENCHMARK (firstMasterLookup)->Unit (benchmark::kMicrosecond);

void cachedPrescaledHit (benchmark::State& state)
{
    auto store = makeStore();
    // The scaled cache holds a realistic number of pieces, the one asked for among them.
    for (int i = 0; i < 40; ++i)
        store->prescaled ("knob_032", 40 + i, 40 + i, 2.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize (store->prescaled ("knob_032", 72, 72, 2.0f));
    state.counters["time per hit"] = vesk::bench::timePer ((double) state.iterations());
}
BENCHMARK (cachedPrescaledHit);

void addNamedLightOver96 (benchmark::State& state)
{
    auto store = makeStore();
    juce::Image picture (juce::Image::ARGB, 96, 96, true, juce::SoftwareImageType());
    const juce::Image ground = [&]
    {
        juce::Image g (juce::Image::ARGB, 96, 96, true, juce::SoftwareImageType());
        g.clear (g.getBounds(), juce::Colour (0xff24282e));
        return g;
    }();
    store->prescaled ("glow", 96, 96, 2.0f);
    for (auto _ : state)
    {
        state.PauseTiming();
        picture = ground.createCopy();
        state.ResumeTiming();
        addNamedLight (*store, picture, "glow", { 0, 0, 96, 96 }, 2.0f, juce::Colour (0xffe8402c), 0.8f);
        benchmark::ClobberMemory();
    }
    state.counters["time per pixel"] = vesk::bench::timePer ((double) state.iterations() * 96 * 96);
}
BENCHMARK (addNamedLightOver96)->Unit (benchmark::kMicrosecond);
} // namespace
