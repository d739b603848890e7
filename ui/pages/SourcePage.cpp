// The Source page: the three oscillators, sub and noise, samples and wavetables.
#include "ui/pages/SourcePage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/pages/PlateShell.h"

namespace vesk::ui::pages
{
SourcePage::SourcePage (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Source");
}

SourcePage::~SourcePage() = default;

juce::Rectangle<int> SourcePage::plateRect (const frame::Layout& table) const { return grownPlate (table.plate); }

void SourcePage::paint (juce::Graphics& g)
{
    paintPlateShell (g, *this, "Source", plateRect (frame::layout()).getWidth());
}

void SourcePage::refreshWaveView() {}

void SourcePage::refreshTablePicker() {}

void SourcePage::refreshStates() {}
} // namespace vesk::ui::pages
