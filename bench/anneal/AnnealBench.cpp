// Benchmarks of the sound matching: the feature analysis of a candidate and of a long target, and one
// candidate's whole evaluation (parameters, the test note's render, the analysis).
#include "anneal/AnnealEngine.h"
#include "anneal/Features.h"
#include "processor/VeskAudioProcessor.h"
#include "support/BenchCounters.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <vector>

namespace
{
// A plucked tone with a little noise: every feature has work to do.
std::vector<float> pluck (int count, double sampleRate)
{
    std::vector<float> x ((size_t) count);
    juce::Random random (7);
    for (int i = 0; i < count; ++i)
    {
        const auto t = i / sampleRate;
        x[(size_t) i] = (float) (std::exp (-3.0 * t) * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)) +
                        0.01f * (random.nextFloat() - 0.5f);
    }
    return x;
}

// Range: the number of samples at 48 kHz (a candidate's 26,400, a four-second target's 192,000).
void features (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const auto x = pluck (count, 48000.0);
    for (auto _ : state)
        benchmark::DoNotOptimize (vesk::analysis::computeFeatures (x.data(), count, 48000.0));
    state.counters["ns/sample"] = vesk::bench::timePer ((double) state.iterations() * count);
}

// Range: 0 the first hand seed (one wavetable voice), 1 a heavy genome (16 unison voices of the analog engine,
// oscillator 2, sub and noise through the glass resonator).
void candidate (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    vesk::anneal::AnnealEngine engine;
    auto processor = vesk::anneal::AnnealEngine::makePrivateProcessor();
    vesk::anneal::SearchRandom random (20260811);
    auto population = vesk::anneal::initialPopulation (random);
    auto genome = population[0];
    if (state.range (0) == 1)
    {
        std::fill (genome.genes.begin(), genome.genes.end(), 1.0f);
        genome.genes[(size_t) vesk::anneal::geneIndex ("osc1Engine")] = 0.5f;
        genome.genes[(size_t) vesk::anneal::geneIndex ("env1Attack")] = 0.0f;
        genome.genes[(size_t) vesk::anneal::geneIndex ("osc1Oct")] = 0.5f;
        genome.genes[(size_t) vesk::anneal::geneIndex ("osc2Oct")] = 0.5f;
    }
    std::vector<float> scratch;
    for (auto _ : state)
    {
        vesk::anneal::AnnealEngine::apply (*processor, genome);
        benchmark::DoNotOptimize (engine.renderAndAnalyze (*processor, scratch));
    }
    // Share of real time: seconds of work per second of test note.
    state.counters["realtime"] =
        vesk::bench::timePer ((double) state.iterations() * vesk::anneal::TestNote::length / 48000.0);
}
} // namespace

BENCHMARK (features)->ArgName ("samples")->Arg (26400)->Arg (192000)->Unit (benchmark::kMillisecond);
BENCHMARK (candidate)->ArgName ("heavy")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
