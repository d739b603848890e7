// The reader of outside XML: the trees it builds, the references it carries, and every limit.
#include "sources/XmlReader.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
using vesk::xml::Limits;
using vesk::xml::Problem;

vesk::xml::Document readXml (const std::string& text, const Limits& limits = {})
{
    // The length is passed with the bytes, so embedded NUL bytes reach the reader.
    return vesk::xml::parse (text.data(), text.size(), limits);
}

std::string xmlRepeated (const std::string& piece, int count)
{
    // A count of zero or less gives an empty string.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The same documents as the framework's own reader builds them: tags, attributes, text children.
void expectSameTreeAsTheFramework (const std::string& text)
{
    // Only the first 80 characters go in the trace, since the banks are long.
    SCOPED_TRACE (text.substr (0, 80));
    // Limits are raised to 2^26 bytes, 2^20 elements and 2^22 attributes so that large banks are
    // compared as trees and not refused for size.
    const auto ours = readXml (text,
                               []
                               {
                                   Limits l;
                                   l.maxBytes = 1 << 26;
                                   l.maxElements = 1 << 20;
                                   l.maxAttributes = 1 << 22;
                                   return l;
                               }());
    const auto theirs = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_EQ (ours.problem, Problem::none) << ours.error;
    ASSERT_NE (theirs, nullptr);
    // Passing false makes attribute order count, so both readers must keep attributes in document
    // order.
    EXPECT_TRUE (ours.root->isEquivalentTo (theirs.get(), false));
}
} // namespace

TEST (XmlReader, BuildsTheTreesTheFrameworkBuilds)
{
    // Cases cover a declaration with CRLF, a comment before the root, both quote styles, named and
    // numeric references, CDATA including an empty section, a comment splitting text, bare and
    // paired carriage returns, a processing instruction, and line-break references in an
    // attribute.
    for (const auto* text :
         { "<a/>",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c --><a x=\"1\" y='2'>  <b/>\n  <c "
           "z=\"&lt;&amp;&gt;&quot;&apos;\"/></a>",
           "<a>text <b/> more &#x41;&#66;</a>", "<a><![CDATA[<raw> &amp;]]><![CDATA[]]></a>", "<a>one<!-- c -->two</a>",
           "<a>\r\nline\rbreaks\r\n</a>", "<a><?pi data?><b/></a>", "<a b=\"&#10;&#13;&#9;\"/>" })
        expectSameTreeAsTheFramework (text);
    // Both embedded banks, as the generator writes them.
    expectSameTreeAsTheFramework ({ BinaryData::factorybank_xml, (size_t) BinaryData::factorybank_xmlSize });
    // Both banks must read to the same tree as the framework's reader builds.
    expectSameTreeAsTheFramework ({ BinaryData::factoryadditions_xml, (size_t) BinaryData::factoryadditions_xmlSize });
}

TEST (XmlReader, CharactersXmlCannotHoldComeBackFromTheFrameworksReferences)
{
    // Every character the framework's writer escapes as a reference, written by it and read back.
    juce::String all;
    // The loop starts at 1, leaving NUL out; 0xfffe, 0xffff and 0x1f3b9 are added after it, the
    // last above 0xFFFF and so four bytes in UTF-8.
    for (juce::juce_wchar c = 1; c < 0x300; ++c)
        all += juce::String::charToString (c);
    all += juce::String::charToString (0xfffe) + juce::String::charToString (0xffff) +
           juce::String::charToString (0x1f3b9);
    juce::XmlElement element ("E");
    element.setAttribute ("value", all);
    element.addTextElement (all);
    // The input is the framework writer's own output, references included.
    const auto written = element.toString().toStdString();
    const auto document = readXml (written);
    ASSERT_EQ (document.problem, Problem::none) << document.error;
    // An attribute must come back exactly, carriage returns and all.
    EXPECT_EQ (document.root->getStringAttribute ("value"), all);
    // In text the framework writes line breaks as they are, and XML reads a carriage return as a line feed.
    EXPECT_EQ (document.root->getAllSubText(), all.replace ("\r", "\n"));

    // The stand-ins for those characters are refused in the input, as text and as references.
    for (const auto* text : { "<a>\xef\xb7\x90</a>", "<a b=\"&#xFDD0;\"/>", "<a>&#65007;</a>" })
    {
        SCOPED_TRACE (text);
        // Each is refused whether given as raw bytes, a hexadecimal reference or a decimal
        // reference.
        EXPECT_EQ (readXml (text).problem, Problem::malformed);
    }
    // "&#" is no reference in a comment, a CDATA section or a processing instruction.
    const auto kept = readXml ("<a><!-- &#1; --><![CDATA[&#27;]]><?p &#2;?></a>");
    ASSERT_EQ (kept.problem, Problem::none);
    // Only the CDATA content reaches the text, as its literal characters; the comment and the
    // processing instruction add nothing.
    EXPECT_EQ (kept.root->getAllSubText(), "&#27;");
    // A reference to NUL, a surrogate or beyond Unicode stays refused.
    for (const auto* text : { "<a>&#0;</a>", "<a>&#xD800;</a>", "<a>&#x110000;</a>", "<a>&#99999999999999999999;</a>" })
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (readXml (text).problem, Problem::malformed);
    }
}

