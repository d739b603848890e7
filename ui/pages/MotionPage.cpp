// The Motion page: envelopes, LFOs and the modulation routes.
#include "ui/pages/MotionPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/pages/PlateShell.h"

namespace vesk::ui::pages
{
MotionPage::MotionPage (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Motion");
}

MotionPage::~MotionPage() = default;

juce::Rectangle<int> MotionPage::plateRect (const frame::Layout& table) const { return grownPlate (table.plate); }

void MotionPage::paint (juce::Graphics& g)
{
    paintPlateShell (g, *this, "Motion", plateRect (frame::layout()).getWidth());
}

void MotionPage::refreshRoutes() {}

void MotionPage::refreshStates() {}
} // namespace vesk::ui::pages
