// Parts of a window that a component's paint covers with fully opaque pixels.
#include "toolkit/OpaqueCover.h"

#include <cmath>

namespace tessel2
{
namespace
{
// `area` is in the coordinates of `c` and already cut to its bounds.
void gather (juce::Component& c, float pixelScale, juce::Rectangle<int> area, juce::Point<int> offset,
             juce::RectangleList<int>& covered)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isVisible() || child->isTransformed() || child->getAlpha() < 1.0f)
            continue;
        const auto within = area.getIntersection (child->getBounds());
        if (within.isEmpty())
            continue;
        const auto origin = child->getPosition();
        if (auto* cover = dynamic_cast<OpaqueCover*> (child))
        {
            auto part = cover->opaqueCover (pixelScale);
            part.offsetAll (origin);
            part.clipTo (within);
            part.offsetAll (offset);
            for (const auto& r : part)
                covered.addWithoutMerging (r);
        }
        gather (*child, pixelScale, within - origin, offset + origin, covered);
    }
}
} // namespace

juce::RectangleList<int> coveredByDescendants (juce::Component& parent, float pixelScale, juce::Rectangle<int> area)
{
    juce::RectangleList<int> covered;
    if (! (pixelScale >= 1.0f && pixelScale == std::round (pixelScale)))
        return covered;
    gather (parent, pixelScale, area.getIntersection (parent.getLocalBounds()), {}, covered);
    return covered;
}
} // namespace tessel2
