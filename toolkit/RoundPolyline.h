// A polyline stroked with round joints and round ends, in one or more layers (a wide, faint glow under a thin
// line), rasterised straight from each pixel's distance to the line: what a graph's curve that changes on every
// frame of a drag is drawn with.
#pragma once

#include "toolkit/RowBlend.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tessel2
{
class CachedPathClip;

/** Strokes of one polyline. On a software-rendered ARGB or RGB target, upright at any display scale, each pixel's
    coverage is taken from the distance of its centre to the line: clamp (half thickness + 0.5 − distance, 0, 1),
    scaled by the thickness where that is under a pixel, then by the clip's own coverage of the pixel. That is the
    area a round-jointed stroke covers to within the anti-aliasing of its edges, without outlining the stroke or
    building an edge table: a curve of a few hundred points costs a distance per pixel near it. Layers are blended
    in order, each over the last, pixel by pixel. The clip must be a list of rectangles or the region a
    `CachedPathClip` keeps; under any other clip, renderer or transform the framework strokes each layer. The
    coverage is kept and filled again while the line, its thicknesses, the transform and the clip stay the same.
    Message thread, as all painting; storage is kept from one stroke to the next. */
class RoundPolyline
{
public:
    struct Layer
    {
        float thickness; // in the graphics context's units
        juce::Colour colour;
    };

    RoundPolyline();
    ~RoundPolyline();

    /** Strokes the line through `points`, layer after layer. `under` is the kept clip the line is drawn under, if
        any. */
    void stroke (juce::Graphics& g, const std::vector<juce::Point<float>>& points, const std::vector<Layer>& layers,
                 const CachedPathClip* under = nullptr);

    /** Whether the last `stroke` rasterised the line here rather than handing it to the framework (tests). */
    bool lastWasOwn() const noexcept { return own; }
    /** Whether the last `stroke` filled the coverage kept from the one before (tests). */
    bool lastWasReused() const noexcept { return reused; }

    /** The instructions the coverage is computed and blended with, which `detail::canRun` must allow; the widest the
        processor runs unless a test chooses another. Every one gives the same pixels. */
    void useKernel (detail::RowKernel chosen) noexcept
    {
        jassert (detail::canRun (chosen));
        kernel = chosen;
    }

private:
    struct Scratch;
    std::unique_ptr<Scratch> scratch;
    detail::RowKernel kernel = detail::widestRowKernel();
    bool own = false;
    bool reused = false;

    JUCE_DECLARE_NON_COPYABLE (RoundPolyline)
};
} // namespace tessel2
