// Benchmarks of user samples and tuning: decoding and embedding a 10 s stereo 48 kHz WAV (message
// thread), root detection, and the audio thread's per-block and per-note lookups.
#include "sources/SampleStore.h"
#include "sources/Tuning.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// The rate of the test signal, of the WAV header and of the FLAC encode.
constexpr double rate = 48000.0;
// 480000 frames are 10 s at 48 kHz. The factor of 10 in reportPerSecondOfAudio depends on this.
constexpr int tenSeconds = 480000;

// A deterministic 10 s stereo signal: a 110 Hz tone with harmonics and a little noise, so the FLAC
// encoder has realistic work to do.
juce::AudioBuffer<float> tenSecondsOfAudio()
{
    juce::AudioBuffer<float> audio (2, tenSeconds);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < tenSeconds; ++i)
        {
            // The second harmonic is shifted by the channel index (0 or 1 radian), so the two
            // channels differ.
            const double phase = 2.0 * juce::MathConstants<double>::pi * 110.0 * i / rate;
            const double tone =
                0.4 * std::sin (phase) + 0.2 * std::sin (2.0 * phase + c) + 0.1 * std::sin (3.0 * phase);
            // The noise spans ±0.005 on top of a tone whose peak stays below 0.7.
            audio.setSample (c, i, (float) (tone + 0.01 * (random.nextDouble() - 0.5)));
        }
    return audio;
}

const juce::MemoryBlock& tenSecondWav()
{
    // A function-local static: the 24-bit WAV is built on the first call and shared by every later
    // benchmark.
    static const juce::MemoryBlock bytes = []
    {
        juce::MemoryBlock block;
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (block, false), rate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (tenSecondsOfAudio(), 0, tenSeconds);
        // Destroying the writer finishes the WAV data before the block is copied out.
        writer.reset();
        return block;
    }();
    return bytes;
}

const juce::File& tenSecondWavFile()
{
    // Written once to the temporary folder under a fixed name and left there.
    static const juce::File file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-bench-10s.wav");
        f.replaceWithData (tenSecondWav().getData(), tenSecondWav().getSize());
        return f;
    }();
    return file;
}

void reportPerSecondOfAudio (benchmark::State& state)
{
    // kIsRate divides the value by the elapsed time. For example, 20 iterations in 1 s give 200
    // seconds of audio per second.
    state.counters["audio_s_per_s"] =
        benchmark::Counter (10.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
}

void decodeTenSecondWav (benchmark::State& state)
{
    for (auto _ : state)
    {
        // The MemoryInputStream reads the shared block without taking a copy of it.
        auto result =
            vesk::sampleio::decodeStream (std::make_unique<juce::MemoryInputStream> (tenSecondWav(), false), true);
        benchmark::DoNotOptimize (result.data.get());
    }
    reportPerSecondOfAudio (state);
}
BENCHMARK (decodeTenSecondWav)->Unit (benchmark::kMillisecond);

void loadTenSecondWavFile (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto result = vesk::sampleio::loadFile (tenSecondWavFile());
        benchmark::DoNotOptimize (result.data.get());
    }
    reportPerSecondOfAudio (state);
}
BENCHMARK (loadTenSecondWavFile)->Unit (benchmark::kMillisecond);

void encodeTenSecondsAsFlac (benchmark::State& state)
{
    const auto audio = tenSecondsOfAudio();
    for (auto _ : state)
    {
        juce::MemoryBlock flac;
        benchmark::DoNotOptimize (vesk::sampleio::encodeFlac (audio, rate, flac));
        // Overwritten on each iteration, so the size from the last encode is reported.
        state.counters["flac_bytes"] = (double) flac.getSize();
    }
    reportPerSecondOfAudio (state);
}
BENCHMARK (encodeTenSecondsAsFlac)->Unit (benchmark::kMillisecond);

// The whole import: decode, encode 24-bit FLAC, verify by decoding it again, Base64, publish.
void importAndEmbedTenSecondWav (benchmark::State& state)
{
    vesk::SampleStore store;
    // Two local atomics handed to the store through its counters field.
    std::atomic<std::uint64_t> started{ 0 }, completed{ 0 };
    store.counters = { &started, &completed };
    for (auto _ : state)
    {
        const auto outcome = store.importFile (0, tenSecondWavFile());
        // Marks the run as failed, so no timing is reported for it.
        if (!outcome.embedded)
            state.SkipWithError ("the sample was not embedded");
    }
    // The embedded size of slot 0 after the last import.
    state.counters["embedded_bytes"] = (double) store.saved (0).embeddedBytes;
    reportPerSecondOfAudio (state);
}
BENCHMARK (importAndEmbedTenSecondWav)->Unit (benchmark::kMillisecond);

void detectRootAt (benchmark::State& state)
{
    // The argument is the sample rate. The buffer holds one second of a 220 Hz sine, so 48000 and
    // 384000 frames show how detectRoot scales with length.
    const double sampleRate = (double) state.range (0);
    vesk::SampleData data;
    data.sampleRate = sampleRate;
    data.buffer.setSize (1, (int) sampleRate);
    for (int i = 0; i < (int) sampleRate; ++i)
        data.buffer.setSample (0, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / sampleRate));
    for (auto _ : state)
        benchmark::DoNotOptimize (data.detectRoot());
}
BENCHMARK (detectRootAt)->Arg (48000)->Arg (384000)->Unit (benchmark::kMillisecond);

// Audio thread: the three slot loads at the start of a block.
void loadSlotsPerBlock (benchmark::State& state)
{
    vesk::SampleStore store;
    auto data = std::make_unique<vesk::SampleData>();
    data->buffer.setSize (2, 64);
    // Only slot 1 holds data. The loop still reads all three slots, as a block does.
    store.install (1, std::move (data), {}, {}, 0);
    for (auto _ : state)
        for (int slot = 0; slot < 3; ++slot)
            benchmark::DoNotOptimize (store.sample (slot));
}
BENCHMARK (loadSlotsPerBlock);

// Audio thread: a note-on's key test and a voice's pitch offset with a local table published.
void tuningLookupsPerNote (benchmark::State& state)
{
    vesk::Tuning tuning;
    juce::String error;
    // Scala text: a name line, a count of 24, then degrees from 50.0 to 1200.0 cents in steps of
    // 50.
    tuning.setLocal (
        "quarter tones\n24\n" +
            []
            {
                juce::String degrees;
                for (int k = 1; k <= 24; ++k)
                    degrees << juce::String (50.0 * k, 1) << "\n";
                return degrees;
            }(),
        "q.scl", {}, {}, error);
    int note = 0;
    for (auto _ : state)
    {
        // Steps of 7 modulo 128. Because 7 is odd, every note from 0 to 127 is visited once in
        // each cycle of 128 iterations.
        note = (note + 7) & 127;
        benchmark::DoNotOptimize (tuning.keyPlays (note));
        benchmark::DoNotOptimize (tuning.noteOffsetSemitones (note));
    }
}
BENCHMARK (tuningLookupsPerNote);
} // namespace
