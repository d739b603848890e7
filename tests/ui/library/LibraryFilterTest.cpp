// The library's filter rules, counts, order, version comparison and folder lines, on hand-made sound lists.
#include "ui/library/LibraryFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace vesk::ui::library;

namespace
{
Sound sound (const juce::String& name, const juce::String& type, const juce::String& tags = {}, int kind = 0,
             const juce::String& group = "Factory", int groupOrder = 0, int rank = 1 << 20)
{
    Sound s;
    s.name = name;
    s.type = type;
    s.tags.addTokens (tags, ",", "");
    s.tags.trim();
    s.tags.removeEmptyStrings();
    s.kind = kind;
    s.group = group;
    s.groupOrder = groupOrder;
    s.rank = rank;
    return s;
}

Library libraryOf (std::vector<Sound> sounds)
{
    Library library;
    for (size_t i = 0; i < sounds.size(); ++i)
        sounds[i].order = (int) i;
    library.sounds = std::move (sounds);
    library.tags = { "Glide", "Dark", "Chord Glide", "Bright" };
    return library;
}

juce::StringArray namesOf (const Library& library, const std::vector<int>& rows)
{
    juce::StringArray names;
    for (const auto row : rows)
        names.add (library.sounds[(size_t) row].name);
    return names;
}
} // namespace

// Tags match whole and by case, so "Glide" misses "Chord Glide" and "glide" finds nothing, while
// the search is trimmed, ignores case and reads the group, type and description too: "factory
// bass" finds Low End only through its group and type.
TEST (LibraryFilter, TagsMatchWholeAndSearchReadsTheJoinedTexts)
{
    auto library = libraryOf ({ sound ("Slide", "Lead", "Glide, Dark"), sound ("Chords", "Keys", "Chord Glide"),
                                sound ("Shine", "Pluck", "Glide, Bright"), sound ("Low End", "Bass", "Dark"),
                                sound ("Mine", "Pad", "", Sound::userKind, "Your sounds", 7) });
    // Only the description holds "warm", so the "WARM LOW" case can match through this text alone.
    library.sounds[3].desc = "a warm low line";
    const struct
    {
        juce::StringArray tags;
        juce::String search;
        const char* names;
    } cases[] = {
        { { "Glide" }, {}, "Slide,Shine" },
        { { "Glide", "Dark" }, {}, "Slide" },
        { { "glide" }, {}, "" },
        { {}, "factory bass", "Low End" },
        { {}, " pad ", "Mine" },
        { {}, "your sounds pad", "Mine" },
        { {}, "WARM LOW", "Low End" },
        { {}, "chord glide", "Chords" },
        { {}, "   ", "Slide,Chords,Shine,Low End,Mine" },
    };
    for (const auto& c : cases)
    {
        Filter filter;
        filter.shelf = Filter::allShelf;
        filter.pickedTags = c.tags;
        filter.search = c.search;
        SCOPED_TRACE (c.tags.joinIntoString ("+") + " / " + c.search);
        const auto rows = listedRows (library, filter);
        juce::StringArray names;
        for (const auto row : rows)
            names.add (library.sounds[(size_t) row].name);
        // Both lists are sorted before comparing, so this test checks which sounds are listed and
        // not their order.
        names.sort (false);
        auto expected = juce::StringArray::fromTokens (c.names, ",", "");
        expected.removeEmptyStrings();
        expected.sort (false);
        EXPECT_EQ (names, expected);
    }
}

