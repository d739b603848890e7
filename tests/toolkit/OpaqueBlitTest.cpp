// An opaque picture copied row by row lands exactly where, and exactly as, the framework's own drawing puts it.
#include "toolkit/OpaqueBlit.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace opaque_blit_tests
{
// Seeded random pixels, so every draw of a case sees the same picture. RGB pixels are opaque; ARGB
// alpha is c|1, an odd value of at least 1.
juce::Image noise (juce::Image::PixelFormat format, int w, int h, unsigned seed)
{
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    std::mt19937 random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = random();
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (c >> 24), (juce::uint8) (c >> 16), (juce::uint8) (c >> 8),
                                            (juce::uint8) (format == juce::Image::RGB ? 0xff : (c | 1))));
        }
    return image;
}

// Compares over a's size, so b must be at least as large. Colours are compared as whole ARGB
// words.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;
    return n;
}

// One drawing situation, and whether drawOpaqueImage is expected to take its row-copy path there.
struct Case
{
    const char* name;
    float scale;                                   // the target's device scale
    juce::AffineTransform picture;                 // how the picture is placed, in the target's logical pixels
    std::function<void (juce::Graphics&)> prepare; // clip, opacity, quality
    bool copies;                                   // rows copied, rather than drawn by the framework
};

// Each case draws the same picture onto copies of one background, once through the framework and
// once through drawOpaqueImage. The pixels must match exactly and the copy decision must equal
// copies, on both ARGB and RGB targets. The cases expect 7.1 to be copied and 7.5 to be left to
// the framework.
TEST (OpaqueBlit, DrawsWhatTheFrameworkDrawsAndCopiesOnlyWhereThatIsExact)
{
    const auto nothing = [] (juce::Graphics&) {};
    const Case cases[] = {
        { "scale 1, whole", 1.0f, juce::AffineTransform::translation (7.0f, 5.0f), nothing, true },
        { "scale 2, device picture", 2.0f, juce::AffineTransform::scale (0.5f).translated (11.0f, 3.0f), nothing,
          true },
        { "off the target's edge", 1.0f, juce::AffineTransform::translation (-13.0f, 90.0f), nothing, true },
        { "near a whole pixel", 1.0f, juce::AffineTransform::translation (7.1f, 5.0f), nothing, true },
        { "a hole cut in the clip", 2.0f, juce::AffineTransform::scale (0.5f).translated (4.0f, 4.0f),
          [] (juce::Graphics& g)
          {
              // Two holes split the clip into several rectangles, so copied rows must follow a
              // region rather than one rectangle.
              g.excludeClipRegion ({ 20, 18, 31, 9 });
              g.excludeClipRegion ({ 2, 60, 9, 40 });
          },
          true },
        { "clipped to a rectangle", 1.0f, juce::AffineTransform::translation (3.0f, 2.0f),
          [] (juce::Graphics& g) { g.reduceClipRegion (10, 12, 50, 33); }, true },
        { "half a pixel off", 1.0f, juce::AffineTransform::translation (7.5f, 5.0f), nothing, false },
        { "scaled", 1.0f, juce::AffineTransform::scale (1.5f), nothing, false },
        { "round clip", 1.0f, juce::AffineTransform::translation (3.0f, 2.0f),
          [] (juce::Graphics& g)
          {
              // The ellipse's fractional edges leave partly covered pixels, which the case expects
              // the framework to draw.
              juce::Path p;
              p.addEllipse (5.5f, 4.5f, 60.0f, 50.0f);
              g.reduceClipRegion (p);
          },
          false },
        { "half opacity", 1.0f, juce::AffineTransform::translation (3.0f, 2.0f),
          [] (juce::Graphics& g) { g.setOpacity (0.5f); }, false },
    };
    for (const auto targetFormat : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) +
                          (targetFormat == juce::Image::ARGB ? ", ARGB target" : ", RGB target"));
            // The picture is 80x70 logical pixels times the scale. At scale 2 it is 160x140, and
            // scale(0.5) then maps one picture pixel onto one device pixel.
            const auto picture = noise (juce::Image::RGB, (int) (80 * c.scale), (int) (70 * c.scale), 3);
            const auto background = noise (targetFormat, (int) (120 * c.scale), (int) (100 * c.scale), 9);
            auto draw = [&] (bool fast)
            {
                // A fresh copy for each draw, so both results start from identical pixels.
                auto target = background.createCopy();
                juce::Graphics g (target);
                // The scale comes before prepare, so clip rectangles in the cases are in logical
                // units.
                g.addTransform (juce::AffineTransform::scale (c.scale));
                c.prepare (g);
                if (fast)
                    tessel2::drawOpaqueImage (g, picture, c.picture);
                else
                    g.drawImageTransformed (picture, c.picture);
                return target;
            };
            const auto framework = draw (false);
            const auto copied = draw (true);
            // This reports the most recent drawOpaqueImage call, which is the second draw.
            EXPECT_EQ (tessel2::lastOpaqueDrawWasCopied(), c.copies);
            EXPECT_EQ (differingPixels (framework, copied), 0);
            // Guards against a case drawing nothing, which would make the match trivial. For
            // example, translation (-13, 90) still covers rows 90 to 99 of the 100-row target.
            EXPECT_GT (differingPixels (framework, background), 0); // the case drew something
        }
}

// Pixels with alpha below full need blending, so drawOpaqueImage must hand this picture to the
// framework.
TEST (OpaqueBlit, APictureWithAlphaIsLeftToTheFramework)
{
    const auto picture = noise (juce::Image::ARGB, 40, 40, 5);
    auto target = noise (juce::Image::ARGB, 60, 60, 6);
    auto expected = target.createCopy();
    {
        juce::Graphics g (expected);
        g.drawImageTransformed (picture, juce::AffineTransform::translation (4.0f, 4.0f));
    }
    juce::Graphics g (target);
    tessel2::drawOpaqueImage (g, picture, juce::AffineTransform::translation (4.0f, 4.0f));
    EXPECT_FALSE (tessel2::lastOpaqueDrawWasCopied());
    EXPECT_EQ (differingPixels (expected, target), 0);
}
} // namespace opaque_blit_tests
