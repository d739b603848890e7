// Entry point of the sources benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
