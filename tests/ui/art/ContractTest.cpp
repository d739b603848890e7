// Art contracts: the key table as a table of JSON cases, how contract files combine, and the bounded JSON reader
// they are read with.
#include "ui/art/Contract.h"
#include "ArtTestSupport.h"
#include "ui/art/BoundedJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace
{
using namespace vesk::ui::art;

// Fails the calling test when the bounded reader refuses the text, and then returns a void var, so
// Store::parse is handed something that is not an object.
juce::var json (const juce::String& text)
{
    auto parsed = parseBoundedJson (text.toRawUTF8(), text.getNumBytesAsUTF8());
    EXPECT_TRUE (parsed.has_value()) << text;
    return parsed.value_or (juce::var());
}

// Turns an optional rectangle into text, so EXPECT_EQ can compare and print an unset value and a
// set one alike.
juce::String describe (const std::optional<juce::Rectangle<float>>& r)
{
    return r ? r->toString() : juce::String ("unset");
}

// The size values are compared only when both sides have a size; a mismatch in presence alone is
// already caught by the line before. Float fields use EXPECT_FLOAT_EQ, which tolerates rounding of
// a few ULPs.
void expectSameContract (const Contract& actual, const Contract& expected)
{
    EXPECT_EQ (actual.kind, expected.kind);
    EXPECT_EQ (actual.size1x.has_value(), expected.size1x.has_value());
    if (actual.size1x && expected.size1x)
    {
        EXPECT_FLOAT_EQ (actual.size1x->width, expected.size1x->width);
        EXPECT_FLOAT_EQ (actual.size1x->height, expected.size1x->height);
    }
    EXPECT_EQ (actual.anchor, expected.anchor);
    EXPECT_FLOAT_EQ (actual.contentFrac, expected.contentFrac);
    EXPECT_EQ (describe (actual.rect1x), describe (expected.rect1x));
    EXPECT_EQ (actual.frames, expected.frames);
    EXPECT_EQ (actual.angleRange, expected.angleRange);
    EXPECT_EQ (actual.slice1x, expected.slice1x);
    EXPECT_EQ (describe (actual.innerRect1x), describe (expected.innerRect1x));
    EXPECT_FLOAT_EQ (actual.margin1x, expected.margin1x);
}

using Rect = juce::Rectangle<float>;

// Each case starts from a default Contract and sets only the fields its JSON should change, so any
// other field the parser touches makes the case fail.
TEST (ArtContract, ReadsEachKeyByTheTable)
{
    struct Case
    {
        const char* json;
        std::function<void (Contract&)> expect; // changes from the defaults
    };
    const Case cases[] = {
        { R"({})", [] (Contract&) {} },
        { R"({"kind": "knob"})", [] (Contract& c) { c.kind = "knob"; } },
        { R"({"kind": 5})", [] (Contract& c) { c.kind = "5"; } },
        { R"({"masters": {"x2": {"px": [96, 64]}}})",
          [] (Contract& c) {
              // The x2 master's pixel size is halved to give 1x: 96 × 64 becomes 48 × 32.
              c.size1x = ArtSize { 48, 32 };
          } },
        { R"({"masters": {"x2": {"px": [96]}}})", [] (Contract&) {} },
        { R"({"frame1xPx": 96, "knobPx": 72})",
          [] (Contract& c)
          {
              // frame1xPx gives a square size, and contentFrac is knobPx over frame1xPx: 72 / 96 =
              // 0.75.
              c.size1x = ArtSize { 96, 96 };
              c.contentFrac = 0.75f;
          } },
        { R"({"frame1xPx": 96, "knobPx": 72, "content_frac": 0.5})",
          [] (Contract& c)
          {
              // An explicit content_frac wins over the 72 / 96 ratio.
              c.size1x = ArtSize { 96, 96 };
              c.contentFrac = 0.5f;
          } },
        { R"({"frame1xPx": 96, "knobPx": 72, "size_1x": [90, 100]})",
          [] (Contract& c)
          {
              // size_1x replaces the square taken from frame1xPx, but the ratio still sets
              // contentFrac.
              c.size1x = ArtSize { 90, 100 };
              c.contentFrac = 0.75f;
          } },
        { R"({"masters": {"x2": {"px": [96, 64]}}, "frame1xPx": 0})",
          [] (Contract& c) {
              // A zero frame1xPx does not override the size halved from the master.
              c.size1x = ArtSize { 48, 32 };
          } },
        { R"({"size_1x": ["12", "7.5", 3]})",
          [] (Contract& c) {
              // Numeric strings are read as numbers, and a third element is ignored.
              c.size1x = ArtSize { 12, 7.5f };
          } },
        { R"({"size_1x": [{}, [], null]})",
          [] (Contract& c) {
              // Elements that are not numbers read as 0.
              c.size1x = ArtSize { 0, 0 };
          } },
        { R"({"baseCentreFrac": [0.5, 0.8]})",
          [] (Contract& c) {
              // baseCentreFrac fills the anchor when there is no `anchor` key.
              c.anchor = { 0.5f, 0.8f };
          } },
        { R"({"baseCentreFrac": [0.5, 0.8], "anchor": [0.25, 0.75]})",
          [] (Contract& c) {
              // An explicit anchor wins over baseCentreFrac.
              c.anchor = { 0.25f, 0.75f };
          } },
        { R"({"skirtRadiusFrac": 0.4})", [] (Contract& c) { c.contentFrac = 0.8f; } },
        { R"({"skirtRadiusFrac": -0.4})", [] (Contract&) {} },
        { R"({"skirtRadiusFrac": 0.4, "frame1xPx": 80, "knobPx": 60})",
          [] (Contract& c)
          {
              // When frame1xPx and knobPx are both present, their ratio 60 / 80 = 0.75 wins over
              // the 0.8 that skirtRadiusFrac alone gives.
              c.size1x = ArtSize { 80, 80 };
              c.contentFrac = 0.75f;
          } },
        { R"({"knobPx": 60})", [] (Contract&) {} },
        { R"({"content_frac": "0.3"})", [] (Contract& c) { c.contentFrac = 0.3f; } },
        { R"({"content_frac": {}})", [] (Contract& c) { c.contentFrac = 0.0f; } },
        { R"({"rotaryRangeDeg": [-150, 150]})",
          [] (Contract& c) {
              // rotaryRangeDeg fills angleRange; an explicit angle_range wins over it, as the next
              // case shows.
              c.angleRange = { -150, 150 };
          } },
        { R"({"rotaryRangeDeg": [-150, 150], "angle_range": [-90, 90]})",
          [] (Contract& c) {
              c.angleRange = { -90, 90 };
          } },
        { R"({"rect_1x": [1, 2, 3, 4]})", [] (Contract& c) { c.rect1x = Rect (1, 2, 3, 4); } },
        { R"({"rect_1x": [1, 2, 3]})", [] (Contract&) {} },
        { R"({"frames": 12.9})", [] (Contract& c) { c.frames = 12; } },
        { R"({"frames": "64"})", [] (Contract& c) { c.frames = 64; } },
        { R"({"frames": 1e12})", [] (Contract& c) { c.frames = std::numeric_limits<int>::max(); } },
        { R"({"slice_1x": [10, 20]})",
          [] (Contract& c) {
              // Two values fill slots 0 and 2, and slots 1 and 3 stay 0.
              c.slice1x = std::array<float, 4> { 10, 0, 20, 0 };
          } },
        { R"({"slice_1x": [1, 2, 3]})",
          [] (Contract& c) {
              // Three values are read like two: the third is dropped.
              c.slice1x = std::array<float, 4> { 1, 0, 2, 0 };
          } },
        { R"({"slice_1x": [1, 2, 3, 4, 5]})",
          [] (Contract& c) {
              // Five or more values take the first four.
              c.slice1x = std::array<float, 4> { 1, 2, 3, 4 };
          } },
        { R"({"slice_1x": [1]})", [] (Contract&) {} },
        { R"({"margin1xPx": 4})", [] (Contract& c) { c.margin1x = 4; } },
        { R"({"margin1xPx": 4, "slitRect1xPx": [1, 2, 3, 4]})", [] (Contract& c) { c.margin1x = 4; } },
        { R"({"margin1xPx": 0, "slitRect1xPx": [1, 2, 3, 4]})",
          [] (Contract& c) { c.innerRect1x = Rect (1, 2, 3, 4); } },
        { R"({"cutRect1xPx": [1, 1, 1, 1], "thumbRect1xPx": [2, 2, 2, 2], "slitRect1xPx": [3, 3, 3, 3]})",
          [] (Contract& c) { c.innerRect1x = Rect (2, 2, 2, 2); } },
        { R"({"rockerRect1xPx": [5, 6, 7, 8]})", [] (Contract& c) { c.innerRect1x = Rect (5, 6, 7, 8); } },
        { R"({"outerDiameter1xPx": 40, "size_1x": [60, 80]})",
          [] (Contract& c)
          {
              // The outer circle is centred in the size: x = (60 − 40) / 2 = 10, y = (80 − 40) / 2
              // = 20, side 40.
              c.size1x = ArtSize { 60, 80 };
              c.innerRect1x = Rect (10, 20, 40, 40);
          } },
        { R"({"outerDiameter1xPx": 40})", [] (Contract&) {} },
        { R"({"outerDiameter1xPx": 40, "size_1x": [60, 80], "cutRect1xPx": [1, 2, 3, 4]})",
          [] (Contract& c)
          {
              // An explicit cutRect1xPx wins over the circle derived from outerDiameter1xPx.
              c.size1x = ArtSize { 60, 80 };
              c.innerRect1x = Rect (1, 2, 3, 4);
          } },
        // Numbers that are not finite never reach a field; negative sizes are kept for the drawing rules to refuse.
        { R"({"size_1x": ["NaN", 10]})", [] (Contract&) {} },
        { R"({"size_1x": [-5, 10]})",
          [] (Contract& c) {
              // A negative size is still read in, unlike a non-finite one.
              c.size1x = ArtSize { -5, 10 };
          } },
        { R"({"size_1x": [1e300, 10]})", [] (Contract&) {} },
        { R"({"frame1xPx": "inf"})", [] (Contract&) {} },
        { R"({"margin1xPx": "NaN", "frames": "NaN"})", [] (Contract&) {} },
        { R"({"content_frac": "-inf"})", [] (Contract&) {} },
        // An exponent too long for any double, in a string: the framework's reader would overflow on it.
        { R"({"content_frac": "1e3080000000001255"})", [] (Contract&) {} },
        { R"({"content_frac": " +25e-2 and more"})", [] (Contract& c) { c.contentFrac = 0.25f; } },
        { R"({"content_frac": "none"})", [] (Contract& c) { c.contentFrac = 0.0f; } },
        { R"({"masters": {"x2": {"px": [3e38, 64]}}})",
          [] (Contract& c) {
              // Halving 3e38 gives 1.5e38, which is still a finite float, so it is kept.
              c.size1x = ArtSize { 1.5e38f, 32 };
          } },
        { R"({"skirtRadiusFrac": 3e38})", [] (Contract&) {} },
        { R"({"knobPx": 3e38, "frame1xPx": 1e-30})",
          [] (Contract& c) {
              // The ratio 3e38 / 1e-30 is not a finite float, so contentFrac keeps its default
              // while the size is still taken from frame1xPx.
              c.size1x = ArtSize { 1e-30f, 1e-30f };
          } },
        { R"([1, 2])", [] (Contract&) {} },
        { R"("knob")", [] (Contract&) {} },
    };
    // SCOPED_TRACE prints the case's JSON beside any failure inside expectSameContract.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        Contract expected;
        c.expect (expected);
        expectSameContract (Store::parse (json (c.json)), expected);
    }
}

