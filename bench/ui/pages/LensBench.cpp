// Benchmarks of the lens: one frame's tick while a chord sounds (ring copy, trigger, trace, 2048-point
// transform, bands, name) and painting that picture at display scale 1 and 2, with the vector glass.
#include "processor/VeskAudioProcessor.h"
#include "support/ArtRig.h"
#include "support/PageRig.h"
#include "ui/pages/LensView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// A lens whose processor holds a sounding A minor seventh: the voice records and a ring of its partials.
struct Rig
{
    Rig()
    {
        auto& frame = processor.engine.voiceDisplay.writeFrame();
        const int notes[] = { 57, 60, 64, 67 };
        for (size_t i = 0; i < 4; ++i)
        {
            frame.voices[i].active = 1;
            frame.voices[i].displayNote = (std::uint8_t) notes[i];
            frame.voices[i].pitch = (float) notes[i];
            frame.voices[i].level = 0.6f;
        }
        processor.engine.voiceDisplay.publish();
        publish (0);
        lens.setBounds (0, 0, 528, 528);
        for (int i = 0; i < 60; ++i)
            lens.tick (16.7f);
    }

    // Writes the ring as the audio thread would after `frames` more display frames of sound.
    void publish (int frames)
    {
        written += (std::uint64_t) frames * 801;
        for (std::uint64_t k = 0; k < 4096; ++k)
        {
            const auto t = (double) (written + k) / 48000.0;
            float v = 0.0f;
            for (double hz : { 220.0, 261.63, 329.63, 392.0 })
                for (int h = 1; h <= 6; ++h)
                    v += 0.06f / (float) h * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * h * t);
            processor.engine.scopeRing[(size_t) ((written + k) % 4096)].store (v, std::memory_order_release);
        }
        processor.engine.scopeClaimCount.store (written + 4096, std::memory_order_relaxed);
        processor.engine.scopeWriteCount.store (written + 4096, std::memory_order_release);
    }

    VeskAudioProcessor processor;
    vesk::ui::glass::LensView lens { processor };
    std::uint64_t written = 100000;
};

void BM_LensTickWithSignal (benchmark::State& state)
{
    Rig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize (rig.lens.tick (16.7f));
    if (! rig.lens.lastHadSignal)
        state.SkipWithError ("no signal");
}
BENCHMARK (BM_LensTickWithSignal)->Unit (benchmark::kMicrosecond);

void BM_LensPaint (benchmark::State& state)
{
    vesk::ui::art::Store::replaceInstance (vesk::bench::storeOver());
    Rig rig;
    vesk::bench::Canvas canvas ((float) state.range (0));
    for (auto _ : state)
        canvas.paint (rig.lens);
    state.SetLabel ("scale " + std::to_string ((int) canvas.scale));
}
BENCHMARK (BM_LensPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace
