// Benchmarks of the window frame: a repaint over the cached chassis, building the chassis, the key bed's frame
// step with gliding voices and its composite rebuild, and the page rail's summaries.
#include "processor/VeskAudioProcessor.h"
#include "support/ArtRig.h"
#include "ui/frame/TuningTag.h"
#include "ui/frame/VeskFrame.h"
#include "ui/frame/VeskKeyboard.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// Key pictures and light maps of one colour each: enough for the key bed's art path.
std::unique_ptr<vesk::ui::art::Store> keyArt()
{
    auto files = std::make_shared<vesk::bench::ArtMap>();
    const auto add = [&] (const juce::String& name, int w, int h, juce::Colour c)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), c);
        (*files)[name + ".png"] = vesk::bench::png (image);
    };
    for (const char* shape : { "cf", "eb", "dga", "topc" })
        for (const char* state : { "_up", "_down" })
        {
            add (juce::String ("key_white_") + shape + state, 56, 224, juce::Colour (0xffd8d4cc));
            add (juce::String ("key_glow_white_") + shape + state, 56, 224, juce::Colours::white);
        }
    for (const char* state : { "_up", "_down" })
    {
        add (juce::String ("key_black") + state, 32, 136, juce::Colour (0xff1c1e22));
        add (juce::String ("key_glow_black") + state, 32, 136, juce::Colours::white);
    }
    add ("mouth_tile_lit", 128, 96, juce::Colours::white);
    return vesk::bench::storeOver (files);
}

struct Rig
{
    explicit Rig (bool withKeyArt)
    {
        vesk::ui::art::Store::replaceInstance (withKeyArt ? keyArt() : vesk::bench::storeOver());
        frame.setBounds (0, 0, 1280, 860);
    }

    VeskAudioProcessor processor;
    vesk::ui::VeskKeyboard keyboard { processor.keyboardState };
    vesk::ui::TuningTag tuningTag { processor };
    vesk::ui::frame::VeskFrame frame { processor, keyboard, tuningTag };
};

void paintFrame (juce::Component& c, juce::Image& image)
{
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
}

void BM_FrameRepaintOverCachedChassis (benchmark::State& state)
{
    Rig rig (false);
    juce::Image image (juce::Image::ARGB, 1280, 860, true);
    paintFrame (rig.frame, image);
    for (auto _ : state)
        paintFrame (rig.frame, image);
}
BENCHMARK (BM_FrameRepaintOverCachedChassis)->Unit (benchmark::kMillisecond);

void BM_ChassisBuild (benchmark::State& state)
{
    Rig rig (false);
    const float scale = (float) state.range (0);
    int flip = 0;
    for (auto _ : state)
    {
        // A new size every time: the chassis is built, not taken from its cache.
        rig.frame.setSize (++flip % 2 == 0 ? 1280 : 1281, 860);
        benchmark::DoNotOptimize (rig.frame.ensureChassis (scale));
    }
}
BENCHMARK (BM_ChassisBuild)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// Eight voices gliding across the keys: the frame step that moves glows and tiles.
void BM_KeyBedTickEightGlidingVoices (benchmark::State& state)
{
    Rig rig (true);
    vesk::VoiceDisplayBuffer records;
    auto& bed = rig.frame.keyBed;
    bed.art.voiceRecords = &records;
    std::uint64_t sequence = 0;
    float t = 0.0f;
    for (auto _ : state)
    {
        auto& frame = records.writeFrame();
        frame.sequence = ++sequence;
        for (int v = 0; v < 8; ++v)
        {
            auto& e = frame.voices[(size_t) v];
            e.active = 1;
            e.displayNote = (std::uint8_t) (48 + 5 * v);
            e.originPitch = (float) (44 + 5 * v);
            e.pitch = e.originPitch + 4.0f * std::fmod (t, 1.0f);
            e.level = 0.8f;
        }
        records.publish();
        t += 0.0167f;
        benchmark::DoNotOptimize (bed.tick (16.7f));
    }
}
BENCHMARK (BM_KeyBedTickEightGlidingVoices)->Unit (benchmark::kMicrosecond);

// The key bed's paint when the glows changed: the composite is rebuilt from the base with lights added.
void BM_KeyBedCompositeRebuild (benchmark::State& state)
{
    Rig rig (true);
    auto& bed = rig.frame.keyBed;
    for (size_t k = 0; k < bed.art.glow.size(); k += 5)
        bed.art.glow[k] = 0.5f;
    juce::Image image (juce::Image::ARGB, bed.getWidth(), bed.getHeight(), true);
    paintFrame (bed, image);
    for (auto _ : state)
    {
        bed.art.compositeDirty = true;
        paintFrame (bed, image);
    }
}
BENCHMARK (BM_KeyBedCompositeRebuild)->Unit (benchmark::kMillisecond);

void BM_PageSummaries (benchmark::State& state)
{
    Rig rig (false);
    for (auto _ : state)
        for (int page = 0; page < vesk::ui::frame::pageCount; ++page)
            benchmark::DoNotOptimize (vesk::ui::frame::summaryFor ((vesk::ui::frame::PageId) page, rig.processor));
}
BENCHMARK (BM_PageSummaries)->Unit (benchmark::kMicrosecond);
} // namespace
