// Benchmarks of each effect of the rack, of the master section and of the whole rack: time per stereo
// sample at 48 kHz for blocks of 64 and 512 samples, settings changing every block.
#include "fx/FxRack.h"
#include "support/BenchCounters.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <random>
#include <vector>

namespace
{
// Every unit is prepared at this rate, and runBlocks divides the sample count by it to turn
// samples into seconds of audio for the coreShare counter.
constexpr double rate = 48000.0;
// The largest block passed to prepare. The input pool is 64 of these per channel, and the read
// offset wraps below the pool size minus this, so a copy of up to 512 samples never runs past the
// end.
constexpr int longestBlock = 512;

using vesk::FxKind;
using vesk::FxSettings;

/** Processes one stereo block with the settings of block number `block`. */
using BlockProcess = std::function<void (float* left, float* right, int numSamples, int block)>;

// The starting point for runUnit: settings are rebuilt from it on every block, and the vary
// callback then sets only the fields that the benchmark moves.
FxSettings quiet()
{
    FxSettings s;
    s.softClip = false;
    return s;
}

/** Every effect, bass mono, the clipper and the anti-aliased soft clip on. */
FxSettings everythingOn()
{
    // Used only by the rack's everythingOn case; fill enables every slot of the rack.
    FxSettings s;
    s.enabled.fill (true);
    s.softClip = true;
    s.modern = true;
    s.bassMonoHz = 120.0f;
    s.clipOn = true;
    s.dlyDiffuse = 0.5f;
    s.dlyWow = 0.5f;
    s.choVoices = 4;
    s.phsStages = 8;
    return s;
}

/** A knob that moves a little every block, as automation would. */
float wobble (float base, float span, int block) { return base + span * (float) (block % 8) / 8.0f; }

// Builds a fixed noise pool once, then on each iteration copies one block from a moving offset,
// calls process with an increasing block number and reports counters. The copies fall inside the
// timed loop.
void runBlocks (benchmark::State& state, const BlockProcess& process)
{
    const auto blockSize = (int) state.range (0);
    // Fixed seed, so every benchmark and every run gets the same input.
    std::mt19937 random (1);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    // 64 × 512 = 32768 frames per channel, whatever the block size.
    std::vector<float> inLeft (longestBlock * 64), inRight (inLeft.size());
    for (size_t i = 0; i < inLeft.size(); ++i)
    {
        inLeft[i] = uniform (random);
        inRight[i] = uniform (random);
    }
    // The effects work in place on these two buffers.
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    int block = 0;
    size_t offset = 0;
    for (auto _ : state)
    {
        // A fresh copy of the input each block keeps feedback and gain from compounding over runs.
        std::copy_n (inLeft.begin() + (long) offset, blockSize, left.begin());
        std::copy_n (inRight.begin() + (long) offset, blockSize, right.begin());
        // The pool has 32768 frames, so the modulus is 32256. With 512-sample blocks the offset
        // runs 0, 512, …, 31744 and then wraps to 0. With 64-sample blocks the last offset is
        // 32192, and 32192 + 64 stays inside the pool.
        offset = (offset + (size_t) blockSize) % (inLeft.size() - (size_t) longestBlock);
        process (left.data(), right.data(), blockSize, block++);
        // Keeps the processed output counted as used, so the work is not optimised away.
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    // One item is one stereo frame: a sample of each channel counts once.
    const auto samples = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    // Time per stereo sample (printed in seconds with an SI prefix: "n" is ns) and the share of one
    // core that real time at 48 kHz takes.
    state.counters["perSample"] = vesk::bench::timePer (samples);
    state.counters["coreShare"] = vesk::bench::timePer (samples / rate);
}

// Works with any Unit that has process (settings, left, right, n).
template <typename Unit>
void runUnit (benchmark::State& state, Unit& unit, const std::function<void (FxSettings&, int)>& vary)
{
    // Flushes denormals on this thread for the whole run, so decaying tails and feedback paths do
    // not fall onto slow denormal arithmetic.
    juce::ScopedNoDenormals noDenormals;
    runBlocks (state,
               [&] (float* l, float* r, int n, int block)
               {
                   // Rebuilt on every block, so a field that vary sets only on some blocks goes
                   // back to quiet's value on the others.
                   auto settings = quiet();
                   vary (settings, block);
                   unit.process (settings, l, r, n);
               });
}

void equalizer (benchmark::State& state)
{
    vesk::Equalizer unit;
    unit.prepare (rate);
    runUnit (state, unit,
             [] (FxSettings& s, int b)
             {
                 // wobble (3, 2, b) steps by 0.25 dB from 3.0 to 4.75 and repeats every 8 blocks.
                 s.eqLowGain = wobble (3.0f, 2.0f, b);
                 s.eqMidGain = -4.0f;
                 s.eqHighGain = 2.0f;
             });
}

void compressor (benchmark::State& state)
{
    vesk::Compressor unit;
    unit.prepare (rate, longestBlock);
    // The threshold moves from -24 to -21.5 in steps of 0.5.
    runUnit (state, unit, [] (FxSettings& s, int b) { s.cmpThreshold = wobble (-24.0f, 4.0f, b); });
}

void compressorOtt (benchmark::State& state)
{
    vesk::Compressor unit;
    unit.prepare (rate, longestBlock);
    runUnit (state, unit,
             [] (FxSettings& s, int b)
             {
                 // The same as compressor except for cmpMode 1, so the two results differ only by
                 // mode.
                 s.cmpMode = 1;
                 s.cmpThreshold = wobble (-24.0f, 4.0f, b);
             });
}

// quality and type come from the BENCHMARK_CAPTURE lines. For example, tapeStandard passes quality
// 1 and type 0.
void saturation (benchmark::State& state, int quality, int type)
{
    vesk::Saturation unit;
    unit.prepare (rate, longestBlock);
    runUnit (state, unit,
             [=] (FxSettings& s, int b)
             {
                 s.quality = quality;
                 s.satType = type;
                 // The drive steps by 0.75 from 12 to 17.25.
                 s.satDrive = wobble (12.0f, 6.0f, b);
                 s.satTone = 0.3f;
             });
}

void chorus (benchmark::State& state)
{
    vesk::Chorus unit;
    unit.prepare (rate);
    runUnit (state, unit,
             [] (FxSettings& s, int b)
             {
                 s.choVoices = 4;
                 s.choDepth = wobble (0.5f, 0.2f, b);
             });
}

void phaser (benchmark::State& state)
{
    vesk::Phaser unit;
    unit.prepare (rate);
    runUnit (state, unit,
             [] (FxSettings& s, int b)
             {
                 s.phsStages = 8;
                 s.phsDepth = wobble (0.5f, 0.2f, b);
             });
}

void flanger (benchmark::State& state)
{
    vesk::Flanger unit;
    unit.prepare (rate);
    runUnit (state, unit, [] (FxSettings& s, int b) { s.flgDepth = wobble (0.5f, 0.2f, b); });
}

void delay (benchmark::State& state)
{
    vesk::Delay unit;
    unit.prepare (rate);
    runUnit (state, unit,
             [] (FxSettings& s, int b)
             {
                 s.dlyDiffuse = 0.5f;
                 s.dlyWow = 0.5f;
                 s.dlyFeedback = 0.6f;
                 // Blocks 0 to 31 use 350 and blocks 32 to 63 use 420, so the left delay time
                 // changes twice in every 64 blocks.
                 s.dlyTimeL = b % 64 < 32 ? 350.0f : 420.0f; // crossfades now and then
             });
}

void utility (benchmark::State& state)
{
    vesk::Utility unit;
    unit.prepare (rate);
    runUnit (state, unit, [] (FxSettings& s, int b) { s.utlWidth = wobble (1.0f, 0.5f, b); });
}

// Soft clip and modern are on in both cases. isEverything adds bass mono and the clipper with a
// moving drive.
void masterSection (benchmark::State& state, bool isEverything)
{
    vesk::MasterSection unit;
    unit.prepare (rate, longestBlock);
    runUnit (state, unit,
             [=] (FxSettings& s, int b)
             {
                 s.softClip = true;
                 s.modern = true;
                 if (isEverything)
                 {
                     s.bassMonoHz = 120.0f;
                     s.clipOn = true;
                     // The drive runs from 3.0 to 4.75.
                     s.clipDrive = wobble (3.0f, 2.0f, b);
                 }
             });
}

void rack (benchmark::State& state, bool isEverything)
{
    // Calls runBlocks directly because processChunk takes an AudioBuffer rather than two pointers.
    juce::ScopedNoDenormals noDenormals;
    vesk::FxRack unit;
    unit.prepare (rate, longestBlock);
    runBlocks (state,
               [&] (float* l, float* r, int n, int block)
               {
                   // FxSettings {} is the rack's default state. everythingOn enables every slot
                   // and the master options.
                   auto settings = isEverything ? everythingOn() : FxSettings {};
                   settings.eqLowGain = wobble (3.0f, 2.0f, block);
                   settings.satDrive = wobble (6.0f, 3.0f, block);
                   settings.choDepth = wobble (0.5f, 0.2f, block);
                   float* channels[] = { l, r };
                   // This JUCE constructor refers to the two existing channel pointers and copies
                   // no audio.
                   juce::AudioBuffer<float> chunk (channels, 2, n);
                   unit.processChunk (chunk, settings);
               });
}
} // namespace

// Each Arg becomes state.range (0), the block size.
BENCHMARK (equalizer)->Arg (64)->Arg (512);
BENCHMARK (compressor)->Arg (64)->Arg (512);
BENCHMARK (compressorOtt)->Arg (64)->Arg (512);
// BENCHMARK_CAPTURE passes the values after the name to the function after state: here quality 0,
// 1 or 2 with type 0, 1 or 2.
BENCHMARK_CAPTURE (saturation, tapeStandard, 1, 0)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (saturation, tubeEco, 0, 1)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (saturation, foldUltra, 2, 2)->Arg (64)->Arg (512);
BENCHMARK (chorus)->Arg (64)->Arg (512);
BENCHMARK (phaser)->Arg (64)->Arg (512);
BENCHMARK (flanger)->Arg (64)->Arg (512);
BENCHMARK (delay)->Arg (64)->Arg (512);
BENCHMARK (utility)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (masterSection, softClipOnly, false)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (masterSection, everything, true)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (rack, defaults, false)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (rack, everythingOn, true)->Arg (64)->Arg (512);
