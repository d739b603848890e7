// Entry point of the art store benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
