// Display names of the modulation sources and targets.
#include "ui/pages/ModNames.h"

#include <array>

namespace vesk::ui::format
{
namespace
{
// Entry i names oscillator field i: modTargetName picks it with index % oscFieldCount, so this
// order has to follow the order of the fields inside each oscillator's block of targets.
const std::array<const char*, modtarget::oscFieldCount> oscWords {
    "Level",         "Pan",           "Pitch",     "Fine",        "Table Position", "Warp Amount",
    "Unison Detune", "Unison Spread", "FM Amount", "Pulse Width", "Shape",          "Sample Start"
};
// Picked with (index - filterBase) % filterFieldCount, so the order follows the fields inside each
// filter's block of targets.
const std::array<const char*, modtarget::filterFieldCount> filterWords {
    "Cutoff", "Resonance", "Morph", "Drive", "Mix", "Glass Material", "Glass Position", "Glass Damping", "Glass Shimmer"
};
// Picked with (index - envBase) % envStageCount, so the four stages follow the order of each
// envelope's block of targets.
const std::array<const char*, modtarget::envStageCount> stageWords { "Attack", "Decay", "Sustain", "Release" };
// Read in order by index - subLevel, for the targets from subLevel up to depthBase.
const std::array<const char*, 7> singleWords { "Sub Level",    "Noise Level", "Noise Color",     "Drift",
                                               "Drive Amount", "Drive Mix",   "Pitch Env Amount" };
// Indexed by the ModSource value itself. Entry 0 is "None", which the source menu leaves out
// because its item ids start at 1.
const std::array<const char*, numModSources> sourceWords { "None",
                                                           "Env 1",
                                                           "Env 2",
                                                           "Env 3",
                                                           "Env 4",
                                                           "LFO 1",
                                                           "LFO 2",
                                                           "LFO 3",
                                                           "LFO 4",
                                                           "Random",
                                                           "Chaos",
                                                           "Macro 1",
                                                           "Macro 2",
                                                           "Macro 3",
                                                           "Macro 4",
                                                           "Velocity",
                                                           "Release Velocity",
                                                           "Note",
                                                           "Mod Wheel",
                                                           "Pitch Wheel",
                                                           "Aftertouch",
                                                           "MPE Pressure",
                                                           "MPE Slide",
                                                           "MPE Lift",
                                                           "Gate Count" };
} // namespace

juce::String modTargetName (int index)
{
    using namespace modtarget;
    // Every index outside 0..numModTargets-1 gets the same "None" that an unset row shows.
    if (index < 0 || index >= numModTargets)
        return "None";
    // The group tests run in ascending order of base, so each branch knows every lower group is
    // already ruled out. With twelve fields per oscillator, index 16 gives 16 / 12 + 1 = 2 and 16
    // % 12 = 4, which is "Osc 2 Table Position".
    if (index < filterBase)
        return "Osc " + juce::String (index / oscFieldCount + 1) + " " + oscWords[(size_t) (index % oscFieldCount)];
    if (index < envBase)
    {
        // The offset inside the filter blocks gives both the filter number (1-based) and the field
        // within it.
        const auto field = index - filterBase;
        return "Filter " + juce::String (field / filterFieldCount + 1) + " " +
               filterWords[(size_t) (field % filterFieldCount)];
    }
    if (index < lfoRateBase)
    {
        // The offset inside the envelope blocks gives the envelope number and the stage.
        const auto field = index - envBase;
        return "Env " + juce::String (field / envStageCount + 1) + " " + stageWords[(size_t) (field % envStageCount)];
    }
    // Each LFO has one target here, its rate, so the offset plus one is the LFO number.
    if (index < subLevel)
        return "LFO " + juce::String (index - lfoRateBase + 1) + " Rate";
    // These targets have no numbered owner, so each takes its whole name from singleWords.
    if (index < depthBase)
        return singleWords[(size_t) (index - subLevel)];
    // Every target from depthBase up to numModTargets is one route's depth, numbered from 1.
    return "Mod " + juce::String (index - depthBase + 1) + " Depth";
}

juce::String modSourceName (ModSource source)
{
    // The enum is cast to int so that a value outside the enumeration is caught by the range test
    // instead of indexing past sourceWords.
    const auto index = (int) source;
    return index >= 0 && index < numModSources ? juce::String (sourceWords[(size_t) index]) : juce::String ("None");
}
} // namespace vesk::ui::format
