// The built-in wavetables: named recipes rendered into band-limited tables on demand.
#pragma once

#include "sources/Wavetable.h"

namespace vesk
{
class WavetableFactory
{
public:
    /** True when a built-in recipe carries exactly this name. */
    static bool has (const juce::String& name);

    /** The named table, band-limited; the one-frame "Init Saw" for a name without a recipe.
        Allocates: message thread only. */
    static Wavetable make (const juce::String& name, bool removeDc);

    /** Every recipe name, in catalogue order. */
    static const juce::StringArray& names();
};
} // namespace vesk
