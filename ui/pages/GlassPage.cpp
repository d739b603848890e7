// The Play page.
#include "ui/pages/GlassPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/pages/PlateShell.h"

namespace vesk::ui::glass
{
GlassPage::GlassPage (VeskAudioProcessor& owner)
    : lens (owner)
    , processor (owner)
{
    setTitle ("Play");
    addAndMakeVisible (lens);
}

GlassPage::~GlassPage() = default;

void GlassPage::paint (juce::Graphics& g)
{
    pages::paintPlateShell (g, *this, "Play", frame::layout().body.getWidth());
}

void GlassPage::resized()
{
    // The page covers the body; its lens sits where the lens window stands on the other pages.
    const auto& table = frame::layout();
    const auto s = (float) getWidth() / (float) table.body.getWidth();
    lens.setBounds (
        frame::scaledWithin (table.lens, s, table.body.getPosition()).reduced (juce::roundToInt (24.0f * s)));
}

void GlassPage::refreshMacros() {}
} // namespace vesk::ui::glass
