// Tests of the Scala readers: tokens, numbers, text limits, every refusal, and the worked examples.
#include "sources/Scala.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace scala = vesk::scala;

// Takes an explicit byte count so the readers see exactly these bytes, including ones that are not
// valid UTF-8, which is what the encoding refusals need.
juce::String rawUtf8 (const char* bytes, size_t count)
{
    // Kept byte for byte, as a file read from disk would be, valid UTF-8 or not.
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + count));
}

// Expects parseScl to refuse the text and returns its message; the text is printed on failure so
// the failing case is named.
juce::String sclError (const juce::String& text)
{
    scala::Scale scale;
    juce::String error;
    EXPECT_FALSE (scala::parseScl (text, scale, error)) << text;
    return error;
}

// Expects the text to parse and returns the scale; on failure the reader's own error is printed.
scala::Scale sclOk (const juce::String& text)
{
    scala::Scale scale;
    juce::String error;
    EXPECT_TRUE (scala::parseScl (text, scale, error)) << error;
    return scale;
}

// Key map twin of sclError: expects parseKbm to refuse and returns the message.
juce::String kbmError (const juce::String& text)
{
    scala::KeyMap keyMap;
    juce::String error;
    EXPECT_FALSE (scala::parseKbm (text, keyMap, error)) << text;
    return error;
}

// Key map twin of sclOk: expects parseKbm to succeed and returns the map.
scala::KeyMap kbmOk (const juce::String& text)
{
    scala::KeyMap keyMap;
    juce::String error;
    EXPECT_TRUE (scala::parseKbm (text, keyMap, error)) << error;
    return keyMap;
}

// Builds the seven header lines of a key map in order: map size, first note, last note, middle
// note, reference note, reference frequency and formal octave degree, each ending in a newline.
// The defaults give notes 0 to 127, middle 60 and note 69 at 440 Hz.
juce::String kbmHeader (const juce::String& mapSize, const juce::String& first = "0", const juce::String& last = "127",
                        const juce::String& middle = "60", const juce::String& reference = "69",
                        const juce::String& frequency = "440.0", const juce::String& octave = "12")
{
    return mapSize + "\n" + first + "\n" + last + "\n" + middle + "\n" + reference + "\n" + frequency + "\n" + octave +
           "\n";
}

// Leading spaces and tabs are skipped, and the token ends at the next space, tab or '!', so a line
// holding only a comment gives an empty token.
TEST (Scala, FirstTokenCutsAtSpaceTabAndBang)
{
    struct Case
    {
        const char* line;
        const char* token;
    };
    const Case cases[] = { { "  701.955 fifth", "701.955" },
                           { "3/2\tfifth", "3/2" },
                           { "5/4!third", "5/4" },
                           { "   ! comment", "" },
                           { "\t12 \t", "12" },
                           { "", "" },
                           { "x", "x" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        EXPECT_EQ (scala::detail::firstToken (c.line), c.token);
    }
}

// Every case uses the range -10 to 999. A well-formed number outside it returns false but is still
// written to out, as "1000" and "-11" show. Text that is not a number, or has 13 digits, leaves
// out at 0.
TEST (Scala, ParseIntTakesASignAndUpToTwelveDigits)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::int64_t value; // stored also when out of range
    };
    const Case cases[] = { { "12", true, 12 },      { " +12 ", true, 12 }, { "-5", true, -5 },
                           { "1000", false, 1000 }, { "-11", false, -11 }, { "999999999999", false, 999999999999 },
                           { "1e3", false, 0 },     { "1.0", false, 0 },   { "", false, 0 },
                           { "+-1", false, 0 },     { "1 2", false, 0 },   { "1234567890123", false, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        std::int64_t out = 0;
        EXPECT_EQ (scala::detail::parseInt (c.text, -10, 999, out), c.ok);
        EXPECT_EQ (out, c.value);
    }
}

// Accepts an optional single sign, digits on either side of the point, and an exponent. It refuses
// hex, "inf", commas, doubled signs, a lone point and overflow such as 1e999.
TEST (Scala, ParseDoubleReadsPlainDecimalNumbers)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = { { "701.955", true, 701.955 }, { "-100.0", true, -100.0 }, { "+2.5", true, 2.5 },
                           { " 1e3 ", true, 1000.0 },    { "1.5E-2", true, 0.015 },  { ".5", true, 0.5 },
                           { "5.", true, 5.0 },          { "1.2.3", false, 0 },      { "1e999", false, 0 },
                           { "inf", false, 0 },          { "0x10", false, 0 },       { "", false, 0 },
                           { "++1", false, 0 },          { "+-1", false, 0 },        { ".", false, 0 },
                           { "1,5", false, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        double out = 0.0;
        EXPECT_EQ (scala::detail::parseDouble (c.text, out), c.ok);
        // The value is checked only when the text is accepted; these cases fix nothing about out
        // after a refusal.
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ (out, c.value);
        }
    }
    // The limit is on length, not value: 40 digits are read and 41 are refused.
    double out = 0.0;
    EXPECT_TRUE (scala::detail::parseDouble (juce::String::repeatedString ("1", 40), out));
    EXPECT_FALSE (scala::detail::parseDouble (juce::String::repeatedString ("1", 41), out));
}

