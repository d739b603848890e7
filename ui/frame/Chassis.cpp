// Painting the chassis under a child.
#include "ui/frame/Chassis.h"

#include "ui/editor/Theme.h"

namespace vesk::ui::frame::chassis
{
ChassisSource* findChassisSource (const juce::Component& component)
{
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* source = dynamic_cast<ChassisSource*> (c))
            return source;
    return nullptr;
}

void paintUnder (juce::Graphics& g, juce::Component& component)
{
    auto* source = findChassisSource (component);
    if (source == nullptr)
    {
        g.fillAll (vesk::theme::satin);
        return;
    }
    auto* sourceComponent = dynamic_cast<juce::Component*> (source);
    const auto offset = sourceComponent != nullptr ? sourceComponent->getLocalPoint (&component, juce::Point<int>())
                                                   : juce::Point<int>();
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (-offset);
    source->paintChassisInto (g);
}
} // namespace vesk::ui::frame::chassis
