// Entry point of the fx benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
