// The headless render tool, driven as a user drives it: exit status, messages, files written and refused.
#include "ToolTestSupport.h"
#include "tools/Spawn.h"
#include "tools/render/RenderOptions.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using vesk::test::linesOf;
using vesk::test::runRenderTool;
using vesk::test::ScratchFolder;

// Help and listings must succeed with exit code 0, and help must begin with the usage line.
TEST (RenderTool, HelpAndListingsGoToStandardOutput)
{
    const auto help = runRenderTool ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.startsWith ("usage: vesk-render")) << help.output;
    EXPECT_TRUE (help.output.contains ("--offline"));

    const auto run = runRenderTool ({ "--list-params" });
    EXPECT_EQ (run.exitCode, 0);
    // The listing is tab-separated and has a fixed number of lines, so adding or removing a
    // parameter changes this count.
    EXPECT_EQ (linesOf (run.output).size(), 381);
    EXPECT_TRUE (run.output.contains ("flt1Cutoff\tfloat\t20\t20000\t20000"));
    EXPECT_TRUE (run.output.contains ("polyMax\tint\t1\t64\t16"));
}

// Every case must end with exit code 2 and an output whose first line starts with the tool's
// prefix. The cases are: unknown ids, values the test expects to be refused, missing input files,
// --preset together with --init, an unknown option, and a refused value whose --out names an
// existing file.
TEST (RenderTool, RefusesUnusableInputWithOneLineAndWritesNothing)
{
    ScratchFolder scratch;
    const auto out = (scratch / "out.wav").getFullPathName();
    const auto existing = scratch.write ("existing.wav", "old");
    const juce::StringArray cases[] = {
        { "--set", "noSuchId=1", "--out", out },
        { "--set", "osc1Level=2", "--out", out },
        { "--set", "osc1UniCount=2.5", "--out", out },
        { "--set", "softClipOn=0.5", "--out", out },
        { "--state", "/nonexistent/state.veskpreset", "--out", out },
        { "--midi", "/nonexistent/song.mid", "--out", out },
        { "--preset", "No Such Preset", "--init", "--out", out },
        { "--set", "osc1Level=2", "--out", existing.getFullPathName() },
        { "--frobnicate" },
    };
    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto run = runRenderTool (arguments);
        EXPECT_EQ (run.exitCode, 2);
        const auto lines = linesOf (run.output);
        EXPECT_TRUE (lines[0].startsWith ("vesk-render: ")) << run.output;
        // Only the existing file may remain, so neither out.wav nor any temporary file appeared.
        EXPECT_EQ (scratch.entries(), (juce::StringArray { "existing.wav" }));
    }
    // The file named as --out in the last case still holds "old".
    EXPECT_EQ (existing.loadFileAsString(), "old");
}

// Each case asks for an hour of audio, so the refusal must come from checking the paths, not from
// a render that would take far longer. The cases are a folder given as --out or --save, a missing
// parent folder, /dev/null, and --out and --save naming the same file.
TEST (RenderTool, RefusesOutputPathsBeforeRendering)
{
    ScratchFolder scratch;
    const auto folder = scratch / "folder";
    ASSERT_TRUE (folder.createDirectory());
    scratch.write ("folder/inside.txt", "kept");
    const auto wav = (scratch / "out.wav").getFullPathName();
    const juce::StringArray cases[] = {
        { "--notes", "60", "--seconds", "3600", "--out", folder.getFullPathName() },
        { "--notes", "60", "--seconds", "3600", "--out", wav, "--save", folder.getFullPathName() },
        { "--notes", "60", "--seconds", "3600", "--out", (scratch / "missing/out.wav").getFullPathName() },
        { "--notes", "60", "--seconds", "3600", "--out", "/dev/null" },
        { "--notes", "60", "--seconds", "3600", "--out", wav, "--save", wav },
    };
    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto run = runRenderTool (arguments); // an hour of audio: refused long before it could render
        EXPECT_EQ (run.exitCode, 2);
        const auto lines = linesOf (run.output);
        ASSERT_EQ (lines.size(), 1) << run.output;
        // The last case, where both options name the same path, is reported as "same file" rather
        // than "cannot write".
        EXPECT_TRUE (lines[0].startsWith ("vesk-render: cannot write") || lines[0].contains ("same file")) << lines[0];
        EXPECT_EQ (scratch.entries(), (juce::StringArray { "folder" }));
        EXPECT_EQ ((scratch / "folder/inside.txt").loadFileAsString(), "kept");
    }
}

