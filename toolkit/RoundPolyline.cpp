// Round-jointed strokes of a polyline rasterised from each pixel's distance to the line, block of columns by block
// of columns, with the framework's stroke as the fallback.
#include "toolkit/RoundPolyline.h"

#include "toolkit/CachedRaster.h"
#include "toolkit/EdgeRows.h"
#include "toolkit/ImageBlit.h"
#include "toolkit/PaintShortcuts.h"
#include "toolkit/RowBlend.h"

#include <algorithm>
#include <array>
#include <cmath>

#if TESSEL2_X86
#include <immintrin.h>
#endif

namespace tessel2
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using Regions = juce::RenderingHelpers::ClipRegions<State>;

// Columns are taken sixteen at a time: few enough rows of a block are far from the line, even where it is steep, and
// each row's bookkeeping is shared by many pixels.
constexpr int blockWidth = 16;
static_assert (blockWidth % 8 == 0, "whole groups of eight lanes");
constexpr size_t maxLayers = 4;

struct Segment
{
    float ax, ay, dx, dy, inverse; // from (ax, ay) by (dx, dy); inverse = 1 / |d|², 0 for a point
    float left, right, top, bottom;
};

using Lanes = std::array<float, blockWidth>;

// The distance from the centre of each of a block's pixels in one row to the nearest of `count` segments, or
// √`limit2` where that is nearer; false, leaving `distance` unset, when every pixel is that far. Every kernel does
// the same arithmetic, operation for operation, so all give the same pixels.
bool nearestPortable (const Lanes& centreX, float centreY, const Segment* const* segments, size_t count, float limit2,
                      Lanes& distance)
{
    auto& distance2 = distance;
    distance2.fill (limit2);
    for (size_t n = 0; n < count; ++n)
    {
        const auto& s = *segments[n];
        const auto wy = centreY - s.ay;
        for (size_t i = 0; i < blockWidth; ++i)
        {
            const auto wx = centreX[i] - s.ax;
            const auto along = std::min (std::max ((wx * s.dx + wy * s.dy) * s.inverse, 0.0f), 1.0f);
            const auto ex = wx - along * s.dx, ey = wy - along * s.dy;
            distance2[i] = std::min (distance2[i], ex * ex + ey * ey);
        }
    }
    if (std::none_of (distance2.begin(), distance2.end(), [limit2] (float d) { return d < limit2; }))
        return false;
    for (auto& d : distance)
        d = std::sqrt (d);
    return true;
}

#if TESSEL2_X86
// `nearestPortable` four lanes to a vector.
bool nearestSse2 (const Lanes& centreX, float centreY, const Segment* const* segments, size_t count, float limit2,
                  Lanes& distance)
{
    constexpr size_t quads = blockWidth / 4;
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    __m128 xs[quads], best[quads];
    for (size_t q = 0; q < quads; ++q)
    {
        xs[q] = _mm_loadu_ps (centreX.data() + 4 * q);
        best[q] = _mm_set1_ps (limit2);
    }
    for (size_t n = 0; n < count; ++n)
    {
        const auto& s = *segments[n];
        const auto wy = _mm_set1_ps (centreY - s.ay);
        const auto dx = _mm_set1_ps (s.dx), dy = _mm_set1_ps (s.dy), wyDy = _mm_mul_ps (wy, dy);
        const auto ax = _mm_set1_ps (s.ax), inverse = _mm_set1_ps (s.inverse);
        for (size_t q = 0; q < quads; ++q)
        {
            const auto wx = _mm_sub_ps (xs[q], ax);
            const auto along =
                _mm_min_ps (_mm_max_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (wx, dx), wyDy), inverse), zero), one);
            const auto ex = _mm_sub_ps (wx, _mm_mul_ps (along, dx)), ey = _mm_sub_ps (wy, _mm_mul_ps (along, dy));
            best[q] = _mm_min_ps (best[q], _mm_add_ps (_mm_mul_ps (ex, ex), _mm_mul_ps (ey, ey)));
        }
    }
    const auto limit = _mm_set1_ps (limit2);
    int close = 0;
    for (size_t q = 0; q < quads; ++q)
        close |= _mm_movemask_ps (_mm_cmplt_ps (best[q], limit));
    if (close == 0)
        return false;
    for (size_t q = 0; q < quads; ++q)
        _mm_storeu_ps (distance.data() + 4 * q, _mm_sqrt_ps (best[q]));
    return true;
}

