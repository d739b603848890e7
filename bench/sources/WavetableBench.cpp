// Cost of building wavetables: band-limiting raw frames, making recipe tables, and the memory they take.
#include "sources/SeedHash.h"
#include "sources/WavetableFactory.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int frameLength = vesk::Wavetable::frameLength;

double tableBytes (const vesk::Wavetable& table)
{
    double bytes = sizeof (table);
    for (const auto& level : table.levels)
        bytes += (double) level.size() * sizeof (float);
    return bytes;
}

// Frame content does not change the cost of band-limiting; deterministic noise stands in for any.
std::vector<float> noiseFrames (int frames)
{
    std::vector<float> samples ((size_t) frames * frameLength);
    vesk::SplitMix64 stream{ 42 };
    for (auto& sample : samples)
        sample = 2.0f * stream.nextUniform() - 1.0f;
    return samples;
}

void fromFrames (benchmark::State& state)
{
    const int frames = (int) state.range (0);
    const auto samples = noiseFrames (frames);
    double bytes = 0.0;
    for (auto _ : state)
    {
        auto table = vesk::Wavetable::fromFrames (samples.data(), frames, "Noise", false);
        bytes = tableBytes (table);
        benchmark::DoNotOptimize (table.levels[10].data());
    }
    state.counters["bytes"] = bytes;
    state.counters["bytesPerFrame"] = bytes / frames;
}
// The 256-frame case runs first: freeing its large blocks raises glibc's trim threshold, as any
// long-running host's heap has. Before that, each iteration hands the small table's memory back to the
// system and faults it in again, which on this virtual machine costs ten times the band-limiting.
BENCHMARK (fromFrames)->Arg (256)->Arg (8)->Arg (1)->Unit (benchmark::kMillisecond);

void createInitSaw (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto table = vesk::Wavetable::createInitSaw();
        benchmark::DoNotOptimize (table.levels[0].data());
    }
}
BENCHMARK (createInitSaw)->Unit (benchmark::kMillisecond);

// One recipe per renderer kind; "Anneal 10" has the most harmonics of the jittered families.
const char* const recipeNames[] = { "Init Saw", "Knee",      "FM Glass",    "Vowel Ah",
                                    "Grit 3",   "PWM Sweep", "Octave Pump", "Anneal 10" };

void makeTable (benchmark::State& state)
{
    const juce::String name = recipeNames[state.range (0)];
    state.SetLabel (name.toStdString());
    double bytes = 0.0;
    for (auto _ : state)
    {
        auto table = vesk::WavetableFactory::make (name, true);
        bytes = tableBytes (table);
        benchmark::DoNotOptimize (table.levels[0].data());
    }
    state.counters["bytes"] = bytes;
}
BENCHMARK (makeTable)->DenseRange (0, (int) std::size (recipeNames) - 1)->Unit (benchmark::kMillisecond);

void makeAllTables (benchmark::State& state)
{
    double largest = 0.0;
    for (auto _ : state)
    {
        for (const auto& name : vesk::WavetableFactory::names())
        {
            auto table = vesk::WavetableFactory::make (name, true);
            largest = std::max (largest, tableBytes (table));
            benchmark::DoNotOptimize (table.levels[0].data());
        }
    }
    state.counters["largestBytes"] = largest;
}
BENCHMARK (makeAllTables)->Unit (benchmark::kMillisecond);

// The editor's preview: one frame of a recipe rendered alone.
void renderPreviewFrame (benchmark::State& state)
{
    const auto& recipe = vesk::WavetableFactory::recipes()[(size_t) state.range (0)];
    state.SetLabel (recipe.name);
    std::vector<float> frame ((size_t) frameLength);
    for (auto _ : state)
    {
        recipe.render (frame.data(), recipe.frames - 1, recipe.frames);
        benchmark::DoNotOptimize (frame.data());
    }
}
BENCHMARK (renderPreviewFrame)->Arg (0)->Arg (28)->Arg (73)->Unit (benchmark::kMicrosecond);

void hashSeedAndDraw (benchmark::State& state)
{
    std::uint64_t word = 0;
    float sum = 0.0f;
    for (auto _ : state)
    {
        vesk::SplitMix64 stream{ vesk::hashSeed (word++, 60, 7) };
        sum += stream.nextUniform();
        benchmark::DoNotOptimize (sum);
    }
}
BENCHMARK (hashSeedAndDraw);
} // namespace