// Each dimension's count keeps the other dimensions' picks: shelf counts keep type Bass, type
// counts keep the Favourites shelf, and group counts keep both.
TEST (LibraryFilter, ShelvesTypesAndGroupsCountWithTheOtherDimensionsInPlace)
{
    auto library = libraryOf ({ sound ("A", "Bass", "Dark"), sound ("B", "Bass", "Glide"), sound ("C", "Pad", "Dark"),
                                sound ("D", "Pad", "", Sound::packKind, "Pack", 1) });
    // A and D are the featured sounds here; with type Bass picked, only A reaches the Featured
    // count of 1.
    library.sounds[0].featured = 0;
    library.sounds[3].featured = 1;
    library.sounds[3].packId = "p";
    // Favourite keys are the pack id, or "factory", then "|" and the name; B appears twice but
    // still counts once on the Favourites shelf.
    library.favourites = { "factory|B", "p|D", "factory|B" };

    Filter filter;
    filter.shelf = Filter::favouritesShelf;
    filter.type = "Bass";
    const auto counts = Counts::of (library, filter);
    // Shelves: the Bass sounds of every shelf; types: favourites of each type; groups: Bass favourites.
    EXPECT_EQ (counts.shelves[Filter::featuredShelf], 1);
    EXPECT_EQ (counts.shelves[Filter::favouritesShelf], 1);
    // A and B are the two Bass sounds on the All shelf.
    EXPECT_EQ (counts.shelves[Filter::allShelf], 2);
    EXPECT_EQ (counts.byType.at ("Bass"), 1);
    EXPECT_EQ (counts.byType.at ("Pad"), 1);
    // A type with no sounds still has an entry, holding zero.
    EXPECT_EQ (counts.byType.at ("FX"), 0);
    EXPECT_EQ (counts.byGroup.at ("Factory"), 1);
    // The Pack group's only sound is a Pad, so with Bass picked the group has no entry at all,
    // rather than a zero.
    EXPECT_EQ (counts.byGroup.count ("Pack"), 0u);
    // Tags count what is listed: B alone.
    EXPECT_EQ (counts.byTag.at ("Glide"), 1);
    // A is tagged Dark but is not a favourite, so it is not listed and adds nothing.
    EXPECT_EQ (counts.byTag.at ("Dark"), 0);
    EXPECT_EQ (namesOf (library, listedRows (library, filter)), juce::StringArray ("B"));
}

// The A-Z order compares prepared keys; it must agree with the framework's natural comparison on every pair,
// so that names with digit runs, leading zeros, spaces, case and accents keep the order they always had.
TEST (LibraryFilter, NameOrderKeyAgreesWithNaturalComparison)
{
    // The names cover empty and space-only text, digit runs with leading zeros, case, accents,
    // other scripts and punctuation, and each pair is checked in both directions.
    const char* names[] = { "",       " ",       "a",        "A",       "a ",      " a",       "a  b",    "a b",
                            "ab",     "a-b",     "a_b",      "a.b",     "Bass 2",  "bass 10",  "Bass 02", "Bass 002",
                            "Bass 0", "Bass 00", "Bass 1 2", "Bass 12", "Bass12",  "Bass 1a",  "Bass 1A", "bass",
                            "BASS",   "Bäss",    "bäss",     "BÄSS",    "Bass ",   "Éclat",    "eclat",   "Eclat",
                            "été",    "Zed",     "zed",      "ß",       "SS",      "9",        "10",      "010",
                            "0",      "1.5",     "1.10",     "x9y",     "x10y",    "x9Y",      "Ω",       "ω",
                            "Пад",    "пад",     "#1",       "(Pad)",   "Pad (2)", "Pad (10)", "日本" };
    std::vector<juce::String> texts;
    for (const auto* name : names)
        texts.push_back (juce::String::fromUTF8 (name));

    // Only the sign of a comparison is compared, since the two functions may return different
    // magnitudes.
    const auto sign = [] (int v) { return (v > 0) - (v < 0); };
    for (const auto& a : texts)
        for (const auto& b : texts)
        {
            SCOPED_TRACE ("\"" + a + "\" vs \"" + b + "\"");
            EXPECT_EQ (sign (NaturalKey::compare (NaturalKey (a), NaturalKey (b))), sign (a.compareNatural (b, false)));
        }

    std::vector<Sound> sounds;
    for (size_t i = 0; i < texts.size(); ++i)
        sounds.push_back (sound (texts[(size_t) (i * 7 % texts.size())], "Pad"));
    // Init is added last, so the expected order shows it moves to the front.
    sounds.push_back (sound ("Init", "Lead", "", Sound::initKind));
    const auto library = libraryOf (sounds);
    std::vector<int> expected ((size_t) library.sounds.size());
    std::iota (expected.begin(), expected.end(), 0);
    // The stable sort keeps library order for names that compare equal, such as "a" and "A", which
    // the listed rows must match too.
    std::stable_sort (expected.begin(), expected.end(),
                      [&library] (int a, int b)
                      {
                          const auto& x = library.sounds[(size_t) a];
                          const auto& y = library.sounds[(size_t) b];
                          if ((x.kind == Sound::initKind) != (y.kind == Sound::initKind))
                              return x.kind == Sound::initKind;
                          return x.name.compareNatural (y.name, false) < 0;
                      });
    Filter filter;
    filter.shelf = Filter::allShelf;
    filter.sortMode = Filter::nameOrder;
    // The same order is expected with and without the prebuilt index.
    LibraryIndex index;
    index.build (library);
    EXPECT_EQ (listedRows (library, filter), expected);
    EXPECT_EQ (listedRows (library, filter, &index), expected);
}