// `nearestPortable` eight lanes to a vector.
[[gnu::target ("avx2")]] bool nearestAvx2 (const Lanes& centreX, float centreY, const Segment* const* segments,
                                           size_t count, float limit2, Lanes& distance)
{
    constexpr size_t octs = blockWidth / 8;
    const auto zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
    __m256 xs[octs], best[octs];
    for (size_t q = 0; q < octs; ++q)
    {
        xs[q] = _mm256_loadu_ps (centreX.data() + 8 * q);
        best[q] = _mm256_set1_ps (limit2);
    }
    for (size_t n = 0; n < count; ++n)
    {
        const auto& s = *segments[n];
        const auto wy = _mm256_set1_ps (centreY - s.ay);
        const auto dx = _mm256_set1_ps (s.dx), dy = _mm256_set1_ps (s.dy), wyDy = _mm256_mul_ps (wy, dy);
        const auto ax = _mm256_set1_ps (s.ax), inverse = _mm256_set1_ps (s.inverse);
        for (size_t q = 0; q < octs; ++q)
        {
            const auto wx = _mm256_sub_ps (xs[q], ax);
            const auto along = _mm256_min_ps (
                _mm256_max_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (wx, dx), wyDy), inverse), zero), one);
            const auto ex = _mm256_sub_ps (wx, _mm256_mul_ps (along, dx));
            const auto ey = _mm256_sub_ps (wy, _mm256_mul_ps (along, dy));
            best[q] = _mm256_min_ps (best[q], _mm256_add_ps (_mm256_mul_ps (ex, ex), _mm256_mul_ps (ey, ey)));
        }
    }
    const auto limit = _mm256_set1_ps (limit2);
    int close = 0;
    for (size_t q = 0; q < octs; ++q)
        close |= _mm256_movemask_ps (_mm256_cmp_ps (best[q], limit, _CMP_LT_OQ));
    if (close == 0)
        return false;
    for (size_t q = 0; q < octs; ++q)
        _mm256_storeu_ps (distance.data() + 8 * q, _mm256_sqrt_ps (best[q]));
    return true;
}
#endif

// Each pixel's blend level for a layer of half thickness `half` (`thin` where it is under a pixel) from its
// distance to the line and the clip's factor for it (0 to 256): the level a fill blends with, one less than the
// factor.
bool levelsPortable (const Lanes& distance, float half, float thin, const Lanes& clip, juce::uint8* levels)
{
    bool any = false;
    for (size_t i = 0; i < blockWidth; ++i)
    {
        const auto coverage = std::min (std::max (half + 0.5f - distance[i], 0.0f), 1.0f) * thin;
        const auto factor = (int) (coverage * clip[i] + 0.5f);
        levels[i] = (juce::uint8) std::max (factor - 1, 0);
        any = any || levels[i] != 0;
    }
    return any;
}

#if TESSEL2_X86
// `levelsPortable` four lanes to a vector.
bool levelsSse2 (const Lanes& distance, float half, float thin, const Lanes& clip, juce::uint8* levels)
{
    const auto zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    const auto edge = _mm_set1_ps (half + 0.5f), scale = _mm_set1_ps (thin), round = _mm_set1_ps (0.5f);
    int zeros = 0xffff;
    for (size_t e = 0; e < blockWidth; e += 8)
    {
        __m128i factors[2];
        for (size_t h = 0; h < 2; ++h)
        {
            const auto coverage = _mm_mul_ps (
                _mm_min_ps (_mm_max_ps (_mm_sub_ps (edge, _mm_loadu_ps (distance.data() + e + 4 * h)), zero), one),
                scale);
            const auto factor =
                _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (coverage, _mm_loadu_ps (clip.data() + e + 4 * h)), round));
            factors[h] = _mm_sub_epi32 (factor, _mm_set1_epi32 (1));
        }
        // From 32 bits to 8, with -1 (a factor of 0) saturating to 0 and 255 (a factor of 256) staying 255.
        const auto words = _mm_packs_epi32 (factors[0], factors[1]);
        const auto bytes = _mm_packus_epi16 (words, words);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (levels + e), bytes);
        zeros &= _mm_movemask_epi8 (_mm_cmpeq_epi8 (bytes, _mm_setzero_si128()));
    }
    return zeros != 0xffff;
}
#endif

