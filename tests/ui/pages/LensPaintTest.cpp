// The lens painted into images at scale 1 and 2, with and without its art, and the lens window's placement.
#include "LensTestSupport.h"
#include "ui/frame/PaintingTestSupport.h"
#include "ui/art/ArtDrawing.h"
#include "ui/pages/GlassWindow.h"

namespace
{
using namespace vesk::test;
using LensPaint = FrameTest;

const juce::Colour staticArt (0xff203040);
const juce::Colour reflectArt (0x80ffffff);

void useLensArt()
{
    art::MemoryArt a;
    a.addText ("contracts.json",
               R"({ "lens_static": { "size_1x": [528, 528] }, "lens_reflect": { "size_1x": [528, 528] } })");
    a.add ("lens_static.png", art::solidPng (264, 264, staticArt));
    a.add ("lens_reflect.png", art::solidPng (264, 264, reflectArt));
    vesk::ui::art::Store::replaceInstance (a.store());
}

struct Solid : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

// A lens with a held sound's picture in it.
struct LitLens
{
    LitLens()
    {
        lens.setBounds (0, 0, 528, 528);
        publishVoices (processor, { { 57 } });
        publishRing (processor, 100000, sine (220.0, 0.7f));
        for (int i = 0; i < 60; ++i)
            lens.tick (frameMs);
    }
    VeskAudioProcessor processor;
    vesk::ui::glass::LensView lens { processor };
};
} // namespace

TEST_F (LensPaint, WithoutArtDrawsAVectorGlassTheTraceTheSpectrumAndTheName)
{
    LitLens lit;
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = paintComponent (lit.lens, scale);
        savePng (image, "lens-noart-" + juce::String (scale));
        const auto at = [&] (int x, int y)
        { return image.getPixelAt (juce::roundToInt ((float) x * scale), juce::roundToInt ((float) y * scale)); };
        // Outside the glass: nothing.
        EXPECT_EQ (at (4, 4).getAlpha(), 0);
        // The glass: opaque and dark near its rim, lighter toward the upper left highlight.
        EXPECT_EQ (at (264, 60).getAlpha(), 255);
        EXPECT_GT (at (200, 150).getBrightness(), at (380, 420).getBrightness());
        // The spectrum glows red from the bottom under the tone's band.
        const auto x220 = juce::roundToInt (24.0f + (float) bandNearest (lit.lens, 220.0) * 480.0f / 131.0f);
        const auto low = at (x220, 480);
        EXPECT_GT (low.getRed(), low.getBlue() + 20);
        // The bright trace crosses the centre line at its middle.
        bool traceFound = false;
        for (int y = 264 - 100; y <= 264 + 100; ++y)
            traceFound = traceFound || at (264, y).getBrightness() > 0.7f;
        EXPECT_TRUE (traceFound);
    }
}

TEST_F (LensPaint, ArtGoesUnderAndOverTheContent)
{
    useLensArt();
    LitLens lit;
    Solid graph;
    const auto bare = paintComponent (lit.lens);
    savePng (bare, "lens-art");
    EXPECT_TRUE (near (bare.getPixelAt (4, 4), staticArt.interpolatedWith (juce::Colours::white, 128.0f / 255.0f), 8));

    lit.lens.setContent (&graph);
    const auto covered = paintComponent (lit.lens);
    // The content covers the glass; the reflection lies over it (white at half over black).
    EXPECT_TRUE (near (covered.getPixelAt (264, 264), juce::Colour (0xff808080), 8));
}

TEST_F (LensPaint, EmptyLensPaintsOnlyTheGlass)
{
    VeskAudioProcessor processor;
    vesk::ui::glass::LensView lens (processor);
    lens.setBounds (0, 0, 528, 528);
    lens.tick (frameMs);
    const auto image = paintComponent (lens);
    // The flat centre line of the settled trace and no spectrum: the bottom of the glass is its own colour.
    const auto bottom = image.getPixelAt (264, 490);
    EXPECT_LT (std::abs (bottom.getRed() - bottom.getBlue()), 8);
}

