// The render tool's command line.
#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

// Each refused command line must give no options and a non-empty error. The cases cover a missing
// --out, a missing value, malformed or out-of-range numbers, and options that exclude each other,
// such as --midi with --notes and --init with --state.
TEST (RenderOptions, RefusesBadArgumentsWithOneLine)
{
    const juce::StringArray bad[] = {
        { "--notes", "60" },                         // no --out
        { "--out", "a.wav", "--set", "flt1Cutoff" }, // no value
        { "--out", "a.wav", "--set", "flt1Cutoff=abc" },
        { "--out", "a.wav", "--notes", "60,200" },
        { "--out", "a.wav", "--velocity", "0" },
        { "--out", "a.wav", "--rate", "1000" },
        { "--out", "a.wav", "--rate", "44100.5" }, // a WAV file states whole hertz
        { "--out", "a.wav", "--block", "0" },
        { "--out", "a.wav", "--seconds", "-1" },
        { "--out", "a.wav", "--seconds", "3600.5" },
        { "--out", "a.wav", "--midi", "x.mid", "--notes", "60" },
        { "--out", "a.wav", "--init", "--state", "s.veskpreset" },
        { "--out", "a.wav", "--bogus" },
        { "--out" },
    };
    for (const auto& arguments : bad)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto parsed = vesk::render::parseOptions (arguments);
        EXPECT_FALSE (parsed.options.has_value());
        EXPECT_TRUE (parsed.error.isNotEmpty());
        // The error must hold no newline, so it always fits on one line of output.
        EXPECT_FALSE (parsed.error.containsChar ('\n'));
    }
}

TEST (RenderOptions, ReadsEveryOption)
{
    const auto parsed = vesk::render::parseOptions (
        { "--init", "--set",     "osc1Level=0.5", "--set",     "outGain=-6", "--notes", "48,55", "--velocity",
          "90",     "--hold",    "0.5",           "--seconds", "2",          "--rate",  "44100", "--block",
          "64",     "--offline", "--out",         "x.wav" });
    // On failure the error text is printed, which names the argument that was refused.
    ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
    const auto& options = *parsed.options;
    EXPECT_TRUE (options.init);
    ASSERT_EQ (options.sets.size(), 2u);
    // --set may repeat, and each one is kept in order as a name and a number; -6 after the equals
    // sign is read as a negative value.
    EXPECT_EQ (options.sets[1].first, "outGain");
    EXPECT_EQ (options.sets[1].second, -6.0);
    EXPECT_EQ (options.notes, (std::vector<int> { 48, 55 }));
    EXPECT_EQ (options.velocity, 90);
    EXPECT_EQ (options.seconds, 2.0);
    EXPECT_EQ (options.rate, 44100.0);
    EXPECT_EQ (options.block, 64);
    EXPECT_TRUE (options.offline);

    // Without --seconds the length is left open; listings and help need no output file.
    EXPECT_FALSE (vesk::render::parseOptions ({ "--out", "x.wav" }).options->seconds.has_value());
    // Each of these flags alone gives options even without --out, unlike an ordinary render.
    for (const auto* flag : { "--help", "-h", "--list-presets", "--list-params" })
        EXPECT_TRUE (vesk::render::parseOptions ({ flag }).options.has_value()) << flag;
}
