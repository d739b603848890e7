// The embedded preset catalogue: sound type, tags, group, description and rank of every known preset.
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>

namespace vesk::ui::library
{
class Catalog
{
public:
    struct Entry
    {
        juce::String type;
        juce::String group; // a group id ("factory", "legacy" or a pack's)
        juce::String desc;
        juce::StringArray tags;
        int rank = unranked;
    };

    /** The rank of a record without one: larger than any real rank. */
    static constexpr int unranked = 1 << 20;

    /** The process-wide catalogue parsed from the embedded "catalog.json" on first use. */
    static const Catalog& shared();

    /** Anything that is not a JSON object gives an empty catalogue. */
    static Catalog parse (const juce::String& json);

    /** Pack id (empty for factory presets) + "|" + preset name, nothing trimmed or case-folded. */
    static juce::String keyOf (const juce::String& pack, const juce::String& name);

    std::map<juce::String, Entry> entries;                               // by key; the last record wins
    juce::StringArray featured;                                          // keys, best first
    juce::StringArray tags;                                              // the tag vocabulary
    std::map<juce::String, std::pair<juce::String, juce::String>> packs; // pack id → name, latest version
};
} // namespace vesk::ui::library
