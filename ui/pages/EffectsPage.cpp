// The Effects page: the rack of nine effects, one panel at a time.
#include "ui/pages/EffectsPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/pages/PlateShell.h"

namespace vesk::ui::pages
{
EffectsPage::EffectsPage (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Effects");
}

EffectsPage::~EffectsPage() = default;

juce::Rectangle<int> EffectsPage::plateRect (const frame::Layout& table) const { return grownPlate (table.plate); }

void EffectsPage::paint (juce::Graphics& g)
{
    paintPlateShell (g, *this, "Effects", plateRect (frame::layout()).getWidth());
}

namespace
{
// The effects' on switches in effect index order; the page rail's Effects summary reads the same order.
const char* const onIds[] = { "fxEqOn",  "fxCmpOn", "fxSatOn", "fxChoOn", "fxPhsOn",
                              "fxFlgOn", "fxDlyOn", "fxRevOn", "fxUtlOn" };
} // namespace

bool EffectsPage::fxOn (int index) const
{
    const auto* value = processor.parameterTree.getRawParameterValue (onIds[juce::jlimit (0, 8, index)]);
    return value != nullptr && value->load() > 0.5f;
}

void EffectsPage::show (int index)
{
    panel = juce::jlimit (0, 8, index);
    repaint();
}

void EffectsPage::refreshStates() {}
} // namespace vesk::ui::pages
