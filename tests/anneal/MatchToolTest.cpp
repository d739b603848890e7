// The match tool's command line and its refusals: one line each, exit status 2, nothing written. (A whole run is
// part of the slow quality harness.)
#include "tools/match/MatchTool.h"
#include "sources/SampleTestFiles.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Each of --seed, --save and --out takes the next argument as its value, and the one bare argument
// becomes the target file.
TEST (MatchTool, ReadsItsOptions)
{
    // The seed here is 2^64 - 1, the largest unsigned 64-bit value, and the test expects it back
    // exactly, so the parse must keep the full unsigned range.
    const auto parsed = vesk::match::parseOptions (
        { "t.wav", "--seed", "18446744073709551615", "--save", "p.veskpreset", "--out", "o.wav" });
    ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
    EXPECT_EQ (parsed.options->targetFile, "t.wav");
    EXPECT_EQ (parsed.options->seed, 18446744073709551615ull);
    EXPECT_EQ (parsed.options->saveFile, "p.veskpreset");
    EXPECT_EQ (parsed.options->outFile, "o.wav");
    // With no --seed the options carry the default seed compared here.
    EXPECT_EQ (vesk::match::parseOptions ({ "t.wav" }).options->seed, 20260811u);
    // --help parses on its own, with no target file.
    EXPECT_TRUE (vesk::match::parseOptions ({ "--help" }).options->help);

    // Each list must be refused: no arguments, an option but no target, a missing value, a
    // negative, fractional or 2^64 seed, an empty output path, a second bare argument and an
    // unknown option.
    const juce::StringArray bad[] = {
        {},
        { "--seed", "5" },
        { "t.wav", "--seed" },
        { "t.wav", "--seed", "-1" },
        { "t.wav", "--seed", "1.5" },
        { "t.wav", "--seed", "18446744073709551616" },
        { "t.wav", "--save" },
        { "t.wav", "--out", "" },
        { "t.wav", "u.wav" },
        { "t.wav", "--bogus" },
    };
    for (const auto& arguments : bad)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto refused = vesk::match::parseOptions (arguments);
        EXPECT_FALSE (refused.options.has_value());
        EXPECT_TRUE (refused.error.isNotEmpty());
        // A refusal is printed as the tool's one line, so its text may hold no newline.
        EXPECT_FALSE (refused.error.containsChar ('\n'));
    }
}

// Each case must fail before anything is written: exit status exitRefused, nothing on out, and the
// refusal as the last line of err.
TEST (MatchTool, RefusesWithOneLineAndWritesNothing)
{
    vesk::test::ScratchFolder folder;
    folder.write ("three.wav", vesk::test::wavBytes (vesk::test::sineBuffer (3, 9600, 440.0, 48000.0), 48000.0));
    // 4095 frames load as audio but are one frame too few for analysis, so this target is refused
    // only after it has loaded.
    folder.write ("short.wav", vesk::test::wavBytes (vesk::test::sineBuffer (1, 4095, 440.0, 48000.0), 48000.0));
    folder.write ("fine.wav", vesk::test::wavBytes (vesk::test::sineBuffer (1, 9600, 440.0, 48000.0), 48000.0));
    // A directory under the preset's name, so saving the preset there cannot succeed.
    folder.path().getChildFile ("folder.veskpreset").createDirectory();
    const auto path = [&folder] (const char* name) { return folder.path().getChildFile (name).getFullPathName(); };
    const auto options = [&path] (const char* target, const char* save = nullptr, const char* out = nullptr)
    {
        vesk::match::Options made;
        made.targetFile = path (target);
        if (save != nullptr)
            made.saveFile = path (save);
        if (out != nullptr)
            made.outFile = path (out);
        return made;
    };

    struct Case
    {
        const char* name;
        vesk::match::Options options;
        const char* message;
    } cases[] = {
        { "missing target", options ("missing.wav"), "Could not read that audio file." },
        { "three channels", options ("three.wav"), "Use non-empty mono or stereo audio, 8-384 kHz." },
        { "too short", options ("short.wav"), "The target could not be analyzed. Choose another sound." },
        { "preset into a folder", options ("fine.wav", "folder.veskpreset"), "cannot write" },
        { "same outputs", options ("fine.wav", "same.wav", "same.wav"), "name the same file" },
    };
    // Counts every file and directory, recursively, before any run; a file left behind by a
    // refused run would change this count.
    const auto before = folder.path().findChildFiles (juce::File::findFilesAndDirectories, true).size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::ostringstream out, err;
        // Refusals go to err only, so out must stay empty.
        EXPECT_EQ (vesk::match::runTool (c.options, out, err), vesk::match::exitRefused);
        EXPECT_TRUE (out.str().empty());
        const auto text = juce::String (err.str());
        // The target's length line comes first once it has loaded; the refusal is the last line.
        auto lines = juce::StringArray::fromLines (text.trimEnd());
        // Trimming the trailing newline first keeps an empty last line from hiding the refusal.
        ASSERT_FALSE (lines.isEmpty());
        EXPECT_TRUE (lines[lines.size() - 1].startsWith ("vesk-match: ")) << text;
        EXPECT_TRUE (lines[lines.size() - 1].contains (c.message)) << text;
        // Recounted after every case, so a file written by any single refusal is caught.
        EXPECT_EQ (folder.path().findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
    }
}
} // namespace
