// The editor snapshot tool: its command line, and real windows under a virtual X display, one picture per page,
// each drawn and each different from the others.
#include "tools/ToolTestSupport.h"
#include "tools/snapshot/SnapshotOptions.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace
{
TEST (SnapshotOptions, RefusesWhatItCannotUse)
{
    const std::pair<juce::StringArray, const char*> cases[] = {
        { {}, "--out FILE.png is required" },
        { { "--out", "a.jpg" }, "--out must name a .png file, got a.jpg" },
        { { "--page", "Lens", "--out", "a.png" }, "no page is named" },
        { { "--width", "1000", "--out", "a.png" }, "--width takes a whole number of pixels from 1120 to 1920" },
        { { "--scale", "0", "--out", "a.png" }, "--scale takes a display scale from 1 to 4" },
        { { "--notes", "60,200", "--out", "a.png" }, "--notes takes MIDI notes 0 to 127" },
        { { "--state", "a", "--preset", "b", "--out", "a.png" }, "--state and --preset cannot be used together" },
        { { "--frobnicate", "--out", "a.png" }, "unknown option --frobnicate" },
        { { "--out" }, "--out needs a value" },
    };
    for (const auto& [arguments, error] : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto parsed = vesk::snapshot::parseOptions (arguments);
        ASSERT_FALSE (parsed.options.has_value());
        EXPECT_TRUE (parsed.error.startsWith (error)) << parsed.error;
    }
    const auto parsed = vesk::snapshot::parseOptions (
        { "--page", "effects", "--library", "--width", "1600", "--scale", "2", "--notes", "60,64", "--out", "x.png" });
    ASSERT_TRUE (parsed.options.has_value());
    EXPECT_EQ (parsed.options->page, 5);
    EXPECT_TRUE (parsed.options->library);
    EXPECT_EQ (parsed.options->width, 1600);
    EXPECT_EQ (parsed.options->scale, 2.0f);
    EXPECT_EQ (parsed.options->notes, (std::vector<int> { 60, 64 }));
}

vesk::test::ToolRun runUnderXvfb (const juce::StringArray& arguments, const juce::File& home)
{
    juce::StringArray command { "/usr/bin/env", "HOME=" + home.getFullPathName(), "xvfb-run",        "-a",
                                "-s",           "-screen 0 2000x1400x24",         VESK_SNAPSHOT_TOOL };
    command.addArray (arguments);
    juce::ChildProcess process;
    vesk::test::ToolRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// How many different colours a picture holds, sampled on a grid: a blank window has one.
int coloursIn (const juce::Image& picture)
{
    std::set<juce::uint32> seen;
    for (int y = 0; y < picture.getHeight(); y += 7)
        for (int x = 0; x < picture.getWidth(); x += 7)
            seen.insert (picture.getPixelAt (x, y).getARGB());
    return (int) seen.size();
}

TEST (SnapshotTool, EveryPageIsDrawnInARealWindow)
{
    if (! juce::File ("/usr/bin/xvfb-run").existsAsFile())
        GTEST_SKIP() << "xvfb-run is not installed";
    vesk::test::ScratchFolder scratch;
    const auto home = scratch / "home";
    home.createDirectory();
    const char* const pages[] = { "Play", "Voice", "Source", "Filter", "Drive", "Effects", "Output", "Motion" };
    std::vector<juce::Image> pictures;
    for (const auto* page : pages)
    {
        SCOPED_TRACE (page);
        const auto out = scratch / (juce::String (page) + ".png");
        const auto run =
            runUnderXvfb ({ "--page", page, "--no-art", "--notes", "48,55,60", "--out", out.getFullPathName() }, home);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        auto picture = juce::ImageFileFormat::loadFrom (out);
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), 1280);
        EXPECT_EQ (picture.getHeight(), 860);
        EXPECT_GT (coloursIn (picture), 8);
        pictures.push_back (picture);
    }
    // No two pages give the same picture of the body.
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
        {
            auto differs = false;
            for (int y = 96; y < 720 && ! differs; y += 3)
                for (int x = 0; x < 1280 && ! differs; x += 3)
                    differs = pictures[a].getPixelAt (x, y) != pictures[b].getPixelAt (x, y);
            EXPECT_TRUE (differs) << pages[a] << " and " << pages[b];
        }

    const auto scaled = scratch / "scaled.png";
    const auto run = runUnderXvfb (
        { "--library", "--width", "1600", "--scale", "2", "--no-art", "--out", scaled.getFullPathName() }, home);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto picture = juce::ImageFileFormat::loadFrom (scaled);
    EXPECT_EQ (picture.getWidth(), 3200);
    EXPECT_EQ (picture.getHeight(), 2150);
}

TEST (SnapshotTool, RefusalsAreOneLineWithExitTwo)
{
    vesk::test::ScratchFolder scratch;
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { VESK_SNAPSHOT_TOOL, "--page", "Nowhere", "--out", "x.png" },
                                juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    EXPECT_EQ ((int) process.getExitCode(), 2);
    EXPECT_TRUE (output.startsWith ("vesk-snapshot: no page is named \"Nowhere\"")) << output;
}
} // namespace
