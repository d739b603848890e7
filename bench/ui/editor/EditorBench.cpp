// Benchmarks of the editor window: construction to the first painted picture, a full repaint at display scale 1
// (Play and Filter pages) and 2 (every page), one animated frame with 16 voices sounding, and the work of one idle
// second with no notes.
#include "processor/VeskAudioProcessor.h"
#include "toolkit/ImageBlit.h"
#include "ui/art/ArtFolder.h"
#include "ui/art/Store.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace
{
// The artwork the build made for the formats, or none: the placeholders a missing folder gives.
void useArt (bool withArt)
{
    const juce::File folder (VESK_BENCH_ART_DIR);
    vesk::ui::art::ArtFiles files;
    if (withArt)
        files = { vesk::ui::art::detail::listArtFiles (folder), [folder] (const juce::String& name)
                  {
                      std::atomic<bool> logged { true };
                      return vesk::ui::art::detail::readArtFileIn (folder, name, logged, {});
                  } };
    vesk::ui::art::Store::replaceInstance (std::make_unique<vesk::ui::art::Store> (files));
}

struct Instrument
{
    Instrument()
        : processor (static_cast<VeskAudioProcessor*> (createPluginFilter()))
        , buffer (2, 512)
    {
        processor->setPlayConfigDetails (0, 2, 48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
    }

    void render (int blocks, const juce::MidiBuffer& first = {})
    {
        for (int i = 0; i < blocks; ++i)
        {
            juce::MidiBuffer midi (i == 0 ? first : juce::MidiBuffer());
            processor->processBlock (buffer, midi);
        }
    }

    std::unique_ptr<VeskAudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
};

void paint (VeskAudioProcessorEditor& editor, juce::Image& picture, float scale)
{
    juce::Graphics g (picture);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);
}

// Each measured step is a function of its own, so that an instruction count (callgrind with
// --toggle-collect=*measured*) takes exactly the work inside the benchmark loops, not their set-up.
[[gnu::noinline]] void measuredConstructionAndFirstPaint (VeskAudioProcessor& processor, juce::Image& picture)
{
    VeskAudioProcessorEditor editor (processor);
    paint (editor, picture, 1.0f);
}

[[gnu::noinline]] void measuredRepaint (VeskAudioProcessorEditor& editor, juce::Image& picture, float scale)
{
    paint (editor, picture, scale);
}

void constructionToFirstPaint (benchmark::State& state)
{
    useArt (true);
    Instrument instrument;
    juce::Image picture (juce::Image::ARGB, 1280, 860, true);
    for (auto _ : state)
    {
        measuredConstructionAndFirstPaint (*instrument.processor, picture);
        benchmark::DoNotOptimize (picture.getPixelAt (640, 430));
    }
}

void fullRepaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    useArt (state.range (2) != 0);
    Instrument instrument;
    VeskAudioProcessorEditor editor (*instrument.processor);
    editor.setPage ((int) state.range (1));
    juce::Image picture (juce::Image::ARGB, (int) (1280 * scale), (int) (860 * scale), true);
    paint (editor, picture, scale);
    for (auto _ : state)
    {
        measuredRepaint (editor, picture, scale);
        benchmark::DoNotOptimize (picture.getPixelAt (10, 10));
    }
}

// The frame clock's work for one frame, and the repaint of what it marked as changed: the key band (key bed,
// output meter) while voices sound.
[[gnu::noinline]] void measuredAnimatedFrame (VeskAudioProcessorEditor& editor, juce::Image& picture)
{
    editor.tickFrame (16.7f);
    juce::Graphics g (picture);
    g.reduceClipRegion (editor.frame.keyBed.getBounds().getUnion (editor.frame.outCheek.getBounds()));
    editor.paintEntireComponent (g, true);
}

[[gnu::noinline]] void measuredIdleSecond (VeskAudioProcessorEditor& editor)
{
    for (int frame = 0; frame < 50; ++frame)
        editor.tickFrame (20.0f);
    for (int refresh = 0; refresh < 3; ++refresh)
        editor.timerCallback();
}

// The frame clock's work for one frame while 16 voices sound, and the repaint of what it marked as changed.
void animatedFrameSixteenVoices (benchmark::State& state)
{
    useArt (true);
    Instrument instrument;
    VeskAudioProcessorEditor editor (*instrument.processor);
    juce::MidiBuffer chord;
    for (int i = 0; i < 16; ++i)
        chord.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * i, 0.9f), 0);
    instrument.render (8, chord);
    juce::Image picture (juce::Image::ARGB, 1280, 860, true);
    // The window was shown, and its start-up sweep of the key lights is over, before the measured frames run.
    for (int frame = 0; frame < 30; ++frame)
    {
        instrument.render (1);
        editor.tickFrame (16.7f);
    }
    paint (editor, picture, 1.0f);
    for (auto _ : state)
    {
        state.PauseTiming();
        instrument.render (1); // a new voice record, as each display frame finds one
        state.ResumeTiming();
        measuredAnimatedFrame (editor, picture);
    }
}

// One second of an open window without notes: 50 display frames (the framework's 100 Hz display timer,
// thinned) and three refreshes. The time per iteration is the share of one core the idle window takes.
void idleSecond (benchmark::State& state)
{
    useArt (true);
    Instrument instrument;
    VeskAudioProcessorEditor editor (*instrument.processor);
    for (auto _ : state)
        measuredIdleSecond (editor);
}
} // namespace

// What no full repaint at display scale 2 can go under on this machine: one copy of the window's pixels from a
// picture of the same size, row by row. The repaint figures read best as multiples of it, as the machine's memory
// speed moves both.
void windowCopyFloor (benchmark::State& state)
{
    juce::Image from (juce::Image::ARGB, 2560, 1720, true), to (juce::Image::ARGB, 2560, 1720, true);
    for (auto _ : state)
    {
        tessel2::copyPixels (from, from.getBounds(), to, {});
        benchmark::DoNotOptimize (to.getPixelAt (10, 10));
    }
}

BENCHMARK (constructionToFirstPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (windowCopyFloor)->Unit (benchmark::kMillisecond);
BENCHMARK (fullRepaint)
    ->ArgsProduct ({ { 1 }, { 0, 3 }, { 1 } })
    ->ArgsProduct ({ { 2 }, { 0, 1, 2, 3, 4, 5, 6, 7 }, { 1 } })
    ->Args ({ 2, 3, 0 })
    ->ArgNames ({ "scale", "page", "art" })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (animatedFrameSixteenVoices)->Unit (benchmark::kMicrosecond);
BENCHMARK (idleSecond)->Unit (benchmark::kMicrosecond);
