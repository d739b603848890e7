// Pictures drawn one-to-one onto the target's pixels with whole rows copied or blended at once, a region copied
// between pictures of one pixel format, and the software renderer's transform that decides where any drawing lands.
#include "toolkit/ImageBlit.h"

#include "toolkit/PaintShortcuts.h"
#include "toolkit/RowBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace tessel2
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using EdgeTableRegion = juce::RenderingHelpers::ClipRegions<State>::EdgeTableRegion;
using RectangleRegion = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

thread_local bool rowWise = false;

// The software renderer keeps its current state (target picture, clip, transform, fill) on a protected stack;
// reading it is the only way to learn where a draw will land, pixel for pixel.
struct RendererAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    static State* stateOf (juce::Graphics& g)
    {
        auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (software == nullptr)
            return nullptr;
        const auto stack = &RendererAccess::stack;
        return ((*software).*stack).operator->();
    }
};

// Whole rows at full opacity: the two onto ARGB targets are vectorised (detail::blendRow); the two onto RGB targets
// have no faster form than the framework's.
using detail::blendRow;
void blendRow (juce::PixelRGB* dest, const juce::PixelRGB* src, int width) noexcept
{
    std::memcpy (dest, src, (size_t) width * sizeof (juce::PixelRGB));
}
void blendRow (juce::PixelRGB* dest, const juce::PixelARGB* src, int width) noexcept
{
    for (int x = 0; x < width; ++x)
        dest[x].blend (src[x]);
}

// The framework's untiled image fill, step for step (the same levels, thresholds and blends), except that a run
// of pixels at full level goes through `blendRow`, which gives the same pixels as the framework's loop.
template <class Dest, class Src> struct RowFill
{
    RowFill (const juce::Image::BitmapData& target, const juce::Image::BitmapData& picture, int alpha,
             juce::Point<int> origin) noexcept
        : dest (target)
        , src (picture)
        , extraAlpha (alpha + 1)
        , xOffset (origin.x)
        , yOffset (origin.y)
    {
    }

    void setEdgeTableYPos (int y) noexcept
    {
        line = reinterpret_cast<Dest*> (dest.getLinePointer (y));
        sourceLine = reinterpret_cast<const Src*> (src.getLinePointer (y - yOffset));
    }

    void handleEdgeTablePixel (int x, int alphaLevel) const noexcept
    {
        alphaLevel = (alphaLevel * extraAlpha) >> 8;
        line[x].blend (sourceLine[x - xOffset], (juce::uint32) alphaLevel);
    }

    void handleEdgeTablePixelFull (int x) const noexcept
    {
        line[x].blend (sourceLine[x - xOffset], (juce::uint32) extraAlpha);
    }

    void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
    {
        alphaLevel = (alphaLevel * extraAlpha) >> 8;
        if (alphaLevel < 0xfe)
            for (int i = 0; i < width; ++i)
                line[x + i].blend (sourceLine[x + i - xOffset], (juce::uint32) alphaLevel);
        else
            blendRow (line + x, sourceLine + (x - xOffset), width);
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept { handleEdgeTableLine (x, width, 0xff); }

    const juce::Image::BitmapData& dest;
    const juce::Image::BitmapData& src;
    const int extraAlpha, xOffset, yOffset;
    Dest* line = nullptr;
    const Src* sourceLine = nullptr;
};

// Rectangles met row by row, rows only ever increasing: for each row, those holding it, left to right.
class RowSweep
{
public:
    explicit RowSweep (std::vector<juce::Rectangle<int>> rectangles)
        : parts (std::move (rectangles))
    {
        std::sort (parts.begin(), parts.end(),
                   [] (const auto& a, const auto& b)
                   { return a.getY() != b.getY() ? a.getY() < b.getY() : a.getX() < b.getX(); });
    }

    const std::vector<juce::Rectangle<int>>& at (int y)
    {
        across.erase (std::remove_if (across.begin(), across.end(), [y] (const auto& r) { return r.getBottom() <= y; }),
                      across.end());
        for (; next < parts.size() && parts[next].getY() <= y; ++next)
            if (parts[next].getBottom() > y)
                across.insert (std::upper_bound (across.begin(), across.end(), parts[next],
                                                 [] (const auto& a, const auto& b) { return a.getX() < b.getX(); }),
                               parts[next]);
        return across;
    }

    // The first row at or after `y` that any rectangle still holds; none: past the last.
    int nextRow (int y) const
    {
        if (! across.empty())
            return y;
        return next < parts.size() ? std::max (y, parts[next].getY()) : std::numeric_limits<int>::max();
    }

private:
    std::vector<juce::Rectangle<int>> parts;
    std::vector<juce::Rectangle<int>> across;
    size_t next = 0;
};

// The clip as the framework walks it for a picture: the clip met with the picture's area as an edge table.
struct ClipWalk
{
    const juce::EdgeTable* table = nullptr;               // a clip of any shape
    const juce::RectangleList<int>* rectangles = nullptr; // a list of whole-pixel rectangles, at full opacity
    juce::Rectangle<int> area;
    std::vector<juce::Rectangle<int>> leftOut; // device pixels that may stay undrawn (with a list of rectangles)

    template <class Filler> void run (Filler& filler) const
    {
        if (table != nullptr)
        {
            table->iterate (filler);
            return;
        }
        // Each row of each rectangle is one fully covered run. Turned into an edge table, rectangles that touch
        // would join into one run, whose first pixel the framework blends alone; at full opacity that pixel comes
        // out the same either way, so the rectangles are walked as they stand. They do not overlap, so the order
        // of the runs changes nothing: they are walked row by row, left to right, as memory lies.
        std::vector<juce::Rectangle<int>> parts;
        for (const auto& clipRect : *rectangles)
            if (const auto r = clipRect.getIntersection (area); ! r.isEmpty())
                parts.push_back (r);
        RowSweep clip (std::move (parts));
        RowSweep holes (leftOut);
        for (int y = clip.nextRow (area.getY()); y < area.getBottom(); y = clip.nextRow (y + 1))
        {
            const auto& runs = clip.at (y);
            const auto& gaps = holes.at (y);
            if (runs.empty())
                continue;
            filler.setEdgeTableYPos (y);
            auto gap = gaps.begin();
            for (const auto& r : runs)
            {
                int x = r.getX();
                for (; gap != gaps.end() && gap->getX() < r.getRight(); ++gap)
                {
                    if (gap->getX() > x)
                        filler.handleEdgeTableLineFull (x, gap->getX() - x);
                    x = std::max (x, gap->getRight());
                    if (gap->getRight() > r.getRight())
                        break; // the gap reaches into the next run
                }
                if (x < r.getRight())
                    filler.handleEdgeTableLineFull (x, r.getRight() - x);
            }
        }
    }
};

template <class Dest, class Src>
void fill (const ClipWalk& walk, const juce::Image::BitmapData& target, const juce::Image::BitmapData& picture,
           int alpha, juce::Point<int> origin)
{
    RowFill<Dest, Src> filler (target, picture, alpha, origin);
    walk.run (filler);
}

// Where the framework would blit `image` untransformed: the same test and the same rounding as its renderer.
std::optional<juce::Point<int>> blitOrigin (const State& state, const juce::AffineTransform& transform)
{
    const auto t = state.transform.getTransformWith (transform);
    constexpr float tolerance = 0.002f;
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance &&
           std::abs (t.mat11 - 1.0f) < tolerance))
        return std::nullopt;
    auto tx = (int) (t.getTranslationX() * 256.0f);
    auto ty = (int) (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return std::nullopt;
    return juce::Point<int> ((tx + 128) >> 8, (ty + 128) >> 8);
}