// "\r\n", "\r" and "\n" each end a line. Only lines whose first character is '!' are dropped, so "
// ! kept" stays. The final newline leaves one empty last line.
TEST (Scala, ContentLinesSplitsAtEveryLineBreakAndDropsComments)
{
    juce::StringArray lines;
    juce::String error;
    ASSERT_TRUE (scala::detail::contentLines ("!c\na\r\nb\rc\n\n ! kept\n", lines, error));
    const juce::StringArray expected{ "a", "b", "c", "", " ! kept", "" };
    EXPECT_EQ (lines, expected);
}

// The limits are 65536 bytes and 8192 lines, each tested at the limit and one past it. Malformed
// UTF-8 is refused, while a valid two-byte character is read.
TEST (Scala, RefusesTextsThatAreBinaryOrTooLarge)
{
    struct Case
    {
        const char* name;
        juce::String text;
        const char* error; // empty: read
    };
    // Joins count "1" lines with count - 1 newlines, so no trailing newline adds a line; lines (3)
    // is "1\n1\n1".
    const auto lines = [] (int count) { return juce::String::repeatedString ("1\n", count - 1) + "1"; };
    // The "ab\x80" "cd" literal is split so the hex escape ends after 80 instead of taking in the
    // letters that follow.
    const Case cases[] = {
        { "stray continuation byte",
          rawUtf8 ("ab\x80"
                   "cd",
                   5),
          "not a text file" },
        { "lead byte completed by nothing", rawUtf8 ("ab\xc0", 3), "not a text file" },
        { "over-long zero", rawUtf8 ("ab\xc0\x80", 4), "not a text file" },
        { "valid two-byte character", rawUtf8 ("caf\xc3\xa9", 5), "" },
        { "exactly 64 KiB", juce::String::repeatedString ("a", 65536), "" },
        { "one byte more", juce::String::repeatedString ("a", 65537), "file is larger than 64 KB" },
        { "8192 lines", lines (8192), "" },
        { "8193 lines", lines (8193), "file has too many lines" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray split;
        juce::String error;
        // An empty expected error marks a text that must be read, and the error then has to stay
        // empty.
        EXPECT_EQ (scala::detail::contentLines (c.text, split, error), *c.error == 0);
        EXPECT_EQ (error, c.error);
    }
}

// A token with a point is cents; any other token is a ratio, even a bare integer. So "2" is 1200
// cents, "1200" is 1200 * log2 (1200), and "65536" = 2^16 gives 16 * 1200 = 19200.
TEST (Scala, ReadsDegreesAsCentsOrRatios)
{
    struct Case
    {
        const char* degree;
        double cents;
    };
    const Case cases[] = { { "3/2", 1200.0 * std::log2 (1.5) },
                           { "701.955", 701.955 },
                           { "2", 1200.0 },
                           { "1200", 1200.0 * std::log2 (1200.0) },
                           { "65536", 19200.0 },
                           { "-100.0", -100.0 },
                           { "19200.0", 19200.0 },
                           { "81/80 comma", 1200.0 * std::log2 (81.0 / 80.0) } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.degree);
        // Each case is a two-note scale whose 2/1 second degree is the period, so cents[1] must be
        // exactly 1200.
        const auto scale = sclOk (juce::String ("test\n 2\n") + c.degree + "\n2/1\n");
        ASSERT_EQ (scale.cents.size(), 2u);
        EXPECT_NEAR (scale.cents[0], c.cents, 1e-9);
        EXPECT_DOUBLE_EQ (scale.cents[1], 1200.0);
    }
    // A single 3/2 degree is itself the period, which is above the root; 1200 * log2 (1.5) is
    // about 701.955.
    EXPECT_NEAR (sclOk ("x\n1\n3/2\n").cents[0], 701.955, 0.001);
}