// Only pieces that have a contract go into the map, so its size counts the pieces found.
std::map<juce::String, Contract> contractsOf (const vesk::test::art::MemoryArt& art, juce::StringArray pieces)
{
    auto store = art.store();
    std::map<juce::String, Contract> found;
    for (const auto& piece : pieces)
        if (const auto* contract = store->findContract (piece))
            found[piece] = *contract;
    return found;
}

TEST (ArtContract, LaterFilesReplaceWholeRecordsInNaturalOrder)
{
    vesk::test::art::MemoryArt art;
    // Records under "assets" and records at the root are both accepted as contract files.
    art.addText ("contracts.json", R"({"assets": {"knob": {"size_1x": [10, 10], "frames": 5}, "key": {"frames": 1}}})");
    art.addText ("contracts_10.json", R"({"knob": {"frames": 10}})");
    // The files are applied in natural order, contracts_2 before contracts_10, so the knob's
    // frames end at 10 and not 2.
    art.addText ("contracts_2.json", R"({"knob": {"frames": 2, "size_1x": [4, 4]}, "dial": {"frames": 2}})");
    art.addText ("Contracts-Extra.JSON", R"({"extra": {"frames": 7}})");
    art.addText ("mycontracts.json", R"({"stranger": {"frames": 1}})");
    // An unclosed brace makes this file contribute nothing; were it read, the knob would have 99
    // frames.
    art.addText ("contracts_broken.json", R"({"knob": {"frames": 99})");

    const auto contracts = contractsOf (art, { "knob", "key", "dial", "extra", "stranger" });
    // The stranger is missing because mycontracts.json is not taken as a contract file, while the
    // mixed-case Contracts-Extra.JSON is.
    ASSERT_EQ (contracts.size(), 4u);
    EXPECT_EQ (contracts.at ("knob").frames, 10);
    // contracts_10 replaces the knob's whole record rather than merging it, so the [4, 4] size
    // from contracts_2 does not survive.
    EXPECT_FALSE (contracts.at ("knob").size1x.has_value());
    EXPECT_EQ (contracts.at ("key").frames, 1);
    EXPECT_EQ (contracts.at ("dial").frames, 2);
    EXPECT_EQ (contracts.at ("extra").frames, 7);
}

