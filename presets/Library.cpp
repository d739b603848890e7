// Sound list: turning the ordered preset list into browsable sounds.
#include "presets/Library.h"
#include "presets/Favourites.h"
#include "presets/FileReading.h"
#include "presets/PresetStore.h"
#include "presets/UserSoundCache.h"

#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace vesk::ui::library
{
namespace
{
// How many additions entries are featured when the catalogue names none.
constexpr int featuredFromAdditions = 16;

// Catalogue values override only where present: the type only when it is one of the seven, tags
// and desc only when non-empty, while rank is always taken. A "legacy" group moves the sound to
// "Legacy" (order 9). Otherwise a factory sound goes back to "Factory" (order 0), undoing a
// "Legacy Bass" fallback, and pack sounds keep their pack group.
void applyCatalogueEntry (Sound& sound, const Catalog::Entry& entry)
{
    if (types().contains (entry.type))
        sound.type = entry.type;
    if (! entry.tags.isEmpty())
        sound.tags = entry.tags;
    if (entry.desc.isNotEmpty())
        sound.desc = entry.desc;
    sound.rank = entry.rank;
    if (entry.group == "legacy")
    {
        sound.group = "Legacy";
        sound.groupOrder = 9;
    }
    else if (sound.kind == Sound::factoryKind)
    {
        sound.group = "Factory";
        sound.groupOrder = 0;
    }
}

// Factory sounds are keyed with an empty pack id, so a catalogue entry for a factory name never
// matches a pack preset of the same name.
juce::String keyOfSound (const Sound& sound)
{
    return Catalog::keyOf (sound.kind == Sound::packKind ? sound.packId : juce::String(), sound.name);
}

void markFeatured (std::vector<Sound>& sounds, const Catalog& catalog)
{
    int counter = 0;
    // Without catalogue featuring, walks the additions bank in document order. The first 16 of its
    // entries found among the factory sounds are numbered 0 to 15; entries absent from the list
    // use no number.
    if (catalog.featured.isEmpty())
    {
        for (const auto& entry : FactoryBank::additions())
        {
            for (auto& sound : sounds)
                if (sound.kind == Sound::factoryKind && sound.element == entry.element)
                {
                    sound.featured = counter++;
                    break;
                }
            if (counter == featuredFromAdditions)
                break;
        }
        return;
    }
    // Each featured key goes to the first factory or pack sound of that key; the keys are made once per
    // sound rather than once per sound and featured key.
    std::unordered_map<std::string, size_t> firstOfKey;
    // emplace keeps the first index for each key, so the earliest sound of a name wins over later
    // ones.
    for (size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i].kind == Sound::factoryKind || sounds[i].kind == Sound::packKind)
            firstOfKey.emplace (keyOfSound (sounds[i]).toStdString(), i);
    // Numbers follow catalogue order and count only keys that match. For example, keys A, unknown,
    // B give A 0 and B 1.
    for (const auto& key : catalog.featured)
        if (const auto found = firstOfKey.find (key.toStdString()); found != firstOfKey.end())
            sounds[found->second].featured = counter++;
}
} // namespace

const juce::StringArray& types()
{
    static const juce::StringArray seven { "Bass", "808", "Lead", "Pad", "Keys", "Pluck", "FX" };
    return seven;
}

bool Library::applyOwnAttributes (Sound& sound, const juce::XmlElement& element)
{
    const auto type = element.getStringAttribute ("presetType");
    const auto hasOwnType = types().contains (type);
    if (hasOwnType)
        sound.type = type;

    // Split on commas with no quote characters. For example, "Warm, ,Dark" gives "Warm", " " and
    // "Dark"; the trim and removal below leave "Warm" and "Dark".
    const auto tagList = element.getStringAttribute ("presetTags");
    if (tagList.isNotEmpty())
        sound.tags.addTokens (tagList, ",", "");
    if (! sound.tags.isEmpty())
    {
        sound.tags.trim();
        // Walks backwards so that a removal never shifts an index still to be visited. Tags the
        // sound already held are cleaned too.
        for (int i = sound.tags.size(); --i >= 0;)
            if (! sound.tags[i].containsNonWhitespaceChars())
                sound.tags.remove (i);
    }

    // An attribute that is present but empty still replaces desc with empty text.
    if (element.hasAttribute ("presetDesc"))
        sound.desc = element.getStringAttribute ("presetDesc");
    return hasOwnType;
}

