// Benchmarks of the oscillators: the wavetable engine at 1, 8 and 16 unison voices, the analog and sample engines,
// and whole voices from the simplest to three oscillators of 16 voices through both filters.
#include "engine/Voice.h"
#include "engine/osc/OscLanes.h"
#include "support/BenchCounters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Pitches in Hz are divided by this rate to give the per-sample phase step the oscillators take,
// for example 220 / 48,000 ≈ 0.00458.
constexpr double fs = 48000.0;

const vesk::Wavetable& initSaw()
{
    // The function-local statics are built on the first call, during a benchmark's setup before
    // its timed loop, and are then shared by every later benchmark.
    static const auto table = vesk::Wavetable::createInitSaw();
    return table;
}

// Sixteen frames of differing harmonics: the frame crossfade reads two frames per voice.
const vesk::Wavetable& morphTable()
{
    static const auto table = []
    {
        constexpr int frames = 16, length = vesk::Wavetable::frameLength;
        std::vector<float> data ((size_t) frames * length);
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < length; ++i)
            {
                double sum = 0.0;
                // Frame f sums 64 harmonics with amplitude 1/(h+f) and a phase offset of 0.2·f·h.
                // Frame 0 has plain 1/h amplitudes, and each later frame tilts the amplitudes and
                // shifts the phases further, so neighbouring frames differ.
                for (int h = 1; h <= 64; ++h)
                    sum += std::sin (6.283185307179586 * h * i / length + 0.2 * f * h) / (h + f);
                data[(size_t) (f * length + i)] = (float) (0.4 * sum);
            }
        return vesk::Wavetable::fromFrames (data.data(), frames, "Morph", false);
    }();
    return table;
}

const vesk::AnalogTables& analogTables()
{
    static const auto tables = []
    {
        vesk::AnalogTables t;
        t.build();
        return t;
    }();
    return tables;
}

void report (benchmark::State& state, int blockSize, int voices)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["ns/sample"] = vesk::bench::timePer (samples);
    // Also divided by the number of voices: 512 samples of 16 unison voices count as 8,192
    // voice-samples per iteration.
    state.counters["ns/voice-sample"] = vesk::bench::timePer (samples * voices);
}

// Settings that move every block, as automation and modulation would.
float wobble (int block) { return (float) (block % 16) / 16.0f; }

// Holds the lanes to four for the benchmark's life when the argument is 4.
struct LaneWidth
{
    // The lane setting is process-wide. Any width other than 4 allows wide lanes, and the
    // destructor turns them back on, so a narrowed run does not affect the benchmarks after it.
    explicit LaneWidth (std::int64_t width) { vesk::OscLanes::allowWide (width != 4); }
    ~LaneWidth() { vesk::OscLanes::allowWide (true); }
};

