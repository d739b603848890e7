// Page-local placement.
#include "ui/pages/PageLocal.h"

namespace vesk::ui::pages
{
float pageScale (const juce::Component& page) { return frame::scaleFromParent (page); }

juce::Rectangle<int> localRect (const frame::PagePlate& page, juce::Rectangle<int> design)
{
    // Offsets are taken from the page's plateRect under the current layout, so children land
    // relative to the page's own origin.
    return frame::scaledWithin (design, pageScale (page), page.plateRect (frame::layout()).getPosition());
}
} // namespace vesk::ui::pages