TEST (XmlReader, RefusesWhatIsNotAWellFormedUtf8Document)
{
    const struct
    {
        std::string text;
        // Empty, mark-only and blank inputs, unclosed and mismatched tags, duplicate attributes,
        // two roots, unknown entities, control bytes and cut-off tags are malformed; a truncated
        // UTF-8 sequence, a NUL byte or NUL-padded input is notUtf8; any DOCTYPE, with or without
        // entities or an outside reference, is a declaration.
        Problem problem;
    } cases[] = {
        { "", Problem::malformed },
        { "\xef\xbb\xbf", Problem::malformed },
        { "   ", Problem::malformed },
        { "<a>", Problem::malformed },
        { "<a></b>", Problem::malformed },
        { "<a x=\"1\" x=\"2\"/>", Problem::malformed },
        { "<a/><b/>", Problem::malformed },
        { "<a>&unknown;</a>", Problem::malformed },
        { "<a>\x01</a>", Problem::malformed },
        { "<K><S><%<?\?>r", Problem::malformed },
        { "<K><S><%&#x", Problem::malformed },
        { "<a>\xc3</a>", Problem::notUtf8 },
        { std::string ("<a>\0</a>", 8), Problem::notUtf8 },
        { "\xff\xfe<\0a\0/\0>\0", Problem::notUtf8 },
        { "<!DOCTYPE a><a/>", Problem::declaration },
        { "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", Problem::declaration },
        { "<!DOCTYPE a SYSTEM \"/etc/passwd\"><a/>", Problem::declaration },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto document = readXml (c.text);
        // Every refusal must leave no root and a non-empty error.
        EXPECT_EQ (document.problem, c.problem) << document.error;
        EXPECT_EQ (document.root, nullptr);
        EXPECT_TRUE (document.error.isNotEmpty());
    }
    // A byte-order mark, and a declaration naming another encoding, still read the bytes as UTF-8.
    EXPECT_EQ (readXml ("\xef\xbb\xbf<a/>").problem, Problem::none);
    // The declared encoding is ignored: the two-byte value must equal those bytes read as UTF-8.
    const auto latin = readXml ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xc3\xa9\"/>");
    ASSERT_EQ (latin.problem, Problem::none);
    EXPECT_EQ (latin.root->getStringAttribute ("b"), juce::String::fromUTF8 ("\xc3\xa9"));
}

TEST (XmlReader, EveryLimitHoldsAtItsValueAndRefusesOneMore)
{
    Limits limits;
    limits.maxBytes = 4096;
    limits.maxDepth = 8;
    limits.maxElements = 20;
    limits.maxAttributes = 30;
    limits.maxAttributesPerElement = 5;
    limits.maxAttributeBytes = 10;
    limits.maxTextBytes = 12;
    const auto attributes = [] (int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"\"";
        return text;
    };
    const struct
    {
        const char* what;
        std::string atLimit, overLimit;
        Problem problem;
    } cases[] = {
        { "bytes", "<a><!--" + std::string (4082, ' ') + "--></a>", "<a><!--" + std::string (4083, ' ') + "--></a>",
          Problem::tooLarge },
        { "depth", xmlRepeated ("<a>", 8) + xmlRepeated ("</a>", 8), xmlRepeated ("<a>", 9) + xmlRepeated ("</a>", 9),
          Problem::tooDeep },
        { "elements", "<r>" + xmlRepeated ("<a/>", 19) + "</r>", "<r>" + xmlRepeated ("<a/>", 20) + "</r>",
          Problem::tooMany },
        { "attributes", "<r>" + xmlRepeated ("<a" + attributes (5) + "/>", 6) + "</r>",
          "<r x=\"\">" + xmlRepeated ("<a" + attributes (5) + "/>", 6) + "</r>", Problem::tooMany },
        { "attributes on one element", "<a" + attributes (5) + "/>", "<a" + attributes (6) + "/>", Problem::tooMany },
        { "attribute value", "<a b=\"0123456789\"/>", "<a b=\"0123456789X\"/>", Problem::tooLong },
        { "attribute value of references", "<a b=\"" + xmlRepeated ("&#1;", 10) + "\"/>",
          "<a b=\"" + xmlRepeated ("&#1;", 11) + "\"/>", Problem::tooLong },
        { "text of references", "<a>" + xmlRepeated ("&#x1b;", 12) + "</a>",
          "<a>" + xmlRepeated ("&#x1b;", 13) + "</a>", Problem::tooLong },
        { "text", "<a>0123456789ab</a>", "<a>0123456789abc</a>", Problem::tooLong },
        { "CDATA", "<a><![CDATA[0123456789ab]]></a>", "<a><![CDATA[0123456789abc]]></a>", Problem::tooLong },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto fits = readXml (c.atLimit, limits);
        EXPECT_EQ (fits.problem, Problem::none) << fits.error;
        const auto over = readXml (c.overLimit, limits);
        EXPECT_EQ (over.problem, c.problem) << over.error;
        // A refusal at any limit leaves no root.
        EXPECT_EQ (over.root, nullptr);
    }
}

