// Cost of the reverb per stereo sample at 48 kHz, with and without shimmer, with steady or automated decay.
#include "fx/FxRack.h"
#include "fx/Reverb.h"
#include "support/BenchCounters.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

std::vector<float> deterministicNoise (size_t n, std::uint32_t seed)
{
    std::vector<float> x (n);
    for (auto& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
    }
    return x;
}

// Arguments: block length, shimmer on, decay automated. Mix and width change every block; an automated decay
// moves by 0.5 % per block, which redesigns every line's decay filter on every call.
void reverbBlocks (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto hasShimmer = state.range (1) != 0;
    const auto isDecayAutomated = state.range (2) != 0;

    vesk::Reverb reverb;
    reverb.prepare (sampleRate, blockSize);
    const auto inputLeft = deterministicNoise (48000, 1), inputRight = deterministicNoise (48000, 2);
    std::vector<float> left (static_cast<size_t> (blockSize)), right (static_cast<size_t> (blockSize));

    vesk::FxRack::Settings settings;
    settings.revShimmer = hasShimmer ? 0.6f : 0.0f;
    size_t position = 0;
    int block = 0;
    for (auto _ : state)
    {
        ++block;
        settings.revMix = 0.25f + 0.05f * static_cast<float> (block % 4);
        settings.revWidth = 1.0f + 0.1f * static_cast<float> (block % 3);
        if (isDecayAutomated)
            settings.revDecay = 2.2f * (1.0f + 0.005f * static_cast<float> (block % 40));

        if (position + static_cast<size_t> (blockSize) > inputLeft.size())
            position = 0;
        std::copy_n (inputLeft.begin() + static_cast<long> (position), blockSize, left.begin());
        std::copy_n (inputRight.begin() + static_cast<long> (position), blockSize, right.begin());
        position += static_cast<size_t> (blockSize);

        reverb.process (settings, left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    // Seconds per sample and seconds of processing per second of audio, printed with SI prefixes (n, m).
    state.counters["perSample"] = vesk::bench::timePer (samples);
    state.counters["realtimeShare"] = vesk::bench::timePer (samples / sampleRate);
}
} // namespace

BENCHMARK (reverbBlocks)
    ->ArgNames ({ "block", "shimmer", "decayAutomation" })
    ->ArgsProduct ({ { 64, 512 }, { 0, 1 }, { 0, 1 } });
