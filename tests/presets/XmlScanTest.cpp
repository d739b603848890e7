// The XML pre-scan: it must predict the framework parser's nesting and counts, and catch what would crash,
// hang or read out of bounds before the parser runs.
#include "presets/XmlScan.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <vector>

using vesk::ui::XmlScan;

namespace
{
struct TreeFacts
{
    juce::int64 elements = 0, attributes = 0;
    int depth = 0;
};

TreeFacts factsOf (const juce::XmlElement& root)
{
    TreeFacts facts;
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { &root, 1 } };
    while (!pending.empty())
    {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        if (element->isTextElement())
            continue;
        ++facts.elements;
        facts.attributes += element->getNumAttributes();
        facts.depth = std::max (facts.depth, depth);
        for (const auto* child : element->getChildIterator())
            pending.emplace_back (child, depth + 1);
    }
    return facts;
}

// Documents of random shape that use the parser's less obvious rules: a gap after "<", attributes behind
// comments and white space, processing instructions, character data, entity references that jump over
// markup, and quoted values holding "<" and "/>".
juce::String randomDocument (juce::Random& random)
{
    const char* const fillers[] = { "text",
                                    " ",
                                    "&amp;",
                                    "&#65;",
                                    "&#x42;",
                                    "&unknown; more",
                                    "\r\n",
                                    "<!-- <a> /> -->",
                                    "<![CDATA[<b></b>]]>",
                                    "<?pi data?><n9/>" };
    const char* const attributes[] = { " a=\"v\"",         " b = 'w'",           " c=<!-- skip -->\"x\"",
                                       " d=\"<e>/></e>\"", " f=\"&quot;&unk;\"", " g='&#x41;'" };
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- head -->\n";
    int depth = 0;
    int budget = 200;
    const auto openTag = [&] (bool selfClosing)
    {
        text << (random.nextBool() ? "<" : "< ") << "n" << random.nextInt (5);
        for (int i = random.nextInt (3); --i >= 0;)
            text << attributes[random.nextInt (6)];
        text << (selfClosing ? "/>" : ">");
    };
    openTag (false);
    depth = 1;
    while (depth > 0)
    {
        const auto choice = random.nextInt (10);
        if (--budget > 0 && choice < 3 && depth < 40)
        {
            openTag (false);
            ++depth;
        }
        else if (choice < 5)
            openTag (true);
        else if (choice < 7)
            text << fillers[random.nextInt (10)];
        else
        {
            text << "</n>";
            --depth;
        }
    }
    return text;
}

juce::String nested (int levels, const char* open, const char* close, const char* middle = "")
{
    juce::MemoryOutputStream text; // appending to a juce::String walks the whole text each time
    for (int i = 0; i < levels; ++i)
        text << open;
    text << middle;
    for (int i = 0; i < levels; ++i)
        text << close;
    return text.toUTF8();
}
} // namespace

TEST (XmlScan, PredictsTheParsersDepthAndCountsOnRandomDocuments)
{
    juce::Random random (20240611);
    int parsed = 0;
    for (int round = 0; round < 300; ++round)
    {
        const auto text = randomDocument (random);
        SCOPED_TRACE (text);
        const auto scan = XmlScan::of (text);
        ASSERT_TRUE (scan.isSafeToParse()) << scan.unterminated;
        const auto document = juce::XmlDocument (text).getDocumentElement();
        if (document == nullptr)
            continue;
        ++parsed;
        const auto facts = factsOf (*document);
        EXPECT_EQ (scan.maxDepth, facts.depth);
        EXPECT_EQ (scan.parsedElements, facts.elements);
        EXPECT_EQ (scan.parsedAttributes, facts.attributes);
    }
    EXPECT_GT (parsed, 250);
}

TEST (XmlScan, CountsOnTheRawTextAsTheLimitsAreStated)
{
    const auto scan = XmlScan::of ("<a x = \"1\" y='2' z=3><!-- <b c=\"4\"> --><_d/><:e/><1f/>< g/></a>");
    EXPECT_EQ (scan.rawElements, 4);   // a, b inside the comment, _d, :e; not "<1" nor "< g"
    EXPECT_EQ (scan.rawAttributes, 3); // x, y and c; not z=3
    EXPECT_FALSE (scan.hasDeclaration);
    for (const char* declaration : { "<!DOCTYPE a><a/>", "<a><!ENTITY x 'y'></a>", "<a><!-- <!x --></a>", "<!-" })
    {
        SCOPED_TRACE (declaration);
        EXPECT_TRUE (XmlScan::of (declaration).hasDeclaration);
    }
    for (const char* allowed : { "<a><!----></a>", "<a><![CDATA[x]]></a>", "<a/>" })
        EXPECT_FALSE (XmlScan::of (allowed).hasDeclaration) << allowed;
}

TEST (XmlScan, DeepNestingIsReportedWithoutParsing)
{
    for (const auto& [text, isTooDeep] : { std::pair { nested (XmlScan::depthLimit, "<a>", "</a>"), false },
                                           std::pair { nested (XmlScan::depthLimit + 1, "<a>", "</a>"), true },
                                           std::pair { nested (200000, "<a x=\"/>\">", "</a>"), true },
                                           std::pair { nested (200000, "< a>", "</a>"), true },
                                           std::pair { nested (200000, "<a><!-- </a> -->", "</a>"), true } })
    {
        const auto scan = XmlScan::of (text);
        EXPECT_EQ (scan.isTooDeep(), isTooDeep) << text.substring (0, 40);
        EXPECT_EQ (XmlScan::parseSafely (text) == nullptr, isTooDeep);
    }
    // Siblings are not nesting, however many there are.
    EXPECT_EQ (XmlScan::of ("<r>" + nested (100000, "<a/>", "")).maxDepth, 2);
}

TEST (XmlScan, TextThatWouldHangOrOverrunTheParserIsRefused)
{
    const struct
    {
        const char* text;
        const char* fault;
    } cases[] = {
        // The parser rolls back over the instruction before reading text, and loops for ever.
        { "<a><?pi?>text</a>", "processing instruction before text" },
        // The parser steps one character past the end of the text.
        { "<a>&#x", "unterminated character reference" },
        { "<a b=\"&#x", "unterminated character reference" },
        // At every further "&" of the text the parser would rescan the rest of the text.
        { "<a>&amp &b &c &d</a>", "unterminated entity reference" },
        // Every open element would rescan the rest of the text.
        { "<a><b><c></", "unterminated closing tag" },
        { "<a><b><!-- no end", "unterminated comment" },
        { "<a><b><? no end", "unterminated processing instruction" },
        // An unknown entity's name is parsed as markup when it starts with "<".
        { "<a>&<b><b><b>;</a>", "markup inside an entity reference" },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.text);
        const auto scan = XmlScan::of (item.text);
        EXPECT_EQ (scan.unterminated, item.fault);
        EXPECT_EQ (XmlScan::parseSafely (item.text), nullptr);
    }
    // After the root has closed the parser reads nothing more, and neither does the scan.
    EXPECT_TRUE (XmlScan::of ("<a/><!-- no end &#x").isSafeToParse());
    EXPECT_NE (XmlScan::parseSafely ("<a>&lt;&#60;&unknown;<![CDATA[&#x]]></a> trailing <b"), nullptr);
}
