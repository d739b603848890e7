// The ordered list of every loadable preset: factory presets, then pack presets, then user preset files.
#pragma once

#include "presets/ExpansionBank.h"
#include "presets/FactoryBank.h"
#include "presets/PresetStore.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

namespace vesk::ui
{
class PresetCatalog
{
public:
    struct Item
    {
        juce::String name;                         // "presetName", or the user file's name without extension
        juce::String packId;                       // pack presets only
        const juce::XmlElement* element = nullptr; // factory and pack presets; not owned
        std::shared_ptr<const ExpansionPack> pack; // keeps a pack element's document alive
        juce::File file;                           // user presets only
        std::optional<FileIdentity> identity;      // user presets: the file's status as the listing saw it
    };

    /** Built anew on every call; rescans the packs first when their folders changed. Message thread. */
    static std::vector<Item> ordered();

    /** The same over the given factory list and pack bank. */
    static std::vector<Item> ordered (const std::vector<FactoryBank::Entry>& factory, ExpansionBank& packs);
};
} // namespace vesk::ui
