// Cost of one voice's filter slot per stereo sample, for each model, at 48 kHz.
#include "engine/FilterSlot.h"
#include "support/BenchCounters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Used both to set up the filter's coefficients and to turn processed samples into seconds of
// audio for the real-time counter.
constexpr double rate = 48000.0;

// The same seed gives the same noise on every run. The top 24 bits of each step are divided by
// 2^23 and shifted down by 1, so samples span [-1, 1): a top value of 0 gives -1.
std::vector<float> benchNoise (int length)
{
    std::vector<float> signal (static_cast<size_t> (length));
    std::uint32_t state = 12345;
    for (auto& sample : signal)
    {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
    }
    return signal;
}

// Only the model is required. glassModes only matters to the glass variants, and drive stays 0
// except in ladderDriven, which sets 12.
struct Variant
{
    vesk::FilterSlot::Model model;
    int glassModes = 24;
    float drive = 0.0f;
};

void filterSlot (benchmark::State& state, Variant variant)
{
    const int blockSize = static_cast<int> (state.range (0));
    vesk::FilterSlot slot;
    slot.prepare();
    vesk::FilterSlot::Settings settings;
    settings.model = static_cast<int> (variant.model);
    settings.glassModes = variant.glassModes;
    settings.drive = variant.drive;
    settings.modern = true;
    settings.slope = true;

    const auto input = benchNoise (blockSize);
    std::vector<float> left (static_cast<size_t> (blockSize)), right (static_cast<size_t> (blockSize));
    std::int64_t samples = 0;
    int block = 0;
    for (auto _ : state)
    {
        // Settings change every block, as modulation and smoothing make them do.
        const float sweep = static_cast<float> (block++ % 64) / 64.0f;
        // The cutoff sweeps six octaves up from 200 Hz: a sweep of 0 gives 200 Hz, 0.5 gives 1,600
        // Hz, and the last step, 63/64, gives about 12 kHz.
        settings.cutoff = 200.0f * std::exp2 (6.0f * sweep);
        settings.reso = 0.2f + 0.7f * sweep;
        settings.morph = sweep;
        settings.glassMaterial = sweep;
        settings.glassPos = 0.1f + 0.5f * sweep;
        settings.glassDamp = 0.2f + 0.5f * sweep;
        left = input;
        right = input;
        // Each 32-sample chunk gets its own update, so recomputing the coefficients is part of the
        // timed cost. Both block sizes, 64 and 512, are whole multiples of 32.
        for (int start = 0; start < blockSize; start += 32)
        {
            const int n = std::min (32, blockSize - start);
            slot.update (settings, 220.0 * (1.0 + 0.01 * sweep), 57.0, rate);
            slot.processBlock (left.data() + start, right.data() + start, n, settings);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        samples += blockSize;
    }
    // Dividing the elapsed time by the number of stereo samples gives the cost of one sample per
    // time unit.
    state.counters["perSample"] = vesk::bench::timePer (static_cast<double> (samples));
    // Percent of one core's real time at 48 kHz: elapsed / (audio seconds / 100).
    state.counters["percentOfRealTime"] = vesk::bench::timePer (static_cast<double> (samples) / rate / 100.0);
}
} // namespace

// Every model runs at block sizes 64 and 512. The glass model runs twice, with 24 and with 64
// modes.
BENCHMARK_CAPTURE (filterSlot, svf, Variant { vesk::FilterSlot::Model::svf })->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (filterSlot, ladder, Variant { vesk::FilterSlot::Model::ladder })->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (filterSlot, ladderDriven, Variant { vesk::FilterSlot::Model::ladder, 24, 12.0f })
    ->Arg (64)
    ->Arg (512);
BENCHMARK_CAPTURE (filterSlot, comb, Variant { vesk::FilterSlot::Model::comb })->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (filterSlot, formant, Variant { vesk::FilterSlot::Model::formant })->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (filterSlot, glass24, Variant { vesk::FilterSlot::Model::glass, 24 })->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (filterSlot, glass64, Variant { vesk::FilterSlot::Model::glass, 64 })->Arg (64)->Arg (512);