TEST (ArtContract, TakesPiecesFromAssetsOrTheRoot)
{
    struct Case
    {
        const char* json;
        std::vector<const char*> pieces;
    };
    // An object under "assets" hides the root's pieces. At the root, keys beginning with '_' and
    // values that are scalars are skipped, but arrays count. A non-object under "assets" falls
    // back to the root only when it is a scalar, and a top-level array or malformed text gives no
    // pieces.
    const Case cases[] = {
        { R"({"assets": {"a": {}, "b": {}}, "c": {}})", { "a", "b" } },
        { R"({"a": {}, "b": [], "c": 1, "d": "x", "_note": {}, "_": {}})", { "a", "b" } },
        { R"({"assets": 3, "a": {}})", { "a" } },
        { R"({"assets": [], "a": {}})", {} },
        { R"([{"a": {}}])", {} },
        { R"({"a": {})", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        std::map<juce::String, Contract> contracts;
        const juce::String text (c.json);
        addContractFile (text.toRawUTF8(), text.getNumBytesAsUTF8(), contracts);
        // The names come out sorted because std::map orders its keys.
        std::vector<juce::String> names;
        for (const auto& [name, contract] : contracts)
            names.push_back (name);
        EXPECT_EQ (names, std::vector<juce::String> (c.pieces.begin(), c.pieces.end()));
    }
}

TEST (ArtContract, UnknownPiecesGetTheDefaults)
{
    vesk::test::art::MemoryArt art;
    art.addText ("contracts.json", R"({"knob": {"frames": 3}})");
    auto store = art.store();
    EXPECT_EQ (store->contract ("knob").frames, 3);
    // Lookup is case-sensitive: "Knob" finds no record and gets a default Contract with 0 frames.
    EXPECT_EQ (store->contract ("Knob").frames, 0);
    EXPECT_EQ (store->findContract ("Knob"), nullptr);
    // Contracts are read once per store.
    EXPECT_EQ (store->contract ("knob").frames, 3);
    // A repeated contract() call does not read the file again.
    EXPECT_EQ (art.readsOf ("contracts.json"), 1);
}

TEST (BoundedJson, AcceptsStrictJsonAndNothingElse)
{
    struct Case
    {
        std::string text;
        bool isAccepted;
    };
    // The default depth limit is 64: sixty-four nested arrays pass and sixty-five are refused.
    const std::string nested64 = std::string (64, '[') + std::string (64, ']');
    const std::string nested65 = std::string (65, '[') + std::string (65, ']');
    const Case cases[] = {
        { R"({"a": 1})", true },
        { " \t\r\n[1, -2.5e3, 0, -0, 1E+2, true, false, null, \"x\", {}] \n", true },
        { "\xef\xbb\xbf{}", true },
        { "\"caf\xc3\xa9 \\u00e9 \\ud83d\\ude00 \\\" \\\\ \\/ \\b\\f\\n\\r\\t\"", true },
        { nested64, true },
        { nested65, false },
        { "", false },
        { "   ", false },
        { "{", false },
        { R"({"a": 1,})", false },
        { "[1,]", false },
        { "{'a': 1}", false },
        { R"({"a" 1})", false },
        { R"({"a": 1} x)", false },
        { "{} {}", false },
        { "NaN", false },
        { "Infinity", false },
        { "01", false },
        { "1.", false },
        { ".5", false },
        { "-", false },
        { "+1", false },
        { "1e", false },
        { "1e999", false },
        { "tru", false },
        { "nulls", false },
        { "\"\x01\"", false },
        { "\"a", false },
        { "\"\\x\"", false },
        { "\"\\u12\"", false },
        { "\"\\u0000\"", false },
        { "\"\\ud800\"", false },
        { "\"\\udc00\"", false },
        { "\"\\ud800\\u0041\"", false },
        { R"({"": 1})", false },
        { "\"\xff\"", false },
        { "\"\xc0\xaf\"", false },
        { "\"\xed\xa0\x80\"", false },
        { "\"\xf4\x90\x80\x80\"", false },
        { "\"\xe2\x82\"", false },
        { std::string ("[1]\0", 4), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (parseBoundedJson (c.text.data(), c.text.size()).has_value(), c.isAccepted);
    }
}

TEST (BoundedJson, KeepsValuesTypesAndKeyOrder)
{
    // "z" appears twice: the second value, 3, is kept, but the key keeps its first position, so
    // there are three properties in the order z, a, m.
    const auto value = json (R"({"z": 1, "a": [2147483647, 2147483648, 0.5, "\u00e9"], "m": {"k": null}, "z": 3})");
    const auto& properties = value.getDynamicObject()->getProperties();
    ASSERT_EQ (properties.size(), 3);
    EXPECT_EQ (properties.getName (0).toString(), "z");
    EXPECT_EQ (properties.getName (1).toString(), "a");
    EXPECT_EQ ((int) value["z"], 3);
    const auto& items = *value["a"].getArray();
    EXPECT_TRUE (items[0].isInt());
    // 2147483647 still fits an int, and one more needs int64.
    EXPECT_TRUE (items[1].isInt64());
    EXPECT_EQ ((juce::int64) items[1], 2147483648LL);
    EXPECT_DOUBLE_EQ ((double) items[2], 0.5);
    EXPECT_EQ (items[3].toString(), juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
    EXPECT_TRUE (value["m"]["k"].isVoid());
}

TEST (BoundedJson, RefusesSizeAndDepthBeyondItsLimits)
{
    // Deep enough to exhaust the stack of an unbounded recursive parser.
    const std::string deep (2'000'000, '[');
    // The limits are the largest byte count and the deepest nesting; here the size limit is the
    // whole text, so only depth refuses it.
    EXPECT_FALSE (parseBoundedJson (deep.data(), deep.size(), { deep.size(), 64 }).has_value());
    const std::string deepObjects = [&]
    {
        std::string text;
        for (int i = 0; i < 100000; ++i)
            text += "{\"a\":";
        return text;
    }();
    EXPECT_FALSE (parseBoundedJson (deepObjects.data(), deepObjects.size(), { deepObjects.size(), 64 }).has_value());

    // The text is 102 bytes, so a limit of exactly its size accepts it and a limit one byte
    // smaller refuses it.
    const std::string big = "[" + std::string (100, ' ') + "]";
    EXPECT_TRUE (parseBoundedJson (big.data(), big.size(), { big.size(), 64 }).has_value());
    EXPECT_FALSE (parseBoundedJson (big.data(), big.size(), { big.size() - 1, 64 }).has_value());
    // A null pointer with zero length is refused, like the empty text above.
    EXPECT_FALSE (parseBoundedJson (nullptr, 0).has_value());
}

// Mutations of a real contract file: every outcome is a set of contracts with finite numbers, or nothing.
TEST (ArtContract, DamagedContractFilesGiveFiniteContractsOrNone)
{
    // The seed uses most of the keys the table reads, so mutations can land inside values that the
    // key rules convert.
    const std::string seed = R"({"_about": "x", "assets": {
        "knob_a": {"kind": "knob", "frames": 64, "frame1xPx": 96, "knobPx": 72, "anchor": [0.5, 0.52],
                   "masters": {"x2": {"px": [192, 192]}}, "rotaryRangeDeg": [-135, 135]},
        "key_b": {"size_1x": [40, 40], "margin1xPx": 6, "cutRect1xPx": [6, 6, 28, 28], "slice_1x": [4, 8]},
        "dial": {"outerDiameter1xPx": 30, "size_1x": [40, 44], "skirtRadiusFrac": 0.42, "content_frac": "0.8"}}})";
    // A fixed seed makes every run mutate the text the same way, so a failure can be reproduced
    // from the printed text.
    std::mt19937 random (20);
    int accepted = 0;
    for (int trial = 0; trial < 20000; ++trial)
    {
        auto text = seed;
        // Each trial applies 1 to 6 edits to a fresh copy of the seed.
        const int edits = 1 + (int) (random() % 6);
        for (int e = 0; e < edits; ++e)
        {
            const auto at = random() % text.size();
            // The four edits are: overwrite a byte with a random one, delete 1 to 8 bytes, insert
            // one character significant to JSON or numbers, or copy a slice of up to 20 bytes to
            // another place.
            switch (random() % 4)
            {
            case 0:
                text[at] = (char) random();
                break;
            case 1:
                text.erase (at, 1 + random() % 8);
                break;
            case 2:
                text = text.substr (0, at) + "[]{}\",:0-e.9"[random() % 13] + text.substr (at);
                break;
            default:
            {
                const auto piece = text.substr (random() % text.size(), 1 + random() % 20);
                text = text.substr (0, at) + piece + text.substr (at);
                break;
            }
            }
            // Resetting an emptied text keeps its size above zero, so the next `random() %
            // text.size()` never divides by zero.
            if (text.empty())
                text = "{";
        }
        std::map<juce::String, Contract> contracts;
        addContractFile (text.data(), text.size(), contracts);
        accepted += contracts.empty() ? 0 : 1;
        for (const auto& [name, c] : contracts)
        {
            // Every numeric field of every accepted contract must be finite; an unset size or
            // inner rectangle passes.
            const bool isFinite =
                std::isfinite (c.anchor.x) && std::isfinite (c.anchor.y) && std::isfinite (c.contentFrac) &&
                std::isfinite (c.margin1x) &&
                (! c.size1x || (std::isfinite (c.size1x->width) && std::isfinite (c.size1x->height))) &&
                (! c.innerRect1x || c.innerRect1x->isFinite());
            // ASSERT stops at the first bad contract and prints the text that produced it.
            ASSERT_TRUE (isFinite) << text;
        }
    }
    // Requiring over 1000 accepted trials shows the mutations reach the key table, not only the
    // parser.
    EXPECT_GT (accepted, 1000); // the mutations reach the key table, not only the parser
}
} // namespace
