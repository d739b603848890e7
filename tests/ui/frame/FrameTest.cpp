// The window frame: child layout at the editor's widths, slot placement for each kind of page and the
// library overlay, the chassis image (built once per size and pixel scale, with and without art), the chassis
// under a child, and pictures of the whole frame.
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;
using vesk::ui::frame::layout;
using vesk::ui::frame::scaled;

struct Page : vesk::ui::frame::PagePlate
{
    bool full = false, legacy = false;
    bool fullDeck() const override { return full; }
    bool isLegacy() const override { return legacy; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0x30ffffff)); }
};

struct Lens : vesk::ui::frame::WindowSlot
{
    void setPage (vesk::ui::frame::PageId, bool) override {}
    bool tick (float) override { return false; }
    void repaintMoving() override {}
    void finishWakeNow() override {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0x20ffffff)); }
};

using Frame = FrameTest;

TEST_F (Frame, LaysOutItsPartsFromTheTableAtEveryWidth)
{
    FrameRig rig;
    for (int width : { 1120, 1280, 1920 })
    {
        SCOPED_TRACE (width);
        rig.setWidth (width);
        const float s = (float) width / 1280.0f;
        auto& f = rig.frame;
        EXPECT_FLOAT_EQ (f.scale, s);
        EXPECT_EQ (f.header.getBounds(), scaled (layout().header, s));
        EXPECT_EQ (f.rail.getBounds(), scaled (layout().rail, s));
        EXPECT_EQ (f.sill.getBounds(), scaled (layout().sill, s));
        EXPECT_EQ (f.macroRow.getBounds(), scaled (layout().macroRow, s));
        EXPECT_EQ (f.octaveCheek.getBounds(), scaled (layout().octaveCheek, s));
        EXPECT_EQ (f.outCheek.getBounds(), scaled (layout().outCheek, s));
        EXPECT_EQ (f.keyBed.getBounds(), scaled ({ 136, 720, 1008, 140 }, s));
        // The three parts of the key band meet without gaps.
        EXPECT_EQ (f.octaveCheek.getRight(), f.keyBed.getX());
        EXPECT_EQ (f.keyBed.getRight(), f.outCheek.getX());
    }
}

TEST_F (Frame, PlacesPageLensAndOverlayForEachKindOfPage)
{
    FrameRig rig;
    Page plain, play, legacy;
    play.full = true;
    legacy.legacy = true;
    Lens lens;
    juce::Component overlay;
    auto& f = rig.frame;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &lens, &plain, &play, &legacy, &overlay })
        f.addAndMakeVisible (c);
    f.lensWindow = &lens;
    f.overlay = &overlay;
    for (int width : { 1120, 1920 })
    {
        SCOPED_TRACE (width);
        rig.setWidth (width);
        const float s = (float) width / 1280.0f;

        f.page = &plain;
        f.placeSlots();
        EXPECT_EQ (plain.getBounds(), scaled ({ 648, 104, 608, 384 }, s));
        EXPECT_TRUE (lens.isVisible() && f.sill.isVisible() && f.macroRow.isVisible());
        EXPECT_EQ (lens.getBounds(), scaled (layout().lens, s));

        f.page = &play;
        f.placeSlots();
        EXPECT_FALSE (lens.isVisible() || f.sill.isVisible() || f.macroRow.isVisible());

        f.page = &legacy;
        f.placeSlots();
        EXPECT_EQ (legacy.getBounds(), scaled (layout().legacyPlate, s));
        EXPECT_EQ (lens.getBounds(), scaled (layout().legacyLens, s));
        EXPECT_TRUE (lens.isVisible());

        f.overlayShown = true;
        f.placeSlots();
        EXPECT_FALSE (lens.isVisible() || f.sill.isVisible() || f.macroRow.isVisible());
        EXPECT_EQ (overlay.getBounds(), scaled (layout().body, s));
        f.overlayShown = false;
    }
}

TEST_F (Frame, PlaceholderChassisHasItsSeamsAndDivider)
{
    FrameRig rig;
    const auto image = paintComponent (rig.frame);
    const auto satin = vesk::theme::satin, dark = vesk::theme::seamDark, lit = vesk::theme::seamCatch;
    for (auto [row, colour] : { std::pair { 47, dark },
                                { 48, lit },
                                { 95, dark },
                                { 96, lit },
                                { 719, dark },
                                { 720, lit },
                                { 494, dark },
                                { 495, lit } })
    {
        SCOPED_TRACE (row);
        // Probed where no part paints: left of the divider only for the seams, on it for the divider.
        const int x = row == 494 || row == 495 ? 650 : 1270;
        EXPECT_EQ (pixel (image, x, row), colour);
    }
    EXPECT_EQ (pixel (image, 1270, 300), satin);
    // The divider runs from 648 to 1256 only.
    EXPECT_EQ (pixel (image, 647, 494), satin);
    EXPECT_EQ (pixel (image, 1255, 494), dark);
    EXPECT_EQ (pixel (image, 1256, 494), satin);
}

