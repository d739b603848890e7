// What the command-line tools share to set up a sound: a sound by name, parameters set in their own units from
// "ID=VALUE" arguments, and the kind of each parameter.
#pragma once

#include "processor/VeskAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace vesk::tools
{
/** "bool", "choice", "int" or "float". */
const char* parameterKind (const juce::AudioProcessorParameter& parameter);

/** A finite decimal number, with an optional leading "+", and nothing else. */
std::optional<double> readNumber (const juce::String& text);

/** "ID=VALUE" with a number for the value. */
std::optional<std::pair<juce::String, double>> readAssignment (const juce::String& text);

/** Sets each parameter to its value in its own units, as a host would; the first one refused (unknown id, outside
    its range, a fraction for a whole-number parameter) is named in the returned line, and the rest are not set. */
juce::String applySets (VeskAudioProcessor& processor, const std::vector<std::pair<juce::String, double>>& sets);

/** Loads the factory sound of exactly this name, else a pack or user sound of it; a refusal comes back as one
    line. */
juce::String applyPreset (VeskAudioProcessor& processor, const juce::String& name);
} // namespace vesk::tools
