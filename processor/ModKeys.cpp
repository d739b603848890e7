// Modulation vocabulary.
#include "processor/ModKeys.h"

namespace vesk::modkeys
{
namespace
{
// Entry i is the key of ModSource value i. sourceKey reads it by the enumeration's integer value
// and sourceIndex by position, so the entries must keep the enumeration's order.
const char* const sourceKeys[numModSources] = { "none",       "env1",        "env2",     "env3",     "env4",
                                                "lfo1",       "lfo2",        "lfo3",     "lfo4",     "random",
                                                "chaos",      "macro1",      "macro2",   "macro3",   "macro4",
                                                "velocity",   "relVelocity", "note",     "modWheel", "pitchWheel",
                                                "aftertouch", "mpePressure", "mpeSlide", "mpeLift",  "gateCount" };

const char* const oscFields[modtarget::oscFieldCount] = { "Level", "Pan",     "Pitch",     "Fine",
                                                          "WtPos", "WarpAmt", "UniDetune", "UniSpread",
                                                          "FmAmt", "AnaPw",   "AnaShape",  "SmpStart" };
const char* const filterFields[modtarget::filterFieldCount] = { "Cutoff",   "Reso",      "Morph",
                                                                "Drive",    "Mix",       "GlassMaterial",
                                                                "GlassPos", "GlassDamp", "GlassShimmer" };
const char* const envStages[modtarget::envStageCount] = { "Attack", "Decay", "Sustain", "Release" };
// These are the targets from subLevel up to depthBase, one key each, in target-index order.
const char* const singleTargets[] = {
    "subLevel", "noiseLevel", "noiseColor", "drift", "drvDrive", "drvMix", "pEnvAmt"
};

const juce::StringArray& allTargetKeys()
{
    // The list is built on the first call and kept. Entry i is targetKey (i), so a position in
    // this list is a target index.
    static const juce::StringArray keys = []
    {
        juce::StringArray list;
        for (int i = 0; i < numModTargets; ++i)
            list.add (targetKey (i));
        return list;
    }();
    return keys;
}
} // namespace

juce::String sourceKey (ModSource source)
{
    const auto index = static_cast<int> (source);
    // Values outside the table fall back to "none" instead of indexing past it.
    return index >= 0 && index < numModSources ? sourceKeys[index] : "none";
}

juce::String targetKey (int i)
{
    using namespace modtarget;
    if (i < 0 || i >= numModTargets)
        return "none";
    // The bands are tested in rising order, each base starting the next band. With twelve
    // oscillator fields, i = 16 gives oscillator 16 / 12 + 1 = 2 and field 16 % 12 = 4, so
    // "osc2WtPos".
    if (i < filterBase)
        return "osc" + juce::String (i / oscFieldCount + 1) + oscFields[i % oscFieldCount];
    if (i < envBase)
        return "flt" + juce::String ((i - filterBase) / filterFieldCount + 1) +
               filterFields[(i - filterBase) % filterFieldCount];
    if (i < lfoRateBase)
        return "env" + juce::String ((i - envBase) / envStageCount + 1) + envStages[(i - envBase) % envStageCount];
    if (i < subLevel)
        return "lfo" + juce::String (i - lfoRateBase + 1) + "Rate";
    if (i < depthBase)
        return singleTargets[i - subLevel];
    return "mod" + juce::String (i - depthBase + 1) + "Depth";
}

int sourceIndex (const juce::String& key)
{
    // The loop starts at 1, so "none" and unknown keys both give 0. The comparison is
    // case-sensitive, and the first match wins.
    for (int i = 1; i < numModSources; ++i)
        if (key == sourceKeys[i])
            return i;
    return 0;
}

// This is a linear, case-sensitive search over the cached keys, giving -1 when the key is absent.
int targetIndex (const juce::String& key) { return allTargetKeys().indexOf (key, false); }
} // namespace vesk::modkeys