// The divider parts the page plate from the sill: it must not run across the full-deck page nor across the
// library overlay, which stands on the chassis too.
TEST_F (Frame, DividerShowsOnlyBetweenPlateAndSill)
{
    struct Overlay : juce::Component
    {
        void paint (juce::Graphics& g) override { vesk::ui::frame::chassis::paintUnder (g, *this); }
    };
    FrameRig rig;
    Page plain, play;
    play.full = true;
    Overlay overlay;
    auto& f = rig.frame;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &plain, &play, &overlay })
        f.addChildComponent (c);
    f.overlay = &overlay;
    const auto satin = vesk::theme::satin, dark = vesk::theme::seamDark;
    const auto show = [&] (Page& page, bool overlayShown)
    {
        plain.setVisible (&page == &plain);
        play.setVisible (&page == &play);
        overlay.setVisible (overlayShown);
        f.page = &page;
        f.overlayShown = overlayShown;
        f.placeSlots();
        return paintComponent (f);
    };
    EXPECT_EQ (pixel (show (plain, false), 650, 494), dark);
    EXPECT_EQ (pixel (show (play, false), 650, 494), satin);
    EXPECT_EQ (pixel (show (plain, true), 650, 494), satin);
    EXPECT_EQ (pixel (show (plain, false), 650, 495), vesk::theme::seamCatch);
}

TEST_F (Frame, ChassisIsBuiltOncePerSizeAndPixelScale)
{
    FrameRig rig;
    const auto first = rig.frame.ensureChassis (1.0f);
    EXPECT_EQ (first.getWidth(), 1280);
    paintComponent (rig.frame);
    EXPECT_TRUE (rig.frame.ensureChassis (1.0f) == first); // the same pixels, not a copy

    const auto twice = rig.frame.ensureChassis (2.0f);
    EXPECT_EQ (twice.getWidth(), 2560);
    EXPECT_EQ (twice.getHeight(), 1720);
    // A pixel scale below 1, or not a number, is taken as 1.
    for (float odd : { 0.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        const auto image = paintAt (odd, 1280, 860, [&] (juce::Graphics& g) { rig.frame.paintChassisInto (g); });
        juce::ignoreUnused (image);
        EXPECT_EQ (rig.frame.ensureChassis (1.0f).getWidth(), 1280);
    }
    rig.setWidth (1120);
    EXPECT_EQ (rig.frame.ensureChassis (1.0f).getWidth(), 1120);
}

TEST_F (Frame, DrawsTheChassisArtAtDevicePixels)
{
    useFrameArt();
    FrameRig rig;
    const auto image = paintComponent (rig.frame, 2.0f);
    EXPECT_EQ (image.getWidth(), 2560);
    EXPECT_TRUE (near (image.getPixelAt (2540, 600), fixture::chassis));
    // With the art, no placeholder seams or divider are drawn.
    EXPECT_TRUE (near (image.getPixelAt (2540, 2 * 47), fixture::chassis));
    EXPECT_TRUE (near (image.getPixelAt (1400, 2 * 494), fixture::chassis));
}

TEST_F (Frame, ChildrenGetTheChassisBeneathThem)
{
    useFrameArt();
    FrameRig rig;
    juce::Component probe;
    rig.frame.sill.addAndMakeVisible (probe);
    probe.setBounds (10, 10, 20, 20);
    const auto under =
        paintAt (1.0f, 20, 20, [&] (juce::Graphics& g) { vesk::ui::frame::chassis::paintUnder (g, probe); });
    EXPECT_TRUE (near (under.getPixelAt (5, 5), fixture::chassis));

    useNoArt();
    juce::Component parent, orphan;
    parent.addAndMakeVisible (orphan);
    orphan.setBounds (0, 0, 10, 10);
    const auto alone =
        paintAt (1.0f, 10, 10, [&] (juce::Graphics& g) { vesk::ui::frame::chassis::paintUnder (g, orphan); });
    EXPECT_EQ (alone.getPixelAt (3, 3), vesk::theme::satin);
}

// Pictures of the whole frame on the plate page, with and without art, at the three widths. Also checks that
// every part drew something where it should.
TEST_F (Frame, PicturesAtThreeWidthsWithAndWithoutArt)
{
    for (bool withArt : { false, true })
        for (int width : { 1120, 1280, 1920 })
        {
            SCOPED_TRACE (juce::String (width) + (withArt ? " with art" : " without art"));
            if (withArt)
                useFrameArt();
            else
                useNoArt();
            FrameRig rig (width);
            Page plate;
            Lens lens;
            rig.frame.addAndMakeVisible (lens);
            rig.frame.addAndMakeVisible (plate);
            rig.frame.lensWindow = &lens;
            rig.frame.page = &plate;
            rig.frame.placeSlots();
            rig.frame.header.title.name = "Slow Pour";
            rig.frame.header.title.subLine = "Pad " + juce::String::charToString (0xb7) + " Factory";
            rig.frame.rail.current = 1;
            const auto image = paintComponent (rig.frame);
            savePng (image, "frame-" + juce::String (width) + (withArt ? "-art" : "-plain"));

            const float s = (float) width / 1280.0f;
            const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * s), (int) (y * s)); };
            // The sill's Chord Glide key, the macro knobs and the octave chevrons are drawn on the chassis.
            EXPECT_NE (at (930.0f, 520.0f), at (1270.0f, 300.0f));
            EXPECT_NE (at (724.0f, 632.0f), at (1270.0f, 300.0f));
            // The keys: white keys are light, with art or without.
            EXPECT_GT (at (150.0f, 800.0f).getBrightness(), 0.6f);
        }
}
} // namespace
