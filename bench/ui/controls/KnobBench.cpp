// Benchmarks of the art knob's painting: one knob from its warm picture and with a picture to render
// (cold) at display scales 1 and 2, the light-map blend of one knob frame, and a full repaint of a
// page of 50 warm knobs at scale 2.
#include "processor/VeskAudioProcessor.h"
#include "support/ArtRig.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/LightMaps.h"
#include "ui/frame/Chassis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
using vesk::bench::png;
using vesk::ui::obj::KnobA;

constexpr int stripFrames = 32;

// A grey map whose value falls off with the distance from a radius (a ring) or from a point (a blob).
juce::Image softMap (int size, float radius, float width, juce::Point<float> centre)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float d = std::abs (centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }) - radius);
            const auto level = (juce::uint8) juce::jlimit (0.0f, 255.0f, 255.0f * (1.0f - d / width));
            image.setPixelAt (x, y, juce::Colour (level, level, level));
        }
    return image;
}

// One knob size of the art: its filmstrip, lens lights, groove and ring map, at twice the design size.
struct SizeArt
{
    const char* base;   // the filmstrip
    const char* groove; // the groove piece
    int frame1x;        // frame width, design pixels
    int groove1x;       // groove width, design pixels
};

// Two sizes as the pages use them: small knobs (dial 40) in a groove of 54 and secondary knobs (dial 48)
// in a groove of 76; 32-frame filmstrips of shaded caps, lens lights for every frame, ring maps that are
// soft annuli.
std::shared_ptr<const vesk::bench::ArtMap> drawBenchArt()
{
    auto files = std::make_shared<vesk::bench::ArtMap>();
    const juce::String contracts = R"({ "knob_small": { "frames": 32, "content_frac": 0.8 },
                                         "knob_secondary": { "frames": 32, "content_frac": 0.86 },
                                         "groove_40": { "size_1x": [54, 54], "margin1xPx": 7 },
                                         "groove_56": { "size_1x": [76, 76], "margin1xPx": 10 } })";
    (*files)["contracts.json"] = juce::MemoryBlock (contracts.toRawUTF8(), contracts.getNumBytesAsUTF8());
    for (const auto& size :
         { SizeArt { "knob_small", "groove_40", 50, 54 }, SizeArt { "knob_secondary", "groove_56", 56, 76 } })
    {
        const int f = 2 * size.frame1x;
        const float c = (float) f / 2.0f;
        for (int i = 0; i < stripFrames; ++i)
        {
            juce::Image cap (juce::Image::ARGB, f, f, true, juce::SoftwareImageType());
            {
                juce::Graphics g (cap);
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb8bcc4), c * 0.7f, c * 0.55f,
                                                         juce::Colour (0xff24272c), c * 1.6f, c * 1.8f, true));
                g.fillEllipse (c * 0.15f, c * 0.15f, c * 1.7f, c * 1.7f);
                const float a = juce::degreesToRadians (-135.0f + 270.0f * (float) i / (stripFrames - 1));
                g.setColour (juce::Colour (0xfff2f5f8));
                g.drawLine (c, c, c + c * 0.7f * std::sin (a), c - c * 0.7f * std::cos (a), 4.0f);
            }
            (*files)[vesk::ui::art::Store::frameName (size.base, i) + ".png"] = png (cap);
            (*files)[vesk::ui::art::Store::frameName (juce::String (size.base) + "_lensidle", i) + ".png"] =
                png (softMap (f, 0.0f, c * 0.55f, { c * 0.8f, c * 0.7f }));
            (*files)[vesk::ui::art::Store::frameName (juce::String (size.base) + "_lens", i) + ".png"] =
                png (softMap (f, 0.0f, c * 0.65f, { c, c }));
        }
        const int gw = 2 * size.groove1x;
        const float gc = (float) gw / 2.0f;
        juce::Image groove (juce::Image::ARGB, gw, gw, true, juce::SoftwareImageType());
        {
            juce::Graphics g (groove);
            g.setColour (juce::Colour (0xff0b0c0f));
            g.drawEllipse (gc * 0.18f, gc * 0.18f, gc * 1.64f, gc * 1.64f, 8.0f);
        }
        (*files)[juce::String (size.groove) + ".png"] = png (groove);
        (*files)[juce::String (size.groove) + "_ring.png"] = png (softMap (gw, gc * 0.82f, 5.0f, { gc, gc }));
    }
    return files;
}

// A fresh store over the art, drawn once per run: each benchmark starts with the store's caches empty.
std::unique_ptr<vesk::ui::art::Store> benchArt()
{
    static const auto files = drawBenchArt();
    return vesk::bench::storeOver (files);
}

struct Chassis : juce::Component, vesk::ui::frame::chassis::ChassisSource
{
    void paintChassisInto (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff141519)); }
    void paint (juce::Graphics& g) override { paintChassisInto (g); }
};

// A knob as the pages place them: label above, value line below; small knobs have a 40-wide dial
// in their knob rectangle, secondary ones a 48-wide dial in a 56-wide one.
KnobA::Spec knobAt (const juce::String& id, const juce::String& label, int x, int y, bool secondary)
{
    KnobA::Spec spec;
    spec.paramId = id;
    spec.label = label;
    spec.size = secondary ? KnobA::Size::secondary : KnobA::Size::small;
    const int k = secondary ? 56 : 40, d = secondary ? 48 : 40;
    spec.knobRect = { x, y, k, k };
    spec.dialRect = { x + (k - d) / 2, y + (k - d) / 2, d, d };
    spec.valueRect = { x - 12, y + k + 12, k + 24, 14 };
    spec.labelRect = { x - 12, y - 22, k + 24, 12 };
    return spec;
}