// In pack order the sounds go by group order and then by library order: beta 10 and alpha (0),
// Beta 9 (1), Zed (7), Old Bass (9).
TEST (LibraryFilter, OrdersKeepInitFirstAndLegacyLast)
{
    auto init = sound ("Init", "Lead", "", Sound::initKind);
    auto library =
        libraryOf ({ sound ("beta 10", "FX", "", 0, "Factory", 0, 3), sound ("Old Bass", "Bass", "", 0, "Legacy", 9, 1),
                     sound ("alpha", "Bass", "", 0, "Factory", 0, 5), sound ("Beta 9", "Bass", "", 1, "Pack", 1, 2),
                     sound ("Zed", "Bass", "", 2, "Your sounds", 7), init });
    library.sounds[0].featured = 1;
    library.sounds[2].featured = 0;
    const struct
    {
        int shelf, mode;
        const char* names;
    } cases[] = {
        { Filter::allShelf, Filter::bestOrder, "Init,Beta 9,alpha,Zed,beta 10,Old Bass" },
        { Filter::allShelf, Filter::nameOrder, "Init,alpha,Beta 9,beta 10,Old Bass,Zed" },
        { Filter::allShelf, Filter::packOrder, "Init,beta 10,alpha,Beta 9,Zed,Old Bass" },
        { Filter::featuredShelf, Filter::bestOrder, "alpha,beta 10" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.names);
        Filter filter;
        filter.shelf = c.shelf;
        filter.sortMode = c.mode;
        EXPECT_EQ (namesOf (library, listedRows (library, filter)), juce::StringArray::fromTokens (c.names, ",", ""));
    }
}

// Groups come back as (order, name) pairs sorted by order and then by name; Your sounds is present
// at order 7 though no sound is in it.
TEST (LibraryFilter, GroupsAlwaysHoldYourSoundsAndSortByOrder)
{
    const auto groups = groupsOf ({ sound ("a", "Bass", "", 0, "Legacy", 9), sound ("b", "Bass", "", 1, "Zeta", 1),
                                    sound ("c", "Bass", "", 1, "Alpha", 1), sound ("d", "Bass") });
    const std::vector<std::pair<int, juce::String>> expected {
        { 0, "Factory" }, { 1, "Alpha" }, { 1, "Zeta" }, { 7, "Your sounds" }, { 9, "Legacy" }
    };
    EXPECT_EQ (groups, expected);
}

// Components compare as numbers, a missing component counts as 0, and trailing letters or text
// with no digits read as 0, so "2.1b" equals "2.1" and "x" equals "0".
TEST (LibraryFilter, VersionsCompareByTheirLeadingNumbers)
{
    const struct
    {
        const char *a, *b;
        int result;
    } cases[] = { { "2.0", "2.1.0", -1 }, { "2.1", "2.1.0", 0 }, { "2.10", "2.9", 1 }, { "2.1b", "2.1", 0 },
                  { "x", "0", 0 },        { "1.0.1", "1", 1 },   { "", "0.0", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " vs " + c.b);
        EXPECT_EQ (compareDottedVersions (c.a, c.b), c.result);
    }
}

TEST (LibraryFilter, FolderLinesBreakAtSeparatorsAndShortenTheHome)
{
    const juce::Font font (11.0f);
    // The home folder prefix is shown as "~", and lines break only where the path has a separator.
    const auto text = folderLines ("/home/someone/Library/Tolmar Audio/Vesk/Expansions", "/home/someone", font, 90.0f);
    EXPECT_TRUE (text.startsWith ("~/"));
    EXPECT_EQ (text.removeCharacters ("\n"), "~/Library/Tolmar Audio/Vesk/Expansions");
    // Each line fits within 90 pixels unless it is a single segment too long to break.
    for (const auto& line : juce::StringArray::fromLines (text))
        EXPECT_TRUE (font.getStringWidthFloat (line) <= 90.0f || ! line.dropLastCharacters (1).containsChar ('/'))
            << line;
    // With no home and enough width, the path comes back whole, with its backslashes as given.
    EXPECT_EQ (folderLines ("C:\\Packs\\Vesk", {}, font, 1000.0f), "C:\\Packs\\Vesk");
}
