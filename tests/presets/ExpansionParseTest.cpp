// Screening of one pack file's text: every refusal with its reason, the preset-level rules, the version order.
#include "RepeatedText.h"
#include "TempHome.h"
#include "presets/ExpansionBank.h"
#include "sources/WavetableFactory.h"

#include <gtest/gtest.h>

using vesk::ui::ExpansionBank;
using vesk::ui::ExpansionPack;

namespace
{
// The minimal usable preset, with a name, a tag and one parameter, serves as the one good preset
// in most of the banks below.
const juce::String goodPreset =
    "<VESKPRESET presetName=\"Lead One\" presetTag=\"Lead\"><P id=\"flt1Cutoff\" v=\"900\"/>"
    "</VESKPRESET>";

juce::String bank (const juce::String& rootAttributes, const juce::String& body = goodPreset)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VESKBANK " + rootAttributes + ">" + body + "</VESKBANK>";
}

// These root attributes pass every check (version 2, id, name, pack version), so a test built on
// them fails only for its body.
juce::String validBank (const juce::String& body)
{
    return bank ("version=\"2\" packId=\"a.b\" packName=\"Pack\" packVersion=\"1.0\"", body);
}

juce::Result parse (const juce::String& text, ExpansionPack& pack) { return ExpansionBank::parseText (text, pack); }

// This returns "ok" or the error text. It also checks that pack.document is set exactly when the
// parse succeeds and is left null on every refusal.
juce::String reasonFor (const juce::String& text)
{
    ExpansionPack pack;
    const auto result = parse (text, pack);
    EXPECT_EQ (result.wasOk(), pack.document != nullptr);
    return result.wasOk() ? juce::String ("ok") : result.getErrorMessage();
}

using vesk::test::repeated;
} // namespace

// The second case shows that "<!" markup is refused even inside a comment, because the raw text is
// scanned before parsing. Cutting 11 characters removes exactly "</VESKBANK>", so the root is
// never closed. Cutting 12 also takes the ">" of the preset's end tag and leaves an unclosed
// token. The version messages echo the raw attribute, which is why " 0.9" and "" produce doubled
// spaces. In the last case, a preset with an empty name is unusable and a PRESET element is not a
// candidate.
TEST (PackParse, EachRefusalGivesItsReason)
{
    const struct
    {
        juce::String text;
        juce::String reason;
    } cases[] = {
        { "<!DOCTYPE VESKBANK [<!ENTITY x \"y\">]>" + validBank (goodPreset),
          "DTD or entity declarations are not allowed in a pack file" },
        { validBank ("<!-- <!x> -->" + goodPreset), "DTD or entity declarations are not allowed in a pack file" },
        { validBank (repeated ("<x>", 100) + goodPreset), "elements are nested more than 64 levels deep" },
        { "", "not well-formed XML (no element found at line 1)" },
        { validBank (goodPreset).dropLastCharacters (11), "not well-formed XML (no element found at line 2)" },
        { validBank (goodPreset).dropLastCharacters (12), "not well-formed XML (unclosed token at line 2)" },
        { "<VESKBANK version=\"1\"><a b=\"&#x", "not well-formed XML (unclosed token at line 1)" },
        { "<bank version=\"1\" packId=\"a\" packName=\"b\">" + goodPreset + "</bank>",
          "root element is <bank>, not <VESKBANK>" },
        { bank ("packId=\"a.b\" packName=\"Pack\""), "VESKBANK has no version" },
        { bank ("version=\"4\" packId=\"a.b\" packName=\"Pack\""),
          "bank format version 4 is not supported by this Vesk (it reads versions 1-3)" },
        { bank ("version=\" 0.9\" packId=\"a.b\" packName=\"Pack\""),
          "bank format version  0.9 is not supported by this Vesk (it reads versions 1-3)" },
        { bank ("version=\"\" packId=\"a.b\" packName=\"Pack\""),
          "bank format version  is not supported by this Vesk (it reads versions 1-3)" },
        { bank ("version=\"1\" packName=\"Pack\""),
          "packId is missing or invalid (use 1-64 letters, digits, '.', '-' or '_')" },
        { bank ("version=\"1\" packId=\"a.b\""), "packName is missing or longer than 80 characters" },
        { validBank ("<VESKPRESET presetName=\"\"/><PRESET presetName=\"Fine\"/>"),
          "the pack holds no usable VESKPRESET" },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.reason);
        EXPECT_EQ (reasonFor (item.text), item.reason);
    }
}