bool isPacked (const juce::Image::BitmapData& data)
{
    return data.pixelStride == (data.pixelFormat == juce::Image::RGB ? 3 : 4);
}

bool drawRows (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform,
               const juce::RectangleList<int>& mayLeaveOut)
{
    const auto sourceFormat = image.getFormat();
    if (! image.isValid() || (sourceFormat != juce::Image::RGB && sourceFormat != juce::Image::ARGB))
        return false;
    auto* state = RendererAccess::stateOf (g);
    if (state == nullptr || state->clip == nullptr || state->fillType.colour.isTransparent())
        return false;
    const auto targetFormat = state->image.getFormat();
    if (targetFormat != juce::Image::RGB && targetFormat != juce::Image::ARGB)
        return false;
    const auto origin = blitOrigin (*state, transform);
    if (! origin.has_value())
        return false;

    const auto area = juce::Rectangle<int> (origin->x, origin->y, image.getWidth(), image.getHeight())
                          .getIntersection (state->getMaximumBounds());
    if (area.isEmpty())
        return true;
    const juce::Image::BitmapData picture (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (state->image, juce::Image::BitmapData::readWrite);
    if (! isPacked (picture) || ! isPacked (target))
        return false;
    const auto alpha = (int) state->fillType.colour.getAlpha();

    ClipWalk walk;
    walk.area = area;
    juce::RenderingHelpers::ClipRegions<State>::Base::Ptr clipped;
    const auto* rectangles = dynamic_cast<const RectangleRegion*> (state->clip.get());
    if (rectangles != nullptr && alpha == 0xff)
    {
        walk.rectangles = &rectangles->clip;
        // The device pixels wholly inside what the caller says will be covered.
        for (const auto& r : mayLeaveOut)
        {
            // The renderer's own transformed() leaves out the origin when the transform is a translation.
            const auto d = r.toFloat().transformedBy (state->transform.getTransform());
            const auto inside = juce::Rectangle<int>::leftTopRightBottom (
                (int) std::ceil (d.getX()), (int) std::ceil (d.getY()), (int) std::floor (d.getRight()),
                (int) std::floor (d.getBottom()));
            if (const auto cut = inside.getIntersection (area); ! cut.isEmpty())
                walk.leftOut.push_back (cut);
        }
    }
    else
    {
        // The clip met with the picture's area, as the framework makes it: the same edge table, walked the same
        // way. (Made from a long list of rectangles, that table costs more than the drawing.)
        clipped = state->clip->applyClipTo (*new EdgeTableRegion (area));
        if (clipped == nullptr)
            return true;
        const auto* region = dynamic_cast<const EdgeTableRegion*> (clipped.get());
        if (region == nullptr)
            return false;
        walk.table = &region->edgeTable;
    }
    if (targetFormat == juce::Image::ARGB)
    {
        if (sourceFormat == juce::Image::ARGB)
            fill<juce::PixelARGB, juce::PixelARGB> (walk, target, picture, alpha, *origin);
        else
            fill<juce::PixelARGB, juce::PixelRGB> (walk, target, picture, alpha, *origin);
    }
    else
    {
        if (sourceFormat == juce::Image::ARGB)
            fill<juce::PixelRGB, juce::PixelARGB> (walk, target, picture, alpha, *origin);
        else
            fill<juce::PixelRGB, juce::PixelRGB> (walk, target, picture, alpha, *origin);
    }
    return true;
}
} // namespace

void drawImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform,
                const juce::RectangleList<int>& mayLeaveOut)
{
    rowWise = paintShortcutsAllowed() && drawRows (g, image, transform, mayLeaveOut);
    if (! rowWise)
        g.drawImageTransformed (image, transform);
}

void copyPixels (const juce::Image& from, juce::Rectangle<int> area, juce::Image& to, juce::Point<int> at)
{
    area = area.getIntersection (from.getBounds());
    const auto offset = at - area.getPosition();
    area = area.getIntersection (to.getBounds() - offset);
    if (area.isEmpty())
        return;
    jassert (from.getFormat() == to.getFormat());
    const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const juce::Image::BitmapData target (to, area.getX() + offset.x, area.getY() + offset.y, area.getWidth(),
                                          area.getHeight(), juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (target.getLinePointer (y), source.getLinePointer (y),
                     (size_t) area.getWidth() * (size_t) source.pixelStride);
}

juce::RenderingHelpers::SoftwareRendererSavedState* detail::softwareRendererState (juce::Graphics& g)
{
    return RendererAccess::stateOf (g);
}

const juce::RenderingHelpers::TranslationOrTransform* softwareRendererTransform (juce::Graphics& g)
{
    const auto* state = RendererAccess::stateOf (g);
    return state != nullptr ? &state->transform : nullptr;
}

std::optional<WholePixelFrame> wholePixelFrame (const juce::RenderingHelpers::TranslationOrTransform* t)
{
    if (t == nullptr)
        return std::nullopt;
    if (t->isOnlyTranslated)
        return WholePixelFrame { 1.0f, t->offset };
    const auto& m = t->complexTransform;
    if (t->isRotated || m.mat01 != 0.0f || m.mat10 != 0.0f || m.mat00 != m.mat11 ||
        (m.mat00 != 1.0f && m.mat00 != 2.0f) || m.mat02 != std::floor (m.mat02) || m.mat12 != std::floor (m.mat12) ||
        std::abs (m.mat02) > 1.0e6f || std::abs (m.mat12) > 1.0e6f)
        return std::nullopt;
    return WholePixelFrame { m.mat00, { (int) m.mat02, (int) m.mat12 } };
}

bool clipCutsThrough (juce::Graphics& g, juce::Rectangle<int> deviceArea)
{
    const auto* state = RendererAccess::stateOf (g);
    if (state == nullptr)
        return true;
    if (state->clip == nullptr || ! state->clip->getClipBounds().intersects (deviceArea))
        return false;
    const auto* rectangles = dynamic_cast<const RectangleRegion*> (state->clip.get());
    if (rectangles == nullptr)
        return true;
    for (const auto& r : rectangles->clip)
        if (r.intersects (deviceArea) && ! r.contains (deviceArea))
            return true;
    return false;
}

bool lastImageDrawWasRowWise() noexcept { return rowWise; }
} // namespace tessel2
