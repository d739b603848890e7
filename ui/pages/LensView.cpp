// The lens view.
#include "ui/pages/LensView.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Theme.h"

namespace vesk::ui::glass
{
LensView::LensView (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Lens");
    juce::ignoreUnused (processor);
}

LensView::~LensView()
{
    if (shown != nullptr)
        removeChildComponent (shown.getComponent());
}

void LensView::setContent (juce::Component* content)
{
    if (shown.getComponent() == content)
        return;
    if (shown != nullptr)
        removeChildComponent (shown.getComponent());
    shown = content;
    if (content != nullptr)
    {
        addAndMakeVisible (content);
        content->setBounds (getLocalBounds());
    }
    repaint();
}

bool LensView::tick (float) { return false; }

void LensView::finishWakeNow() {}

void LensView::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    if (area.isEmpty())
        return;
    g.setColour (theme::calvarin);
    g.fillRoundedRectangle (area, area.getWidth() * 0.02f);
    g.setColour (theme::titanium.withAlpha (0.5f));
    g.drawHorizontalLine ((int) area.getCentreY(), area.getX() + 12.0f, area.getRight() - 12.0f);
}

void LensView::resized()
{
    if (shown != nullptr)
        shown->setBounds (getLocalBounds());
}
} // namespace vesk::ui::glass
