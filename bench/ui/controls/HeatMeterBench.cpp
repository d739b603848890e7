// Benchmarks of the art-drawn controls of the second kit: one live frame of the heat meter (the housing copy,
// the light profiles shaped by the slit mask and the linear-light blend) and the index dial from its warm
// face, at display scales 1 and 2. The meter repaints on every frame while the drive sounds.
#include "processor/VeskAudioProcessor.h"
#include "ui/art/Store.h"
#include "ui/controls/DesignGeometry.h"
#include "ui/controls/HeatMeter.h"
#include "ui/controls/IndexDial.h"
#include "ui/frame/Chassis.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{
using vesk::ui::obj::HeatMeter;
using vesk::ui::obj::IndexDial;

// Encodes the picture as PNG bytes in memory, the form in which the store reads its art files.
juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// A software image, filled edge to edge with one colour, so the art it becomes decodes to a known
// flat picture.
juce::Image solid (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// The meter's housing and slit mask and the dial's filmstrip with its lens lights, at twice the design size.
std::unique_ptr<vesk::ui::art::Store> controlArt()
{
    // Built once per process and shared; each call still makes a new store, so every benchmark
    // starts with the store's caches empty.
    static const auto files = []
    {
        auto made = std::make_shared<std::map<juce::String, juce::MemoryBlock>>();
        // The contract promises 32 frames at 40 design pixels, so the filmstrip below draws 32
        // frames of 80 × 80, twice that width.
        const juce::String contracts = R"({ "knob_secondary": { "frames": 32, "frame1xPx": 40, "knobPx": 28 } })";
        (*made)["contracts.json"] = juce::MemoryBlock (contracts.toRawUTF8(), contracts.getNumBytesAsUTF8());
        for (const char* part : { "left", "mid", "right" })
        {
            (*made)[juce::String ("heat_housing_") + part + "_2x.png"] =
                pngOf (solid (16, 84, juce::Colour (0xff2a2f3a)));
            // The slit mask is black except for two light bands of 12 rows each, rows 18 to 29 and
            // 54 to 65 of the 84.
            auto mask = solid (16, 84, juce::Colours::black);
            mask.clear ({ 0, 18, 16, 12 }, juce::Colour (0xffd0d0d0));
            mask.clear ({ 0, 54, 16, 12 }, juce::Colour (0xffd0d0d0));
            (*made)[juce::String ("heat_slit_lit_") + part + "_2x.png"] = pngOf (mask);
        }
        for (int i = 0; i < 32; ++i)
        {
            (*made)[vesk::ui::art::Store::frameName ("knob_secondary", i) + "_2x.png"] =
                pngOf (solid (80, 80, juce::Colour (0xff606468)));
            (*made)[vesk::ui::art::Store::frameName ("knob_secondary_lens", i) + "_2x.png"] =
                pngOf (solid (80, 80, juce::Colour (0xff808080)));
            (*made)[vesk::ui::art::Store::frameName ("knob_secondary_lensidle", i) + "_2x.png"] =
                pngOf (solid (80, 80, juce::Colour (0xff404040)));
        }
        return made;
    }();
    vesk::ui::art::ArtFiles art;
    for (const auto& [name, bytes] : *files)
        art.names.add (name);
    // The lambda holds its own share of the map; a name that is not in it reads as an empty block
    // instead of throwing.
    art.read = [held = files] (const juce::String& name)
    {
        const auto found = held->find (name);
        return found != held->end() ? found->second : juce::MemoryBlock();
    };
    return std::make_unique<vesk::ui::art::Store> (art);
}

// The window the controls sit in, 1280 × 860, which paints a flat dark chassis for any control
// that asks for what lies under it.
struct Window : juce::Component, vesk::ui::frame::chassis::ChassisSource
{
    Window() { setSize (1280, 860); }
    void paintChassisInto (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff141519)); }
};

// Adds the control, then sets its bounds from its design rectangle at scale 1, so it sits at its
// design position in window coordinates.
template <typename Control> void place (Window& window, Control& control)
{
    window.addAndMakeVisible (control);
    control.setBounds (vesk::ui::obj::design::scaled (control.bounds, 1.0f));
}

// The sizes are rounded up so a fractional scaled size never clips the last row or column: 57 wide
// at scale 1.5 gives 85.5, hence 86.
juce::Image target (const juce::Component& c, float scale)
{
    return juce::Image (juce::Image::ARGB, (int) std::ceil ((float) c.getWidth() * scale),
                        (int) std::ceil ((float) c.getHeight() * scale), true, juce::SoftwareImageType());
}

// One frame of a live meter whose levels move every frame: tick, then paint.
void heatMeterLiveFrame (benchmark::State& state)
{
    // Installed before the control is built, so the meter draws from this art and not from the art
    // of an earlier benchmark.
    vesk::ui::art::Store::replaceInstance (controlArt());
    const auto scale = (float) state.range (0);
    Window window;
    HeatMeter meter;
    place (window, meter);
    auto image = target (meter, scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    meter.setTargets (HeatMeter::Mode::live, -3.0f, -9.0f);
    // One paint before timing warms the store's decode and scaled caches, so the loop measures
    // steady live frames.
    meter.paintEntireComponent (g, false);
    int frame = 0;
    for (auto _ : state)
    {
        // The swing climbs by 0.5 and wraps every 40 frames, from 0 to 19.5, so the targets sweep
        // from -20 to -0.5 and from -14 to 5.5.
        const float swing = (float) (frame++ % 40) * 0.5f;
        meter.setTargets (HeatMeter::Mode::live, -20.0f + swing, -14.0f + swing);
        // A tick before each paint advances the shown levels toward the new targets, so no two
        // painted frames are the same.
        meter.tick (16.7f);
        meter.paintEntireComponent (g, false);
    }
    // Reading a pixel keeps the image in use, so the painting cannot be dropped as dead work.
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}

// The dial with its face cached: one image draw, the ticks and the texts.
void indexDialWarm (benchmark::State& state)
{
    vesk::ui::art::Store::replaceInstance (controlArt());
    const auto scale = (float) state.range (0);
    // The processor supplies the parameter tree that holds the dial's parameter id.
    VeskAudioProcessor processor;
    Window window;
    IndexDial::Spec spec;
    spec.paramId = "drvType";
    spec.label = "Type";
    spec.dial = { 884, 188, 56, 56 };
    // The six word rectangles, the six angles and the six notes go together, one per position; the
    // angles run from 30 to 150 in steps of 24 degrees.
    spec.wordRects = { { 949, 158, 60, 16 }, { 967, 174, 60, 16 }, { 977, 196, 60, 16 },
                       { 977, 220, 60, 16 }, { 967, 242, 60, 16 }, { 949, 258, 60, 16 } };
    spec.angles = { 30.0f, 54.0f, 78.0f, 102.0f, 126.0f, 150.0f };
    spec.labelRect = { 884, 250, 56, 14 };
    spec.tickInner = 33.0f;
    spec.tickOuter = 42.0f;
    spec.notes = { "Smooth", "Warm", "Tight", "Folds", "Pulse", "Even" };
    spec.noteRect = { 856, 282, 192, 14 };
    IndexDial dial (processor.parameterTree, spec);
    place (window, dial);
    auto image = target (dial, scale);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    // The first paint builds and caches the dial's face, so every timed paint uses the warm face.
    dial.paintEntireComponent (g, false);
    for (auto _ : state)
        dial.paintEntireComponent (g, false);
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}
} // namespace

// Argument: the display scale.
BENCHMARK (heatMeterLiveFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (indexDialWarm)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
