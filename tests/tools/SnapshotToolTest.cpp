// The editor snapshot tool: its command line, and real windows under a virtual X display, one picture per page,
// each drawn and each different from the others, and the same picture on a quiet and a busy machine.
#include "tools/PictureDifference.h"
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
        { { "--view", "9", "--out", "a.png" }, "--view takes a view number from 0 to 8" },
        { { "--view", "-1", "--out", "a.png" }, "--view takes a view number from 0 to 8" },
        { { "--set", "macro1", "--out", "a.png" }, "--set needs ID=VALUE with a number" },
        { { "--set", "macro1=half", "--out", "a.png" }, "--set needs ID=VALUE with a number" },
    };
    for (const auto& [arguments, error] : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto parsed = vesk::snapshot::parseOptions (arguments);
        ASSERT_FALSE (parsed.options.has_value());
        EXPECT_TRUE (parsed.error.startsWith (error)) << parsed.error;
    }
    const auto parsed = vesk::snapshot::parseOptions (
        { "--page", "effects", "--view", "6", "--library", "--anneal", "t.wav", "--width", "1600", "--scale", "2",
          "--notes", "60,64", "--set", "macro1=0.5", "--set", "outGain=-3", "--out", "x.png" });
    ASSERT_TRUE (parsed.options.has_value());
    EXPECT_EQ (parsed.options->page, 5);
    EXPECT_EQ (parsed.options->view, 6);
    EXPECT_TRUE (parsed.options->library);
    EXPECT_EQ (parsed.options->annealTarget, "t.wav");
    EXPECT_EQ (parsed.options->width, 1600);
    EXPECT_EQ (parsed.options->scale, 2.0f);
    EXPECT_EQ (parsed.options->notes, (std::vector<int> { 60, 64 }));
    EXPECT_EQ (parsed.options->sets,
               (std::vector<std::pair<juce::String, double>> { { "macro1", 0.5 }, { "outGain", -3.0 } }));
}

// Runs a shell script under one virtual X display (one server for all pictures: servers started side by side
// by parallel tests can race for a display number). The script gets the tool as $1 and the folder as $2.
vesk::test::ToolRun runUnderXvfb (const juce::String& script, const juce::File& folder)
{
    const juce::StringArray command { "/usr/bin/env",
                                      "HOME=" + folder.getChildFile ("home").getFullPathName(),
                                      "xvfb-run",
                                      "-a",
                                      "-s",
                                      "-screen 0 2000x1400x24",
                                      "/bin/sh",
                                      "-c",
                                      script,
                                      "sh",
                                      VESK_SNAPSHOT_TOOL,
                                      folder.getFullPathName() };
    juce::ChildProcess process;
    vesk::test::ToolRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (300000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// The rail's stations whose band holds lit (lamp-red) pixels: the rail marks the page shown.
std::vector<int> litStations (const juce::Image& picture)
{
    std::vector<int> lit;
    for (int station = 0; station < 8; ++station)
    {
        auto found = false;
        for (int y = 48; y < 96 && ! found; ++y)
            for (int x = 24 + 156 * station; x < 164 + 156 * station && ! found; ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                found = c.getRed() > 150 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue();
            }
        if (found)
            lit.push_back (station);
    }
    return lit;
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
    (scratch / "home").createDirectory();
    const char* const pages[] = { "Play", "Voice", "Source", "Filter", "Drive", "Effects", "Output", "Motion" };
    const auto run =
        runUnderXvfb ("for page in Play Voice Source Filter Drive Effects Output Motion; do "
                      "\"$1\" --page $page --no-art --notes 48,55,60 --out \"$2/$page.png\" || exit $?; done; "
                      "\"$1\" --library --width 1600 --scale 2 --no-art --out \"$2/scaled.png\"",
                      scratch.folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    std::vector<juce::Image> pictures;
    for (const auto* page : pages)
    {
        SCOPED_TRACE (page);
        auto picture = juce::ImageFileFormat::loadFrom (scratch / (juce::String (page) + ".png"));
        ASSERT_TRUE (picture.isValid());
        EXPECT_EQ (picture.getWidth(), 1280);
        EXPECT_EQ (picture.getHeight(), 860);
        EXPECT_GT (coloursIn (picture), 8);
        EXPECT_EQ (litStations (picture), std::vector<int> { (int) pictures.size() });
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

    const auto scaled = juce::ImageFileFormat::loadFrom (scratch / "scaled.png");
    EXPECT_EQ (scaled.getWidth(), 3200);
    EXPECT_EQ (scaled.getHeight(), 2150);
}

// The picture waits for the editor's opening (the light sweeping over the keys) by the editor's own frame time, so
// a busy machine, whose frames come late, gives the same picture as a quiet one. With one loop per core the window
// still opened in time on an 8-core machine; with eight per core, a picture taken at a fixed wall time caught the
// sweep half way in five runs of five.
TEST (SnapshotTool, APictureIsTheSameOnAQuietAndABusyMachine)
{
    if (! juce::File ("/usr/bin/xvfb-run").existsAsFile())
        GTEST_SKIP() << "xvfb-run is not installed";
    vesk::test::ScratchFolder scratch;
    (scratch / "home").createDirectory();
    const auto quiet = runUnderXvfb ("\"$1\" --page Play --out \"$2/quiet.png\"", scratch.folder);
    ASSERT_EQ (quiet.exitCode, 0) << quiet.output;
    {
        vesk::test::BusyLoops busy (8);
        const auto loaded = runUnderXvfb ("\"$1\" --page Play --out \"$2/busy.png\"", scratch.folder);
        ASSERT_EQ (loaded.exitCode, 0) << loaded.output;
    }
    const auto a = juce::ImageFileFormat::loadFrom (scratch / "quiet.png");
    const auto b = juce::ImageFileFormat::loadFrom (scratch / "busy.png");
    ASSERT_TRUE (a.isValid() && b.isValid());
    ASSERT_EQ (a.getFormat(), b.getFormat());
    ASSERT_EQ (a.getBounds(), b.getBounds());
    EXPECT_EQ (vesk::pictures::differenceBetween (b, a).pixels, 0) << vesk::pictures::differenceBetween (b, a);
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