void Library::fallback (Sound& sound, const juce::String& legacyTag, bool hasOwnType)
{
    // hasOwnType lets the element's own presetType win over the type a legacy word implies. The
    // group changes and the Glass tag apply either way.
    if (legacyTag == "Legacy Bass")
    {
        if (! hasOwnType)
            sound.type = "Bass";
        sound.group = "Legacy";
        sound.groupOrder = 9;
    }
    else if (legacyTag == "Glass")
    {
        if (! hasOwnType)
            sound.type = "Keys";
        sound.tags.addIfNotAlreadyThere ("Glass");
    }
    else if (types().contains (legacyTag) && ! hasOwnType)
    {
        sound.type = legacyTag;
    }
}

// Runs the same order as rebuild for a single preset, on a scratch Sound, and keeps only the type.
// A null element skips the preset's own attributes.
juce::String Library::typeOf (const juce::String& packId, const juce::String& name, const juce::XmlElement* element,
                              const juce::String& legacyTag)
{
    Sound sound;
    const auto hasOwnType = element != nullptr && applyOwnAttributes (sound, *element);
    fallback (sound, legacyTag, hasOwnType);
    const auto& entries = Catalog::shared().entries;
    if (const auto found = entries.find (Catalog::keyOf (packId, name));
        found != entries.end() && types().contains (found->second.type))
        sound.type = found->second.type;
    return sound.type;
}

void Library::refresh()
{
    // Re-read on every call, even when the sounds are kept.
    favourites = Favourites::read();
    const auto& catalog = Catalog::shared();
    auto items = PresetCatalog::ordered();
    // Opening again with nothing changed (the same banks, packs and user files, each file unchanged and
    // already read) keeps the sounds as they are: they would come out exactly the same.
    if (isBuiltByRefresh && isSameAsBuilt (items))
        UserSoundCache::shared().finishListing();
    else
    {
        // rebuild clears `builtFrom` and the flag, so both are set only after it returns.
        rebuild (catalog, items);
        builtFrom = std::move (items);
        isBuiltByRefresh = true;
    }
}

bool Library::isSameAsBuilt (const std::vector<PresetCatalog::Item>& items) const
{
    // Compared position by position, so any reordering, addition or removal rebuilds. Elements and
    // packs are compared by pointer, so a rescanned pack with new documents counts as changed.
    if (items.size() != builtFrom.size())
        return false;
    auto& userFacts = UserSoundCache::shared();
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto &item = items[i], &built = builtFrom[i];
        if (item.element != built.element || item.pack != built.pack || item.identity != built.identity ||
            item.name != built.name || item.packId != built.packId || item.file != built.file)
            return false;
        // A user file must also still be held by the cache under the same identity.
        if (item.identity.has_value() && ! userFacts.isKept (item.file, *item.identity))
            return false;
    }
    return true;
}

