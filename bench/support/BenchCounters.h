// Counters the benchmarks report: time per processed item (sample, event, second of audio).
#pragma once

#include <benchmark/benchmark.h>

namespace vesk::bench
{
/** Reports elapsed time divided by count: nanoseconds per item, or the share of real time when count is
    in seconds of audio. */
inline benchmark::Counter timePer (double count)
{
    return benchmark::Counter (count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace vesk::bench
