// Typed-number reading: sign, exponent, suffix, refusals, and independence from the user's locale.
#include "toolkit/NumberParse.h"

#include "support/TempFolder.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
using tessel2::ui::parseNumberWithSuffix;

// One typed input, the suffix it may end with, and the value expected back; an empty expected
// value means the text must be refused.
struct Case
{
    const char* what;
    juce::String text;
    juce::String suffix;
    std::optional<float> expected;
};

// Runs each case through parseNumberWithSuffix. The ASSERT_EQ on whether a value came back leaves
// checkCases at the first case whose acceptance differs, so an empty optional is never
// dereferenced.
void checkCases (const std::vector<Case>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto got = parseNumberWithSuffix (c.text, c.suffix);
        ASSERT_EQ (got.has_value(), c.expected.has_value());
        if (got.has_value())
        {
            // EXPECT_FLOAT_EQ allows a few units in the last place, so "long fraction" only has to
            // land near 0.5555556f.
            EXPECT_FLOAT_EQ (*got, *c.expected);
        }
    }
}

std::vector<Case> standardCases()
{
    // Built from the UTF-8 bytes of the minus sign that the case below names, so the source holds
    // only ASCII.
    const juce::String minusSign = juce::String::fromUTF8 ("\xe2\x88\x92");
    // One list serves both tests, so the locale test repeats exactly these readings. The limits
    // sit side by side: 3.4028234e38 is kept while 3.5e38 is refused, and 1e-400 is refused while
    // ten thousand zeros read as 0.
    return {
        { "plain", "0.5", {}, 0.5f },
        { "spaces around", " 0.5 ", {}, 0.5f },
        { "tabs and newlines around", "\t0.5\n", {}, 0.5f },
        { "sign kept", "-1", {}, -1.0f },
        { "plus sign", "+2.5", {}, 2.5f },
        { "exponent", "1e3", {}, 1000.0f },
        { "negative exponent", "25e-2", {}, 0.25f },
        { "leading dot", ".25", {}, 0.25f },
        { "hexadecimal float", "0x1p3", {}, 8.0f },
        { "percent without a suffix", "0.5%", {}, std::nullopt },
        { "suffix cut off", "50 %", "%", 50.0f },
        { "suffix in any case", "1.5 KHZ", "kHz", 1.5f },
        { "suffix without a space", "20ms", "ms", 20.0f },
        { "only the suffix", " % ", "%", std::nullopt },
        { "suffix in the middle", "5 % 5", "%", std::nullopt },
        { "U+2212 minus is no sign", minusSign + "5", {}, std::nullopt },
        { "decimal comma", "1,5", {}, std::nullopt },
        { "empty", "", {}, std::nullopt },
        { "blank", "   ", {}, std::nullopt },
        { "inf", "inf", {}, std::nullopt },
        { "infinity", "-infinity", {}, std::nullopt },
        { "nan", "nan", {}, std::nullopt },
        { "nan with payload", "nan(123)", {}, std::nullopt },
        { "overflow", "1e999", {}, std::nullopt },
        { "underflow", "1e-400", {}, std::nullopt },
        { "beyond the largest float", "3.5e38", {}, std::nullopt },
        { "largest float", "3.4028234e38", {}, 3.4028234e38f },
        { "trailing letters", "12abc", {}, std::nullopt },
        { "two numbers", "1 2", {}, std::nullopt },
        { "control character inside", juce::String ("1") + juce::String::charToString (7) + "2", {}, std::nullopt },
        { "control character after", "3" + juce::String::charToString (1), {}, std::nullopt },
        { "ten thousand digits overflow", juce::String::repeatedString ("9", 10000), {}, std::nullopt },
        { "ten thousand zeros", juce::String::repeatedString ("0", 10000), {}, 0.0f },
        { "ten thousand letters", juce::String::repeatedString ("x", 10000), {}, std::nullopt },
        { "long fraction", "0." + juce::String::repeatedString ("5", 10000), {}, 0.5555556f },
    };
}

TEST (ParseNumberWithSuffix, ReadsNumbersAndRefusesEverythingElse) { checkCases (standardCases()); }

// The user's locale may write a decimal comma; typed values always read a full stop. The machine may
// have no such locale installed, so the test compiles a small one (only its numbers differ from
// POSIX) into a temporary folder.
TEST (ParseNumberWithSuffix, IgnoresALocaleWithADecimalComma)
{
    // Cleanup deletes the folder when the test returns, including through GTEST_SKIP or a failed
    // ASSERT, since both return from the test body.
    const auto folder = vesk::test::createUniqueTempFolder ("vesk-locale");
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { folder };

    // Every category copies POSIX except LC_NUMERIC, whose decimal point is a comma and which has
    // no thousands grouping.
    juce::String definition;
    for (const char* category : { "LC_CTYPE", "LC_COLLATE", "LC_TIME", "LC_MONETARY", "LC_MESSAGES" })
        definition << category << "\ncopy \"POSIX\"\nEND " << category << "\n";
    definition << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
    const auto source = folder.getChildFile ("comma.def");
    ASSERT_TRUE (source.replaceWithText (definition));
    const auto compiled = folder.getChildFile ("comma");
    // -c writes the locale even when localedef warns, and the ASCII charmap keeps the definition
    // small. All output is discarded.
    const auto command = "localedef -c -f ANSI_X3.4-1968 -i '" + source.getFullPathName() + "' '" +
                         compiled.getFullPathName() + "' > /dev/null 2>&1";
    // Success is judged by the compiled LC_NUMERIC file existing, not by the exit status.
    [[maybe_unused]] const int status = std::system (command.toRawUTF8()); // warnings give a non-zero status
    if (! compiled.getChildFile ("LC_NUMERIC").existsAsFile())
        GTEST_SKIP() << "localedef could not build a locale here";

    ::setenv ("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
    // LOCPATH is set only around setlocale, so the name "comma" is looked up in the temporary
    // folder and the environment is restored right after.
    const char* applied = std::setlocale (LC_ALL, "comma");
    ::unsetenv ("LOCPATH");
    if (applied == nullptr)
        GTEST_SKIP() << "the locale could not be applied";

    // Proves the locale took hold: the C library now reads "1,5" as 1.5, so any parser that leaned
    // on the locale would fail the cases below.
    EXPECT_EQ (std::strtod ("1,5", nullptr), 1.5); // the process now reads commas
    checkCases (standardCases());
    // Restores the C locale for later tests. checkCases returns even when an assertion fails
    // inside it, so this line is still reached.
    std::setlocale (LC_ALL, "C");
}
} // namespace
