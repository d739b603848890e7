// The art generator as the build and a designer run it: the logo the program carries is the one it draws.
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace
{
juce::Image loadPng (const juce::File& file)
{
    juce::FileInputStream in (file);
    return in.openedOk() ? juce::PNGImageFormat().decodeImage (in) : juce::Image();
}
} // namespace

TEST (ArtGenTool, DrawsTheLogoTheProgramCarries)
{
    const juce::TemporaryFile drawn (".png");
    juce::ChildProcess process;
    ASSERT_TRUE (
        process.start (juce::StringArray { VESK_ARTGEN_TOOL, "--source", VESK_SOURCE_DIR "/tools/artgen/art.json",
                                           "--logo", drawn.getFile().getFullPathName() }));
    process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (60000));
    ASSERT_EQ (process.getExitCode(), 0u);

    const auto fresh = loadPng (drawn.getFile());
    const auto carried = loadPng (juce::File (VESK_SOURCE_DIR "/resources/tolmar_logo.png"));
    ASSERT_TRUE (fresh.isValid());
    ASSERT_TRUE (carried.isValid());
    ASSERT_EQ (fresh.getBounds(), carried.getBounds());
    EXPECT_EQ (fresh.getBounds(), juce::Rectangle<int> (0, 0, 394, 96));
    // A byte or two of slack for another maths library's rounding; a changed drawing differs by far more.
    int worst = 0;
    for (int y = 0; y < fresh.getHeight(); ++y)
        for (int x = 0; x < fresh.getWidth(); ++x)
        {
            const auto a = fresh.getPixelAt (x, y), b = carried.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
        }
    EXPECT_LE (worst, 2) << "resources/tolmar_logo.png is stale: run vesk-artgen --source tools/artgen/art.json "
                            "--logo resources/tolmar_logo.png";
}
