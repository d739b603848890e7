// toolkit/updates/VersionOrder.h — whether one dotted version text names a newer release than another.
#pragma once

#include <juce_core/juce_core.h>

namespace tolmar::updates
{
/** True when `latest` names a newer version than `current`. Both are trimmed and split at every "."
    (empty parts kept, a missing part reads "0"); parts made only of decimal digits compare as numbers of
    any length, other parts as texts, case-sensitively. The first differing part decides. An empty text on
    either side is never newer. */
bool isNewerVersion (const juce::String& latest, const juce::String& current);
} // namespace tolmar::updates