// `nearestPortable` and `levelsPortable` with `kernel`'s instructions.
bool nearestWith (detail::RowKernel kernel, const Lanes& centreX, float centreY, const Segment* const* segments,
                  size_t count, float limit2, Lanes& distance)
{
#if TESSEL2_X86
    if (kernel == detail::RowKernel::avx2)
        return nearestAvx2 (centreX, centreY, segments, count, limit2, distance);
    if (kernel == detail::RowKernel::sse2)
        return nearestSse2 (centreX, centreY, segments, count, limit2, distance);
#endif
    juce::ignoreUnused (kernel);
    return nearestPortable (centreX, centreY, segments, count, limit2, distance);
}

bool levelsWith (detail::RowKernel kernel, const Lanes& distance, float half, float thin, const Lanes& clip,
                 juce::uint8* levels)
{
#if TESSEL2_X86
    if (kernel != detail::RowKernel::portable)
        return levelsSse2 (distance, half, thin, clip, levels);
#endif
    juce::ignoreUnused (kernel);
    return levelsPortable (distance, half, thin, clip, levels);
}

// The spans of a clip of rectangles for the rows of `area`, as the kept rows of a path clip hold them.
void spansOf (const juce::RectangleList<int>& clip, juce::Rectangle<int> area, detail::ClipRows& rows,
              std::vector<juce::Range<int>>& scratch)
{
    rows.bounds = area;
    rows.spans.clear();
    rows.spanStarts.clear();
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        rows.spanStarts.push_back ((int) rows.spans.size());
        scratch.clear();
        for (const auto& r : clip)
            if (r.getY() <= y && y < r.getBottom())
                scratch.push_back (
                    juce::Range<int> (r.getX(), r.getRight()).getIntersectionWith (area.getHorizontalRange()));
        std::sort (scratch.begin(), scratch.end(),
                   [] (juce::Range<int> a, juce::Range<int> b) { return a.getStart() < b.getStart(); });
        for (const auto& range : scratch)
            if (! range.isEmpty())
                rows.spans.push_back ({ range.getStart(), range.getLength(), 256 });
    }
    rows.spanStarts.push_back ((int) rows.spans.size());
}
} // namespace

struct RoundPolyline::Scratch
{
    std::vector<Segment> segments;
    std::vector<int> blockStarts, blockSegments; // the segments near each block of columns, block by block
    std::vector<const Segment*> meeting;         // those of a block that reach one row
    struct Reach
    {
        int from, to; // rows
        const Segment* segment;
    };
    std::vector<Reach> reaches; // the rows each of a block's segments can reach
    std::vector<int> events;    // the rows where the segments that reach a row change
    std::vector<int> nextSpan;  // per row of the clip, its first span not left of the block
    detail::ClipRows rectangleRows;
    std::vector<juce::Range<int>> ranges;
    juce::Path path;

    // What the kept coverage was made from.
    Regions::Base::Ptr keptClip;
    juce::AffineTransform keptTransform;
    juce::Rectangle<int> keptPicture;
    std::vector<juce::Point<float>> keptPoints;
    std::vector<float> keptThicknesses;
    // The coverage: runs of a block's pixels in one row, each with a level per pixel for every layer.
    struct Run
    {
        int y, x, width;
        size_t start;        // of its levels: layer l's at start + l * blockWidth
        juce::uint32 layers; // the layers it has any coverage for, one bit each
    };
    std::vector<Run> runs;
    std::vector<juce::uint8> levels;

    // Rasterises the line in device pixels into `runs` and `levels`.
    void rasterise (const std::vector<juce::Point<float>>& points, const std::vector<Layer>& layers,
                    const juce::AffineTransform& t, const detail::ClipRows& rows, juce::Rectangle<int> picture,
                    detail::RowKernel rowKernel);
};

