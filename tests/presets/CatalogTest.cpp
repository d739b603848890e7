// The embedded catalogue's parsing rules and keys.
#include "presets/Catalog.h"
#include "TempHome.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

using vesk::ui::library::Catalog;

// The key is the pack, a bar, then the name, with no trimming, so an empty pack gives a key that
// starts with the bar.
TEST (Catalog, KeysJoinPackAndNameUnchanged)
{
    EXPECT_EQ (Catalog::keyOf ({}, "Slow Pour"), "|Slow Pour");
    EXPECT_EQ (Catalog::keyOf ("tolmar.vesk.calvarin", "Glass Bell"), "tolmar.vesk.calvarin|Glass Bell");
    EXPECT_EQ (Catalog::keyOf (" Pack ", " Name "), " Pack | Name ");
}

TEST (Catalog, ParsesEveryKeyWithItsDefaults)
{
    // The keys "format", "note", "types", "groups" and "init" are not read. Only tags, packs,
    // featured and presets fill the result.
    const auto catalog = Catalog::parse (R"({
        "format": 1, "note": "ignored", "types": ["Bass"], "groups": [{"id": "x"}], "init": {"name": "A"},
        "tags": ["Dark", 7, "Dark"],
        "packs": {"b.pack": {"name": "B Pack", "latest": "2.1.0"}, "c.pack": {"name": 3}},
        "featured": [{"pack": "", "name": "A"}, {"name": "A"}, {"pack": "b.pack", "name": "Z"}, 5],
        "presets": [
            {"pack": "", "name": "A", "type": "Pad", "tags": ["Warm", 2], "group": "factory", "desc": "first", "rank": 4},
            {"name": "A", "type": "Bass", "rank": 0},
            {"pack": "b.pack", "name": "Z", "tags": "not a list", "rank": 3.9},
            {"pack": "b.pack", "name": "Y", "rank": "12abc"},
            {"pack": "b.pack", "name": "X", "rank": 1e12},
            {"pack": "b.pack", "name": "W", "rank": -7.5},
            {"pack": "b.pack"},
            "not an object"
        ]})");

    // A non-string tag is turned into its text, and duplicates are kept in their original order.
    EXPECT_EQ (catalog.tags, juce::StringArray ("Dark", "7", "Dark"));
    ASSERT_EQ (catalog.packs.size(), 2u);
    EXPECT_EQ (catalog.packs.at ("b.pack"), std::make_pair (juce::String ("B Pack"), juce::String ("2.1.0")));
    // A non-string pack name is turned into text ("3"), and a missing "latest" becomes an empty
    // string.
    EXPECT_EQ (catalog.packs.at ("c.pack"), std::make_pair (juce::String ("3"), juce::String()));
    // A missing pack counts the same as an empty one, and a non-object entry (5) still yields the
    // key "|".
    EXPECT_EQ (catalog.featured, juce::StringArray ("|A", "|A", "b.pack|Z", "|"));

    // Eight records give seven keys: the two "|A" records share a key, and the non-object record
    // becomes the "|" entry.
    ASSERT_EQ (catalog.entries.size(), 7u);
    const auto& a = catalog.entries.at ("|A"); // the second record with this key replaced the first whole
    EXPECT_EQ (a.type, "Bass");
    EXPECT_EQ (a.rank, 0);
    EXPECT_TRUE (a.tags.isEmpty());
    EXPECT_EQ (a.desc, "");
    EXPECT_EQ (a.group, "");
    // Ranks are made integral: 3.9 truncates to 3 and -7.5 to -7, "12abc" keeps its leading 12,
    // and 1e12 is clamped to the int maximum.
    EXPECT_EQ (catalog.entries.at ("b.pack|Z").rank, 3);
    EXPECT_TRUE (catalog.entries.at ("b.pack|Z").tags.isEmpty());
    EXPECT_EQ (catalog.entries.at ("b.pack|Y").rank, 12);
    EXPECT_EQ (catalog.entries.at ("b.pack|X").rank, std::numeric_limits<int>::max());
    EXPECT_EQ (catalog.entries.at ("b.pack|W").rank, -7);
    // A record without a rank gets Catalog::unranked, which is 1048576 (2^20).
    EXPECT_EQ (catalog.entries.at ("b.pack|").rank, Catalog::unranked);
    EXPECT_EQ (catalog.entries.at ("|").rank, Catalog::unranked);
    EXPECT_EQ (Catalog::unranked, 1048576);
}