// Each state file must be refused with a single line that names the state file and contains the
// reason, and no output file may be written.
TEST (RenderTool, StateFilesTakeThePresetStoresGuardedPath)
{
    ScratchFolder scratch;
    const auto out = scratch / "out.wav";
    const auto huge = scratch / "huge.veskpreset";
    {
        juce::FileOutputStream stream (huge);
        stream.writeText ("<VESK>", false, false, nullptr);
    }
    // Extending the file with truncate makes it 270 MiB without writing data, which is over the
    // 256 MiB limit the message names.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), 270LL * 1024 * 1024), 0); // sparse: no disk used

    const struct
    {
        juce::File file;
        const char* reason;
    } cases[] = {
        { scratch.write ("doctype.veskpreset", "<!DOCTYPE VESK><VESK stateVersion=\"4\"/>"), "document type" },
        { scratch.write ("deep.veskpreset", vesk::test::nestedDocument (100)), "nested more than 64" },
        { scratch.write ("deeper.veskpreset", vesk::test::nestedDocument (200000)), "nested more than 64" },
        { huge, "larger than 256 MiB" },
        { scratch.write ("bank.veskpreset", "<VESKBANK version=\"1\"/>"), "root element" },
        { scratch.write ("broken.veskpreset", "<VESK stateVersion=\"4\"><PARAMETERS"), "not well-formed" },
        { scratch.write ("twice.veskpreset", "<VESK a=\"1\" a=\"2\"/>"), "duplicate attribute" },
        { scratch / "absent.veskpreset", "does not exist" },
        { scratch / "", "not a regular file" },
    };
    // Includes scratch / "", which names the scratch folder itself, so a folder must be reported
    // as not a regular file.
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.reason);
        const auto run = runRenderTool ({ "--state", item.file.getFullPathName(), "--notes", "60", "--seconds", "0.1",
                                          "--out", out.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2);
        const auto lines = linesOf (run.output);
        ASSERT_EQ (lines.size(), 1) << run.output;
        EXPECT_TRUE (lines[0].startsWith ("vesk-render: cannot use the state file ")) << lines[0];
        EXPECT_TRUE (lines[0].contains (item.reason)) << lines[0];
        EXPECT_FALSE (out.exists());
    }
}

