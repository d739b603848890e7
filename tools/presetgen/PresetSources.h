// Readable preset sources turned into the embedded bank and catalogue files, with their conformance checks.
#pragma once

#include <juce_core/juce_core.h>

class VeskAudioProcessor;

namespace vesk::presetgen
{
struct Generated
{
    juce::String factoryBank;      // resources/factory-bank.xml
    juce::String factoryAdditions; // resources/factory-additions.xml
    juce::String catalog;          // resources/catalog.json
    juce::StringArray problems;    // empty when the sources read cleanly and the files follow every rule
};

/** Reads `sources` (resources/src: two bank folders of family files and catalog.txt), makes the three files
    and checks them with `conformanceProblems`. */
Generated generate (const juce::File& sources);

/** What a preset element's children name that the instrument does not know: parameter ids and values outside
    their ranges, route slots, keys and depths, oscillator slots and wavetable names. Empty when all is known. */
juce::StringArray referenceProblems (const juce::XmlElement& preset, VeskAudioProcessor& vocabulary);
} // namespace vesk::presetgen
