// The design table and the scaling rule.
#include "ui/frame/Layout.h"

#include <cmath>

namespace vesk::ui::frame
{
// Design values, traced through the stack: rail 48..96 so railLastRow 95 is its bottom row; key
// band 720..860 holds the mouth rail 722..730, keys 732..844 and mark strip 846..858, all 1008
// wide from 136 to 1144; the macro row's four 152-wide cells start at 648.
Layout::Layout()
    : header (0, 0, 1280, 48)
    , rail (0, 48, 1280, 48)
    , body (0, 96, 1280, 624)
    , keyBand (0, 720, 1280, 140)
    , logo (24, 14, 96, 20)
    , separator (132, 14, 1, 20)
    , productWord (144, 17, 48, 14)
    , rocker (228, 6, 24, 36)
    , title (264, 9, 312, 18)
    , subLine (264, 28, 312, 14)
    , saveKey (928, 8, 64, 32)
    , tuningTag (680, 17, 200, 14)
    , libraryKey (1000, 8, 96, 32)
    , noticeSlot (1112, 8, 104, 32)
    , noticeDot (1112, 20, 8, 8)
    , noticeLabel (1126, 17, 90, 16)
    , optionsKey (1224, 8, 32, 32)
    , railLastRow (95)
    , lens (24, 104, 608, 608)
    , lensInner (48, 128, 560, 560)
    , plate (648, 104, 608, 384)
    , plateCorner (1192, 104, 64, 32)
    , divider (648, 494, 608, 3)
    , upperDeck (640, 100, 624, 390)
    , lowerDeck (640, 501, 624, 213)
    , lowerDeckHead (648, 504, 608, 52)
    , sill (640, 488, 616, 76)
    , macroRow (648, 562, 608, 150)
    , spareValue (12)
    , legacyPlate (24, 104, 1232, 384)
    , legacyLens (24, 504, 608, 208)
    , sillModeSlot (648, 526, 192, 16)
    , sillModeWords (648, 504, 192, 14)
    , sillChordGlideKey (856, 504, 144, 32)
    , sillChordGlideCaption (856, 538, 144, 14)
    , sillCleanLegatoKey (1016, 506, 112, 28)
    , sillCleanLegatoCaption (1016, 538, 112, 14)
    , sillGlideWell (1140, 504, 54, 54)
    , sillGlideKnob (1147, 511, 40, 40)
    , sillGlideValue (1204, 507, 52, 16)
    , sillGlideCaption (1204, 523, 52, 14)
    , sillGlideCurve (1204, 540, 52, 12)
    , keyMouthRail (136, 722, 1008, 8)
    , keys (136, 732, 1008, 112)
    , keyMarkStrip (136, 846, 1008, 12)
    , octaveCheek (0, 720, 136, 140)
    , octaveCaption (24, 740, 104, 14)
    , octaveRange (24, 758, 104, 16)
    , octaveDown (24, 784, 48, 28)
    , octaveUp (80, 784, 48, 28)
    , outCheek (1144, 720, 136, 140)
    , outKnob (1160, 748, 48, 48)
    , outMeterLeft (1228, 740, 4, 88)
    , outMeterRight (1238, 740, 4, 88)
    , outValue (1152, 804, 72, 16)
    , outCaption (1152, 822, 72, 14)
{
}

const Layout& layout()
{
    // A function-local static is built once on first use, and the returned reference stays valid
    // for the rest of the process.
    static const Layout table;
    return table;
}

float scaleForWidth (float width) noexcept
{
    // Example: 1920 / 1280 gives 1.5; a width of 0, a negative width or a NaN gives 0, negative or
    // NaN and falls back to 1.0.
    const float s = width / (float) designWidth;
    return std::isfinite (s) && s > 0.0f ? s : 1.0f;
}

int roundEdge (float value) noexcept
{
    // The default floating-point rounding mode rounds halves to even.
    return (int) std::nearbyint (value);
}

juce::Rectangle<int> scaled (juce::Rectangle<int> design, float s) noexcept
{
    // Edges are rounded one by one, so two rectangles sharing a design edge land on the same pixel
    // edge. Example at s = 1.5: lens x 24, width 608 gives left 36, right 948, width 912.
    const int left = roundEdge ((float) design.getX() * s);
    const int top = roundEdge ((float) design.getY() * s);
    const int right = roundEdge ((float) (design.getX() + design.getWidth()) * s);
    const int bottom = roundEdge ((float) (design.getY() + design.getHeight()) * s);
    // A positive design size never collapses to 0 pixels: separator (132, width 1) at s = 0.01
    // rounds both edges to 1, and the width is raised from 0 to 1; a zero design size stays 0.
    const int width = design.getWidth() > 0 ? std::max (1, right - left) : 0;
    const int height = design.getHeight() > 0 ? std::max (1, bottom - top) : 0;
    return { left, top, width, height };
}

juce::Rectangle<int> scaledWithin (juce::Rectangle<int> design, float s, juce::Point<int> parentOrigin) noexcept
{
    // Example: the macro row's origin (648, 562) at s = 1.5 rounds to (972, 843); a cell at design
    // x 800 scales to 1200, so it sits at 228 inside the row.
    return scaled (design, s).translated (-roundEdge ((float) parentOrigin.x * s),
                                          -roundEdge ((float) parentOrigin.y * s));
}

float widthForScale (const juce::Component& component)
{
    // Parent width first, so a part scales with its window; a part that is not yet attached falls
    // back to the primary display, then to the design width.
    if (const auto* parent = component.getParentComponent())
        return (float) parent->getWidth();
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return (float) display->totalArea.getWidth();
    return (float) designWidth;
}

float scaleFromParent (const juce::Component& component) { return scaleForWidth (widthForScale (component)); }
} // namespace vesk::ui::frame
