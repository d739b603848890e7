// Preset application: preset elements, the reset to defaults, the blank init sound and wavetables.
#include "presets/LeadingInt.h"
#include "processor/StateText.h"
#include "processor/VeskAudioProcessor.h"

#include <cmath>

namespace
{
using vesk::statetext::numberFromText;
using vesk::ui::leadingInt;

// Converts a plain value to the parameter's 0..1 form through its own range, then sets it with
// host notification.
void setPlainValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

// These are the four properties that migrate() sets on older documents. The reset removes them, so
// a preset plays with the current engine behaviour.
const char* const legacyFlags[] = { "satMixLegacy", "engineLegacy", "chordGlideLegacy", "engine10Legacy" };
} // namespace

// Clears the state first and only then runs the sync calls, because they read the emptied state.
// For example, syncSatMixLegacy then sees all flags absent and reads them as false.
void VeskAudioProcessor::resetAllToDefaults()
{
    const std::scoped_lock lock (stateWriteLock);
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    // A ValueTree copy is a handle to the same tree, so these edits change parameterTree.state
    // itself.
    auto state = parameterTree.state;
    const auto routes = state.getChildWithName ("MODROUTES");
    if (routes.isValid())
        state.removeChild (routes, nullptr);
    state.removeProperty ("fxOrder", nullptr);
    for (auto* flag : legacyFlags)
        state.removeProperty (flag, nullptr);
    for (int n = 1; n <= 3; ++n)
        state.removeProperty ("osc" + juce::String (n) + "Table", nullptr);

    syncSatMixLegacy();
    syncRoutesFromState();
    syncFxOrderFromState();
    // No table property: the engine's default one-frame saw, as a restore of this state gives.
    for (int n = 1; n <= 3; ++n)
        engine.setSlotTable (n, {});
}

// Starts from defaults, so any parameter, route or table the element does not name keeps its
// default value. Children tagged P set parameters, R set mod routes and T set oscillator tables;
// tags are matched ignoring case and other tags are skipped.
void VeskAudioProcessor::applyPresetElement (const juce::XmlElement& element, const juce::String& packId)
{
    const std::scoped_lock lock (stateWriteLock);
    resetAllToDefaults();

    for (const auto* child : element.getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag.equalsIgnoreCase ("P"))
        {
            // numberFromText gives NaN for out-of-range text, so such a value is skipped and the
            // parameter keeps its default; an unknown id is skipped too.
            const auto value = numberFromText (child->getStringAttribute ("v", "0"));
            if (! std::isfinite (value))
                continue;
            if (auto* parameter = parameterTree.getParameter (child->getStringAttribute ("id")))
                setPlainValue (*parameter, (float) value);
        }
        else if (tag.equalsIgnoreCase ("R"))
        {
            // The route itself is set for any slot; only the depth needs the range check below.
            // For example, slot 0 maps to "mod1Depth".
            const auto slot = leadingInt (child->getStringAttribute ("slot", "0"));
            const auto depth = numberFromText (child->getStringAttribute ("depth", "0"));
            const auto curve = numberFromText (child->getStringAttribute ("curve", "0"));
            setModRoute (slot, child->getStringAttribute ("src"), child->getStringAttribute ("dst"), (float) curve,
                         vesk::statetext::flagAttribute (*child, "bipolar", true));
            // A slot outside 0..47 names no depth parameter (and slot + 1 must not overflow).
            if (std::isfinite (depth) && slot >= 0 && slot < vesk::numModSlots)
                if (auto* parameter = parameterTree.getParameter ("mod" + juce::String (slot + 1) + "Depth"))
                    setPlainValue (*parameter, (float) depth);
        }
        else if (tag.equalsIgnoreCase ("T"))
        {
            setOscTable (leadingInt (child->getStringAttribute ("slot", "0")), child->getStringAttribute ("table"));
        }
    }

    auto state = parameterTree.state;
    // A name in the element is always set. An absent name is removed only for a pack sound; with
    // an empty packId, as the creation function passes, the state keeps whatever macro name it
    // held.
    for (int n = 1; n <= 4; ++n)
    {
        const auto property = "macroName" + juce::String (n);
        const auto name = element.getStringAttribute (property);
        if (name.isNotEmpty())
            state.setProperty (property, name, nullptr);
        else if (packId.isNotEmpty())
            state.removeProperty (property, nullptr);
    }

    // An absent or all-blank presetName becomes "Init".
    auto patchName = element.getStringAttribute ("presetName", "Init").trim();
    state.setProperty ("patchName", patchName.isEmpty() ? juce::String ("Init") : patchName, nullptr);
    if (packId.isNotEmpty())
        state.setProperty ("patchPack", packId, nullptr);
    else
        state.removeProperty ("patchPack", nullptr);
    // A factory or pack sound, never a user one, even when a user sound of the same name exists.
    state.removeProperty ("patchUser", nullptr);
}

// Unlike a preset, this clears all four macro names. It marks the sound as "Init" with no pack or
// user tag.
void VeskAudioProcessor::loadBlankInit()
{
    const std::scoped_lock lock (stateWriteLock);
    resetAllToDefaults();
    auto state = parameterTree.state;
    for (int n = 1; n <= 4; ++n)
        state.removeProperty ("macroName" + juce::String (n), nullptr);
    state.setProperty ("patchName", "Init", nullptr);
    state.removeProperty ("patchPack", nullptr);
    state.removeProperty ("patchUser", nullptr);
}

// Oscillators outside 1..3 return before the lock and change nothing. The name goes into the state
// as well as the engine, so a save carries it.
void VeskAudioProcessor::setOscTable (int oscillator, const juce::String& tableName)
{
    if (oscillator < 1 || oscillator > 3)
        return;
    const std::scoped_lock lock (stateWriteLock);
    parameterTree.state.setProperty ("osc" + juce::String (oscillator) + "Table", tableName, nullptr);
    engine.setSlotTable (oscillator, tableName);
}
