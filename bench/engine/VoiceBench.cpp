// Benchmark of one voice: oscillator 1, all four envelopes and LFOs, and eight modulation routes.
#include "engine/Voice.h"
#include "support/BenchCounters.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// The range is the block size. One voice renders that many samples per iteration at 48 kHz.
void oneVoice (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto saw = vesk::Wavetable::createInitSaw();
    vesk::AnalogTables tables;
    tables.build();
    auto voice = std::make_unique<vesk::Voice>();
    voice->prepare (48000.0, &saw, &tables);

    vesk::Voice::Snapshot s;
    s.osc[0].on = true;
    for (size_t n = 0; n < 4; ++n)
    {
        auto& e = s.env[n];
        e.attack = 0.05f;
        e.decay = 0.2f;
        // Envelope 1 holds at 0.8 and the other three at 0.3.
        e.sustain = n == 0 ? 0.8f : 0.3f;
        e.attCurve = 0.5f;
        e.decCurve = -0.5f;
        e.loop = n != 0; // keeps envelopes 2 to 4 moving through curved segments
        auto& l = s.lfo[n];
        l.rateHz = 0.5f + (float) n;
        // Each LFO has a different rate (0.5, 1.5, 2.5 and 3.5 Hz) and shape (0 to 3).
        l.shape = (int) n;
        l.smooth = 0.3f;
    }
    vesk::RouteTable routes;
    const std::array<int, 8> sources { 1, 2, 3, 4, 5, 6, 7, 8 };
    const std::array<int, 8> targets { 0, 1, 2, 4, 36, 37, 58, 77 };
    for (size_t i = 0; i < 8; ++i)
        routes.routes[i] = { sources[i], targets[i], (int) i, i % 2 == 0 ? 0.3f : 0.0f, (std::uint8_t) (i % 2), 0 };
    routes.count = 8;
    s.routes = &routes;

    // The note starts once, before timing begins, so the loop measures only sustained rendering
    // and no note starts.
    voice->noteOn (60, 0.9f, 1, 0, 1, true, s, 1, false);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    int block = 0;
    for (auto _ : state)
    {
        // Settings that change every block, as automation would.
        const auto wobble = (float) (block++ % 16) / 16.0f;
        for (size_t i = 0; i < 8; ++i)
            s.modDepth[i] = 0.1f + 0.05f * wobble;
        s.osc[0].wtPos = wobble;
        voice->render (left.data(), right.data(), blockSize, s);
        benchmark::DoNotOptimize (left.data());
    }
    // Items counted are samples, so the reported rate and ns/sample are per output sample, not per
    // iteration.
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns/sample"] = vesk::bench::timePer ((double) state.iterations() * blockSize);
}
} // namespace

BENCHMARK (oneVoice)->Arg (64)->Arg (512);
