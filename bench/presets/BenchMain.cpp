// Entry point of the presets benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
