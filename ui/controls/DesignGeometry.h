// Design pixels to a control's own pixels: the window's one pixel grid, shared by every control of the kit
// that is placed from design rectangles of the 1280 × 860 window.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk::ui::obj::design
{
/** Nearest integer, halves to the even neighbour: the rounding of every design edge, so that two parts
    scaling the same edge land on the same pixel. */
int roundEven (float value) noexcept;

/** Nearest integer, halves away from zero: the rounding of text boxes and light bars where a painter says so. */
float roundAway (float value) noexcept;

/** The window's scale for a control: the width of its nearest chassis (the window frame) over 1280, or 1 when
    it has none or that gives no positive, finite scale. */
float windowScale (const juce::Component& control);

/** A design rectangle on the window's pixel grid: each edge scaled in single precision and rounded, a width or
    height kept at least 1 when its design extent is positive. */
juce::Rectangle<int> scaled (juce::Rectangle<int> design, float scale) noexcept;

/** A design rectangle in the pixels of a control placed at `bounds` (design) scaled: as `scaled`, less the
    scaled, rounded top-left corner of `bounds`. */
juce::Rectangle<int> local (juce::Rectangle<int> design, juce::Rectangle<int> bounds, float scale) noexcept;

/** The physical pixel scale of a context, at least 1. */
float pixelScale (juce::Graphics& g);
} // namespace vesk::ui::obj::design