TEST (PackParse, TreeLimitsHoldAtExactlyTheCap)
{
    // The bank around one preset: three start tags, ten assignments (two of them in the declaration).
    const auto attributes = 10, elements = 3;
    // The message names both counts, and the tests below show the unchanged count exactly: 10
    // attributes or 3 elements.
    const auto limitText = juce::String (" elements; a pack file may hold at most 65,536 of each (about 500 presets). "
                                         "Split the pack into several files");
    // Counted on the raw text, so markup inside a comment counts too.
    EXPECT_EQ (reasonFor (validBank ("<!--" + repeated (" a=\"\"", 65536 - attributes) + "-->" + goodPreset)), "ok");
    EXPECT_EQ (reasonFor (validBank ("<!--" + repeated (" a=\"\"", 65537 - attributes) + "-->" + goodPreset)),
               "the file has 65537 attributes and " + juce::String (elements) + limitText);
    // The 3 real elements are VESKBANK, VESKPRESET and P, so the same cap holds for elements
    // counted inside the comment.
    EXPECT_EQ (reasonFor (validBank ("<!--" + repeated ("<a", 65536 - elements) + "-->" + goodPreset)), "ok");
    EXPECT_EQ (reasonFor (validBank ("<!--" + repeated ("<a", 65537 - elements) + "-->" + goodPreset)),
               "the file has " + juce::String (attributes) + " attributes and 65537" + limitText);
    // Names that begin outside ASCII are elements too.
    EXPECT_EQ (reasonFor (validBank (repeated (juce::String::fromUTF8 ("<\xc3\xa9/>"), 65537 - elements) + goodPreset)),
               "the file has " + juce::String (attributes) + " attributes and 65537" + limitText);
}

// Leading space and "+" are accepted, and reading stops at the first non-digit, so "3.7" and
// "1abc" read as 3 and 1. "x1" reads no digits and "0" is below range, so both are refused along
// with -1 and the very long value.
TEST (PackParse, VersionIsReadTheWayAtoiReadsIt)
{
    for (const auto& [version, isAccepted] :
         { std::pair { "3", true }, std::pair { " 3", true }, std::pair { "3.7", true }, std::pair { "+2", true },
           std::pair { "1abc", true }, std::pair { "4", false }, std::pair { "0", false }, std::pair { "-1", false },
           std::pair { "x1", false }, std::pair { "99999999999999", false } })
    {
        SCOPED_TRACE (version);
        EXPECT_EQ (reasonFor (bank ("version=\"" + juce::String (version) + "\" packId=\"a.b\" packName=\"P\"")) ==
                       "ok",
                   isAccepted);
    }
}

TEST (PackParse, PackIdentityIsTrimmedCheckedAndCut)
{
    // The id is trimmed before checking, which is why " a.b " passes and an all-space id is empty.
    // The cap is 64 characters. "Factory" and "USER" are refused though made of allowed
    // characters. Spaces, slashes and non-ASCII letters are refused.
    for (const auto& [id, isAccepted] :
         { std::pair { juce::String ("a.b"), true }, std::pair { juce::String ("A-b_9.c"), true },
           std::pair { juce::String (" a.b "), true }, std::pair { repeated ("a", 64), true },
           std::pair { repeated ("a", 65), false }, std::pair { juce::String ("Factory"), false },
           std::pair { juce::String ("USER"), false }, std::pair { juce::String ("my pack"), false },
           std::pair { juce::String ("../up"), false }, std::pair { juce::String ("a/b"), false },
           std::pair { juce::String::fromUTF8 ("caf\xc3\xa9"), false }, std::pair { juce::String ("   "), false } })
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (reasonFor (bank ("version=\"1\" packId=\"" + id + "\" packName=\"P\"")) == "ok", isAccepted);
    }
    // The name cap is 80 characters and applies after trimming. Tab and character 127 are refused,
    // while non-ASCII text is accepted.
    for (const auto& [name, isAccepted] :
         { std::pair { repeated ("n", 80), true }, std::pair { repeated ("n", 81), false },
           std::pair { juce::String ("  Spaced Name  "), true }, std::pair { juce::String ("Bell&#9;Tone"), false },
           std::pair { juce::String ("Del&#127;"), false },
           std::pair { juce::String::fromUTF8 ("\xe9\x9f\xb3 Sound"), true } })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (reasonFor (bank ("version=\"1\" packId=\"a\" packName=\"" + name + "\"")) == "ok", isAccepted);
    }

    ExpansionPack pack;
    // The stored fields are trimmed, then cut: packVersion keeps 32 of its 40 nines and author
    // keeps 80 of its 100 letters.
    ASSERT_TRUE (parse (bank ("version=\"3\" packId=\"  a.b \" packName=\"  Spaced  \" packVersion=\" " +
                              repeated ("9", 40) + " \" author=\" " + repeated ("w", 100) + "\""),
                        pack)
                     .wasOk());
    EXPECT_EQ (pack.packId, "a.b");
    EXPECT_EQ (pack.packName, "Spaced");
    EXPECT_EQ (pack.packVersion, repeated ("9", 32));
    EXPECT_EQ (pack.author, repeated ("w", 80));
}

