// The Motion page's three views and its shape view painted into images at scale 1 and 2, with the art set and
// without art.
#include "PagesTestSupport.h"
#include "ui/pages/MotionPage.h"

namespace
{
using namespace vesk::test;
using vesk::ui::pages::MotionPage;
using MotionPaint = FrameTest;

// The page's area of the window painted through the frame, at a pixel scale; probes take design pixels.
struct Painted
{
    Painted (PageRig<MotionPage>& rig, float scale)
        : s (scale)
        , image (paintComponent (rig.frameRig.frame, scale))
    {
    }
    juce::Colour at (int x, int y) const
    {
        return image.getPixelAt (juce::roundToInt ((float) x * s), juce::roundToInt ((float) y * s));
    }
    // The brightest pixel of a design rectangle: text leaves some bright pixels behind.
    float brightest (juce::Rectangle<int> design) const
    {
        auto best = 0.0f;
        const auto r = (design.toFloat() * s).getSmallestIntegerContainer();
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                best = std::max (best, image.getPixelAt (x, y).getBrightness());
        return best;
    }
    float s;
    juce::Image image;
};

bool nearKnobArt (juce::Colour c)
{
    for (int i = 0; i < 5; ++i)
        if (near (c, fixture::knobFrame.brighter (0.1f * (float) i), 12))
            return true;
    return false;
}
} // namespace

TEST_F (MotionPaint, EveryViewWithAndWithoutArt)
{
    for (const bool withArt : { false, true })
    {
        if (withArt)
            useFrameArt();
        else
            useNoArt();
        PageRig<MotionPage> rig;
        auto& p = rig.processor();
        setParameter (p, "env1Attack", 0.4f);
        setParameter (p, "lfo1Shape", 1.0f);
        p.setModRoute (0, "lfo1", "flt1Cutoff", 0.0f, true);
        p.setModRoute (3, "macro2", "osc1WtPos", 0.0f, true);
        setParameter (p, "mod1Depth", 0.5f);
        rig.page.pageShown();

        for (int view = 0; view < 3; ++view)
        {
            rig.page.setView (view);
            for (const float scale : { 1.0f, 2.0f })
            {
                SCOPED_TRACE (juce::String (withArt ? "art, " : "no art, ") + "view " + juce::String (view) +
                              ", scale " + juce::String (scale));
                const Painted painted (rig, scale);
                savePng (painted.image,
                         "motion-" + juce::String (view) + (withArt ? "-art-" : "-noart-") + juce::String (scale));
                const auto dark = painted.brightest ({ 960, 478, 40, 14 }); // bare plate below every view
                if (view == 0)
                {
                    // The caption, and the Attack knob drawn from its art or as a placeholder.
                    EXPECT_GT (painted.brightest ({ 648, 155, 150, 14 }), dark + 0.15f);
                    EXPECT_EQ (nearKnobArt (painted.at (724 - 44, 228)), withArt);
                }
                else if (view == 1)
                {
                    // The Shape dial's words and the hero Rate knob's value line.
                    EXPECT_GT (painted.brightest ({ 949, 174, 60, 16 }), dark + 0.15f);
                    EXPECT_GT (painted.brightest ({ 648, 352, 192, 32 }), dark + 0.15f);
                }
                else
                {
                    // The column heads, the slot numbers, the routed row's words and its Clear word; an empty
                    // row's placeholder is dimmer than a routed row's text.
                    EXPECT_GT (painted.brightest ({ 680, 140, 60, 14 }), dark + 0.1f);
                    EXPECT_GT (painted.brightest ({ 648, 172, 24, 16 }), dark + 0.1f);
                    EXPECT_GT (painted.brightest ({ 1200, 168, 56, 24 }), dark + 0.15f);
                    EXPECT_GT (painted.brightest ({ 680, 168, 120, 24 }), painted.brightest ({ 680, 208, 120, 24 }));
                    EXPECT_GT (painted.brightest ({ 1146, 172, 52, 16 }), dark + 0.15f);
                }
            }
        }
    }
}

TEST_F (MotionPaint, TheShapeViewGlowsOnItsPathInsideTheGlass)
{
    VeskAudioProcessor p;
    vesk::ui::glass::GlassShape view (p);
    view.setBounds (0, 0, 528, 528);
    for (const auto kind : { vesk::ui::glass::GlassShape::Kind::envelope, vesk::ui::glass::GlassShape::Kind::lfo })
    {
        view.setShape (kind, 1);
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (scale);
            const auto image = paintComponent (view, scale);
            savePng (image, juce::String ("shape-") +
                                (kind == vesk::ui::glass::GlassShape::Kind::lfo ? "lfo-" : "env-") +
                                juce::String (scale));
            // The line is drawn all along the path; the glass's corners stay clear.
            int lit = 0, probes = 0;
            const auto path = view.shapePath(); // the iterator only refers to it
            for (juce::PathFlatteningIterator it (path); it.next(); ++probes)
            {
                auto alpha = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        alpha = std::max (alpha, (int) image
                                                     .getPixelAt (juce::roundToInt (it.x1 * scale) + dx,
                                                                  juce::roundToInt (it.y1 * scale) + dy)
                                                     .getAlpha());
                lit += alpha > 100 ? 1 : 0;
            }
            EXPECT_EQ (lit, probes);
            EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
            // The baseline under the plot box.
            const auto base = image.getPixelAt (juce::roundToInt (264.0f * scale),
                                                juce::roundToInt (std::round (264.0f + 0.42f * 240.0f) * scale));
            EXPECT_GT (base.getAlpha(), 0);
        }
    }
}
