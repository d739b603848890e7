// Design-to-pixel mapping of the control kit.
#include "ui/controls/DesignGeometry.h"

#include "ui/frame/Chassis.h"
#include "ui/frame/Layout.h"

#include <cmath>

namespace vesk::ui::obj::design
{
int roundEven (float value) noexcept
{
    // The default floating-point rounding mode rounds halves to even.
    return (int) std::nearbyint (value);
}

float roundAway (float value) noexcept { return std::round (value); }

float windowScale (const juce::Component& control)
{
    // A frame with no width yet (the host has not laid it out) counts as the design width, so no drag step or
    // font size comes out as zero.
    if (auto* source = dynamic_cast<const juce::Component*> (frame::chassis::findChassisSource (control)))
        return frame::scaleForWidth ((float) source->getWidth());
    return 1.0f;
}

juce::Rectangle<int> scaled (juce::Rectangle<int> design, float scale) noexcept
{
    const int left = roundEven ((float) design.getX() * scale);
    const int top = roundEven ((float) design.getY() * scale);
    int width = roundEven ((float) design.getRight() * scale) - left;
    int height = roundEven ((float) design.getBottom() * scale) - top;
    if (design.getWidth() > 0)
        width = std::max (width, 1);
    if (design.getHeight() > 0)
        height = std::max (height, 1);
    return { left, top, std::max (width, 0), std::max (height, 0) };
}

juce::Rectangle<int> local (juce::Rectangle<int> design, juce::Rectangle<int> bounds, float scale) noexcept
{
    const juce::Point<int> origin (roundEven ((float) bounds.getX() * scale),
                                   roundEven ((float) bounds.getY() * scale));
    return scaled (design, scale) - origin;
}

float pixelScale (juce::Graphics& g) { return std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor()); }
} // namespace vesk::ui::obj::design