TEST (XmlReader, CountsOnPastTheLimitSoARefusalNamesTheRealNumbers)
{
    Limits limits;
    limits.maxElements = 10;
    // The root plus 99 children makes 100 elements against a limit of 10.
    const auto document = readXml ("<r>" + xmlRepeated ("<a b=\"1\"/>", 99) + "</r>", limits);
    EXPECT_EQ (document.problem, Problem::tooMany);
    // Counting goes on to the end of the input after the limit is passed, so the totals are 100
    // elements and 99 attributes, not the point where the limit tripped.
    EXPECT_EQ (document.elements, 100);
    EXPECT_EQ (document.attributes, 99);
}

TEST (XmlReader, DeepAndWideDocumentsCostNoRecursionAndNoQuadraticTime)
{
    // A hundred thousand levels are refused at the limit without growing any stack; a hundred thousand
    // children of one element are appended in linear time.
    const auto deep = readXml (xmlRepeated ("<a>", 100000));
    // No tag is ever closed, yet the problem is tooDeep, not malformed: depth is refused as tags
    // open.
    EXPECT_EQ (deep.problem, Problem::tooDeep);
    Limits wide;
    wide.maxElements = 200000;
    const auto document = readXml ("<r>" + xmlRepeated ("<a/>", 100000) + "</r>", wide);
    ASSERT_EQ (document.problem, Problem::none);
    EXPECT_EQ (document.root->getNumChildElements(), 100000);
    // Child 99999 is the last, so every child must have been appended, in order.
    EXPECT_EQ (document.root->getChildElement (99999)->getTagName(), "a");
}

TEST (XmlReader, RootStartReadsTheRootsAttributesFromAnyStartOfTheText)
{
    const std::string whole = "<?xml version=\"1.0\"?>\n<VESK presetName=\"Gr\xc3\xbcn &amp; Blau\" presetType=\"Pad\">"
                              "<PARAM id=\"a\" value=\"1\"/></VESK>";
    // The search for '>' starts at "<VESK", skipping the declaration's own '>', so tagEnd is the
    // index just past the root's start tag.
    const auto tagEnd = whole.find ('>', whole.find ("<VESK")) + 1;
    // Whole, cut just after the start tag, cut inside the body, and cut inside a two-byte character after it.
    for (const auto& text : { whole, whole.substr (0, tagEnd), whole.substr (0, tagEnd + 7),
                              whole.substr (0, tagEnd) + "\xc3" })
    {
        SCOPED_TRACE (text);
        const auto document = vesk::xml::parseRootStart (text.data(), text.size(), {});
        ASSERT_EQ (document.problem, Problem::none) << document.error;
        ASSERT_NE (document.root, nullptr);
        EXPECT_EQ (document.root->getTagName(), "VESK");
        // The reference is resolved and the two-byte character decoded, as in the full reader.
        EXPECT_EQ (document.root->getStringAttribute ("presetName"), juce::String::fromUTF8 ("Gr\xc3\xbcn & Blau"));
        EXPECT_EQ (document.root->getStringAttribute ("presetType"), "Pad");
        // No children come back, even from the whole text: only the root's start tag is read.
        EXPECT_EQ (document.root->getNumChildElements(), 0);
    }

    // A start tag that is not whole, or anything the full reader refuses before it, is refused.
    const struct
    {
        std::string text;
        Problem problem;
    } refused[] = {
        { "", Problem::malformed },
        { whole.substr (0, tagEnd - 1), Problem::malformed },
        { "<VESK a=\"1\" a=\"2\">", Problem::malformed },
        { "<!DOCTYPE a><a x=\"1\">", Problem::declaration },
        { "<a b=\"\xc3\x28\">", Problem::notUtf8 },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.text);
        const auto document = vesk::xml::parseRootStart (c.text.data(), c.text.size(), {});
        EXPECT_EQ (document.problem, c.problem) << document.error;
        EXPECT_EQ (document.root, nullptr);
    }
}
