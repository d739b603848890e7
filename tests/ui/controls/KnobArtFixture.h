// A tiny art set for the knob, drawn here: five-frame filmstrips whose frames differ in red, lens
// lights in separate quadrants (idle top-left, lit bottom-right), a plain groove and a ring light map
// that is a white annulus.
#pragma once

#include "ui/art/ArtTestSupport.h"
#include "ui/art/Store.h"

#include <cmath>

namespace vesk::test
{
constexpr int fixtureFrames = 5;

inline juce::Colour fixtureFrameColour (int frame) { return juce::Colour ((juce::uint8) (10 + 40 * frame), 0, 0); }

// Opaque black with white where `white` says, at pixel centres.
template <typename Inside> juce::Image fixtureMap (int size, Inside white)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixelAt (x, y,
                              white ((float) x + 0.5f, (float) y + 0.5f) ? juce::Colours::white : juce::Colours::black);
    return image;
}

// The knob art at twice the design size: frames 40 design pixels wide whose face is 32 wide; a groove
// of 60 around a 40-wide knob (margin 10); the ring between radius 25 and 28 of the groove.
inline art::MemoryArt knobArt()
{
    art::MemoryArt a;
    a.addText ("contracts.json", R"({
        "knob_small": { "frames": 5, "content_frac": 0.8 },
        "knob_macro": { "frames": 5, "content_frac": 0.8 },
        "groove_40": { "size_1x": [60, 60], "margin1xPx": 10 }
    })");
    const auto topLeft = fixtureMap (80, [] (float x, float y) { return x >= 8 && x < 32 && y >= 8 && y < 32; });
    const auto bottomRight = fixtureMap (80, [] (float x, float y) { return x >= 48 && x < 72 && y >= 48 && y < 72; });
    for (const char* base : { "knob_small", "knob_macro" })
    {
        for (int i = 0; i < fixtureFrames; ++i)
        {
            const auto frame = vesk::ui::art::Store::frameName (base, i);
            a.add (frame + ".png", art::pngOf (art::filled (80, 80, fixtureFrameColour (i))));
            a.add (vesk::ui::art::Store::frameName (juce::String (base) + "_lensidle", i) + ".png",
                   art::pngOf (topLeft));
            a.add (vesk::ui::art::Store::frameName (juce::String (base) + "_lens", i) + ".png",
                   art::pngOf (bottomRight));
        }
    }
    const auto ring = fixtureMap (120,
                                  [] (float x, float y)
                                  {
                                      const float r = std::hypot (x - 60.0f, y - 60.0f);
                                      return r >= 50.0f && r <= 56.0f;
                                  });
    for (const char* groove : { "groove_40", "groove_40_bi" })
    {
        a.add (juce::String (groove) + ".png", art::pngOf (art::filled (120, 120, juce::Colour (0xff101010))));
        a.add (juce::String (groove) + "_ring.png", art::pngOf (ring));
    }
    return a;
}
} // namespace vesk::test