// Without a trailing newline, "!comment\n12" has only the description line. With one, the empty
// last line becomes the count. Blank lines are not degrees, so three degrees need three non-blank
// lines. Ratios need one slash with a positive numerator and denominator. Cents above 19200 are
// refused, and so is the ratio 65537, which lies just above 2^16. An indented '!' line is read as
// a degree, and the period must be above 0 cents.
TEST (Scala, RefusesEveryMalformedScale)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        { "only a description", "missing description or note count" },
        { "", "missing description or note count" },
        { "!comment\n12", "missing description or note count" },
        { "!comment\n12\n", "note count must be 1 to 1024" }, // the empty last line is the count
        { "d\n\n100.0\n", "note count must be 1 to 1024" },
        { "d\n0\n", "note count must be 1 to 1024" },
        { "d\n1025\n", "note count must be 1 to 1024" },
        { "d\ntwelve\n", "note count must be 1 to 1024" },
        { "d\n3\n100.0\n\n200.0\n", "fewer degrees than the note count" },
        { "d\n2\n1e3\n2/1\n", "degree 1 is not a cents value or ratio" },
        { "d\n2\n100.0\n65537\n", "degree 2 is not a cents value or ratio" },
        { "d\n2\n0/1\n2/1\n", "degree 1 is not a cents value or ratio" },
        { "d\n2\n-3/2\n2/1\n", "degree 1 is not a cents value or ratio" },
        { "d\n2\n3/0\n2/1\n", "degree 1 is not a cents value or ratio" },
        { "d\n2\n3/2/1\n2/1\n", "degree 1 is not a cents value or ratio" },
        { "d\n2\n19200.1\n2/1\n", "degree 1 is not a cents value or ratio" },
        { "d\n2\n100.0\n   ! not a comment\n", "degree 2 is not a cents value or ratio" },
        { "d\n1\n0.0\n", "the period (last degree) must be above the root" },
        { "d\n2\n100.0\n-1200.0\n", "the period (last degree) must be above the root" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (sclError (c.text), c.error);
    }
    // A bad byte inside a degree is reported as an encoding error, not as a degree error.
    EXPECT_EQ (sclError (rawUtf8 ("d\n1\n2/1\x80\n", 10)), "not a text file");
}

TEST (Scala, AcceptsScalesAsTheFormatAllows)
{
    const auto blankDescription = sclOk ("\n5\n100.0\n200.0\n300.0\n400.0\n2/1\n");
    EXPECT_TRUE (blankDescription.description.isEmpty());
    EXPECT_EQ (blankDescription.cents.size(), 5u);

    // Comments anywhere, blank lines between degrees, trailing text, falling and repeated degrees,
    // and lines after the last degree.
    const auto loose = sclOk ("! header comment\r\n  Pelog-ish  \r\n 4 notes\r\n!\r\n300.0 a\r\n\r\n150.0\r\n150.0\r\n"
                              "2/1 octave\r\nnot read\r\n");
    // The description is trimmed of surrounding spaces; the count line "4 notes" is read by its
    // first token.
    EXPECT_EQ (loose.description, "Pelog-ish");
    ASSERT_EQ (loose.cents.size(), 4u);
    // Falling and repeated degrees are kept as written, and the 2/1 period is the fourth entry at
    // 1200.
    EXPECT_EQ (loose.cents[1], 150.0);
    EXPECT_EQ (loose.cents[3], 1200.0);

    const auto longDescription = sclOk (juce::String::repeatedString ("d", 300) + "\n1\n2/1\n");
    // A 300-character description is cut to 256 characters rather than refused.
    EXPECT_EQ (longDescription.description.length(), 256);

    // The default scale has twelve degrees at 100, 200, ... 1200 cents; the last one is the
    // period.
    const auto defaults = scala::defaultScale();
    EXPECT_EQ (defaults.description, "12-TET");
    ASSERT_EQ (defaults.cents.size(), 12u);
    for (size_t k = 0; k < 12; ++k)
        EXPECT_EQ (defaults.cents[k], 100.0 * (double) (k + 1));
}

// A refused parse writes nothing: the description stays "kept" and cents stay empty.
TEST (Scala, RefusedScaleLeavesTheOutputUntouched)
{
    scala::Scale scale;
    scale.description = "kept";
    juce::String error;
    EXPECT_FALSE (scala::parseScl ("d\n2\n100.0\n", scale, error));
    EXPECT_EQ (scale.description, "kept");
    EXPECT_TRUE (scale.cents.empty());
}

