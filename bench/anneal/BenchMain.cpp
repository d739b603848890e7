// Entry point of the sound-matching benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
