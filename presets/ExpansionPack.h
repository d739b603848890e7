// One accepted expansion pack file: its identity, its parsed document and the presets taken from it.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace vesk::ui
{
struct ExpansionPack
{
    struct Preset
    {
        juce::String name;                         // trimmed "presetName"
        juce::String tag;                          // trimmed "presetTag", "Init" when absent
        bool mpe = false;                          // "mpe" read as atoi reads it, non-zero
        const juce::XmlElement* element = nullptr; // inside `document`; not owned
    };

    juce::String packId, packName, packVersion, author;
    juce::File file;
    std::unique_ptr<juce::XmlElement> document;
    juce::StringArray notes; // one line per preset-level remark
    std::vector<Preset> presets;
    int skipped = 0; // preset elements left out
};
} // namespace vesk::ui
