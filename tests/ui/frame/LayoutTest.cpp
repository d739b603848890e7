// The design table, the scaling rule (edges rounded half to even) at the editor's widths, and the page
// and window-slot defaults.
#include "ui/frame/Layout.h"
#include "ui/frame/PagePlate.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using vesk::ui::frame::Layout;
using vesk::ui::frame::layout;
using vesk::ui::frame::scaled;

// Pairs each rectangle of the table with its name, so the scaling test can loop over all 54 and
// report a failing rectangle by name; a rectangle added to the Layout must be added here too, or
// the count check below fails.
std::vector<std::pair<const char*, juce::Rectangle<int>>> everyRectangle (const Layout& t)
{
    return { { "header", t.header },
             { "rail", t.rail },
             { "body", t.body },
             { "keyBand", t.keyBand },
             { "logo", t.logo },
             { "separator", t.separator },
             { "productWord", t.productWord },
             { "rocker", t.rocker },
             { "title", t.title },
             { "subLine", t.subLine },
             { "saveKey", t.saveKey },
             { "tuningTag", t.tuningTag },
             { "libraryKey", t.libraryKey },
             { "noticeSlot", t.noticeSlot },
             { "noticeDot", t.noticeDot },
             { "noticeLabel", t.noticeLabel },
             { "optionsKey", t.optionsKey },
             { "lens", t.lens },
             { "lensInner", t.lensInner },
             { "plate", t.plate },
             { "plateCorner", t.plateCorner },
             { "divider", t.divider },
             { "upperDeck", t.upperDeck },
             { "lowerDeck", t.lowerDeck },
             { "lowerDeckHead", t.lowerDeckHead },
             { "sill", t.sill },
             { "macroRow", t.macroRow },
             { "legacyPlate", t.legacyPlate },
             { "legacyLens", t.legacyLens },
             { "sillModeSlot", t.sillModeSlot },
             { "sillModeWords", t.sillModeWords },
             { "sillChordGlideKey", t.sillChordGlideKey },
             { "sillChordGlideCaption", t.sillChordGlideCaption },
             { "sillCleanLegatoKey", t.sillCleanLegatoKey },
             { "sillCleanLegatoCaption", t.sillCleanLegatoCaption },
             { "sillGlideWell", t.sillGlideWell },
             { "sillGlideKnob", t.sillGlideKnob },
             { "sillGlideValue", t.sillGlideValue },
             { "sillGlideCaption", t.sillGlideCaption },
             { "sillGlideCurve", t.sillGlideCurve },
             { "keyMouthRail", t.keyMouthRail },
             { "keys", t.keys },
             { "keyMarkStrip", t.keyMarkStrip },
             { "octaveCheek", t.octaveCheek },
             { "octaveCaption", t.octaveCaption },
             { "octaveRange", t.octaveRange },
             { "octaveDown", t.octaveDown },
             { "octaveUp", t.octaveUp },
             { "outCheek", t.outCheek },
             { "outKnob", t.outKnob },
             { "outMeterLeft", t.outMeterLeft },
             { "outMeterRight", t.outMeterRight },
             { "outValue", t.outValue },
             { "outCaption", t.outCaption } };
}

// design × width / 1280 rounded half to even, in integers: an independent statement of the rule for widths
// whose scale is exact in single precision.
int exactEdge (int design, int width)
{
    // The product is formed in 64-bit integers, so the quotient and remainder are exact and no
    // float rounding enters the reference value.
    const long long numerator = (long long) design * width;
    long long q = numerator / 1280;
    // Doubling the remainder compares the fraction with one half without dividing: above 1280 is
    // more than half, exactly 1280 is a tie.
    const long long twiceRemainder = 2 * (numerator % 1280);
    // A tie rounds to the even neighbour. For example, the separator's left edge 132 at width 1120
    // gives 147840 / 1280 = 115 remainder 640; twice 640 is 1280, a tie, and 115 is odd, so the
    // edge becomes 116.
    if (twiceRemainder > 1280 || (twiceRemainder == 1280 && q % 2 != 0))
        ++q;
    return (int) q;
}

TEST (Layout, TableHoldsItsFiftyFourRectanglesAndTheirRelations)
{
    const auto& t = layout();
    // layout() hands back the same table on every call, not a fresh copy.
    EXPECT_EQ (&t, &layout());
    EXPECT_EQ (everyRectangle (t).size(), 54u);
    EXPECT_EQ (t.header.getBottom(), t.rail.getY());
    EXPECT_EQ (t.rail.getBottom(), t.body.getY());
    EXPECT_EQ (t.body.getBottom(), t.keyBand.getY());
    EXPECT_EQ (t.keyBand.getBottom(), 860);
    // railLastRow is the last pixel row inside the rail, one above its exclusive bottom edge.
    EXPECT_EQ (t.railLastRow + 1, t.rail.getBottom());
    EXPECT_EQ (t.lens.getX(), 24);
    EXPECT_EQ (t.plate.getRight(), 1256);
    // The octave cheek, the keys and the output cheek abut with no gap between them.
    EXPECT_EQ (t.octaveCheek.getRight(), t.keys.getX());
    EXPECT_EQ (t.keys.getRight(), t.outCheek.getX());
    EXPECT_EQ (t.noticeDot.getCentreY(), t.noticeSlot.getCentreY());
    EXPECT_EQ (t.noticeLabel.getX() - t.noticeSlot.getX(), 14);
}

