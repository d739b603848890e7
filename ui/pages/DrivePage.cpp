// The Drive page: the drive stage, its heat and its clipper.
#include "ui/pages/DrivePage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/pages/PlateShell.h"

namespace vesk::ui::pages
{
DrivePage::DrivePage (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Drive");
}

DrivePage::~DrivePage() = default;

juce::Rectangle<int> DrivePage::plateRect (const frame::Layout& table) const { return grownPlate (table.plate); }

void DrivePage::paint (juce::Graphics& g)
{
    paintPlateShell (g, *this, "Drive", plateRect (frame::layout()).getWidth());
}

bool DrivePage::tick (float) { return false; }

void DrivePage::finishWakeNow() {}

void DrivePage::pageShown() { tick (0.0f); }
} // namespace vesk::ui::pages