TEST (Catalog, AnythingButAnObjectIsAnEmptyCatalogue)
{
    // Each text is either malformed JSON or valid JSON whose top level is not an object, and each
    // one yields a wholly empty catalogue.
    for (const char* text : { "", "[1, 2]", "\"text\"", "{\"tags\": [\"a\"", "null", "{{}" })
    {
        SCOPED_TRACE (text);
        const auto catalog = Catalog::parse (text);
        EXPECT_TRUE (catalog.entries.empty());
        EXPECT_TRUE (catalog.featured.isEmpty());
        EXPECT_TRUE (catalog.tags.isEmpty());
        EXPECT_TRUE (catalog.packs.empty());
    }
}

TEST (Catalog, SharedCatalogueIsTheEmbeddedOneParsedOnce)
{
    const auto& shared = Catalog::shared();
    // Repeated calls return the same object, and its contents match a fresh parse of the embedded
    // bytes.
    EXPECT_EQ (&shared, &Catalog::shared());
    const auto parsed =
        Catalog::parse (juce::String::fromUTF8 (BinaryData::catalog_json, BinaryData::catalog_jsonSize));
    EXPECT_EQ (shared.featured, parsed.featured);
    EXPECT_EQ (shared.entries.size(), parsed.entries.size());
    EXPECT_FALSE (shared.entries.empty());
}

TEST (Catalog, TextNestedDeeperThanACatalogueIsAnEmptyOne)
{
    // The framework's JSON reader recurses once per level: a hundred thousand levels would end the process.
    const auto deep = juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000);
    EXPECT_TRUE (Catalog::parse (deep).entries.empty());
    const auto nested = [] (int levels)
    {
        // The outer object, the presets array and the preset object are three levels, so levels -
        // 3 more brackets make the total depth equal to levels. At that depth, 64 is accepted and
        // 65 empties the catalogue. The tag string holds bracket characters to show that text
        // inside strings is not counted as nesting.
        return "{\"presets\": [{\"name\": \"a\", \"type\": \"Pad\", \"x\": " + juce::String::repeatedString ("[", levels - 3) +
               juce::String::repeatedString ("]", levels - 3) + "}], \"tags\": [\"[{\\\"\"]}";
    };
    EXPECT_EQ (Catalog::parse (nested (64)).entries.size(), 1u);
    EXPECT_TRUE (Catalog::parse (nested (65)).entries.empty());
    EXPECT_EQ (Catalog::parse (nested (64)).tags, juce::StringArray ("[{\""));

    // The reader's integers overflow past 18 digits; digits inside strings are text.
    const auto ranked = [] (const char* rank)
    { return Catalog::parse ("{\"presets\": [{\"name\": \"a\", \"rank\": " + juce::String (rank) + "}]}").entries; };
    // Eighteen nines are read, but nineteen ones empty the whole catalogue. The same digits quoted
    // are a string and do no harm. 1.5e+3000 is accepted, while 81e9998888888 empties the result.
    EXPECT_EQ (ranked ("999999999999999999").size(), 1u);
    EXPECT_TRUE (ranked ("1111111111111111111").empty());
    EXPECT_EQ (ranked ("\"11111111111111111111\"").size(), 1u);
    EXPECT_EQ (ranked ("1.5e+3000").size(), 1u);
    EXPECT_TRUE (ranked ("81e9998888888").empty());
}

TEST (Catalog, ALongNumberIsFoundWhereverTheReaderReadsOne)
{
    // Each text is a catalogue with one tag, and the reader would take the run of 22 sixes for a number; what
    // looks like a string around it is no string to the reader.
    const juce::String sixes ("6666666666666666666666");
    const struct
    {
        const char* why;
        juce::String json;
        bool isRead;
    } cases[] = {
        { "a quote right after a minus is the number's first character",
          "{\"tags\": [\"Dark\"], \"a\": -\", \"b\": " + sixes + ", \"c\": -\", \"d\": 1}", false },
        { "white space after a minus is skipped",
          "{\"tags\": [\"Dark\"], \"a\": - \t\", \"b\": " + sixes + ", \"c\": - \", \"d\": 1}", false },
        { "single quotes open a string, and a double quote inside it is text",
          "{\"tags\": [\"Dark\"], \"a\": '\"', \"b\": " + sixes + ", \"c\": '\"'}", false },
        { "digits inside a single-quoted string are text", "{\"tags\": [\"Dark\"], \"a\": '\"" + sixes + "\"'}", true },
        { "a minus before a short number, a long one in a string",
          "{\"tags\": [\"Dark\"], \"a\": -5, \"b\": -1e-5, \"c\": \"" + sixes + "\"}", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // When the reader meets the long number, the whole text is refused, so the one tag
        // disappears along with everything else.
        EXPECT_EQ (Catalog::parse (c.json).tags, c.isRead ? juce::StringArray ("Dark") : juce::StringArray());
    }
}
