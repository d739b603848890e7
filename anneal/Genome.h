// The genes of the sound matching: which parameters the search sets, and one member of its population.
#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vesk::anneal
{
/** A cost no evaluated candidate reaches: the cost of an unevaluated genome and of an invalid render. */
inline constexpr float unevaluatedCost = 1.0e9f;

/** One member of the population: a normalised value 0..1 per gene id, and its distance to the target. */
struct Genome
{
    std::vector<float> genes;
    float cost = unevaluatedCost;
};

/** The 33 parameter ids the search sets, in gene order; built once, kept for the life of the process. */
const std::vector<juce::String>& geneIds();

/** The index of a gene id, or -1. */
int geneIndex (const juce::String& id);

/** Normalised values set with every genome: oscillator 1 on, frequency-modulated by oscillator 2 (the third of
    the four choices "None", "Osc 1", "Osc 2", "Osc 3"), and filter 1 on. */
const std::vector<std::pair<juce::String, float>>& fixedValues();
} // namespace vesk::anneal