TEST (PackParse, PresetsAreTrimmedUniqueAndCapped)
{
    ExpansionPack pack;
    // Four records are skipped: the lowercase veskpreset whose name differs from "Lead" only in
    // case, the 81-character name, the name with a tab, and the nameless record. PRESET is neither
    // kept nor counted. Over-long attributes on a kept preset are cut, not refused.
    const auto result = parse (validBank (R"(
        <VESKPRESET presetName="Lead" presetTag=" Lead " mpe="2"/>
        <veskpreset presetName="lead" presetTag="Bass"/>
        <VESKPRESET presetName="  Pad  " mpe="yes"/>
        <VESKPRESET presetName=")" + repeated ("x", 81) +
                                          R"("/>
        <VESKPRESET presetName="Tab&#9;Name"/>
        <VESKPRESET/>
        <PRESET presetName="Other"/>
        <VESKPRESET presetName="Long Macro" macroName2=")" +
                                          repeated ("m", 100) + R"(" presetTag=")" + repeated ("t", 100) + R"("/>)"),
                               pack);
    ASSERT_TRUE (result.wasOk());
    ASSERT_EQ (pack.presets.size(), 3u);
    EXPECT_EQ (pack.skipped, 4);
    EXPECT_EQ (pack.presets[0].name, "Lead");
    // The tag is stored trimmed, and mpe="2" counts as on.
    EXPECT_EQ (pack.presets[0].tag, "Lead");
    EXPECT_TRUE (pack.presets[0].mpe);
    EXPECT_EQ (pack.presets[1].name, "Pad");
    // A missing tag becomes "Init", and mpe="yes" counts as off.
    EXPECT_EQ (pack.presets[1].tag, "Init");
    EXPECT_FALSE (pack.presets[1].mpe);
    // The cut to 80 characters is written into the element itself, not only into the stored tag
    // field.
    EXPECT_EQ (pack.presets[2].element->getStringAttribute ("macroName2"), repeated ("m", 80));
    EXPECT_EQ (pack.presets[2].element->getStringAttribute ("presetTag"), repeated ("t", 80));
    EXPECT_EQ (pack.presets[2].tag, repeated ("t", 80));
    // Each kept preset points into the pack's own parsed document, so the document must outlive
    // the presets' elements.
    for (const auto& preset : pack.presets)
        EXPECT_TRUE (pack.document->containsChildElement (preset.element));
}

// Only the first 4096 presets are kept, in document order, and the 4 beyond the cap are counted as
// skipped.
TEST (PackParse, AtMost4096PresetsAreTaken)
{
    juce::MemoryOutputStream body;
    for (int i = 0; i < 4100; ++i)
        body << "<VESKPRESET presetName=\"P" << i << "\"/>";
    ExpansionPack pack;
    ASSERT_TRUE (parse (validBank (body.toUTF8()), pack).wasOk());
    EXPECT_EQ (pack.presets.size(), 4096u);
    EXPECT_EQ (pack.skipped, 4);
    EXPECT_EQ (pack.presets.back().name, "P4095");
}

TEST (PackParse, PresetBodiesOverTheirLimitsAreSkippedWithANote)
{
    const struct
    {
        int parameters, routes, tables;
        const char* note;
    } cases[] = { { 513, 97, 9, "Big: 513 <P> entries (at most 512)" },
                  { 512, 97, 9, "Big: 97 <R> entries (at most 96)" },
                  { 512, 96, 9, "Big: 9 <T> entries (at most 8)" } };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.note);
        const auto body = "<VESKPRESET presetName=\"Big\">" + repeated ("<P id=\"x\" v=\"1\"/>", item.parameters) +
                          repeated ("<r slot=\"0\"/>", item.routes) +
                          repeated ("<T slot=\"1\" table=\"Init Saw\"/>", item.tables) + "</VESKPRESET>";
        ExpansionPack pack;
        EXPECT_EQ (parse (validBank (body + goodPreset), pack).wasOk(), true);
        EXPECT_EQ (pack.skipped, 1);
        EXPECT_EQ (pack.notes, juce::StringArray (item.note));
        // Without the good preset, the oversized one leaves nothing usable, so the whole pack is
        // refused.
        EXPECT_EQ (reasonFor (validBank (body)), "the pack holds no usable VESKPRESET");
    }
    // A body at exactly 512 parameters and 96 routes is kept, so the limits are inclusive.
    const auto atLimits = "<VESKPRESET presetName=\"Full\">" + repeated ("<P id=\"x\" v=\"1\"/>", 512) +
                          repeated ("<R slot=\"0\"/>", 96) + "</VESKPRESET>";
    ExpansionPack pack;
    ASSERT_TRUE (parse (validBank (atLimits), pack).wasOk());
    EXPECT_EQ (pack.skipped, 0);
}

