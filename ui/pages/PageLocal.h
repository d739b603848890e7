// Page-local placement: a design rectangle of the 1280 × 860 window to a page's own pixels, on the window's
// one pixel grid.
#pragma once

#include "ui/frame/PagePlate.h"

namespace vesk::ui::pages
{
// The page's scale: its parent's width over 1280 (the display's width without a parent).
float pageScale (const juce::Component& page);

// `design` at the page's scale, relative to the page's own plateRect: every edge is scaled and rounded half to
// even, so neighbouring rectangles stay gapless and children line up with the page's bounds, which the frame
// maps the same way. A positive design size never comes out below 1.
juce::Rectangle<int> localRect (const frame::PagePlate& page, juce::Rectangle<int> design);
} // namespace vesk::ui::pages