// Renders 0.5 s at 44100 Hz over an existing out.wav, then checks the summary line, the length of
// the WAV (0.5 × 44100 = 22050 frames) and the parameters in the saved state.
TEST (RenderTool, RendersTheRequestedLengthAndSavesTheStateItUsed)
{
    ScratchFolder scratch;
    const auto out = scratch.write ("out.wav", "old");
    const auto saved = scratch / "saved.veskpreset";
    const auto run = runRenderTool ({ "--init",
                                      "--set",
                                      "flt1Cutoff=1234",
                                      "--set",
                                      "arpGate=0.05",
                                      "--set",
                                      "revDecay=0.1",
                                      "--set",
                                      "env1Release=0.001",
                                      "--set",
                                      "osc1UniCount=3",
                                      "--notes",
                                      "60",
                                      "--hold",
                                      "0.2",
                                      "--seconds",
                                      "0.5",
                                      "--rate",
                                      "44100",
                                      "--block",
                                      "100",
                                      "--save",
                                      saved.getFullPathName(),
                                      "--out",
                                      out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto list = linesOf (run.output);
    // The summary is the last line of the output.
    EXPECT_TRUE (list[list.size() - 1].startsWith ("rendered 0.500 s of audio in ")) << list[list.size() - 1];
    EXPECT_TRUE (list[list.size() - 1].contains (", real-time factor "));

    const auto contents = vesk::test::readWav (out);
    ASSERT_TRUE (contents.has_value());
    EXPECT_EQ (contents->audio.getNumSamples(), 22050);
    EXPECT_EQ (contents->audio.getNumChannels(), 2);
    EXPECT_EQ (contents->sampleRate, 44100.0);
    // Exactly two files remain, so the old out.wav was replaced and no temporary file was left.
    EXPECT_EQ (scratch.entries(), (juce::StringArray { "out.wav", "saved.veskpreset" }));

    const auto document = juce::XmlDocument::parse (saved);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "VESK");
    const auto* parameters = document->getChildByName ("PARAMETERS");
    ASSERT_NE (parameters, nullptr);
    for (const auto& [id, value] : { std::pair { "flt1Cutoff", 1234.0 }, std::pair { "arpGate", 0.05 },
                                     std::pair { "revDecay", 0.1 }, std::pair { "osc1UniCount", 3.0 } })
    {
        const auto* parameter = parameters->getChildByAttribute ("id", id);
        ASSERT_NE (parameter, nullptr) << id;
        // The tolerance is 1e-6 of the value, plus 0.01 only when the value is above 100 (the bool
        // counts as 0 or 1), which covers flt1Cutoff at 1234.
        EXPECT_NEAR (parameter->getDoubleAttribute ("value"), value, 1.0e-6 * value + 0.01 * (value > 100.0)) << id;
    }
}

namespace
{
// Peak resident memory of one run of the tool, in kilobytes, with its output thrown away.
long peakMemoryOfRun (const juce::StringArray& arguments)
{
    // The tool's path goes first, ahead of the arguments.
    auto command = arguments;
    command.insert (0, VESK_RENDER_TOOL);
    const auto child = vesk::tools::spawnWithOutputTo (command, juce::File ("/dev/null"));
    // A child id of 0 means the spawn failed, and -1 makes the caller's ASSERT_GT fail.
    if (child == 0)
        return -1;
    int status = 0;
    struct rusage usage = {};
    // wait4 reports the child's resource use. Any failed wait, abnormal end or nonzero exit gives
    // -1.
    if (::wait4 (child, &status, 0, &usage) != child || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1;
    // On Linux, ru_maxrss is counted in kilobytes.
    return usage.ru_maxrss;
}
} // namespace

TEST (RenderTool, MemoryDoesNotGrowWithTheLengthOfTheRender)
{
#if defined(__SANITIZE_ADDRESS__)
    // The skip applies only to builds with the address sanitizer.
    GTEST_SKIP() << "the address sanitizer's own memory hides the tool's";
#endif
    ScratchFolder scratch;
    const auto render = [&] (const char* seconds)
    {
        return peakMemoryOfRun ({ "--notes", "60,67", "--hold", "0.2", "--seconds", seconds, "--rate", "8000",
                                  "--block", "32", "--offline", "--out", (scratch / "long.wav").getFullPathName() });
    };
    // The same render at 10 s and at 600 s, written to the same file; the second run replaces the
    // first.
    const auto shortRun = render ("10");
    const auto longRun = render ("600");
    ASSERT_GT (shortRun, 0);
    ASSERT_GT (longRun, 0);
    // Ten minutes held in memory would take 600 s x 8000 Hz x 2 channels x 4 bytes = 37.5 MiB more.
    EXPECT_LT (longRun - shortRun, 4 * 1024) << "peak " << shortRun << " kB for 10 s, " << longRun << " kB for 600 s";
    const auto contents = vesk::test::readWav (scratch / "long.wav");
    ASSERT_TRUE (contents.has_value());
    // 600 s × 8000 Hz = 4,800,000 frames.
    EXPECT_EQ (contents->audio.getNumSamples(), 600 * 8000);
    std::cout << "peak resident memory: " << shortRun << " kB for 10 s, " << longRun << " kB for 600 s\n";
}

// First saves a state with a zero-second render. Then two offline renders of that state, made
// while every core is loaded, must produce byte-identical files and print nothing about the
// governor.
TEST (RenderTool, OfflineRendersOfOneStateMatchWhileEveryCoreIsBusy)
{
    ScratchFolder scratch;
    const auto state = scratch / "state.veskpreset";
    ASSERT_EQ (runRenderTool ({ "--notes", "60", "--seconds", "0", "--save", state.getFullPathName(), "--out",
                                (scratch / "unused.wav").getFullPathName() })
                   .exitCode,
               0);

    juce::MemoryBlock renders[2];
    // One busy loop per core for as long as the two renders take.
    const vesk::test::BusyLoops load (1);
    for (int r = 0; r < 2; ++r)
    {
        const auto out = scratch / ("render" + juce::String (r) + ".wav");
        const auto run =
            runRenderTool ({ "--state", state.getFullPathName(), "--notes", "48,55,60,64,67,72", "--hold", "0.5",
                             "--seconds", "1", "--block", "64", "--offline", "--out", out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_FALSE (run.output.contains ("governor")) << run.output;
        ASSERT_TRUE (out.loadFileAsData (renders[r]));
    }
    EXPECT_GT (renders[0].getSize(), 48000u * 8u); // one second of stereo 32-bit samples and a header
    // The whole files are compared byte for byte, header included.
    EXPECT_TRUE (renders[0] == renders[1]);
}

// Each text is written as a state file, and each must be refused with exit code 2, the state-file
// message and no output file.
TEST (RenderTool, RefusesStateFilesThatHungOrOverReadTheReader)
{
    ScratchFolder scratch;
    const auto out = scratch / "out.wav";
    for (const char* text : { "<K><S><%<?\?>r", "<K><S><%&#x", "\xef\xbb\xbf" })
    {
        SCOPED_TRACE (text);
        // Each case overwrites the same file.
        const auto state = scratch.write ("hostile.veskpreset", text);
        const auto run = runRenderTool ({ "--state", state.getFullPathName(), "--notes", "60", "--seconds", "0.1",
                                          "--out", out.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.output.contains ("vesk-render: cannot use the state file ")) << run.output;
        EXPECT_FALSE (out.exists());
    }
}
