// A clip to a path and strokes of paths kept from one paint to the next on a software-rendered target: the same
// steps as the framework's own clip and stroke, with their results kept and reused while their inputs stay put.
#include "toolkit/CachedRaster.h"

#include "toolkit/EdgeRows.h"
#include "toolkit/ImageBlit.h"
#include "toolkit/PaintShortcuts.h"
#include "toolkit/RowBlend.h"

#include <algorithm>
#include <array>
#include <cstring>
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
    // The region's rows made here the framework's way, once a stroke under it asks for them; none unless they walk
    // into the region's very pixels.
    std::unique_ptr<detail::ClipRows> rows;
    bool rowsMade = false;
};

namespace
{
// A row walk taken down as (row, x, width, factor) calls, to compare two walks; the factor is what a solid fill
// blends with (a pixel at level a blends with a, a run at level l with l + 1, a full pixel or run with 256).
struct Calls
{
    std::vector<std::array<int, 4>> made;
    int y = 0;
    void setEdgeTableYPos (int row) { y = row; }
    void handleEdgeTablePixel (int x, int level) { made.push_back ({ y, x, 1, level }); }
    void handleEdgeTablePixelFull (int x) { made.push_back ({ y, x, 1, 256 }); }
    void handleEdgeTableLine (int x, int width, int level) { made.push_back ({ y, x, width, level + 1 }); }
    void handleEdgeTableLineFull (int x, int width) { made.push_back ({ y, x, width, 256 }); }
};

// The rows of `rectangles` clipped to `path`, as Graphics::reduceClipRegion makes them from a clip of rectangles;
// none unless they walk exactly as `region` does.
std::unique_ptr<detail::ClipRows> rowsOf (const juce::RectangleList<int>& rectangles, const juce::Path& path,
                                          const juce::AffineTransform& transform, const Regions::Base* region)
{
    const auto* table = dynamic_cast<const Regions::EdgeTableRegion*> (region);
    if (table == nullptr || rectangles.isEmpty())
        return {};
    detail::EdgeRows clip, shape;
    clip.addRectangles (rectangles);
    shape.addPath (clip.area(), path, transform);
    auto rows = std::make_unique<detail::ClipRows>();
    rows->bounds = clip.area();
    rows->starts.push_back (0);
    std::vector<detail::Edge> line, other, scratch;
    Calls ours;
    for (int r = 0; r < rows->bounds.getHeight(); ++r)
    {
        clip.levelsOf (r, line);
        shape.levelsOf (r, other);
        detail::intersect (line, other.data(), (int) other.size(), rows->bounds.getRight() * 256, scratch);
        rows->edges.insert (rows->edges.end(), line.begin(), line.end());
        rows->starts.push_back ((int) rows->edges.size());
        detail::walk (line, rows->bounds.getY() + r, ours);
    }
    Calls theirs;
    table->edgeTable.iterate (theirs);
    if (ours.made != theirs.made || table->edgeTable.getMaximumBounds() != rows->bounds)
        return {};
    rows->spans.reserve (ours.made.size());
    rows->spanStarts.assign ((size_t) rows->bounds.getHeight() + 1, 0);
    size_t call = 0;
    for (int r = 0; r < rows->bounds.getHeight(); ++r)
    {
        rows->spanStarts[(size_t) r] = (int) rows->spans.size();
        for (; call < ours.made.size() && ours.made[call][0] == rows->bounds.getY() + r; ++call)
            rows->spans.push_back ({ ours.made[call][1], ours.made[call][2], ours.made[call][3] });
    }
    rows->spanStarts.back() = (int) rows->spans.size();
    return rows;
}
} // namespace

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
    if (paintShortcutsAllowed() && kept != nullptr && kept->transform == transform &&
        sameRectangles (kept->from, rectangles->clip) && kept->path == path)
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

const detail::ClipRows* CachedPathClip::rowsWhileCurrent (juce::Graphics& g) const
{
    const auto* state = stateOf (g);
    if (kept == nullptr || state == nullptr || kept->region.get() != state->clip.get())
        return nullptr;
    if (! kept->rowsMade)
    {
        kept->rowsMade = true;
        kept->rows = rowsOf (kept->from, kept->path, kept->transform, kept->region.get());
    }
    return kept->rows.get();
}

struct CachedPathStroke::Kept
{
    juce::Path path;
    juce::PathStrokeType type;
    juce::AffineTransform transform;
    float scale;
    Regions::Base::Ptr clip;
    // The clipped coverage, one region per band of rows that the outline crosses; on an ARGB target it is in the
    // stroke's runs instead, and this stays empty.
    std::vector<Regions::Base::Ptr> coverage;
    bool inRuns;
};

// Takes down what the framework's solid fill of an edge table would blend where: each pixel's factor less one, in
// runs of adjacent pixels. The edge table hands each row's pixels over left to right, each at most once.
struct CachedPathStroke::Capture
{
    std::vector<Run>& runs;
    std::vector<juce::uint8>& levels;
    size_t used = 0;
    int y = 0;

    int runEnd = 0; // just past the run being added to, when `open`
    bool open = false;

