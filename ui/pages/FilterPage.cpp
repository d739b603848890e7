// The Filter page: both filters and their response.
#include "ui/pages/FilterPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/pages/PlateShell.h"

namespace vesk::ui::pages
{
FilterPage::FilterPage (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Filter");
}

FilterPage::~FilterPage() = default;

juce::Rectangle<int> FilterPage::plateRect (const frame::Layout& table) const { return grownPlate (table.plate); }

void FilterPage::paint (juce::Graphics& g)
{
    paintPlateShell (g, *this, "Filter", plateRect (frame::layout()).getWidth());
}

void FilterPage::refreshStates() {}
} // namespace vesk::ui::pages