RoundPolyline::RoundPolyline()
    : scratch (std::make_unique<Scratch>())
{
}

RoundPolyline::~RoundPolyline() = default;

void RoundPolyline::stroke (juce::Graphics& g, const std::vector<juce::Point<float>>& points,
                            const std::vector<Layer>& layers, const CachedPathClip* under)
{
    own = false;
    reused = false;
    if (points.empty() || layers.empty())
        return;
    auto* state = detail::softwareRendererState (g);
    const detail::ClipRows* rows = nullptr;
    juce::AffineTransform t;
    if (state != nullptr && state->clip != nullptr &&
        (state->image.getFormat() == juce::Image::ARGB || state->image.getFormat() == juce::Image::RGB) &&
        layers.size() <= maxLayers)
    {
        t = state->transform.getTransformWith ({});
        const auto upright = t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 == t.mat11 && t.mat00 > 0.0f;
        if (upright && under != nullptr)
            rows = under->rowsWhileCurrent (g);
        if (upright && rows == nullptr)
            if (const auto* list = dynamic_cast<const Regions::RectangleListRegion*> (state->clip.get()))
            {
                spansOf (list->clip, list->clip.getBounds(), scratch->rectangleRows, scratch->ranges);
                rows = &scratch->rectangleRows;
            }
    }
    if (rows == nullptr)
    {
        auto& path = scratch->path;
        path.clear();
        path.startNewSubPath (points.front());
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo (points[i]);
        for (const auto& layer : layers)
        {
            g.setColour (layer.colour);
            g.strokePath (path, juce::PathStrokeType (layer.thickness, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
        }
        return;
    }
    own = true;
    g.setColour (layers.back().colour); // as the framework's strokes leave it
    state = detail::softwareRendererState (g);

    // The coverage is kept while the line, its thicknesses, the transform, the picture's size and the very clip
    // region stay the same (holding the region keeps its address from being reused for another); a new colour only
    // fills it anew.
    auto& kept = *scratch;
    reused = paintShortcutsAllowed() && kept.keptClip.get() == state->clip.get() && kept.keptTransform == t &&
             kept.keptPicture == state->image.getBounds() && kept.keptPoints == points &&
             kept.keptThicknesses.size() == layers.size() &&
             std::equal (layers.begin(), layers.end(), kept.keptThicknesses.begin(),
                         [] (const Layer& layer, float thickness) { return layer.thickness == thickness; });
    if (! reused)
    {
        kept.keptClip = state->clip;
        kept.keptTransform = t;
        kept.keptPicture = state->image.getBounds();
        kept.keptPoints = points;
        kept.keptThicknesses.clear();
        for (const auto& layer : layers)
            kept.keptThicknesses.push_back (layer.thickness);
        kept.rasterise (points, layers, t, *rows, state->image.getBounds(), kernel);
    }
    const juce::Image::BitmapData pixels (state->image, juce::Image::BitmapData::readWrite);
    std::array<juce::PixelARGB, maxLayers> colours {};
    for (size_t l = 0; l < layers.size(); ++l)
        colours[l] = layers[l].colour.getPixelARGB();
    const bool argb = state->image.getFormat() == juce::Image::ARGB;
    for (const auto& run : kept.runs)
        for (size_t l = 0; l < layers.size(); ++l)
        {
            if ((run.layers & (1u << l)) == 0)
                continue;
            const auto* levels = kept.levels.data() + run.start + l * blockWidth;
            if (argb)
            {
                detail::blendLevels (kernel, reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (run.x, run.y)),
                                     levels, run.width, colours[l]);
                continue;
            }
            // An RGB target (a window kept as RGB where its display has no shared memory, a picture of an opaque
            // component) takes the same coverage through the framework's blend of a colour onto RGB pixels.
            auto* dest = pixels.getPixelPointer (run.x, run.y);
            for (int i = 0; i < run.width; ++i, dest += pixels.pixelStride)
                if (levels[i] != 0)
                    reinterpret_cast<juce::PixelRGB*> (dest)->blend (colours[l], (juce::uint32) levels[i] + 1);
        }
}

void RoundPolyline::Scratch::rasterise (const std::vector<juce::Point<float>>& points, const std::vector<Layer>& layers,
                                        const juce::AffineTransform& t, const detail::ClipRows& rows,
                                        juce::Rectangle<int> picture, detail::RowKernel rowKernel)
{
    runs.clear();
    size_t used = 0; // of `levels`, which keeps its size from one stroke to the next
    // Everything from here on is in device pixels.
    const auto scale = t.mat00;
    std::array<float, maxLayers> halves {}, thin {};
    float reach = 0.0f;
    for (size_t l = 0; l < layers.size(); ++l)
    {
        halves[l] = 0.5f * layers[l].thickness * scale;
        thin[l] = std::min (1.0f, 2.0f * halves[l]); // a line under a pixel wide covers no pixel whole
        reach = std::max (reach, halves[l] + 0.5f);
    }
    segments.clear();
    juce::Rectangle<float> extent;
    for (size_t i = 0; i + 1 < std::max<size_t> (points.size(), 2); ++i)
    {
        const auto a = points[i].transformedBy (t);
        const auto b = points[std::min (i + 1, points.size() - 1)].transformedBy (t);
        const auto dx = b.x - a.x, dy = b.y - a.y;
        const auto length2 = dx * dx + dy * dy;
        segments.push_back ({ a.x, a.y, dx, dy, length2 > 0.0f ? 1.0f / length2 : 0.0f, std::min (a.x, b.x) - reach,
                              std::max (a.x, b.x) + reach, std::min (a.y, b.y) - reach, std::max (a.y, b.y) + reach });
        const auto box = juce::Rectangle<float>::leftTopRightBottom (segments.back().left, segments.back().top,
                                                                     segments.back().right, segments.back().bottom);
        extent = i == 0 ? box : extent.getUnion (box);
    }
    if (! std::isfinite (extent.getX()) || ! std::isfinite (extent.getRight()) || ! std::isfinite (extent.getY()) ||
        ! std::isfinite (extent.getBottom()))
        return;
    const auto area = rows.bounds.getIntersection (picture).getIntersection (
        extent.getIntersection (rows.bounds.toFloat()).getSmallestIntegerContainer());
    if (area.isEmpty())
        return;

    // The segments near each block of columns, in two passes: count, then place.
    const auto blocks = (area.getWidth() + blockWidth - 1) / blockWidth;
    auto& starts = blockStarts;
    auto& near = blockSegments;
    starts.assign ((size_t) blocks + 1, 0);
    const auto blockRange = [&] (const Segment& s)
    {
        const auto from = (int) std::floor ((s.left - (float) area.getX()) / blockWidth);
        const auto to = (int) std::floor ((s.right - (float) area.getX()) / blockWidth);
        return std::make_pair (std::max (from, 0), std::min (to, blocks - 1));
    };
    for (const auto& s : segments)
    {
        const auto [from, to] = blockRange (s);
        for (int b = from; b <= to; ++b)
            ++starts[(size_t) b + 1];
    }
    for (int b = 0; b < blocks; ++b)
        starts[(size_t) b + 1] += starts[(size_t) b];
    near.resize ((size_t) starts.back());
    for (int i = 0; i < (int) segments.size(); ++i)
    {
        // Each block's start moves on as it is filled, to the next block's start, and is put back below.
        const auto [from, to] = blockRange (segments[(size_t) i]);
        for (int b = from; b <= to; ++b)
            near[(size_t) starts[(size_t) b]++] = i;
    }
    for (int b = blocks; b > 0; --b)
        starts[(size_t) b] = starts[(size_t) b - 1];
    starts[0] = 0;

    const auto reach2 = reach * reach;
    // Blocks go from left to right, so each row's spans are passed once.
    nextSpan.assign (rows.spanStarts.begin(), rows.spanStarts.end() - 1);
    for (int b = 0; b < blocks; ++b)
    {
        const auto first = starts[(size_t) b], last = starts[(size_t) b + 1];
        if (first == last)
            continue;
        const auto x0 = area.getX() + b * blockWidth;
        const auto lanes = std::min (blockWidth, area.getRight() - x0);
        // The rows each segment can reach within the block's columns: those of the band within `reach` of its
        // line over these columns, inside its bounds; a row more each way, so that rounding loses none.
        reaches.clear();
        events.clear();
        for (int n = first; n < last; ++n)
        {
            const auto& s = segments[(size_t) near[(size_t) n]];
            auto top = s.top, bottom = s.bottom;
            const auto from = std::max ((float) x0 + 0.5f, s.left),
                       to = std::min ((float) (x0 + lanes) - 0.5f, s.right);
            if (std::abs (s.dx) * 64.0f > std::abs (s.dy))
            {
                const auto slope = s.dy / s.dx, spread = reach * std::sqrt (1.0f + slope * slope);
                const auto a = s.ay + (from - s.ax) * slope, c = s.ay + (to - s.ax) * slope;
                top = std::max (top, std::min (a, c) - spread);
                bottom = std::min (bottom, std::max (a, c) + spread);
            }
            const auto r0 = std::max (area.getY(), (int) std::floor (top) - 1);
            const auto r1 = std::min (area.getBottom(), (int) std::ceil (bottom) + 1);
            if (r0 < r1)
            {
                reaches.push_back ({ r0, r1, &s });
                events.push_back (r0);
                events.push_back (r1);
            }
        }
        if (reaches.empty())
            continue;
        std::sort (events.begin(), events.end());
        events.erase (std::unique (events.begin(), events.end()), events.end());
        if (meeting.size() < reaches.size())
            meeting.resize (reaches.size());
        Lanes centreX {};
        for (int i = 0; i < blockWidth; ++i)
            centreX[(size_t) i] = (float) (x0 + i) + 0.5f;
        // Between two neighbouring events the same segments reach every row.
        for (size_t e = 0; e + 1 < events.size(); ++e)
        {
            size_t meets = 0;
            for (const auto& r : reaches)
                if (r.from <= events[e] && events[e] < r.to)
                    meeting[meets++] = r.segment;
            if (meets == 0)
                continue;
            for (int y = events[e]; y < events[e + 1]; ++y)
            {
                const auto centreY = (float) y + 0.5f;
                // What the clip lets through of the block's pixels in this row.
                const auto row = (size_t) (y - rows.bounds.getY());
                auto n = nextSpan[row];
                const auto end = rows.spanStarts[row + 1];
                while (n < end && rows.spans[(size_t) n].x + rows.spans[(size_t) n].width <= x0)
                    ++n;
                nextSpan[row] = n;
                if (n == end || rows.spans[(size_t) n].x >= x0 + lanes)
                    continue;
                Lanes distance;
                if (! nearestWith (rowKernel, centreX, centreY, meeting.data(), meets, reach2, distance))
                    continue;
                Lanes clip;
                const auto& whole = rows.spans[(size_t) n];
                if (whole.x <= x0 && whole.x + whole.width >= x0 + blockWidth)
                    clip.fill ((float) whole.factor); // inside one span, as most of a round view's rows are
                else
                {
                    clip.fill (0.0f);
                    for (; n < end && rows.spans[(size_t) n].x < x0 + lanes; ++n)
                    {
                        const auto& span = rows.spans[(size_t) n];
                        const auto from = std::max (span.x, x0), to = std::min (span.x + span.width, x0 + lanes);
                        for (auto x = from; x < to; ++x)
                            clip[(size_t) (x - x0)] = (float) span.factor;
                    }
                }
                if (levels.size() < used + maxLayers * blockWidth)
                    levels.resize (std::max (2 * levels.size(), (size_t) 16384));
                Run run { y, x0, lanes, used, 0 };
                for (size_t l = 0; l < layers.size(); ++l)
                    if (levelsWith (rowKernel, distance, halves[l], thin[l], clip,
                                    levels.data() + used + l * blockWidth))
                        run.layers |= 1u << l;
                if (run.layers != 0)
                {
                    runs.push_back (run);
                    used += layers.size() * blockWidth;
                }
            }
        }
    }
}

} // namespace tessel2