TEST (PackParse, UnusableTableChildrenAreDroppedWithNotesInReverseOrder)
{
    // known is the first factory wavetable name, or empty when the factory lists none.
    const auto known = vesk::WavetableFactory::names().isEmpty() ? juce::String() : vesk::WavetableFactory::names()[0];
    auto preset =
        juce::parseXML ("<VESKPRESET presetName=\"Keys\"><P id=\"a\" v=\"1\"/>"
                        "<T slot=\"4\" table=\"Init Saw\"/><T table=\"Init Saw\"/>"
                        "<T slot=\"2x\" table=\"" +
                        repeated ("q", 50) + "\"/><T slot=\"1\" table=\"" + known + "\"/><R slot=\"0\"/></VESKPRESET>");
    ASSERT_NE (preset, nullptr);
    juce::StringArray notes ("earlier note");
    // The empty return means the preset itself is kept. Bad table children are removed instead,
    // and a note for each is appended after the notes already present.
    EXPECT_EQ (ExpansionBank::validatePresetBody (*preset, "Keys", notes), "");

    juce::StringArray expected ("earlier note");
    // When known is empty or unknown, its slot-1 child is dropped as well. Being the last table
    // child, its note comes first.
    if (! vesk::WavetableFactory::has (known))
        expected.add ("Keys: dropped <T slot=\"1\" table=\"" + known + "\">, no such wavetable");
    // The table name in the note is cut to 40 characters, and the slot is echoed as written, "2x"
    // included.
    expected.add ("Keys: dropped <T slot=\"2x\" table=\"" + repeated ("q", 40) + "\">, no such wavetable");
    // A child with no slot attribute shows an empty slot in its note.
    expected.add ("Keys: dropped <T slot=\"\" table=\"Init Saw\">, no such oscillator slot");
    expected.add ("Keys: dropped <T slot=\"4\" table=\"Init Saw\">, no such oscillator slot");
    EXPECT_EQ (notes, expected);

    juce::StringArray remaining;
    for (const auto* child : preset->getChildIterator())
        remaining.add (child->getTagName());
    // Only the parameter, the valid table child and the route survive, in their original order.
    EXPECT_EQ (remaining.joinIntoString (","), vesk::WavetableFactory::has (known) ? "P,T,R" : "P,R");
}

TEST (PackParse, VersionOrder)
{
    const struct
    {
        const char *a, *b;
        int order;
    } cases[] = { { "1.10", "1.9", 1 },      { "1.01", "1.1", 0 },  { "2.0", "2", 0 },      { "2.0", "2.0beta", 1 },
                  { "2.0rc2", "2.0rc1", 1 }, { "", "1", -1 },       { "", "", 0 },          { "1.0A", "1.0a", 0 },
                  { "2.0beta", "2.0", -1 },  { " 1.2 ", "1.2", 0 }, { "1..2", "1.0.2", 0 }, { "10", "9", 1 },
                  { "1.2.3", "1.2", 1 },     { "a", "b", -1 },      { "v2", "v10", -1 } };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (juce::String (item.a) + " vs " + item.b);
        EXPECT_EQ (ExpansionBank::compareVersions (item.a, item.b), item.order);
        // Swapping the arguments must negate the result, so every case is checked in both
        // directions.
        EXPECT_EQ (ExpansionBank::compareVersions (item.b, item.a), -item.order);
    }
}

TEST (PackParse, ValidNames)
{
    EXPECT_TRUE (ExpansionBank::isValidName ("x"));
    // Punctuation, including path characters, is allowed in a name.
    EXPECT_TRUE (ExpansionBank::isValidName ("Punctuation ./:*? ok"));
    EXPECT_TRUE (ExpansionBank::isValidName (juce::String::fromUTF8 ("\xe9\x9f\xb3")));
    // Eighty copies of the multibyte sequence pass and eighty-one fail, so the 80 cap counts
    // characters, not bytes.
    EXPECT_TRUE (ExpansionBank::isValidName (repeated (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 80)));
    EXPECT_FALSE (ExpansionBank::isValidName (repeated (juce::String::fromUTF8 ("\xe9\x9f\xb3"), 81)));
    EXPECT_FALSE (ExpansionBank::isValidName (""));
    EXPECT_FALSE (ExpansionBank::isValidName ("line\nbreak"));
    // Empty names, line breaks and character 127 are refused.
    EXPECT_FALSE (ExpansionBank::isValidName (juce::String::charToString (127)));
}
