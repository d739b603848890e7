// Benchmarks of the Source page's message-thread work: a sample import (decode, 24-bit FLAC encoding and the
// check decode) by length, the refusal of hostile files, and the oscillator view's recompute and paint.
#include "sources/WavetableFactory.h"
#include "support/PageRig.h"
#include "ui/pages/GlassWave.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>

namespace
{
// The benchmark's files, removed when the program ends.
struct Scratch
{
    Scratch()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("vesk-source-bench-" + juce::String ((int) ::getpid())))
    {
        folder.createDirectory();
    }
    ~Scratch() { folder.deleteRecursively(); }
    juce::File folder;
};

juce::File scratchFolder()
{
    static const Scratch scratch;
    return scratch.folder;
}

juce::File stereoWav (int seconds)
{
    const auto file = scratchFolder().getChildFile ("tone" + juce::String (seconds) + ".wav");
    if (file.existsAsFile())
        return file;
    const int frames = seconds * 48000;
    juce::AudioBuffer<float> audio (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto t = (double) i / 48000.0;
        audio.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)));
        audio.setSample (1, i, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 331.0 * t)));
    }
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

// A whole import as the page runs it on the message thread, for a stereo 24-bit file of the given seconds.
void BM_SampleImport (benchmark::State& state)
{
    VeskAudioProcessor processor;
    const auto file = stereoWav ((int) state.range (0));
    bool embedded = false;
    for (auto _ : state)
        embedded = processor.engine.sampleStore.importFile (0, file).embedded;
    state.SetLabel (std::to_string (state.range (0)) + " s stereo, " + (embedded ? "embedded" : "linked"));
}
BENCHMARK (BM_SampleImport)->Arg (1)->Arg (10)->Arg (40)->Unit (benchmark::kMillisecond)->Iterations (3);

juce::File hostile (int kind)
{
    const auto folder = scratchFolder();
    switch (kind)
    {
    case 0:
    {
        const auto f = folder.getChildFile ("pipe.wav");
        if (! f.exists())
            ::mkfifo (f.getFullPathName().toRawUTF8(), 0600);
        return f;
    }
    case 1:
    {
        const auto f = folder.getChildFile ("huge.wav");
        f.replaceWithText ("RIFF");
        ::truncate (f.getFullPathName().toRawUTF8(), (off_t) 2147483648LL);
        return f;
    }
    case 2:
    {
        // 96 channels of 16-bit PCM in a plain WAV header.
        juce::MemoryOutputStream out;
        const auto frames = 4800, channels = 96;
        out.write ("RIFF", 4);
        out.writeInt (36 + frames * channels * 2);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort ((short) channels);
        out.writeInt (48000);
        out.writeInt (48000 * channels * 2);
        out.writeShort ((short) (channels * 2));
        out.writeShort (16);
        out.write ("data", 4);
        out.writeInt (frames * channels * 2);
        out.writeRepeatedByte (0, (size_t) (frames * channels * 2));
        const auto f = folder.getChildFile ("wide.wav");
        f.replaceWithData (out.getData(), out.getDataSize());
        return f;
    }
    default:
    {
        // A ten-second file cut to a third.
        juce::MemoryBlock whole;
        stereoWav (10).loadFileAsData (whole);
        const auto f = folder.getChildFile ("cut.wav");
        f.replaceWithData (whole.getData(), whole.getSize() / 3);
        return f;
    }
    }
}

void BM_HostileRefusal (benchmark::State& state)
{
    static const char* const names[] = { "FIFO", "2 GB sparse", "96 channels", "cut-off 10 s file" };
    VeskAudioProcessor processor;
    const auto file = hostile ((int) state.range (0));
    bool loaded = false;
    for (auto _ : state)
        loaded = processor.engine.sampleStore.importFile (0, file).loaded;
    if (loaded)
        state.SkipWithError ("the hostile file loaded");
    state.SetLabel (names[state.range (0)]);
}
BENCHMARK (BM_HostileRefusal)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

void setEngine (VeskAudioProcessor& processor, float engine)
{
    vesk::bench::setPlain (processor, "osc1Engine", engine);
}

// Recomputing the drawn cycle: a table's frame (a 2048-sample frame render), or the analog oscillator's cycle
// between the saw and the pulse (two table reads a point; its tables are built before the timing); and painting
// a cached curve.
void BM_GlassWaveRecompute (benchmark::State& state)
{
    VeskAudioProcessor processor;
    const auto analog = state.range (0) != 0;
    processor.setOscTable (1, vesk::WavetableFactory::names()[40]);
    if (analog)
    {
        setEngine (processor, 1.0f);
        auto* shape = processor.parameterTree.getParameter ("osc1AnaShape");
        shape->setValueNotifyingHost (0.833f);
    }
    vesk::ui::glass::GlassWave view (processor);
    view.setOsc (1);
    view.updateCurve();
    for (auto _ : state)
    {
        view.dirty = true;
        view.updateCurve();
        benchmark::DoNotOptimize (view.curve[10]);
    }
    state.SetLabel (analog ? "analog cycle" : "table frame");
}
BENCHMARK (BM_GlassWaveRecompute)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

void BM_GlassWavePaint (benchmark::State& state)
{
    VeskAudioProcessor processor;
    const auto engine = (int) state.range (1); // 0 table, 1 analog, 2 sample
    if (engine == 2)
        processor.engine.sampleStore.importFile (0, stereoWav (1));
    setEngine (processor, (float) engine);
    vesk::ui::glass::GlassWave view (processor);
    view.setBounds (0, 0, 528, 528);
    view.setOsc (1);
    vesk::bench::Canvas canvas ((float) state.range (0));
    for (auto _ : state)
        canvas.paint (view);
    const char* shown[] = { ", table frame", ", analog cycle", ", sample overview" };
    state.SetLabel ("scale " + std::to_string ((int) canvas.scale) + shown[engine]);
}
BENCHMARK (BM_GlassWavePaint)
    ->Args ({ 1, 0 })
    ->Args ({ 2, 0 })
    ->Args ({ 1, 1 })
    ->Args ({ 2, 1 })
    ->Args ({ 1, 2 })
    ->Args ({ 2, 2 })
    ->Unit (benchmark::kMicrosecond);
} // namespace
