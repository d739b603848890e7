// The plate every page draws under its controls.
#include "ui/pages/PlateShell.h"

#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

namespace vesk::ui::pages
{
void paintPlateShell (juce::Graphics& g, const juce::Component& page, const juce::String& name, int designWidth)
{
    const auto s = juce::jmax (0.25f, (float) page.getWidth() / (float) juce::jmax (1, designWidth));
    const auto area = page.getLocalBounds().toFloat().reduced (8.0f * s);
    if (area.isEmpty())
        return;
    // Opaque: the glass over satin, blended once, fills faster than a translucent layer.
    g.setColour (theme::satin.interpolatedWith (theme::calvarin, 0.55f));
    g.fillRoundedRectangle (area, 6.0f * s);
    g.setColour (theme::titanium.withAlpha (0.6f));
    g.drawRoundedRectangle (area, 6.0f * s, 1.0f);
    g.setColour (theme::textFaint);
    g.setFont (type::regular (13.0f * s));
    g.drawText (name.toUpperCase(), area.reduced (16.0f * s, 12.0f * s), juce::Justification::topLeft, false);
}

juce::Rectangle<int> grownPlate (juce::Rectangle<int> plate) noexcept
{
    return { plate.getX() - 8, plate.getY() - 8, plate.getWidth() + 16, plate.getHeight() + 12 };
}
} // namespace vesk::ui::pages
