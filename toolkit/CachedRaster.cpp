// A clip to a path and strokes of paths kept from one paint to the next on a software-rendered target: the same
// steps as the framework's own clip and stroke, with their results kept and reused while their inputs stay put.
#include "toolkit/CachedRaster.h"

#include "toolkit/ImageBlit.h"

#include <algorithm>
#include <vector>

namespace tessel2
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using Regions = juce::RenderingHelpers::ClipRegions<State>;

// A kept clip or coverage can only be put back in the software renderer's own state.
State* stateOf (juce::Graphics& g) { return detail::softwareRendererState (g); }

// The state a change would go to. Graphics::saveState only marks a save as pending and makes it at the next
// change, so a state changed behind its back must be made current first; setting the resampling quality to what
// it is already does that and changes nothing else.
State* currentState (juce::Graphics& g)
{
    auto* state = stateOf (g);
    if (state == nullptr)
        return nullptr;
    g.setImageResamplingQuality (state->interpolationQuality);
    return stateOf (g);
}

bool sameRectangles (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b)
{
    if (a.getNumRectangles() != b.getNumRectangles())
        return false;
    for (int i = 0; i < a.getNumRectangles(); ++i)
        if (a.getRectangle (i) != b.getRectangle (i))
            return false;
    return true;
}
} // namespace

struct CachedPathClip::Kept
{
    juce::RectangleList<int> from;
    juce::AffineTransform transform;
    juce::Path path;
    Regions::Base::Ptr region;
};

CachedPathClip::CachedPathClip() = default;
CachedPathClip::~CachedPathClip() = default;

void CachedPathClip::reduce (juce::Graphics& g, const juce::Path& path)
{
    reused = false;
    auto* state = currentState (g);
    const auto* rectangles =
        state != nullptr ? dynamic_cast<const Regions::RectangleListRegion*> (state->clip.get()) : nullptr;
    if (rectangles == nullptr)
    {
        kept.reset();
        g.reduceClipRegion (path);
        return;
    }
    // Graphics::reduceClipRegion clips with this transform and no other.
    const auto transform = state->transform.getTransformWith ({});
    if (kept != nullptr && kept->transform == transform && sameRectangles (kept->from, rectangles->clip) &&
        kept->path == path)
    {
        // The kept region is shared from here on: anything that narrows the clip further copies it first.
        state->clip = kept->region;
        reused = true;
        return;
    }
    auto fresh = std::make_unique<Kept>();
    fresh->from = rectangles->clip;
    fresh->transform = transform;
    fresh->path = path;
    g.reduceClipRegion (path);
    fresh->region = stateOf (g)->clip;
    kept = std::move (fresh);
}

struct CachedPathStroke::Kept
{
    juce::Path path;
    juce::PathStrokeType type;
    juce::AffineTransform transform;
    float scale;
    Regions::Base::Ptr clip;
    // The clipped coverage, one region per band of rows that the outline crosses.
    std::vector<Regions::Base::Ptr> coverage;
};

CachedPathStroke::CachedPathStroke() = default;
CachedPathStroke::~CachedPathStroke() = default;

void CachedPathStroke::stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    reused = false;
    auto* state = currentState (g);
    if (state == nullptr || state->clip == nullptr || ! state->fillType.isColour())
    {
        kept.reset();
        g.strokePath (path, type);
        return;
    }
    // Graphics::strokePath outlines at this scale and fills with this transform.
    const auto transform = state->transform.getTransformWith ({});
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto colour = state->fillType.colour.getPixelARGB();
    if (kept != nullptr && kept->clip.get() == state->clip.get() && kept->transform == transform &&
        kept->scale == scale && kept->type == type && kept->path == path)
    {
        for (const auto& band : kept->coverage)
            band->fillAllWithColour (*state, colour, false);
        reused = true;
        return;
    }

    // What Graphics::strokePath, the renderer's fillPath and its fillShape do for a solid colour, keeping the
    // clipped coverage instead of dropping it. The clip is kept too, so that no other region can take its
    // address while the coverage is kept.
    auto fresh = std::unique_ptr<Kept> (new Kept { path, type, transform, scale, state->clip, {} });
    juce::Path outline;
    type.createStrokedPath (outline, path, {}, scale);
    const auto clipRect = state->clip->getClipBounds();
    if (! outline.isEmpty() &&
        outline.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clipRect))
    {
        sortIntoBands (outline, transform, clipRect);
        for (auto& band : bands)
        {
            if (band.segments.isEmpty())
                continue;
            // A band's table covers the clip's full width, as the whole table would, and its segments are the
            // outline's own, flattened and transformed once, so each of its rows is the row the whole table has.
            if (auto region = state->clip->applyClipTo (
                    *new Regions::EdgeTableRegion (band.rows, band.segments, juce::AffineTransform())))
            {
                region->fillAllWithColour (*state, colour, false);
                fresh->coverage.push_back (std::move (region));
            }
        }
    }
    kept = std::move (fresh);
}

void CachedPathStroke::sortIntoBands (const juce::Path& outline, const juce::AffineTransform& transform,
                                      juce::Rectangle<int> clipRect)
{
    // A path's edge table is as tall as the clip, with every row as long as its longest: the framework sizes rows
    // from the path's length and copies the whole table into rows twice as long whenever one overflows, which a
    // curve's stroke did on every paint at display scale 2, a few megabytes in fresh pages each time. Bands of
    // rows keep each table small enough to come and go in the same memory. Rows are independent of each other in
    // an edge table, its clipping and its filling, so the pixels are the same.
    constexpr int bandRows = 64;
    const auto count = (clipRect.getHeight() + bandRows - 1) / bandRows;
    if ((int) bands.size() < count)
        bands.resize ((size_t) count);
    for (int b = 0; b < (int) bands.size(); ++b)
    {
        auto& band = bands[(size_t) b];
        band.segments.clear();
        band.rows =
            b < count
                ? clipRect.withTop (clipRect.getY() + b * bandRows).withHeight (bandRows).getIntersection (clipRect)
                : juce::Rectangle<int>();
    }
    constexpr int subRows = 256; // an edge table's vertical resolution per row
    for (juce::PathFlatteningIterator segment (outline, transform); segment.next();)
    {
        // The same rounding as the edge table's, which ignores a segment that starts and ends in one sub-row.
        const auto y1 = juce::roundToInt (segment.y1 * (float) subRows);
        const auto y2 = juce::roundToInt (segment.y2 * (float) subRows);
        if (y1 == y2)
            continue;
        const auto top = (std::min (y1, y2) - clipRect.getY() * subRows);
        const auto bottom = (std::max (y1, y2) - clipRect.getY() * subRows);
        const auto first = std::max (0, top) / (bandRows * subRows);
        const auto last = std::min (bottom - 1, count * bandRows * subRows - 1);
        for (int b = first; b < count && b * bandRows * subRows <= last; ++b)
        {
            auto& path = bands[(size_t) b].segments;
            path.startNewSubPath (segment.x1, segment.y1);
            path.lineTo (segment.x2, segment.y2);
        }
    }
}
} // namespace tessel2
