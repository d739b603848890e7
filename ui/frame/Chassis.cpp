// Painting the chassis under a child, and the object patches that stand on it.
#include "ui/frame/Chassis.h"

#include "toolkit/ImageBlit.h"
#include "ui/editor/Theme.h"

#include <cmath>
#include <limits>

namespace vesk::ui::frame::chassis
{
ChassisSource* findChassisSource (const juce::Component& component)
{
    // The search starts at the parent, so a source never finds itself. The nearest match wins, so
    // an inner source shadows outer ones.
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* source = dynamic_cast<ChassisSource*> (c))
            return source;
    return nullptr;
}

void paintUnder (juce::Graphics& g, juce::Component& component)
{
    auto* source = findChassisSource (component);
    if (source == nullptr)
    {
        g.fillAll (vesk::theme::satin);
        return;
    }
    // A source that is not a Component gets a zero offset and paints at the component's own
    // origin.
    auto* sourceComponent = dynamic_cast<juce::Component*> (source);
    const auto offset = sourceComponent != nullptr ? sourceComponent->getLocalPoint (&component, juce::Point<int>())
                                                   : juce::Point<int>();
    juce::Graphics::ScopedSaveState state (g);
    // The offset is the component's origin in the source's coordinates. With the component at (40,
    // 10), the origin moves by (-40, -10), so the source's pixels line up under the component.
    g.setOrigin (-offset);
    source->paintChassisInto (g);
}

float physicalScale (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    // NaN and infinity fail isfinite; any scale of 1 or less becomes 1.
    return std::isfinite (s) && s > 1.0f ? s : 1.0f;
}

bool nearlyEqual (float a, float b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;
    const float difference = std::abs (a - b);
    // The absolute floor covers values near zero, where a relative tolerance shrinks to nothing.
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
}

bool ObjectPatch::isStale (const juce::String& newKey, juce::Rectangle<int> newArea, float pixelScale) const
{
    return image.isNull() || key != newKey || area != newArea || ! nearlyEqual (scale, pixelScale);
}

bool ObjectPatch::render (juce::Component& owner, const juce::String& newKey, juce::Rectangle<int> newArea,
                          float pixelScale, const std::function<bool (juce::Graphics&, juce::Image&)>& drawArt)
{
    // A patch that is not stale returns the last drawn flag without repainting anything.
    if (! isStale (newKey, newArea, pixelScale))
        return drawn;
    key = newKey;
    area = newArea;
    scale = pixelScale;
    // The image is sized in physical pixels, rounded up, and is at least 1×1. It is created
    // cleared, so anything left unpainted is transparent.
    image = juce::Image (juce::Image::ARGB, std::max (1, (int) std::ceil ((float) area.getWidth() * pixelScale)),
                         std::max (1, (int) std::ceil ((float) area.getHeight() * pixelScale)), true,
                         juce::SoftwareImageType());
    juce::Graphics g (image);
    // This maps owner coordinates to image pixels: the area's corner goes to (0, 0), then
    // everything is scaled up. That lets paintUnder and drawArt both draw in owner coordinates.
    g.addTransform (
        juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (pixelScale));
    paintUnder (g, owner);
    drawn = drawArt != nullptr && drawArt (g, image);
    return drawn;
}

void ObjectPatch::drawInto (juce::Graphics& g) const
{
    // Nothing is drawn before the first render or when nothing is visible.
    if (image.isNull() || g.getClipBounds().isEmpty())
        return;
    g.setOpacity (1.0f);
    // This is the inverse of render's transform: scale down, then move back to the area.
    tessel2::drawImage (
        g, image, juce::AffineTransform::scale (1.0f / scale).translated ((float) area.getX(), (float) area.getY()));
}
} // namespace vesk::ui::frame::chassis
