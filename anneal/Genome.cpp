// The gene ids and fixed values of the sound matching.
#include "anneal/Genome.h"

namespace vesk::anneal
{
const std::vector<juce::String>& geneIds()
{
    // The oscillators' engine and shape, filter 1 with its resonator, the amplitude envelope and the drift: what
    // shapes a single note's tone and envelope most.
    static const std::vector<juce::String> ids {
        "osc1Engine",        "osc1Level",     "osc1Oct",      "osc1AnaShape",  "osc1AnaPw",  "osc1WtPos",
        "osc1UniCount",      "osc1UniDetune", "osc1FmAmt",    "osc2On",        "osc2Engine", "osc2Level",
        "osc2Oct",           "osc2AnaShape",  "osc2WtPos",    "subOn",         "subLevel",   "noiseOn",
        "noiseLevel",        "noiseColor",    "flt1Model",    "flt1Cutoff",    "flt1Reso",   "flt1Morph",
        "flt1GlassMaterial", "flt1GlassSize", "flt1GlassPos", "flt1GlassDamp", "env1Attack", "env1Decay",
        "env1Sustain",       "env1Release",   "drift",
    };
    return ids;
}

int geneIndex (const juce::String& id)
{
    const auto& ids = geneIds();
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return (int) i;
    return -1;
}

const std::vector<std::pair<juce::String, float>>& fixedValues()
{
    static const std::vector<std::pair<juce::String, float>> values {
        { "osc1On", 1.0f },
        { "osc1FmSource", 0.6666667f },
        { "flt1On", 1.0f },
    };
    return values;
}
} // namespace vesk::anneal
