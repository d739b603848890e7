// What the command-line tools share to set up a sound.
#include "tools/ToolSounds.h"

#include "presets/FactoryBank.h"
#include "presets/Library.h"
#include "presets/PresetStore.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vesk::tools
{
// Checks the more specific parameter classes first, bool, then choice, then int; any other
// parameter class, float ones included, reports "float".
const char* parameterKind (const juce::AudioProcessorParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "bool";
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return "choice";
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return "int";
    return "float";
}

std::optional<double> readNumber (const juce::String& text)
{
    // The text is trimmed, so " +2.5 " reads as 2.5; one leading "+" is dropped by hand because
    // std::from_chars accepts no plus sign, so "++1" is still refused.
    const auto utf8 = text.trim().toStdString();
    double value = 0.0;
    const auto* begin = utf8.data();
    const auto* end = begin + utf8.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto parsed = std::from_chars (begin, end, value);
    // The whole text must be consumed, so "1.5x" is refused. A lone "+" leaves nothing to parse
    // and is refused. "inf" and "nan" parse but fail the finiteness test.
    if (parsed.ec != std::errc() || parsed.ptr != end || begin == end || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<std::pair<juce::String, double>> readAssignment (const juce::String& text)
{
    // The split is at the first '=': "gain=0.5" gives ("gain", 0.5), "a=b=1" fails on the number
    // "b=1", and "=3" fails on the empty id. Only the value side is trimmed.
    if (! text.containsChar ('='))
        return std::nullopt;
    const auto id = text.upToFirstOccurrenceOf ("=", false, false);
    const auto number = readNumber (text.fromFirstOccurrenceOf ("=", false, false));
    if (id.isEmpty() || ! number)
        return std::nullopt;
    return std::make_pair (id, *number);
}

// Values are compared as the parameter holds them, in single precision: a range's ends, written as the
// listing prints them, are inside it.
juce::String applySets (VeskAudioProcessor& processor, const std::vector<std::pair<juce::String, double>>& sets)
{
    for (const auto& [id, value] : sets)
    {
        // Sets are applied in order and a refusal returns at once, so values set before it stay
        // set.
        auto* parameter = processor.parameterTree.getParameter (id);
        if (parameter == nullptr)
            return "unknown parameter id " + id;
        const auto& range = parameter->getNormalisableRange();
        const auto single = (float) value;
        if (! (single >= range.start && single <= range.end))
            return "value " + juce::String (value) + " is outside " + id + "'s range " + juce::String (range.start) +
                   " .. " + juce::String (range.end);
        const juce::String kind = parameterKind (*parameter);
        // A whole-number check in the parameter's own units: 3.0 passes for an int or choice, 2.5
        // is refused. A bool also needs its range, so only its ends pass.
        if (kind != "float" && single != std::floor (single))
            return id + " takes whole numbers (it is a " + kind + " parameter), got " + juce::String (value);
        // Converts the value to the parameter's 0..1 form and sets it through the path a host
        // change takes, so listeners hear of it.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (single));
    }
    // An empty line means every set was applied.
    return {};
}

// A factory sound by its exact name as before; other names are looked up among the pack and user sounds.
juce::String applyPreset (VeskAudioProcessor& processor, const juce::String& name)
{
    // The factory bank is searched first, so a factory sound wins over a library sound of the same
    // name.
    if (const auto* element = ui::FactoryBank::findByName (name))
    {
        processor.applyPresetElement (*element, {});
        return {};
    }
    ui::library::Library library;
    // A fresh library is built and refreshed on each call.
    library.refresh();
    for (const auto& sound : library.sounds)
    {
        // The first library sound with exactly this name that can be applied wins. A sound that is
        // neither a user sound nor has an element is passed over.
        if (sound.name != name)
            continue;
        if (sound.kind == ui::library::Sound::userKind)
        {
            const auto loaded = ui::PresetStore::load (processor, sound.file);
            return loaded.wasOk() ? juce::String()
                                  : "cannot use the user sound \"" + name + "\": " + loaded.getErrorMessage();
        }
        if (sound.element != nullptr)
        {
            processor.applyPresetElement (*sound.element,
                                          sound.kind == ui::library::Sound::packKind ? sound.packId : juce::String());
            return {};
        }
    }
    return "no sound is named \"" + name + "\" (vesk-render --list-presets lists them)";
}
} // namespace vesk::tools
