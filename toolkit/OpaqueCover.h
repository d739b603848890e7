// Parts of a window that a component's paint covers with fully opaque pixels, so that what lies beneath them
// need not be painted first.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2
{
/** A component whose paint covers part of its area with fully opaque pixels, whatever lies beneath. */
class OpaqueCover
{
public:
    virtual ~OpaqueCover() = default;
    /** That part, in the component's own coordinates, for its next paint at this display scale (device pixels per
        pixel); empty where the component cannot promise it. Message thread. */
    virtual juce::RectangleList<int> opaqueCover (float pixelScale) = 0;
};

/** What the visible descendants of `parent` that are `OpaqueCover`s will cover in their next paint within `area`,
    in the parent's coordinates. Only at a whole display scale (the covered parts then end on whole device
    pixels), only through untransformed, fully opaque components, and each cover cut to the bounds of every
    component it lies in, as painting cuts it. */
juce::RectangleList<int> coveredByDescendants (juce::Component& parent, float pixelScale, juce::Rectangle<int> area);
} // namespace tessel2
