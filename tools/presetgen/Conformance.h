// The rules the shipped bank and catalogue files follow: counts, attributes, limits, vocabulary and coverage.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::presetgen
{
struct ShippedFiles
{
    juce::String factoryBank, factoryAdditions, catalog;
};

/** The seven sound types of the library, in their order. */
const juce::StringArray& soundTypes();

/** Every rule the three files break, one line each; empty when they follow all of them. */
juce::StringArray conformanceProblems (const ShippedFiles& files);

/** The engine features that some preset must use, each with how many presets use it. */
std::vector<std::pair<juce::String, int>> featureUse (const juce::XmlElement& main, const juce::XmlElement& additions);
} // namespace vesk::presetgen
