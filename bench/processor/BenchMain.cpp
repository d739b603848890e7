// Entry point of the processor benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