    void setEdgeTableYPos (int row) noexcept
    {
        y = row;
        open = false;
    }
    forcedinline void put (int x, int width, juce::uint8 level)
    {
        if (used + (size_t) width > levels.size())
            grow ((size_t) width);
        if (! open || x != runEnd)
        {
            runs.push_back ({ y, x, 0, used });
            open = true;
        }
        runs.back().width += width;
        runEnd = x + width;
        if (width == 1)
            levels[used] = level;
        else
            std::memset (levels.data() + used, level, (size_t) width);
        used += (size_t) width;
    }
    void grow (size_t width) { levels.resize (std::max (2 * levels.size(), used + width + 4096)); }
    // A partly covered pixel is blended with its level as the factor, a run through PixelARGB::multiplyAlpha, which
    // scales by the level plus one; a full pixel or run is blended whole, as the factor 256 does.
    void handleEdgeTablePixel (int x, int alphaLevel) { put (x, 1, (juce::uint8) (alphaLevel - 1)); }
    void handleEdgeTablePixelFull (int x) { put (x, 1, 255); }
    void handleEdgeTableLine (int x, int width, int alphaLevel) { put (x, width, (juce::uint8) alphaLevel); }
    void handleEdgeTableLineFull (int x, int width) { put (x, width, 255); }
};

struct CachedPathStroke::Raster
{
    detail::EdgeRows rows;
    std::vector<detail::Edge> line, scratch;
};

CachedPathStroke::CachedPathStroke()
    : raster (std::make_unique<Raster>())
{
}
CachedPathStroke::~CachedPathStroke() = default;

void CachedPathStroke::stroke (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type,
                               const CachedPathClip* under)
{
    reused = false;
    auto* state = currentState (g);
    if (state == nullptr || state->clip == nullptr || ! state->fillType.isColour() || ! paintShortcutsAllowed())
    {
        kept.reset();
        g.strokePath (path, type);
        return;
    }
    // Graphics::strokePath outlines at this scale and fills with this transform.
    const auto transform = state->transform.getTransformWith ({});
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto colour = state->fillType.colour.getPixelARGB();
    // Runs stand for the framework's blends onto 4-byte ARGB pixels only; other targets keep the clipped regions.
    const auto inRuns = state->image.getFormat() == juce::Image::ARGB;
    if (kept != nullptr && kept->clip.get() == state->clip.get() && kept->transform == transform &&
        kept->scale == scale && kept->type == type && kept->inRuns == inRuns && kept->path == path)
    {
        if (inRuns)
            fillRuns (state->image, colour);
        for (const auto& band : kept->coverage)
            band->fillAllWithColour (*state, colour, false);
        reused = true;
        return;
    }

    // What Graphics::strokePath, the renderer's fillPath and its fillShape do for a solid colour, keeping the
    // clipped coverage instead of dropping it. The clip is kept too, so that no other region can take its
    // address while the coverage is kept.
    auto fresh = std::unique_ptr<Kept> (new Kept { path, type, transform, scale, state->clip, {}, inRuns });
    runs.clear();
    size_t used = 0; // of `levels`, which keeps its size from paint to paint
    juce::Path outline;
    type.createStrokedPath (outline, path, {}, scale);
    const auto clipRect = state->clip->getClipBounds();
    if (! outline.isEmpty() &&
        outline.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clipRect))
    {
        const auto* clipRows = inRuns && under != nullptr ? under->rowsWhileCurrent (g) : nullptr;
        rowWise = clipRows != nullptr;
        if (clipRows != nullptr)
        {
            // Row by row as the bands below would be, clipped as the clip's table clips them.
            auto& rows = raster->rows;
            auto& line = raster->line;
            rows.addPath (clipRect, outline, transform);
            const auto right = std::min (clipRect.getRight(), clipRows->bounds.getRight()) * 256;
            Capture capture { runs, levels, used };
            for (int r = 0; r < clipRect.getHeight(); ++r)
            {
                rows.levelsOf (r, line);
                const auto y = clipRect.getY() + r;
                const auto clipRow = y - clipRows->bounds.getY();
                if (line.size() < 2 || clipRow < 0 || clipRow >= clipRows->bounds.getHeight())
                    continue;
                const auto from = clipRows->starts[(size_t) clipRow];
                detail::intersect (line, clipRows->edges.data() + from, clipRows->starts[(size_t) clipRow + 1] - from,
                                   right, raster->scratch);
                detail::walk (line, y, capture);
            }
            used = capture.used;
            for (auto& band : bands)
                band.segments.clear();
        }
        else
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
                if (inRuns)
                {
                    // Clipping a path's region leaves an edge table region, whatever the clip was.
                    Capture capture { runs, levels, used };
                    static_cast<const Regions::EdgeTableRegion&> (*region).edgeTable.iterate (capture);
                    used = capture.used;
                }
                else
                {
                    region->fillAllWithColour (*state, colour, false);
                    fresh->coverage.push_back (std::move (region));
                }
            }
        }
        if (inRuns)
            fillRuns (state->image, colour);
    }
    kept = std::move (fresh);
}

void CachedPathStroke::fillRuns (juce::Image& image, juce::PixelARGB colour) const
{
    if (runs.empty())
        return;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (const auto& run : runs)
        detail::blendLevels (reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (run.x, run.y)),
                             levels.data() + run.start, run.width, colour);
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
