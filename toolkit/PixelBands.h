// Horizontal bands of a picture's pixels: where it draws anything, and where it is fully opaque.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel2
{
/** Where an ARGB `image` is not fully clear (any channel non-zero), as bands of `bandRows` rows, each from the
    leftmost to the rightmost such pixel in its rows. Outside them, blending the picture changes nothing. Any other
    pixel format draws everywhere. */
juce::RectangleList<int> drawnBands (const juce::Image& image, int bandRows);

/** Where an ARGB `image` is fully opaque, as bands of `bandRows` rows, each spanning the run of opaque pixels that
    all of its rows share (within each row's longest run). Inside them, drawing the picture replaces whatever lies
    beneath. An RGB picture is opaque everywhere. */
juce::RectangleList<int> opaqueBands (const juce::Image& image, int bandRows);

/** Bands in device pixels, mapped to logical pixels at `pixelScale`, each first grown by `margin` device pixels
    on every side: `outward` grows each band to whole logical pixels (what must still be drawn), otherwise each
    shrinks to the logical pixels it wholly covers (what is surely covered). */
juce::RectangleList<int> toLogicalPixels (const juce::RectangleList<int>& bands, float pixelScale, bool outward,
                                          int margin = 0);
} // namespace tessel2
