// The design table of the 1280 × 860 window, and the one rule that scales a design rectangle to the window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk::ui::frame
{
// Every fixed rectangle of the window chrome and the page area, in design pixels of the 1280 × 860 window,
// origin top left. Header, rail, body and key band stack without gaps (0, 48, 96, 720, 860); the rail
// stations, the lens (24..632) and the plate (648..1256) keep 24 pixels from both window edges; the key
// band splits into the octave cheek (0..136), the key bed (136..1144) and the output cheek (1144..1280).
struct Layout
{
    Layout();

    using R = juce::Rectangle<int>;

    R header, rail, body, keyBand;
    R logo, separator, productWord, rocker, title, subLine, saveKey, tuningTag, libraryKey;
    R noticeSlot, noticeDot, noticeLabel, optionsKey;
    int railLastRow;
    R lens, lensInner, plate, plateCorner, divider, upperDeck, lowerDeck, lowerDeckHead;
    R sill, macroRow;
    int spareValue;
    R legacyPlate, legacyLens;
    R sillModeSlot, sillModeWords, sillChordGlideKey, sillChordGlideCaption, sillCleanLegatoKey, sillCleanLegatoCaption,
        sillGlideWell, sillGlideKnob, sillGlideValue, sillGlideCaption, sillGlideCurve;
    R keyMouthRail, keys, keyMarkStrip;
    R octaveCheek, octaveCaption, octaveRange, octaveDown, octaveUp;
    R outCheek, outKnob, outMeterLeft, outMeterRight, outValue, outCaption;
};

// The process-wide table, built on the first call (thread-safe) and never changed.
const Layout& layout();

constexpr int designWidth = 1280;
constexpr int designHeight = 860;

// The window's scale for a width: width / 1280, not rounded. A width that gives no positive, finite scale
// (no layout yet) counts as the design width.
float scaleForWidth (float width) noexcept;

// Rounds to the nearest integer, halves to the even neighbour: the rounding of every layout edge.
int roundEdge (float value) noexcept;

// A design rectangle at scale s: each edge scaled in single precision and rounded half to even, the size
// taken as the difference of rounded edges and raised to 1 where the design size is positive.
juce::Rectangle<int> scaled (juce::Rectangle<int> design, float s) noexcept;

// The same, relative to a parent placed from the design origin `parentOrigin`: the parent's rounded scaled
// origin is subtracted, so all parts of one window share one pixel grid.
juce::Rectangle<int> scaledWithin (juce::Rectangle<int> design, float s, juce::Point<int> parentOrigin) noexcept;

// The width a part scales by: its parent's, or, without a parent, the main display's (1280 with no display).
float widthForScale (const juce::Component& component);

// Scale of a part from its parent: widthForScale / 1280, with the rule of scaleForWidth.
float scaleFromParent (const juce::Component& component);
} // namespace vesk::ui::frame
