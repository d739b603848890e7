// The display names of the modulation sources and targets, as the matrix rows and macro displays show them.
#pragma once

#include "engine/mod/RouteTable.h"

#include <juce_core/juce_core.h>

namespace vesk::ui::format
{
// The name of target index 0..128, built group by group like its key ("Osc 1 Table Position",
// "Filter 2 Cutoff", "Mod 48 Depth"); "None" for any other index.
juce::String modTargetName (int index);

// The label of a source ("LFO 1", "Mod Wheel"); "None" for none and for any value outside the enumeration.
juce::String modSourceName (ModSource source);
} // namespace vesk::ui::format
