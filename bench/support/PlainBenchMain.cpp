// Entry point of the benchmark suites that build no components (sound, state, presets): no GUI machinery runs,
// and a benchmark that needs the message manager makes its own.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
