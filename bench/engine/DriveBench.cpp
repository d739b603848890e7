// Cost of one voice's drive per stereo sample at 2x and 4x oversampling, at 48 kHz.
#include "engine/BassDrive.h"
#include "support/BenchCounters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// A bass note: the first four harmonics of 110 Hz, as a filtered saw reaches the drive.
std::vector<float> benchSignal (int length)
{
    std::vector<float> signal (static_cast<size_t> (length));
    const double w = 2.0 * 3.141592653589793 * 110.0 / rate;
    for (int i = 0; i < length; ++i)
    {
        double sum = 0.0;
        for (int h = 1; h <= 4; ++h)
            sum += std::sin (h * w * i) / h;
        signal[static_cast<size_t> (i)] = static_cast<float> (0.4 * sum);
    }
    return signal;
}

void bassDrive (benchmark::State& state, int type, int quality)
{
    const int blockSize = static_cast<int> (state.range (0));
    vesk::BassDrive drive;
    drive.prepare (rate);
    vesk::BassDrive::Settings settings;
    settings.on = true;
    settings.type = type;
    settings.bias = 0.5f;

    const auto input = benchSignal (blockSize);
    std::vector<float> left (static_cast<size_t> (blockSize)), right (static_cast<size_t> (blockSize));
    std::int64_t samples = 0;
    int block = 0;
    for (auto _ : state)
    {
        // Settings change every block, as modulation makes them do.
        const float sweep = static_cast<float> (block++ % 64) / 64.0f;
        settings.drive = 6.0f + 24.0f * sweep;
        settings.tone = 2.0f * sweep - 1.0f;
        settings.lowKeep = 40.0f + 200.0f * sweep;
        settings.mix = 0.5f + 0.5f * sweep;
        left = input;
        right = input;
        for (int start = 0; start < blockSize; start += 32)
            drive.process (left.data() + start, right.data() + start, std::min (32, blockSize - start), settings,
                           quality);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        samples += blockSize;
    }
    state.counters["perSample"] = vesk::bench::timePer (static_cast<double> (samples));
    // Percent of one core's real time at 48 kHz: elapsed / (audio seconds / 100).
    state.counters["percentOfRealTime"] = vesk::bench::timePer (static_cast<double> (samples) / rate / 100.0);
}
} // namespace

BENCHMARK_CAPTURE (bassDrive, soft2x, 0, 1)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (bassDrive, soft4x, 0, 2)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (bassDrive, tube2x, 1, 1)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (bassDrive, tube4x, 1, 2)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (bassDrive, even2x, 5, 1)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (bassDrive, even4x, 5, 2)->Arg (64)->Arg (512);
