// The window the kit's controls are tested in: a host that arbitrates gestures and paints a known chassis at a
// chosen width, the real processor, art made in memory, and painting a control into an image.
#pragma once

#include "ControlsTestSupport.h"
#include "TestHost.h"
#include "support/ProcessorHarness.h"
#include "toolkit/ToolkitTestSupport.h"
#include "ui/art/ArtTestSupport.h"
#include "ui/art/Store.h"
#include "ui/controls/DesignGeometry.h"
#include "ui/frame/Chassis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vesk::test
{
/** The chassis every test window paints: a colour no control draws, so a probe can tell chassis from paint. */
const juce::Colour testChassis { 0xff203a30 };

/** The editor as far as the controls see it: it arbitrates gestures and is the chassis they scale against. */
class ControlWindow : public TestHost, public vesk::ui::frame::chassis::ChassisSource
{
public:
    explicit ControlWindow (int width = 1280) { setSize (width, juce::roundToInt ((float) width * 860.0f / 1280.0f)); }

    void paintChassisInto (juce::Graphics& g) override { g.fillAll (testChassis); }

    float scale() const { return (float) getWidth() / 1280.0f; }

    /** Adds a control and places it at its design bounds scaled to the window, as its owner does. */
    template <typename Control> Control& place (Control& control)
    {
        addAndMakeVisible (control);
        control.setBounds (vesk::ui::obj::design::scaled (control.bounds, scale()));
        return control;
    }
};

/** The widths a window can have: the smallest, the design and the largest. */
constexpr int windowWidths[] = { 1120, 1280, 1920 };

/** A store holding exactly the given art (none by default), for the life of the object: no test sees the
    artwork of the machine it runs on. */
class ScopedArt
{
public:
    ScopedArt()
    {
        vesk::ui::art::Store::replaceInstance (std::make_unique<vesk::ui::art::Store> (vesk::ui::art::ArtFiles {}));
    }
    explicit ScopedArt (const art::MemoryArt& files) { vesk::ui::art::Store::replaceInstance (files.store()); }
    ~ScopedArt()
    {
        vesk::ui::art::Store::replaceInstance (std::make_unique<vesk::ui::art::Store> (vesk::ui::art::ArtFiles {}));
    }
    ScopedArt (const ScopedArt&) = delete;
    ScopedArt& operator= (const ScopedArt&) = delete;
};

/** Grey level of the dial face's filmstrip frame `frame` in the test art: a probe tells which frame was drawn. */
inline juce::uint8 dialFrameGrey (int frame) { return (juce::uint8) (0x40 + 0x10 * frame); }
constexpr int dialFrames = 7;
const juce::Colour housingColour { 0xff2a2f3a };
/** Rows of the test slit mask in design pixels from the top of the meter's housing (the meter grown by 5). */
constexpr int inSlitTop = 9, inSlitBottom = 15, outSlitTop = 27, outSlitBottom = 33;

/** A small art set for the kit's controls, drawn at twice the design size: key margins, the dial's filmstrip
    with its two lens lights, and the heat meter's housing and slit mask. */
inline art::MemoryArt controlArt()
{
    art::MemoryArt files;
    files.addText ("contracts.json", R"({ "assets": {
        "switch32": { "size_1x": [64, 44], "margin1xPx": 6 },
        "switch28": { "size_1x": [60, 40], "margin1xPx": 8 },
        "knob_secondary": { "kind": "knob", "frames": 7, "frame1xPx": 40, "knobPx": 28 } } })");
    for (int frame = 0; frame < dialFrames; ++frame)
    {
        const auto grey = dialFrameGrey (frame);
        const auto name = vesk::ui::art::Store::frameName ("knob_secondary", frame);
        files.addPng (name + "_2x.png", 80, 80, juce::Colour (grey, grey, grey));
        files.addPng (vesk::ui::art::Store::frameName ("knob_secondary_lens", frame) + "_2x.png", 80, 80,
                      juce::Colours::white);
        files.addPng (vesk::ui::art::Store::frameName ("knob_secondary_lensidle", frame) + "_2x.png", 80, 80,
                      juce::Colour (0xff808080));
    }
    for (const char* part : { "left", "mid", "right" })
    {
        files.addPng (juce::String ("heat_housing_") + part + "_2x.png", 16, 84, housingColour);
        auto mask = art::filled (16, 84, juce::Colours::black);
        if (juce::String (part) == "mid")
        {
            mask.clear ({ 0, 2 * inSlitTop, 16, 2 * (inSlitBottom - inSlitTop) }, juce::Colours::white);
            mask.clear ({ 0, 2 * outSlitTop, 16, 2 * (outSlitBottom - outSlitTop) }, juce::Colours::white);
        }
        files.add (juce::String ("heat_slit_lit_") + part + "_2x.png", art::pngOf (mask));
    }
    return files;
}

