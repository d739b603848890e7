// Wavetable factory (placeholder until the recipes land: no recipe is known yet).
#include "sources/WavetableFactory.h"

namespace vesk
{
bool WavetableFactory::has (const juce::String& name) { return names().contains (name); }

Wavetable WavetableFactory::make (const juce::String&, bool) { return Wavetable::createInitSaw(); }

const juce::StringArray& WavetableFactory::names()
{
    static const juce::StringArray list;
    return list;
}
} // namespace vesk