TEST_F (LensPaint, LensWindowCentresItsLensAtTheWindowScale)
{
    struct Row
    {
        int width;
        juce::Rectangle<int> lens;
    };
    for (const auto& row :
         { Row { 1280, { 40, 40, 528, 528 } }, Row { 1120, { 35, 35, 462, 462 } }, Row { 1920, { 60, 60, 792, 792 } } })
    {
        SCOPED_TRACE (row.width);
        VeskAudioProcessor processor;
        juce::Component parent;
        parent.setSize (row.width, row.width * 860 / 1280);
        vesk::ui::glass::GlassWindow window (processor);
        parent.addAndMakeVisible (window);
        window.setBounds (vesk::ui::frame::scaled ({ 24, 104, 608, 608 }, (float) row.width / 1280.0f));
        EXPECT_EQ (window.lens.getBounds(), row.lens);
    }

    VeskAudioProcessor processor;
    vesk::ui::glass::GlassWindow window (processor);
    window.setSize (608, 608);
    EXPECT_TRUE (window.tick (frameMs)); // the first tick settles the empty lens
    window.setPage (vesk::ui::frame::PageId::motion, true);
    EXPECT_FALSE (window.lens.isVisible());
    EXPECT_EQ (window.page, vesk::ui::frame::PageId::motion);
    publishRing (processor, 100000, sine (220.0, 0.5f));
    EXPECT_FALSE (window.tick (frameMs)); // a hidden lens is not ticked
    window.setPage (vesk::ui::frame::PageId::voice, false);
    EXPECT_TRUE (window.lens.isVisible());
    EXPECT_TRUE (window.tick (frameMs));
}

// The reflection is drawn only where it has any alpha; the picture must be the one an unclipped draw gives, at
// every display scale and lens size, or a rim of the highlight goes missing.
TEST_F (LensPaint, ClippedReflectionPaintsWhatTheWholeReflectionPaints)
{
    juce::Image reflection (juce::Image::ARGB, 264, 264, true);
    for (int y = 30; y < 110; ++y)
        for (int x = 40; x < 180; ++x)
            reflection.setPixelAt (x, y,
                                   juce::Colour ((juce::uint8) 255, 250, 240, (juce::uint8) ((x * 7 + y * 3) % 256)));
    art::MemoryArt a;
    a.addText ("contracts.json",
               R"({ "lens_static": { "size_1x": [528, 528] }, "lens_reflect": { "size_1x": [528, 528] } })");
    a.add ("lens_static.png", art::solidPng (264, 264, staticArt));
    a.add ("lens_reflect.png", art::pngOf (reflection));
    vesk::ui::art::Store::replaceInstance (a.store());

    VeskAudioProcessor processor;
    vesk::ui::glass::LensView lens { processor };
    for (const int size : { 528, 301 })
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String (size) + " at " + juce::String (scale));
            lens.setBounds (0, 0, size, size);
            const auto paintOver = [&] (const std::function<void (juce::Graphics&)>& reflect)
            {
                return paintAt (scale, size, size,
                                [&] (juce::Graphics& g)
                                {
                                    // A ground that differs at every pixel, so that any stray blend shows.
                                    for (int y = 0; y < size; y += 3)
                                    {
                                        g.setColour (
                                            juce::Colour::fromHSV ((float) y / (float) size, 0.6f, 0.5f, 1.0f));
                                        g.fillRect (0, y, size, 3);
                                    }
                                    reflect (g);
                                });
            };
            const auto clipped = paintOver ([&] (juce::Graphics& g) { lens.paintOverChildren (g); });
            const auto whole =
                paintOver ([&] (juce::Graphics& g)
                           { vesk::ui::art::drawInRect (g, "lens_reflect", lens.getLocalBounds().toFloat()); });
            int differing = 0;
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    differing += clipped.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0);
        }
}
