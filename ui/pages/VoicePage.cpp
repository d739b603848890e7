// The Voice page: voicing and the arpeggiator.
#include "ui/pages/VoicePage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/pages/PlateShell.h"

namespace vesk::ui::pages
{
VoicePage::VoicePage (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Voice");
}

VoicePage::~VoicePage() = default;

juce::Rectangle<int> VoicePage::plateRect (const frame::Layout& table) const { return grownPlate (table.plate); }

void VoicePage::paint (juce::Graphics& g)
{
    paintPlateShell (g, *this, "Voice", plateRect (frame::layout()).getWidth());
}

void VoicePage::refreshStates() {}
} // namespace vesk::ui::pages
