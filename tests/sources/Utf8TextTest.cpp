// The validating UTF-8 decoder: what it takes, what it refuses, and the byte-order mark.
#include "sources/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

TEST (Utf8Text, AcceptsStrictUtf8AndRefusesEveryMalformedSequence)
{
    const struct
    {
        const char* what;
        // std::string keeps embedded zero bytes; the NUL case is built with an explicit length of
        // 3 for this.
        std::string bytes;
        bool isValid;
    } cases[] = {
        { "empty", "", true },
        { "ascii", "plain text\r\n", true },
        { "two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9", true },
        { "highest scalar value", "\xf4\x8f\xbf\xbf", true },
        { "last before the surrogates", "\xed\x9f\xbf", true },
        { "noncharacters are characters", "\xef\xbf\xbe\xef\xbf\xbf", true },
        { "stray continuation byte", "a\x80z", false },
        { "lead byte at the end", "abc\xc3", false },
        { "three-byte sequence cut short", "\xe2\x82", false },
        { "four-byte sequence cut short", "\xf0\x9f\x8e", false },
        { "lead byte followed by a letter", "\xe2x\xac", false },
        { "over-long slash", "\xc0\xaf", false },
        { "over-long zero", "\xc0\x80", false },
        { "over-long three-byte form", "\xe0\x80\xaf", false },
        { "over-long four-byte form", "\xf0\x80\x80\xaf", false },
        { "high surrogate", "\xed\xa0\x80", false },
        { "low surrogate", "\xed\xbf\xbf", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "F5 never starts a sequence", "\xf5\x80\x80\x80", false },
        { "FF", "\xff", false },
        { "NUL", std::string ("a\0b", 3), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The validator and the decoder must agree on every case, and the decoder refuses by
        // returning no value.
        EXPECT_EQ (vesk::text::isValidUtf8 (c.bytes.data(), c.bytes.size()), c.isValid);
        EXPECT_EQ (vesk::text::decodeUtf8 (c.bytes.data(), c.bytes.size()).has_value(), c.isValid);
    }
    // Passing true as the third argument accepts the same three bytes, including the zero byte
    // that the default refuses.
    EXPECT_TRUE (vesk::text::isValidUtf8 ("a\0b", 3, true));
}

TEST (Utf8Text, OneLeadingByteOrderMarkIsSkipped)
{
    const struct
    {
        std::string bytes;
        // std::nullopt marks a refusal; otherwise the field holds the expected decoded text.
        std::optional<juce::String> text;
    } cases[] = {
        { "\xef\xbb\xbf", juce::String() }, // a file of nothing but the mark is empty, not an over-read
        { "\xef\xbb\xbfkey", juce::String ("key") },
        { "\xef\xbb\xbf\xef\xbb\xbfx", juce::String::fromUTF8 ("\xef\xbb\xbfx") },
        { "\xef\xbb", std::nullopt },
        { "\xef", std::nullopt },
        { "\xff\xfe<\0", std::nullopt }, // UTF-16 is not taken for UTF-8
    };
    for (const auto& c : cases)
    {
        // The trace prints the bytes as hex, since most of them do not print as text.
        SCOPED_TRACE (juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()));
        // Only the first mark is skipped: a doubled mark keeps the second one in the text, and a
        // mark cut short is malformed and refused.
        EXPECT_EQ (vesk::text::decodeUtf8 (c.bytes.data(), c.bytes.size()), c.text);
    }
    // A null pointer with length 0 decodes to the empty string rather than a refusal.
    EXPECT_EQ (vesk::text::decodeUtf8 (nullptr, 0), juce::String());
}
