// One browsable sound of the library: a factory, pack or user preset, or the Init entry.
#pragma once

#include "presets/ExpansionPack.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vesk::ui::library
{
struct Sound
{
    static constexpr int factoryKind = 0, packKind = 1, userKind = 2, initKind = 3; // values of `kind`

    int kind = factoryKind;
    juce::String name;     // also the second half of the catalogue and favourites keys
    juce::String packId;   // pack sounds only
    juce::String packName; // pack sounds only
    juce::String type = "Lead";
    juce::StringArray tags;
    juce::String group = "Factory";
    int groupOrder = 0; // 0 "Factory", 1 any pack, 7 "Your sounds", 9 "Legacy"
    int rank = 1 << 20; // within the type, lower is better
    int order = 0;      // position in the ordered preset list; -1 for Init
    int featured = -1;  // position among the featured sounds, -1 when not featured
    juce::String desc;
    juce::StringArray macroNames;                        // non-empty macro names, in macro order
    const juce::XmlElement* element = nullptr;           // factory and pack sounds; not owned
    std::shared_ptr<const vesk::ui::ExpansionPack> pack; // keeps a pack sound's document alive
    juce::File file;                                     // user sounds only

    /** The favourites key: "factory|", the pack id and "|", "user|" or "init|" for the kind, then the name. */
    juce::String key() const
    {
        switch (kind)
        {
            case packKind:
                return packId + "|" + name;
            case userKind:
                return "user|" + name;
            case initKind:
                return "init|" + name;
            default:
                return "factory|" + name;
        }
    }
};
} // namespace vesk::ui::library