void Library::rebuild (const Catalog& catalog, const std::vector<PresetCatalog::Item>& items)
{
    // The revision rises on every rebuild. The flag is cleared so that, after a direct call, the
    // next refresh rebuilds instead of trusting `builtFrom`.
    ++builtRevision;
    isBuiltByRefresh = false;
    builtFrom.clear();
    sounds.clear();
    // The extra slot is for Init.
    sounds.reserve (items.size() + 1);

    // Maps each factory element to its tag in the merged list, which may read "Legacy Bass" where
    // the element's own presetTag says "Bass".
    std::unordered_map<const juce::XmlElement*, juce::String> factoryTags;
    for (const auto& entry : FactoryBank::browsable())
        factoryTags.emplace (entry.element, entry.tag);

    auto& userFacts = UserSoundCache::shared();

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        // The listing's own status of the file answers whether it is there, is not a folder, and whether it
        // changed since it was read; an item made without one is asked about here.
        auto identity = item.identity;
        if (! identity.has_value() && item.file.getFullPathName().isNotEmpty())
        {
            struct stat info = {};
            if (::stat (item.file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISDIR (info.st_mode))
                identity = FileIdentity::of (info);
        }
        // Only items with a file status are user sounds; factory and pack items carry no file
        // path.
        const auto isUser = identity.has_value();
        // A user file that vanished after the listing has nothing left to load: it is not listed.
        if (! isUser && item.element == nullptr)
            continue;

        Sound sound;
        sound.name = item.name;
        // The position in `items`, so skipped items leave gaps in the numbers.
        sound.order = (int) i;
        juce::String legacyTag;
        bool hasOwnType = false;

        if (isUser)
        {
            sound.kind = Sound::userKind;
            sound.file = item.file;
            // A file the cache cannot describe keeps the default type, tags and desc, but is still
            // listed.
            const auto facts = userFacts.factsOf (item.file, *identity);
            if (facts.isDescribed)
            {
                legacyTag = facts.legacyTag;
                hasOwnType = facts.hasOwnType;
                sound.type = facts.type;
                sound.tags = facts.tags;
                sound.desc = facts.desc;
            }
            sound.group = "Your sounds";
            sound.groupOrder = 7;
        }
        else
        {
            sound.element = item.element;
            if (item.packId.isNotEmpty())
            {
                sound.kind = Sound::packKind;
                sound.packId = item.packId;
                sound.pack = item.pack;
                // Falls back to the pack id when no pack object is held.
                sound.packName = item.pack != nullptr ? item.pack->packName : item.packId;
                sound.group = sound.packName;
                sound.groupOrder = 1;
            }
            else
            {
                sound.group = "Factory";
                sound.groupOrder = 0;
            }
            // An element without presetTag reads as "Init", which matches no fallback rule.
            legacyTag = item.element->getStringAttribute ("presetTag", "Init");
            hasOwnType = applyOwnAttributes (sound, *item.element);
            // Only non-empty names are added, in slot order, so an empty slot 2 moves slot 3's
            // name to index 1.
            for (const char* macro : { "macroName1", "macroName2", "macroName3", "macroName4" })
                if (const auto macroName = item.element->getStringAttribute (macro); macroName.isNotEmpty())
                    sound.macroNames.add (macroName);
            if (sound.kind == Sound::factoryKind)
                if (const auto found = factoryTags.find (item.element); found != factoryTags.end())
                    legacyTag = found->second;
        }

        fallback (sound, legacyTag, hasOwnType);

        // User sounds are never looked up in the catalogue.
        if (sound.kind != Sound::userKind)
            if (const auto found = catalog.entries.find (keyOfSound (sound)); found != catalog.entries.end())
                applyCatalogueEntry (sound, found->second);

        sounds.push_back (std::move (sound));
    }

    // Called after every listed user file has been asked about.
    userFacts.finishListing();

    // Init comes from no bank. With order -1 and featured -1, it goes first in the list.
    Sound init;
    init.kind = Sound::initKind;
    init.name = "Init";
    init.type = "Lead";
    init.group = "Factory";
    init.groupOrder = 0;
    init.rank = 0;
    init.order = -1;
    init.featured = -1;
    init.desc = "Start from scratch: one saw, everything else off.";
    sounds.insert (sounds.begin(), std::move (init));

    // Runs after Init is inserted, so the stored indices are those of the final list.
    markFeatured (sounds, catalog);

    // The catalogue's tag vocabulary wins when it has one. Otherwise the vocabulary is every sound
    // tag, in first-seen order.
    tags = catalog.tags;
    if (tags.isEmpty())
        for (const auto& sound : sounds)
            for (const auto& tag : sound.tags)
                tags.addIfNotAlreadyThere (tag);
}
} // namespace vesk::ui::library
