// A clip to a path and strokes of paths kept from one paint to the next on a software-rendered target: the same
// steps as the framework's own clip and stroke, with their results kept and reused while their inputs stay put.
#include "toolkit/CachedRaster.h"

namespace tessel2
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using Regions = juce::RenderingHelpers::ClipRegions<State>;

// The software renderer keeps its current state (target, clip, transform, fill) on a protected stack; a kept clip
// or coverage can only be put back there.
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

// The state a change would go to. Graphics::saveState only marks a save as pending and makes it at the next
// change, so a state changed behind its back must be made current first; setting the resampling quality to what
// it is already does that and changes nothing else.
State* currentState (juce::Graphics& g)
{
    auto* state = RendererAccess::stateOf (g);
    if (state == nullptr)
        return nullptr;
    g.setImageResamplingQuality (state->interpolationQuality);
    return RendererAccess::stateOf (g);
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
    fresh->region = RendererAccess::stateOf (g)->clip;
    kept = std::move (fresh);
}

struct CachedPathStroke::Kept
{
    juce::Path path;
    juce::PathStrokeType type;
    juce::AffineTransform transform;
    float scale;
    Regions::Base::Ptr clip, coverage;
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
        if (kept->coverage != nullptr)
            kept->coverage->fillAllWithColour (*state, colour, false);
        reused = true;
        return;
    }

    // What Graphics::strokePath, the renderer's fillPath and its fillShape do for a solid colour, keeping the
    // clipped coverage instead of dropping it. The clip is kept too, so that no other region can take its
    // address while the coverage is kept.
    auto fresh = std::unique_ptr<Kept> (new Kept { path, type, transform, scale, state->clip, nullptr });
    juce::Path outline;
    type.createStrokedPath (outline, path, {}, scale);
    if (! outline.isEmpty())
    {
        const auto clipRect = state->clip->getClipBounds();
        if (outline.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clipRect))
            fresh->coverage = state->clip->applyClipTo (*new Regions::EdgeTableRegion (clipRect, outline, transform));
    }
    if (fresh->coverage != nullptr)
        fresh->coverage->fillAllWithColour (*state, colour, false);
    kept = std::move (fresh);
}
} // namespace tessel2