// Blank lines do not count toward the seven header lines. Ranges: map size 0 to 1024, notes 0 to
// 127, frequency 1 to 20000 Hz, octave degree 0 to 16384. The first note may not be above the
// last. Entries must be integers or x, and there may be no more of them than the map size, even
// when the size is 0.
TEST (Scala, RefusesEveryMalformedKeyMap)
{
    struct Case
    {
        juce::String text;
        const char* error;
    };
    const Case cases[] = {
        { "0\n0\n127\n60\n69\n440.0\n", "missing header lines" },
        { "0\n\n0\n127\n\n60\n69\n440.0\n", "missing header lines" },
        { kbmHeader ("1025"), "map size is out of range" },
        { kbmHeader ("-1"), "map size is out of range" },
        { kbmHeader ("twelve"), "map size is out of range" },
        { kbmHeader ("0", "128"), "first note is out of range" },
        { kbmHeader ("0", "0", "128"), "last note is out of range" },
        { kbmHeader ("0", "0", "127", "-1"), "middle note is out of range" },
        { kbmHeader ("0", "0", "127", "60", "200"), "reference note is out of range" },
        { kbmHeader ("0", "0", "127", "60", "69", "0.5"), "reference frequency must be 1 Hz to 20 kHz" },
        { kbmHeader ("0", "0", "127", "60", "69", "25000"), "reference frequency must be 1 Hz to 20 kHz" },
        { kbmHeader ("0", "0", "127", "60", "69", "A440"), "reference frequency must be 1 Hz to 20 kHz" },
        { kbmHeader ("0", "0", "127", "60", "69", "440", "16385"), "formal octave degree is out of range" },
        { kbmHeader ("0", "0", "127", "60", "69", "440", "-1"), "formal octave degree is out of range" },
        { kbmHeader ("0", "96", "36"), "first note is above last note" },
        { kbmHeader ("2") + "0\n1\n2\n", "more mapping entries than the map size" },
        { kbmHeader ("0") + "0\n", "more mapping entries than the map size" },
        { kbmHeader ("3") + "0\nx3\n", "mapping entry 2 is not a degree or x" },
        { kbmHeader ("3") + "16385\n", "mapping entry 1 is not a degree or x" },
        { kbmHeader ("3") + "1.0\n", "mapping entry 1 is not a degree or x" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (kbmError (c.text), c.error);
    }
}

TEST (Scala, ReadsKeyMapsWithUnmappedAndMissingEntries)
{
    // Seven entries for a twelve-key map; "x" and "X" both mean unmapped, and the five missing
    // entries are filled with kUnmappedKey.
    auto seven = kbmOk ("! twelve keys, seven given\n" + kbmHeader ("12", "36", "96") + "0\n2\nX\n4\n5\n7\nx\n");
    EXPECT_EQ (seven.mapSize, 12);
    EXPECT_EQ (seven.firstNote, 36);
    EXPECT_EQ (seven.lastNote, 96);
    EXPECT_EQ (seven.middleNote, 60);
    EXPECT_EQ (seven.referenceNote, 69);
    EXPECT_EQ (seven.referenceFrequency, 440.0);
    EXPECT_EQ (seven.octaveDegree, 12);
    const std::vector<int> expected{ 0,
                                     2,
                                     scala::kUnmappedKey,
                                     4,
                                     5,
                                     7,
                                     scala::kUnmappedKey,
                                     scala::kUnmappedKey,
                                     scala::kUnmappedKey,
                                     scala::kUnmappedKey,
                                     scala::kUnmappedKey,
                                     scala::kUnmappedKey };
    EXPECT_EQ (seven.mapping, expected);

    // Integer and decimal frequencies are both read, and the bounds 1 and 20000 are inclusive.
    for (const char* frequency : { "440", "440.0", "1", "20000" })
    {
        SCOPED_TRACE (frequency);
        EXPECT_EQ (kbmOk (kbmHeader ("0", "0", "127", "60", "69", frequency)).referenceFrequency,
                   juce::String (frequency).getDoubleValue());
    }
    // -16384 is accepted as a degree, and text after the token is ignored.
    EXPECT_EQ (kbmOk (kbmHeader ("1") + "-16384 lowest\n").mapping, std::vector<int>{ -16384 });

    const scala::KeyMap defaults;
    EXPECT_EQ (defaults.mapSize, 0);
    EXPECT_EQ (defaults.middleNote, 60);
    EXPECT_EQ (defaults.referenceNote, 60);
    // With no file, the reference is note 60 at 440 * 2^(-9/12), about 261.63 Hz: nine semitones
    // below 440.
    EXPECT_NEAR (defaults.referenceFrequency, 440.0 * std::pow (2.0, -9.0 / 12.0), 1e-7);
}
} // namespace
