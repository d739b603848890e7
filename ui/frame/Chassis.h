// The chassis background service: a component that paints the window's chassis, and the call through
// which a child that caches its own picture paints the chassis under itself first.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk::ui::frame::chassis
{
class ChassisSource
{
public:
    virtual ~ChassisSource() = default;
    // Paints the chassis of the implementing component in that component's coordinates.
    virtual void paintChassisInto (juce::Graphics& g) = 0;
};

// The nearest ChassisSource above a component (never the component itself), or nullptr.
ChassisSource* findChassisSource (const juce::Component& component);

// Paints, in the component's coordinates, exactly the chassis pixels beneath it; satin without a
// chassis above it.
void paintUnder (juce::Graphics& g, juce::Component& component);
} // namespace vesk::ui::frame::chassis
