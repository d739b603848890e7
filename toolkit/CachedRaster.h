// A clip to a path and strokes of paths that a view draws again unchanged from paint to paint, rasterised once on
// a software-rendered target and reused while the path, the transform and the clip they fall under are the same.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace tessel2
{
namespace detail
{
struct ClipRows;
}

/** `g.reduceClipRegion (path)` for a path that stays put, such as a round view's outline. On a software-rendered
    target whose clip is a list of rectangles, the clipped region is kept together with the clip and transform it
    was made from, and a later reduction from the same clip, transform and path takes the kept region as it is:
    no edge table is built and nothing is allocated. Anything else is clipped by the framework. The pixels are the
    same either way. Message thread, as all painting. */
class CachedPathClip
{
public:
    CachedPathClip();
    ~CachedPathClip();

    void reduce (juce::Graphics& g, const juce::Path& path);
    /** Whether the last `reduce` took the kept region (tests). */
    bool lastWasReused() const noexcept { return reused; }

    /** The kept region's rows and spans, made once, while it is `g`'s current clip; null when it is not or when
        rows made here would not walk into the region's very pixels. */
    const detail::ClipRows* rowsWhileCurrent (juce::Graphics& g) const;

private:
    struct Kept;
    std::unique_ptr<Kept> kept;
    bool reused = false;

    JUCE_DECLARE_NON_COPYABLE (CachedPathClip)
};

/** `g.strokePath (path, type)` in the current solid colour, for a stroke that is often drawn again unchanged. On a
    software-rendered target the stroke's coverage, already cut to the clip, is kept; while the path, the stroke
    type, the transform and the clip (the very region a `CachedPathClip` keeps) stay the same, the kept coverage is
    filled again without outlining, rasterising or clipping anything. Otherwise it outlines, rasterises, clips and
    fills as the framework does, in bands of rows so that no edge table grows past a small size, and keeps the
    result. On an ARGB target the coverage is kept as runs of one blend factor per pixel and blended a run at a
    time (`detail::blendLevels`, toolkit/RowBlend.h) instead of walking the edge table. The pixels are the same either
   way. Message thread. */
class CachedPathStroke
{
public:
    CachedPathStroke();
    ~CachedPathStroke();

    /** `under` is the kept clip the stroke is drawn under, if any: while it is the current clip, the stroke is
        rasterised and clipped here, row by row with the framework's arithmetic, instead of through edge tables. */
    void stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type,
                 const CachedPathClip* under = nullptr);
    /** Whether the last `stroke` filled the kept coverage (tests). */
    bool lastWasReused() const noexcept { return reused; }
    /** Whether the last `stroke` that was not reused was rasterised row by row here (tests). */
    bool lastWasRowWise() const noexcept { return rowWise; }

private:
    struct Kept;
    struct Band
    {
        juce::Rectangle<int> rows;
        juce::Path segments;
    };
    // Sorts the outline's flattened segments into bands of the clip's rows.
    void sortIntoBands (const juce::Path& outline, const juce::AffineTransform& transform,
                        juce::Rectangle<int> clipRect);

    // A run of pixels of one row, its blend factors at `levels[start]` onwards.
    struct Run
    {
        int y, x, width;
        size_t start;
    };
    struct Capture;
    struct Raster;
    void fillRuns (juce::Image& image, juce::PixelARGB colour) const;

    std::unique_ptr<Kept> kept;
    // Kept between paints so that their storage is reused.
    std::vector<Band> bands;
    std::unique_ptr<Raster> raster;
    std::vector<Run> runs;
    std::vector<juce::uint8> levels;
    bool reused = false;
    bool rowWise = false;

    JUCE_DECLARE_NON_COPYABLE (CachedPathStroke)
};
} // namespace tessel2