// Args: block size, unison voices, frames (0: Init Saw, 1: a 16-frame table), lane width (4, or 8 where the
// processor runs AVX2).
void wavetableOscillator (benchmark::State& state)
{
    // Declared first, so the lane width is already set before the oscillator is built or renders.
    const LaneWidth width (state.range (3));
    const auto blockSize = (int) state.range (0);
    const auto voices = (int) state.range (1);
    vesk::WavetableOsc osc;
    osc.table = state.range (2) == 0 ? &initSaw() : &morphTable();
    osc.noteOn (2, 42);
    vesk::WavetableOsc::Settings s;
    s.uniCount = voices;
    s.uniSpread = 0.6f;
    s.uniBlend = 0.7f;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    int block = 0;
    for (auto _ : state)
    {
        const auto w = wobble (block++);
        s.uniDetune = 10.0f + 20.0f * w;
        s.wtPos = w;
        // The pitch moves with the wobble: 220 Hz at the first step, rising toward 250 Hz.
        osc.render (left.data(), right.data(), blockSize, (220.0 + 30.0 * w) / fs, s, {}, false);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    report (state, blockSize, voices);
}

// Args: block size, unison voices, quality (1 Standard, 2 Ultra).
void analogOscillator (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto voices = (int) state.range (1);
    vesk::AnalogOsc osc;
    osc.tables = &analogTables();
    osc.noteOn (2, 42);
    vesk::AnalogOsc::Settings s;
    s.uniCount = voices;
    s.uniSpread = 0.6f;
    // Quality argument 2 selects ultra; argument 1 leaves it off.
    s.ultra = state.range (2) == 2;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    int block = 0;
    for (auto _ : state)
    {
        const auto w = wobble (block++);
        s.uniDetune = 10.0f + 20.0f * w;
        s.anaShape = 0.4f + 0.5f * w; // triangle to saw to pulse
        s.pulseWidth = 0.3f + 0.2f * w;
        osc.render (left.data(), right.data(), blockSize, (55.0 + 30.0 * w) / fs, s, {});
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    report (state, blockSize, voices);
}

// Args: block size, unison voices.
void sampleOscillator (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto voices = (int) state.range (1);
    vesk::SampleData sample;
    // A two-second stereo sine whose channel 1 is one radian ahead of channel 0, with loop points
    // inside it.
    sample.buffer.setSize (2, 96000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 96000; ++i)
            sample.buffer.setSample (c, i, (float) std::sin (0.013 * i + c));
    sample.loopStart = 1000;
    sample.loopEnd = 90000;
    vesk::SamplePlayback player;
    player.start (0.1);
    vesk::SamplePlayback::Settings s;
    s.uniCount = voices;
    s.uniSpread = 0.6f;
    s.loopMode = 2;
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    int block = 0;
    for (auto _ : state)
    {
        const auto w = wobble (block++);
        s.uniDetune = 10.0f + 20.0f * w;
        // Playback is at 261.6 Hz plus up to 30 Hz of wobble, with the rate passed alongside.
        player.render (left.data(), right.data(), blockSize, &sample, 261.6 + 30.0 * w, fs, s);
        benchmark::DoNotOptimize (left.data());
    }
    report (state, blockSize, voices);
}

// A whole voice: Args block size, oscillators (1 or 3), unison voices per oscillator, filters (1 or 2).
void oscillatorVoice (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const auto oscillators = (int) state.range (1);
    const auto voices = (int) state.range (2);
    auto voice = std::make_unique<vesk::Voice>();
    voice->prepare (fs, &initSaw(), &analogTables());
    vesk::Voice::Snapshot s;
    for (int k = 0; k < oscillators; ++k)
    {
        s.osc[(size_t) k].on = true;
        s.osc[(size_t) k].uniCount = voices;
        // Oscillators are offset by 7 in pitch per index: 0, 7 and 14.
        s.osc[(size_t) k].pitch = 7.0f * (float) k;
    }
    // Filter 2 is turned on only when the fourth argument is 2; both cutoffs are set either way.
    s.filter[1].on = state.range (3) == 2;
    s.filter[0].cutoff = s.filter[1].cutoff = 3000.0f;
    s.env[0].sustain = 1.0f;
    voice->noteOn (48, 0.9f, 1, 0, 1, true, s, 1, false);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    int block = 0;
    for (auto _ : state)
    {
        const auto w = wobble (block++);
        for (auto& o : s.osc)
            o.uniDetune = 10.0f + 10.0f * w;
        voice->render (left.data(), right.data(), blockSize, s);
        benchmark::DoNotOptimize (left.data());
    }
    // Voices are counted across every oscillator: three oscillators of 16 give 48.
    report (state, blockSize, oscillators * voices);
}
} // namespace

// The first product gives 12 runs on Init Saw (2 block sizes × 3 voice counts × 2 lane widths).
// The second adds 4 runs on the 16-frame table at 512 samples.
BENCHMARK (wavetableOscillator)
    ->ArgsProduct ({ { 64, 512 }, { 1, 8, 16 }, { 0 }, { 4, 8 } })
    ->ArgsProduct ({ { 512 }, { 1, 16 }, { 1 }, { 4, 8 } });
// Four Standard-quality runs, plus Ultra at 512 samples with 1 and 16 voices.
BENCHMARK (analogOscillator)
    ->ArgsProduct ({ { 64, 512 }, { 1, 16 }, { 1 } })
    ->ArgsProduct ({ { 512 }, { 1, 16 }, { 2 } });
BENCHMARK (sampleOscillator)->ArgsProduct ({ { 64, 512 }, { 1, 16 } });
// The simplest voice and the heaviest one (three oscillators of 16 voices through both filters),
// each at block sizes 64 and 512.
BENCHMARK (oscillatorVoice)
    ->Args ({ 64, 1, 1, 1 })
    ->Args ({ 512, 1, 1, 1 })
    ->Args ({ 64, 3, 16, 2 })
    ->Args ({ 512, 3, 16, 2 });
