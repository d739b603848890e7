// The check that keeps the framework's properties reader away from anything but plain settings text.
#include "toolkit/SettingsFileCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Passing `data()` and `size()` instead of a C string lets embedded NUL bytes reach the check. The
// "NUL byte" case depends on this, since a C string would end at that byte and turn it into a
// plain empty root.
bool plain (const std::string& text) { return tessel2::ui::detail::isPlainSettingsText (text.data(), text.size()); }

// What the framework's properties file writes.
const std::string frameworkDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                      "  <VALUE name=\"showTooltips\" val=\"0\"/>\n"
                                      "  <VALUE name=\"updates.x.page\" val=\"https://a.b/?q=1&amp;r=&#x32;\"/>\n"
                                      "</PROPERTIES>\n";
} // namespace

// Every accepted sample must pass the check and must also parse, with the framework's own XML
// reader, to a PROPERTIES root.
TEST (SettingsFileCheck, AcceptsWhatThePropertiesFileWrites)
{
    // The samples include a byte-order mark before the root, a self-closed root, and a comment
    // before the root. They also include single-quoted attributes holding predefined and numeric
    // character references beside UTF-8 text, and child elements nested inside a VALUE.
    const std::string accepted[] = {
        frameworkDocument,
        "<PROPERTIES/>",
        "\xef\xbb\xbf<PROPERTIES></PROPERTIES>",
        "<!-- note --><PROPERTIES>\n<VALUE name='k' val='caf\xc3\xa9 &lt;&gt;&quot;&apos;&#233;'/></PROPERTIES>\n",
        "<PROPERTIES><VALUE name=\"xml\"><b a=\"1\">text</b></VALUE></PROPERTIES>",
    };
    for (const auto& text : accepted)
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (plain (text));
        // Whatever passes, the framework reads as the properties root.
        const auto parsed =
            juce::parseXML (juce::MemoryInputStream (text.data(), text.size(), false).readEntireStreamAsString());
        // ASSERT ends the whole test on a null parse, because the next line dereferences the
        // result.
        ASSERT_NE (parsed, nullptr);
        EXPECT_TRUE (parsed->hasTagName ("PROPERTIES"));
    }
}

TEST (SettingsFileCheck, RefusesWhatTheFrameworkMustNotRead)
{
    // Eight `<a>` levels inside the root give nine element levels in all, and the check must
    // refuse that as too deep.
    std::string deep = "<PROPERTIES>";
    for (int i = 0; i < 8; ++i)
        deep += "<a>";
    for (int i = 0; i < 8; ++i)
        deep += "</a>";
    deep += "</PROPERTIES>";
    // The root's tags add 12 and 13 bytes to `settingsFileByteLimit` spaces, so this text is 25
    // bytes over the limit.
    std::string large =
        "<PROPERTIES>" + std::string (tessel2::ui::detail::settingsFileByteLimit, ' ') + "</PROPERTIES>";
    const struct
    {
        const char* why;
        // Texts holding raw bytes are built with an explicit length. For example, the "NUL byte"
        // case's 26 is 12 bytes of opening tag, the NUL, and 13 bytes of closing tag.
        std::string text;
    } refused[] = {
        { "empty", "" },
        { "truncated", frameworkDocument.substr (0, frameworkDocument.size() / 2) },
        { "unclosed root", "<PROPERTIES><VALUE name=\"a\" val=\"1\"/>" },
        { "mismatched close", "<PROPERTIES><VALUE></VALU></PROPERTIES>" },
        { "not XML", "showTooltips=0\n" },
        { "binary properties", std::string ("PROP\x7f\xff\xff\xff", 8) },
        { "compressed properties", std::string ("CPRP\x1f\x8b\x08\x00", 8) },
        { "other root", "<SETTINGS/>" },
        { "two roots", "<PROPERTIES/><PROPERTIES/>" },
        { "document type", "<!DOCTYPE PROPERTIES [<!ENTITY e \"x\">]><PROPERTIES/>" },
        { "entity use", "<PROPERTIES><VALUE name=\"a\" val=\"&e;\"/></PROPERTIES>" },
        { "external entity", "<!DOCTYPE p SYSTEM \"/etc/passwd\"><PROPERTIES/>" },
        { "CDATA", "<PROPERTIES><![CDATA[x]]></PROPERTIES>" },
        { "processing instruction", "<PROPERTIES><?php x ?></PROPERTIES>" },
        { "unquoted attribute", "<PROPERTIES><VALUE name=a/></PROPERTIES>" },
        { "attribute without space", "<PROPERTIES><VALUE name=\"a\"val=\"1\"/></PROPERTIES>" },
        { "less-than in attribute", "<PROPERTIES><VALUE name=\"<\"/></PROPERTIES>" },
        { "bare ampersand", "<PROPERTIES>a & b</PROPERTIES>" },
        { "huge character reference", "<PROPERTIES>&#123456789;</PROPERTIES>" },
        { "unclosed comment", "<PROPERTIES><!-- x </PROPERTIES>" },
        { "invalid UTF-8", "<PROPERTIES><VALUE name=\"\xc3\x28\"/></PROPERTIES>" },
        { "overlong UTF-8", "<PROPERTIES>\xc0\xaf</PROPERTIES>" },
        { "surrogate in UTF-8", "<PROPERTIES>\xed\xa0\x80</PROPERTIES>" },
        { "NUL byte", std::string ("<PROPERTIES>\0</PROPERTIES>", 26) },
        { "nested too deep", deep },
        { "too large", large },
        { "trailing text", "<PROPERTIES/>x" },
    };
    for (const auto& item : refused)
    {
        SCOPED_TRACE (item.why);
        // None of these may pass, however close the text comes to a valid properties document.
        EXPECT_FALSE (plain (item.text));
    }
}
