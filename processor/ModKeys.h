// The modulation vocabulary: the keys of the 25 sources and the 129 targets.
#pragma once

#include "engine/mod/RouteTable.h"

#include <juce_core/juce_core.h>

namespace vesk::modkeys
{
/** The key of a source; "none" for any value outside the enumeration. */
juce::String sourceKey (ModSource source);

/** The key of target index 0..128; "none" for any other index. */
juce::String targetKey (int index);

/** Index 1..24 of an exactly equal source key, 0 when none is equal ("none" itself gives 0). */
int sourceIndex (const juce::String& key);

/** Index 0..128 of an exactly equal target key, -1 when none is equal. */
int targetIndex (const juce::String& key);
} // namespace vesk::modkeys
