// The Output page: bass mono, the clipper and the output stage.
#include "ui/pages/OutputPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/pages/PlateShell.h"

namespace vesk::ui::pages
{
OutputPage::OutputPage (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Output");
}

OutputPage::~OutputPage() = default;

juce::Rectangle<int> OutputPage::plateRect (const frame::Layout& table) const { return grownPlate (table.plate); }

void OutputPage::paint (juce::Graphics& g)
{
    paintPlateShell (g, *this, "Output", plateRect (frame::layout()).getWidth());
}

void OutputPage::refreshStates() {}
} // namespace vesk::ui::pages
