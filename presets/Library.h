// The library model: every loadable preset as a browsable sound with type, tags, group, rank and featuring.
#pragma once

#include "presets/Catalog.h"
#include "presets/PresetCatalog.h"
#include "presets/Sound.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vesk::ui::library
{
/** The seven sound types, in display order: "Bass", "808", "Lead", "Pad", "Keys", "Pluck", "FX". */
const juce::StringArray& types();

class Library
{
public:
    /** Rebuilds favourites, sounds and tags from disk, the banks and the embedded catalogue, and writes nothing.
        Message thread; lists every folder and reads each user preset file that is new or changed since the
        process last read it, so it runs when the library opens and after a save, not per paint. */
    void refresh();

    /** The sounds and tags of `items` (an ordered preset list) described with `catalog`; favourites stay. */
    void rebuild (const Catalog& catalog, const std::vector<PresetCatalog::Item>& items);

    /** The type the editor's header shows for one factory or pack preset: own attributes, then the legacy
        tag, then a catalogue type for the key of `packId` and `name`, which wins. */
    static juce::String typeOf (const juce::String& packId, const juce::String& name, const juce::XmlElement* element,
                                const juce::String& legacyTag);

    /** "presetType", "presetTags" and "presetDesc" of `element`; true when it names one of the seven types. */
    static bool applyOwnAttributes (Sound& sound, const juce::XmlElement& element);

    /** The rules for older presets' "presetTag" words ("Legacy Bass", "Glass" and the type words). */
    static void fallback (Sound& sound, const juce::String& legacyTag, bool hasOwnType);

    /** Changes whenever `sounds` and `tags` are built anew; a refresh that finds every preset as it was keeps
        them and this number. */
    juce::uint64 revision() const noexcept { return builtRevision; }

    std::vector<Sound> sounds; // Init first, then the ordered preset list
    juce::StringArray favourites;
    juce::StringArray tags; // the vocabulary offered for filtering

private:
    bool isSameAsBuilt (const std::vector<PresetCatalog::Item>& items) const;

    // What the sounds were last built from by refresh(), over the process's own catalogue.
    std::vector<PresetCatalog::Item> builtFrom;
    bool isBuiltByRefresh = false;
    juce::uint64 builtRevision = 0;
};
} // namespace vesk::ui::library