TEST (Layout, ScalesEveryRectangleAtTheThreeWidths)
{
    for (int width : { 1120, 1280, 1920 })
    {
        // 1120, 1280 and 1920 give scales of 0.875, 1.0 and 1.5, which are exact in single
        // precision, so exactEdge can serve as the reference.
        const float s = (float) width / 1280.0f;
        for (const auto& [name, design] : everyRectangle (layout()))
        {
            SCOPED_TRACE (juce::String (name) + " at " + juce::String (width));
            const auto r = scaled (design, s);
            const int x = exactEdge (design.getX(), width);
            const int y = exactEdge (design.getY(), width);
            EXPECT_EQ (r.getX(), x);
            EXPECT_EQ (r.getY(), y);
            // The size is taken from the rounded far edge less the rounded near edge, not from the
            // design size times the scale. This keeps rectangles that share an edge in the design
            // sharing it after scaling, and the size is raised to one pixel when it would round to
            // nothing.
            EXPECT_EQ (r.getWidth(), std::max (1, exactEdge (design.getRight(), width) - x));
            EXPECT_EQ (r.getHeight(), std::max (1, exactEdge (design.getBottom(), width) - y));
            if (width == 1280)
            {
                // At the design width the scale is one, so each rectangle must come back
                // unchanged.
                EXPECT_EQ (r, design);
            }
        }
    }
}

TEST (Layout, EdgesRoundHalvesToTheEvenNeighbour)
{
    // At the smallest width the separator's left edge is 115.5 and its right edge 116.375: both 116, and the
    // empty width is raised to one pixel.
    EXPECT_EQ (scaled (layout().separator, 0.875f), juce::Rectangle<int> (116, 12, 1, 18));
    // 116.5 also goes to 116, and 117.5 to 118.
    EXPECT_EQ (scaled ({ 233, 235, 10, 10 }, 0.5f).getPosition(), juce::Point<int> (116, 118));
    // A design rectangle of zero width stays zero wide.
    EXPECT_EQ (scaled ({ 132, 14, 0, 20 }, 0.875f).getWidth(), 0);
    // At 1.5 the 1-pixel separator covers 198..199.5, which rounds to two pixels.
    EXPECT_EQ (scaled (layout().separator, 1.5f), juce::Rectangle<int> (198, 21, 2, 30));
}

// scaledWithin scales a child relative to its parent's design origin. Moved by the scaled parent's
// origin, the child must land on the same pixels as scaling it directly, so no one-pixel seams
// open between a parent and its children.
TEST (Layout, ChildrenShareTheParentsPixelGrid)
{
    const auto& t = layout();
    for (float s : { 0.875f, 1.0f, 1.2f, 1.5f })
    {
        SCOPED_TRACE (s);
        const auto sill = scaled (t.sill, s);
        const auto key = vesk::ui::frame::scaledWithin (t.sillChordGlideKey, s, t.sill.getPosition());
        EXPECT_EQ (key.translated (sill.getX(), sill.getY()), scaled (t.sillChordGlideKey, s));
    }
    // At scale one the result is simply the design rectangle less the sill's position.
    EXPECT_EQ (vesk::ui::frame::scaledWithin (t.sillCleanLegatoKey, 1.0f, t.sill.getPosition()),
               juce::Rectangle<int> (376, 18, 112, 28));
}

TEST (Layout, ScaleOfAWidthThatGivesNoScaleIsOne)
{
    // The scale is width / 1280: 1120 gives 0.875. Zero, negative and NaN widths fall back to 1.
    EXPECT_FLOAT_EQ (vesk::ui::frame::scaleForWidth (1120.0f), 0.875f);
    EXPECT_FLOAT_EQ (vesk::ui::frame::scaleForWidth (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (vesk::ui::frame::scaleForWidth (-5.0f), 1.0f);
    EXPECT_FLOAT_EQ (vesk::ui::frame::scaleForWidth (std::numeric_limits<float>::quiet_NaN()), 1.0f);

    juce::Component parent, child;
    // 1920 / 1280 = 1.5, and the height matches 860 × 1.5 = 1290.
    parent.setSize (1920, 1290);
    parent.addChildComponent (child);
    EXPECT_FLOAT_EQ (vesk::ui::frame::scaleFromParent (child), 1.5f);
    // With no parent, the width falls back to the primary display's full width, or to 1280 when no
    // display is known.
    juce::Component alone;
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    EXPECT_FLOAT_EQ (vesk::ui::frame::widthForScale (alone),
                     display != nullptr ? (float) display->totalArea.getWidth() : 1280.0f);
}

TEST (Layout, PageNamesClampTheirId)
{
    using vesk::ui::frame::PageId;
    EXPECT_EQ (vesk::ui::frame::pageName (PageId::play), "Play");
    EXPECT_EQ (vesk::ui::frame::pageName (PageId::motion), "Motion");
    // Ids out of range clamp to the nearer end: 9 reads as the last page, Motion, and -3 as the
    // first, Play.
    EXPECT_EQ (vesk::ui::frame::pageName ((PageId) 9), "Motion");
    EXPECT_EQ (vesk::ui::frame::pageName ((PageId) -3), "Play");
    EXPECT_EQ (vesk::ui::frame::pageFromIndex (5), PageId::effects);
}

// Overrides nothing, so it shows PagePlate's defaults.
struct PlainPage : vesk::ui::frame::PagePlate
{
};

// Overrides only isLegacy, to show that this alone moves the page to the legacy plate.
struct LegacyPage : vesk::ui::frame::PagePlate
{
    bool isLegacy() const override { return true; }
};

TEST (Layout, APageThatOverridesNothingTakesThePlate)
{
    PlainPage page;
    EXPECT_FALSE (page.isLegacy());
    EXPECT_FALSE (page.fullDeck());
    EXPECT_EQ (page.plateRect (layout()), layout().plate);
    EXPECT_FALSE (page.tick (16.7f));
    EXPECT_EQ (page.glassContent(), nullptr);
    EXPECT_EQ (LegacyPage().plateRect (layout()), layout().legacyPlate);
}
} // namespace
