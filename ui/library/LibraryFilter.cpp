// The library's filter, counts and order.
#include "ui/library/LibraryFilter.h"

#include <algorithm>
#include <cstdlib>

namespace vesk::ui::library
{
namespace
{
bool hasTag (const Sound& sound, const juce::String& tag)
{
    for (const auto& own : sound.tags)
        if (own == tag)
            return true;
    return false;
}

bool isFavourite (const Sound& sound, const juce::StringArray& favourites)
{
    const auto key = sound.key();
    for (const auto& favourite : favourites)
        if (favourite == key)
            return true;
    return false;
}

int typeIndex (const juce::String& type) { return types().indexOf (type); }

int leadingNumber (const juce::String& part) { return std::atoi (part.toRawUTF8()); }
} // namespace

bool passesCommon (const Sound& sound, const Filter& filter)
{
    for (const auto& tag : filter.pickedTags)
        if (! hasTag (sound, tag))
            return false;

    const auto search = filter.search.trim();
    if (search.isEmpty())
        return true;
    return sound.name.containsIgnoreCase (search) || sound.type.containsIgnoreCase (search) ||
           sound.group.containsIgnoreCase (search) || (sound.group + " " + sound.type).containsIgnoreCase (search) ||
           sound.tags.joinIntoString (" ").containsIgnoreCase (search) || sound.desc.containsIgnoreCase (search);
}

bool passes (const Sound& sound, const Filter& filter, const juce::StringArray& favourites)
{
    if (! passesCommon (sound, filter))
        return false;
    if (filter.shelf == Filter::favouritesShelf && ! isFavourite (sound, favourites))
        return false;
    if (filter.shelf == Filter::featuredShelf && sound.featured < 0)
        return false;
    return (filter.type.isEmpty() || sound.type == filter.type) &&
           (filter.group.isEmpty() || sound.group == filter.group);
}

Counts Counts::of (const Library& library, const Filter& filter)
{
    Counts counts;
    for (const auto& type : types())
        counts.byType[type] = 0;
    for (const auto& tag : library.tags)
        counts.byTag[tag] = 0;

    for (const auto& sound : library.sounds)
    {
        if (! passesCommon (sound, filter))
            continue;
        const bool favourite = isFavourite (sound, library.favourites);
        const bool onShelf = filter.shelf == Filter::favouritesShelf ? favourite
                             : filter.shelf == Filter::featuredShelf ? sound.featured >= 0
                                                                     : true;
        const bool ofType = filter.type.isEmpty() || sound.type == filter.type;
        const bool ofGroup = filter.group.isEmpty() || sound.group == filter.group;

        if (ofType && ofGroup)
        {
            counts.shelves[(size_t) Filter::featuredShelf] += sound.featured >= 0 ? 1 : 0;
            counts.shelves[(size_t) Filter::favouritesShelf] += favourite ? 1 : 0;
            ++counts.shelves[(size_t) Filter::allShelf];
        }
        if (onShelf && ofGroup)
            ++counts.byType[sound.type];
        if (onShelf && ofType)
            ++counts.byGroup[sound.group];
        if (onShelf && ofType && ofGroup)
            for (int t = 0; t < sound.tags.size(); ++t)
                if (const auto found = counts.byTag.find (sound.tags[t]);
                    found != counts.byTag.end() && sound.tags.indexOf (sound.tags[t]) == t)
                    ++found->second;
    }
    return counts;
}

std::vector<std::pair<int, juce::String>> groupsOf (const std::vector<Sound>& sounds)
{
    std::vector<std::pair<int, juce::String>> groups;
    const auto add = [&groups] (int order, const juce::String& name)
    {
        for (const auto& known : groups)
            if (known.first == order && known.second == name)
                return;
        groups.emplace_back (order, name);
    };
    for (const auto& sound : sounds)
        add (sound.groupOrder, sound.group);
    if (std::none_of (groups.begin(), groups.end(), [] (const auto& g) { return g.second == "Your sounds"; }))
        groups.emplace_back (7, "Your sounds");
    std::sort (groups.begin(), groups.end(),
               [] (const auto& a, const auto& b)
               {
                   if (a.first != b.first)
                       return a.first < b.first;
                   return a.second.compare (b.second) < 0;
               });
    return groups;
}

bool goesBefore (const Sound& a, const Sound& b, const Filter& filter)
{
    const bool initA = a.kind == Sound::initKind, initB = b.kind == Sound::initKind;
    if (initA != initB)
        return initA;
    if (filter.sortMode == Filter::packOrder)
    {
        if (a.groupOrder != b.groupOrder)
            return a.groupOrder < b.groupOrder;
        if (const auto byName = a.group.compare (b.group); byName != 0)
            return byName < 0;
        return a.order < b.order;
    }
    if (filter.sortMode == Filter::nameOrder)
        return a.name.compareNatural (b.name, false) < 0;
    if (filter.shelf == Filter::featuredShelf)
        return a.featured < b.featured;
    const bool legacyA = a.groupOrder >= 9, legacyB = b.groupOrder >= 9;
    if (legacyA != legacyB)
        return legacyB;
    if (const auto ta = typeIndex (a.type), tb = typeIndex (b.type); ta != tb)
        return ta < tb;
    if (a.rank != b.rank)
        return a.rank < b.rank;
    return a.order < b.order;
}

std::vector<int> listedRows (const Library& library, const Filter& filter)
{
    std::vector<int> rows;
    rows.reserve (library.sounds.size());
    for (size_t i = 0; i < library.sounds.size(); ++i)
        if (passes (library.sounds[i], filter, library.favourites))
            rows.push_back ((int) i);
    std::stable_sort (rows.begin(), rows.end(),
                      [&library, &filter] (int a, int b)
                      { return goesBefore (library.sounds[(size_t) a], library.sounds[(size_t) b], filter); });
    return rows;
}

int compareDottedVersions (const juce::String& a, const juce::String& b)
{
    juce::StringArray partsA, partsB;
    partsA.addTokens (a, ".", "");
    partsB.addTokens (b, ".", "");
    for (int i = 0; i < std::max (partsA.size(), partsB.size()); ++i)
    {
        const auto x = leadingNumber (partsA[i]), y = leadingNumber (partsB[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

juce::String folderLines (const juce::String& path, const juce::String& home, const juce::Font& font, float lineWidth)
{
    auto shown = path;
    if (home.isNotEmpty() && shown.startsWith (home))
        shown = "~" + shown.substring (home.length());
    const auto separator = shown.containsChar ('\\') ? juce::String ("\\") : juce::String ("/");

    juce::StringArray pieces;
    pieces.addTokens (shown, separator, "");
    juce::String text, line;
    for (int i = 0; i < pieces.size(); ++i)
    {
        const auto piece = pieces[i] + (i + 1 < pieces.size() ? separator : juce::String());
        if (line.isNotEmpty() && font.getStringWidthFloat (line + piece) > lineWidth)
        {
            text << line << "\n";
            line.clear();
        }
        line << piece;
    }
    return text + line;
}
} // namespace vesk::ui::library
