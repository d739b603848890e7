// The headless render tool, driven as a user drives it.
#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;
};

Run runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { VESK_RENDER_TOOL };
    command.addArray (arguments);
    juce::ChildProcess process;
    Run run;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

juce::StringArray lines (const juce::String& text)
{
    auto list = juce::StringArray::fromLines (text.trimEnd());
    list.removeEmptyStrings();
    return list;
}
} // namespace

TEST (RenderOptions, RefusesBadArgumentsWithOneLine)
{
    const juce::StringArray bad[] = {
        { "--notes", "60" },                         // no --out
        { "--out", "a.wav", "--set", "flt1Cutoff" }, // no value
        { "--out", "a.wav", "--set", "flt1Cutoff=abc" },
        { "--out", "a.wav", "--notes", "60,200" },
        { "--out", "a.wav", "--velocity", "0" },
        { "--out", "a.wav", "--rate", "1000" },
        { "--out", "a.wav", "--block", "0" },
        { "--out", "a.wav", "--seconds", "-1" },
        { "--out", "a.wav", "--midi", "x.mid", "--notes", "60" },
        { "--out", "a.wav", "--bogus" },
        { "--out" },
    };
    for (const auto& arguments : bad)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto parsed = vesk::render::parseOptions (arguments);
        EXPECT_FALSE (parsed.options.has_value());
        EXPECT_TRUE (parsed.error.isNotEmpty());
        EXPECT_FALSE (parsed.error.containsChar ('\n'));
    }
}

TEST (RenderOptions, ReadsEveryOption)
{
    const auto parsed = vesk::render::parseOptions (
        { "--init", "--set",     "osc1Level=0.5", "--set",     "outGain=-6", "--notes", "48,55", "--velocity",
          "90",     "--hold",    "0.5",           "--seconds", "2",          "--rate",  "44100", "--block",
          "64",     "--offline", "--out",         "x.wav" });
    ASSERT_TRUE (parsed.options.has_value()) << parsed.error;
    const auto& options = *parsed.options;
    EXPECT_TRUE (options.init);
    ASSERT_EQ (options.sets.size(), 2u);
    EXPECT_EQ (options.sets[1].first, "outGain");
    EXPECT_EQ (options.sets[1].second, -6.0);
    EXPECT_EQ (options.notes, (std::vector<int> { 48, 55 }));
    EXPECT_EQ (options.velocity, 90);
    EXPECT_EQ (options.rate, 44100.0);
    EXPECT_EQ (options.block, 64);
    EXPECT_TRUE (options.offline);
}

TEST (RenderTool, ListsEveryParameter)
{
    const auto run = runTool ({ "--list-params" });
    EXPECT_EQ (run.exitCode, 0);
    const auto list = lines (run.output);
    const auto parameterLines = list.size() - (list[0].startsWith ("Vesk:") ? 1 : 0);
    EXPECT_EQ (parameterLines, 381);
    EXPECT_TRUE (run.output.contains ("flt1Cutoff\tfloat\t20\t20000\t20000"));
    EXPECT_TRUE (run.output.contains ("polyMax\tint\t1\t64\t16"));
}

TEST (RenderTool, ExitsWithStatusTwoOnUnusableInput)
{
    const auto out = juce::File::createTempFile (".wav");
    const juce::StringArray cases[] = {
        { "--set", "noSuchId=1", "--out", out.getFullPathName() },
        { "--set", "osc1Level=2", "--out", out.getFullPathName() },
        { "--state", "/nonexistent/state.veskpreset", "--out", out.getFullPathName() },
        { "--midi", "/nonexistent/song.mid", "--out", out.getFullPathName() },
        { "--preset", "No Such Preset", "--out", out.getFullPathName() },
        { "--frobnicate" },
    };
    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.contains ("vesk-render: "));
    }
}

TEST (RenderTool, RendersTheRequestedLengthAndSavesTheState)
{
    const auto out = juce::File::createTempFile (".wav");
    const auto saved = juce::File::createTempFile (".veskpreset");
    const auto run =
        runTool ({ "--init", "--set", "flt1Cutoff=1234", "--notes", "60", "--hold", "0.2", "--seconds", "0.5", "--rate",
                   "44100", "--block", "100", "--save", saved.getFullPathName(), "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto list = lines (run.output);
    EXPECT_TRUE (list[list.size() - 1].startsWith ("rendered 0.500 s of audio in ")) << list[list.size() - 1];
    EXPECT_TRUE (list[list.size() - 1].contains (", real-time factor "));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (out));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 22050);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);

    const auto document = juce::XmlDocument::parse (saved);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "VESK");
    const auto* parameters = document->getChildByName ("PARAMETERS");
    ASSERT_NE (parameters, nullptr);
    const auto* cutoff = parameters->getChildByAttribute ("id", "flt1Cutoff");
    ASSERT_NE (cutoff, nullptr);
    EXPECT_NEAR (cutoff->getDoubleAttribute ("value"), 1234.0, 0.01);
    out.deleteFile();
    saved.deleteFile();
}

TEST (RenderTool, RefusesStateFilesThatHungOrOverReadTheReader)
{
    const auto out = juce::File::createTempFile (".wav");
    for (const char* text : { "<K><S><%<?\?>r", "<K><S><%&#x", "\xef\xbb\xbf" })
    {
        SCOPED_TRACE (text);
        const auto state = juce::File::createTempFile (".veskpreset");
        state.replaceWithData (text, std::strlen (text));
        const auto run = runTool ({ "--state", state.getFullPathName(), "--seconds", "0.1", "--out", out.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.contains ("vesk-render: cannot read a Vesk state document from"));
        state.deleteFile();
    }
    out.deleteFile();
}
