// A resampled picture kept in device pixels is blended back exactly as the framework resamples it in place.
#include "toolkit/KeptResample.h"

#include "toolkit/ToolkitTestSupport.h"

#include "support/WindowPaint.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace kept_resample_tests
{
using vesk::test::differingPixels;

// A picture with soft, partly transparent pixels, premultiplied as the framework keeps them.
juce::Image logoLike (int w, int h, unsigned seed)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    std::mt19937 random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = random();
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (c >> 24), (juce::uint8) (c >> 16), (juce::uint8) (c >> 8),
                                            (juce::uint8) ((x + y) % 5 == 0 ? 0 : c)));
        }
    return image;
}

juce::Image ground (juce::Image::PixelFormat format, int w, int h)
{
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0xff806050),
                                             (float) w, (float) h, false));
    g.fillAll();
    return image;
}

struct Paint
{
    float scale;
    juce::Point<int> offset; // the drawing's origin in the target, in device pixels
    std::function<void (juce::Graphics&)> prepare;
};

// Paints the picture the way a component does: a scale for the display, an origin, then the draw.
juce::Image paint (juce::Image::PixelFormat format, const Paint& p, const juce::Image& picture,
                   const juce::AffineTransform& placed, tessel2::KeptResample* kept)
{
    auto target = ground (format, 420, 200);
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::translation ((float) p.offset.x, (float) p.offset.y).scaled (p.scale));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    if (p.prepare)
        p.prepare (g);
    if (kept != nullptr)
        kept->draw (g, picture, placed);
    else
        g.drawImageTransformed (picture, placed);
    return target;
}

TEST (KeptResample, BlendsWhatTheFrameworkResamplesAndRendersOnce)
{
    const auto picture = logoLike (300, 80, 5);
    const auto placed = juce::AffineTransform::scale (0.2933f).translated (13.37f, 7.61f);
    const Paint paints[] = {
        { 1.0f, {}, {} },
        { 2.0f, {}, {} },
        { 2.0f,
          { 0, 0 },
          [] (juce::Graphics& g) {
              g.excludeClipRegion ({ 150, 80, 40, 40 });
          } },
        { 1.0f, { 3, 5 }, {} }, // an origin of whole device pixels
        { 2.0f,
          { 8, 2 },
          [] (juce::Graphics& g) {
              g.setOrigin ({ 4, 1 });
          } },
    };
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& p : paints)
        {
            SCOPED_TRACE ("format " + std::to_string ((int) format) + ", scale " + std::to_string (p.scale) +
                          ", offset " + std::to_string (p.offset.x));
            tessel2::KeptResample kept;
            const auto direct = paint (format, p, picture, placed, nullptr);
            for (int repaint = 0; repaint < 2; ++repaint)
            {
                EXPECT_EQ (differingPixels (paint (format, p, picture, placed, &kept), direct), 0);
                EXPECT_TRUE (kept.lastWasKept());
            }
            EXPECT_EQ (kept.renders(), 1);
        }
}

// In a real window the picture is drawn at whatever origin the peer's dirty rectangles give, through those
// rectangles, onto a kept image holding other pixels. Where a rectangle cuts through the picture the framework
// resamples each cut run from its own ends, some pixels a level apart from the whole drawing, so it draws those
// passes itself; wherever the clip holds the whole picture the kept pixels are blended. Either way the pixels are
// the framework's.
TEST (KeptResample, DrawsTheFrameworksPixelsInEveryWindow)
{
    const auto picture = logoLike (300, 80, 8);
    const auto placed = juce::AffineTransform::scale (0.2933f).translated (13.37f, 7.61f);
    const juce::Point<int> size (120, 40);
    tessel2::KeptResample kept;
    int keptPasses = 0, framework = 0;
    for (const auto& c : vesk::test::windowCases (size))
    {
        SCOPED_TRACE (c.name);
        const auto direct = vesk::test::paintInWindow (
            c, size, 4, [&] (juce::Graphics& g) { g.drawImageTransformed (picture, placed); });
        const auto ours =
            vesk::test::paintInWindow (c, size, 4, [&] (juce::Graphics& g) { kept.draw (g, picture, placed); });
        EXPECT_EQ (differingPixels (ours, direct), 0);
        if (c.name.startsWith ("whole") || c.name.startsWith ("repainted alone"))
        {
            EXPECT_TRUE (kept.lastWasKept());
        }
        if (c.name.startsWith ("cut by"))
        {
            EXPECT_FALSE (kept.lastWasKept());
        }
        (kept.lastWasKept() ? keptPasses : framework) += 1;
    }
    EXPECT_GT (keptPasses, 0);
    EXPECT_GT (framework, 0);
}

TEST (KeptResample, RendersAgainForANewPlaceOrPictureAndLeavesOtherCasesToTheFramework)
{
    const auto picture = logoLike (300, 80, 6);
    const auto placed = juce::AffineTransform::scale (0.41f).translated (20.25f, 9.5f);
    tessel2::KeptResample kept;
    const Paint plain { 2.0f, {}, {} };
    paint (juce::Image::ARGB, plain, picture, placed, &kept);
    const auto moved = placed.translated (0.5f, 0.0f);
    EXPECT_EQ (differingPixels (paint (juce::Image::ARGB, plain, picture, moved, &kept),
                                paint (juce::Image::ARGB, plain, picture, moved, nullptr)),
               0);
    const auto other = logoLike (300, 80, 7);
    EXPECT_EQ (differingPixels (paint (juce::Image::ARGB, plain, other, moved, &kept),
                                paint (juce::Image::ARGB, plain, other, moved, nullptr)),
               0);
    EXPECT_EQ (kept.renders(), 3);

    // Half opacity, a round clip, a display scale of 1.5 and a place far from the origin are drawn directly.
    const Paint directly[] = {
        { 2.0f, {}, [] (juce::Graphics& g) { g.setOpacity (0.5f); } },
        { 2.0f,
          {},
          [] (juce::Graphics& g)
          {
              g.reduceClipRegion (
                  []
                  {
                      juce::Path p;
                      p.addEllipse (0, 0, 120, 60);
                      return p;
                  }());
          } },
        { 1.5f, {}, {} },
        { 1.0f, { 3000, 0 }, {} },
    };
    for (const auto& p : directly)
    {
        EXPECT_EQ (differingPixels (paint (juce::Image::ARGB, p, picture, placed, &kept),
                                    paint (juce::Image::ARGB, p, picture, placed, nullptr)),
                   0);
        EXPECT_FALSE (kept.lastWasKept());
    }
}
} // namespace kept_resample_tests