/** The control as the screen shows it, at `pixelScale` physical pixels per window pixel. */
inline juce::Image snapshot (juce::Component& control, float pixelScale)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) control.getWidth() * pixelScale),
                       (int) std::ceil ((float) control.getHeight() * pixelScale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    control.paintEntireComponent (g, false);
    return image;
}

/** The pixel under a point in the control's own pixels of an image taken at `pixelScale`. */
inline juce::Colour pixelAt (const juce::Image& image, float pixelScale, float x, float y)
{
    return image.getPixelAt ((int) std::floor (x * pixelScale), (int) std::floor (y * pixelScale));
}

/** Red, green and blue within a tolerance; alpha is not compared (text edges are partly covered). */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

/** The brightest pixel of an area: where text or a light is, the colour it was drawn in. */
inline juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;
    float bestLevel = -1.0f;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const float level = c.getPerceivedBrightness() * c.getFloatAlpha();
            if (level > bestLevel)
            {
                bestLevel = level;
                best = c;
            }
        }
    return best;
}

/** A drag event: the pointer at `now`, the press it belongs to at `down`. */
inline juce::MouseEvent dragEvent (juce::Component& target, juce::Point<float> down, juce::Point<float> now,
                                   int mods = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Time time (2000);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now, juce::ModifierKeys (mods),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, time, down, juce::Time (1000), 1,
                             true);
}

/** A wheel event at a given time (milliseconds). */
inline juce::MouseEvent wheelAt (juce::Component& target, juce::int64 ms)
{
    return mouseEvent (target, {}, {}, juce::Time (ms));
}

inline juce::KeyPress keyPress (int code, juce::ModifierKeys mods = {}) { return juce::KeyPress (code, mods, 0); }

/** Writes a snapshot of a control for looking at, when CONTROLS_TEST_PNG_DIR names a folder. */
inline void saveIfAsked (juce::Component& control, const juce::String& name, float pixelScale = 2.0f)
{
    const auto* folder = std::getenv ("CONTROLS_TEST_PNG_DIR");
    if (folder == nullptr || *folder == 0)
        return;
    auto image = snapshot (control, pixelScale);
    juce::Image shown (juce::Image::RGB, image.getWidth() * 2, image.getHeight() * 2, true);
    {
        juce::Graphics g (shown);
        g.fillAll (juce::Colour (0xff3a3d42));
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform::scale (2.0f));
    }
    const auto file = juce::File (juce::String::fromUTF8 (folder)).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (shown, out);
}
} // namespace vesk::test

namespace vesk::test
{
/** The real processor, no art, and a log of what a host sees of its parameters. */
class ControlTest : public testing::Test
{
protected:
    ScopedArt noArt;
    ProcessorHarness harness;
    VeskAudioProcessor& processor = *harness.processor;
    juce::AudioProcessorValueTreeState& tree = processor.parameterTree;
    HostLog host { processor };
};
} // namespace vesk::test
