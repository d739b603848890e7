// The library's filter, counts and order: which sounds a shelf, a type, a group, picked character tags and a
// search text list, how many each choice would list, and how the listed rows are sorted.
#pragma once

#include "presets/Library.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace vesk::ui::library
{
struct Filter
{
    static constexpr int featuredShelf = 0, favouritesShelf = 1, allShelf = 2;
    static constexpr int bestOrder = 0, nameOrder = 1, packOrder = 2;

    int shelf = featuredShelf;
    juce::String type, group; // empty: any
    juce::String search;      // trimmed by the filter
    juce::StringArray pickedTags;
    int sortMode = bestOrder;
};

/** The search text and the picked tags. */
bool passesCommon (const Sound& sound, const Filter& filter);
/** passesCommon, then the shelf, the type filter and the group filter. */
bool passes (const Sound& sound, const Filter& filter, const juce::StringArray& favourites);

/** A name prepared once for the A-Z order: its characters decoded, upper-cased and classified, so that a
    comparison walks plain arrays. compare() gives exactly what juce::String::compareNatural (other, false) gives
    for the two names, character rule for character rule, only without decoding and case-folding every time. */
class NaturalKey
{
public:
    NaturalKey() = default;
    explicit NaturalKey (const juce::String& name);
    /** <0, 0 or >0 as `a` goes before, with or after `b`. */
    static int compare (const NaturalKey& a, const NaturalKey& b) noexcept;

private:
    struct Char
    {
        juce::juce_wchar c = 0, upper = 0;
        bool space = false, asciiDigit = false, digit = false, upperAlnum = false;
    };
    std::vector<Char> chars { Char {} }; // always ends with a 0 character
};

/** What the filter and the counts read of each sound of a library, worked out once when the sounds change
    rather than on every keystroke and paint: the texts the search looks in (lower-cased), the favourites key,
    and the positions of its type, group and tags. */
class LibraryIndex
{
public:
    /** Builds the index of `library`; keeps it when it was built for the same library at the same revision
        (a refresh that found nothing changed). */
    void build (const Library& library);
    /** Whether sound `index` holds `lowerNeedle` (trimmed and lower-cased, not empty) in one of its texts. */
    bool holds (size_t index, const std::string& lowerNeedle) const;
    bool fits (const Library& library) const noexcept { return keys.size() == library.sounds.size(); }

    std::vector<juce::String> keys;
    std::vector<int> typeOf;              // position in types(), -1 when not there
    std::vector<int> groupOf;             // position in groups
    std::vector<std::vector<int>> tagsOf; // positions in the library's tags, each once
    std::vector<juce::String> groups;
    /** The A-Z order's keys of every sound, prepared on first use after a build (opening need not pay for
        them when the list is not in A-Z order). Message thread. */
    const std::vector<NaturalKey>& nameKeys (const Library& library) const;

private:
    const Library* builtFor = nullptr;
    juce::uint64 builtRevision = 0;
    mutable std::vector<NaturalKey> names;
    std::vector<std::string> texts; // the texts of a sound joined by a character no search holds
};

/** The filter of one rebuild or paint over one library, with what it needs worked out once. */
class Matcher
{
public:
    Matcher (const Library& library, const Filter& filter, const LibraryIndex* index = nullptr);
    const LibraryIndex* indexUsed() const noexcept { return index; }
    bool common (size_t sound) const;
    bool favourite (size_t sound) const;
    bool passes (size_t sound) const;

private:
    const Library& library;
    const Filter& filter;
    const LibraryIndex* index;
    juce::String search;
    std::string lowerSearch;
};

/** How many sounds each shelf, type and group would list with the other two dimensions as they are, and how
    many listed sounds carry each tag: one pass over the sounds per call. */
struct Counts
{
    std::array<int, 3> shelves {};
    std::map<juce::String, int> byType, byGroup, byTag;

    static Counts of (const Library& library, const Filter& filter, const LibraryIndex* index = nullptr);
};

/** The groups of the shelf column: the distinct (group order, group name) pairs of all sounds and always
    (7, "Your sounds"), sorted by order, then name. */
std::vector<std::pair<int, juce::String>> groupsOf (const std::vector<Sound>& sounds);

/** Indices of the sounds that pass, in the filter's order (a stable sort over the library's own order). */
std::vector<int> listedRows (const Library& library, const Filter& filter, const LibraryIndex* index = nullptr);

/** The order's comparison: true when `a` goes before `b`. */
bool goesBefore (const Sound& a, const Sound& b, const Filter& filter);

/** -1, 0 or 1 as version `a` is below, equal to or above `b`, compared part by part at "." with each part's
    leading digits read as a number (0 when none) and a missing part counting 0. */
int compareDottedVersions (const juce::String& a, const juce::String& b);

/** A folder path for a narrow column: "~" for the home folder, broken at path separators into lines that
    measure at most `lineWidth` in `font`. */
juce::String folderLines (const juce::String& path, const juce::String& home, const juce::Font& font, float lineWidth);
} // namespace vesk::ui::library