// The processor, the art and a 1280 × 860 frame with knobs of one size on the first float parameters.
struct Page
{
    explicit Page (int knobCount, bool secondary = false)
    {
        vesk::ui::art::Store::replaceInstance (benchArt());
        frame.setSize (1280, 860);
        int placed = 0;
        for (auto* p : processor.getParameters())
        {
            auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (p);
            if (parameter == nullptr || placed == knobCount)
                continue;
            const int x = 40 + (placed % 10) * 122, y = 60 + (placed / 10) * 150;
            knobs.push_back (std::make_unique<KnobA> (
                processor.parameterTree,
                knobAt (parameter->getParameterID(), parameter->getName (64).fromLastOccurrenceOf (" ", false, false),
                        x, y, secondary)));
            auto& knob = *knobs.back();
            frame.addAndMakeVisible (knob);
            knob.setBounds (knob.bounds);
            parameter->setValueNotifyingHost (0.1f + 0.8f * (float) placed / (float) knobCount);
            ++placed;
        }
    }

    VeskAudioProcessor processor;
    Chassis frame;
    std::vector<std::unique_ptr<KnobA>> knobs;
};

void paintOne (juce::Graphics& g, KnobA& knob)
{
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (knob.getPosition());
    knob.paintEntireComponent (g, true);
}

void paintKnobWarm (benchmark::State& state)
{
    Page page (1, state.range (1) != 0);
    auto& knob = *page.knobs.front();
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, (int) (1280 * scale), (int) (860 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paintOne (g, knob);
    for (auto _ : state)
        paintOne (g, knob);
}

// Every paint turns the knob by more than a quarter degree, so its picture is rendered each time:
// chassis, groove, frame, ring light with bloom and lens lights. The art store's own caches stay warm
// for the frames they hold.
void paintKnobCold (benchmark::State& state)
{
    Page page (1, state.range (1) != 0);
    auto& knob = *page.knobs.front();
    auto* parameter = page.processor.parameterTree.getParameter (knob.spec.paramId);
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, (int) (1280 * scale), (int) (860 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        parameter->setValueNotifyingHost (0.2f + 0.6f * (float) (step++ % 300) / 300.0f);
        state.ResumeTiming();
        paintOne (g, knob);
    }
}

// The light-map blend of one knob frame: the ring map of a secondary knob's groove added onto its
// picture.
void lightMapBlend (benchmark::State& state)
{
    vesk::ui::art::Store::replaceInstance (benchArt());
    const int size = 76 * (int) state.range (0);
    const auto map =
        vesk::ui::obj::light::decodeMono (softMap (size, (float) size * 0.41f, 5.0f, { size / 2.0f, size / 2.0f }));
    juce::Image picture (juce::Image::ARGB, size, size, true);
    picture.clear (picture.getBounds(), juce::Colour (0xff141519));
    for (auto _ : state)
        vesk::ui::obj::light::addMono (picture, { 0, 0 }, map.data(), size, size, juce::Colour (0xffe8402c), 0.25f);
    state.counters["pixels"] = (double) size * size;
}

void lightMapDecode (benchmark::State& state)
{
    vesk::ui::art::Store::replaceInstance (benchArt());
    const int size = 76 * (int) state.range (0);
    const auto image = softMap (size, (float) size * 0.41f, 5.0f, { size / 2.0f, size / 2.0f });
    for (auto _ : state)
        benchmark::DoNotOptimize (vesk::ui::obj::light::decodeMono (image).data());
}

// One repaint of every knob of a page; kept out of line so a profiler can count the loop alone
// (callgrind --toggle-collect='*repaintEveryKnob*').
[[gnu::noinline]] void repaintEveryKnob (juce::Graphics& g, Page& page)
{
    for (auto& knob : page.knobs)
        paintOne (g, *knob);
}

// A page's 50 knobs repainted, each whole (picture, label, value line) from its warm picture.
void repaintFiftyWarmKnobs (benchmark::State& state)
{
    Page page (50, state.range (1) != 0);
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, (int) (1280 * scale), (int) (860 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    std::vector<juce::Image> pictures;
    for (auto& knob : page.knobs)
    {
        paintOne (g, *knob);
        pictures.push_back (knob->cacheImage);
    }
    for (auto _ : state)
        repaintEveryKnob (g, page);
    int rendered = 0; // pictures made again inside the loop: none when the knobs are warm
    for (size_t i = 0; i < pictures.size(); ++i)
        rendered += page.knobs[i]->cacheImage.getPixelData() != pictures[i].getPixelData() ? 1 : 0;
    state.counters["knobs"] = (double) page.knobs.size();
    state.counters["rendered"] = rendered;
}

// The same with the page's own background under them: the whole window painted.
void repaintPageWithFiftyWarmKnobs (benchmark::State& state)
{
    Page page (50, state.range (1) != 0);
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, (int) (1280 * scale), (int) (860 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    page.frame.paintEntireComponent (g, true);
    for (auto _ : state)
        page.frame.paintEntireComponent (g, true);
}
} // namespace

// Arguments: the display scale, then 0 for a small knob and 1 for a secondary one.
BENCHMARK (paintKnobWarm)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (paintKnobCold)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (lightMapBlend)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (lightMapDecode)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (repaintFiftyWarmKnobs)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (repaintPageWithFiftyWarmKnobs)->Args ({ 2, 0 })->Unit (benchmark::kMillisecond);
