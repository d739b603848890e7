// What the frame's painting tests share: an art set drawn here with every piece the frame asks for, a fixture
// that keeps the machine's art and fonts out, painting into images and looking at them.
#pragma once

#include "processor/VeskAudioProcessor.h"
#include "toolkit/ToolkitTestSupport.h"
#include "ui/art/ArtTestSupport.h"
#include "ui/art/Store.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vesk::test
{
// Fixture colours: every art piece is one flat colour, so a probe says which piece lies under a pixel.
namespace fixture
{
const juce::Colour chassis (0xff2a3a4a);
const juce::Colour groove (0xff101418);
const juce::Colour knobFrame (0xff7a5a3a);
const juce::Colour keyUp (0xff9aa0a8);
const juce::Colour keyDown (0xff6a4a4a);
const juce::Colour slot (0xff0c0e10);
const juce::Colour dimple (0xff404448);
const juce::Colour thumb (0xffb0b4b8);
const juce::Colour pin (0xff303030);
const juce::Colour whiteUp (0xffd8d4cc);
const juce::Colour whiteDown (0xffb8a898);
const juce::Colour blackUp (0xff1c1e22);
const juce::Colour blackDown (0xff3c2a2a);
const juce::Colour rail (0xff181a1e);
} // namespace fixture

// The frame's art set at twice the design size: flat pieces, white light maps.
inline art::MemoryArt frameArt()
{
    art::MemoryArt a;
    a.addText ("contracts.json", R"({
        "chassis_static": { "size_1x": [1280, 860] },
        "knob_small": { "frames": 5, "content_frac": 0.8 },
        "knob_macro": { "frames": 5, "content_frac": 0.8 },
        "knob_secondary": { "frames": 5, "content_frac": 0.8 },
        "groove_54": { "size_1x": [64, 64], "margin1xPx": 5 },
        "groove_96": { "size_1x": [106, 106], "margin1xPx": 5 },
        "pin8": { "size_1x": [12, 12], "margin1xPx": 2 },
        "slot": { "margin1xPx": 4 },
        "thumb_14x22": { "size_1x": [18, 26], "margin1xPx": 2 }
    })");
    const auto add = [&a] (const juce::String& name, int w, int h, juce::Colour c)
    { a.add (name + ".png", art::solidPng (w, h, c)); };
    add ("chassis_static", 320, 215, fixture::chassis);
    for (const char* strip : { "knob_small", "knob_macro", "knob_secondary" })
        for (int i = 0; i < 5; ++i)
        {
            add (vesk::ui::art::Store::frameName (strip, i), 80, 80, fixture::knobFrame.brighter (0.1f * (float) i));
            add (vesk::ui::art::Store::frameName (juce::String (strip) + "_lensidle", i), 80, 80,
                 juce::Colour (0xff202020));
        }
    add ("groove_54", 128, 128, fixture::groove);
    add ("groove_96", 212, 212, fixture::groove);
    add ("pin8", 24, 24, fixture::pin);
    add ("pin8_lit", 24, 24, juce::Colours::white);
    for (const char* key : { "switch32", "switch28" })
    {
        for (const char* part : { "left", "mid", "right" })
        {
            add (juce::String (key) + "_" + part + "_up", 24, 64, fixture::keyUp);
            add (juce::String (key) + "_" + part + "_down", 24, 64, fixture::keyDown);
        }
        add (juce::String (key) + "_slit_lit", 24, 64, juce::Colours::white);
        add (juce::String (key) + "_slit_lit_up", 24, 64, juce::Colours::white);
    }
    for (const char* part : { "left", "mid", "right" })
        add (juce::String ("slot_") + part, 16, 32, fixture::slot);
    add ("slot_dimple", 8, 8, fixture::dimple);
    add ("thumb_14x22", 36, 52, fixture::thumb);
    for (const char* shape : { "cf", "eb", "dga", "topc" })
    {
        add (juce::String ("key_white_") + shape + "_up", 56, 224, fixture::whiteUp);
        add (juce::String ("key_white_") + shape + "_down", 56, 224, fixture::whiteDown);
        add (juce::String ("key_glow_white_") + shape + "_up", 56, 224, juce::Colours::white);
        add (juce::String ("key_glow_white_") + shape + "_down", 56, 224, juce::Colours::white);
    }
    add ("key_black_up", 32, 136, fixture::blackUp);
    add ("key_black_down", 32, 136, fixture::blackDown);
    add ("key_glow_black_up", 32, 136, juce::Colours::white);
    add ("key_glow_black_down", 32, 136, juce::Colours::white);
    add ("mouth_tile_lit", 128, 96, juce::Colours::white);
    add ("mouth_rail_dark", 64, 16, fixture::rail);
    return a;
}

// Sets a parameter to a plain value as a host would.
inline void setParameter (VeskAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.parameterTree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

inline void useNoArt() { vesk::ui::art::Store::replaceInstance (art::MemoryArt().store()); }
inline void useFrameArt() { vesk::ui::art::Store::replaceInstance (frameArt().store()); }

// Every frame test starts without art and without product fonts, so the machine's own never show; a test
// that wants the art set installs it.
struct FrameTest : testing::Test
{
    FrameTest()
    {
        useNoArt();
        vesk::ui::type::Faces::replaceInstance (
            std::make_unique<vesk::ui::type::Faces> ([] (const char*) { return juce::MemoryBlock(); }));
    }
    ~FrameTest() override
    {
        useNoArt();
        vesk::ui::type::Faces::replaceInstance (nullptr);
    }
};

// A component and its children painted into an image at a pixel scale.
inline juce::Image paintComponent (juce::Component& c, float scale = 1.0f)
{
    return paintAt (scale, c.getWidth(), c.getHeight(),
                    [&c] (juce::Graphics& g) { c.paintEntireComponent (g, false); });
}

// A pixel of an image painted at scale 1, as opaque ARGB.
inline juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Writes a PNG of an image into the folder VESK_FRAME_PNG_DIR names, for looking at what a test paints.
inline void savePng (const juce::Image& image, const juce::String& name)
{
    const auto* folder = std::getenv ("VESK_FRAME_PNG_DIR");
    if (folder == nullptr || *folder == 0)
        return;
    const auto file = juce::File (juce::String::fromUTF8 (folder)).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace vesk::test
