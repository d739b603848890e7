// A picture drawn row by row lands exactly where, and exactly as, the framework's own drawing puts it.
#include "toolkit/ImageBlit.h"
#include "toolkit/RowBlend.h"

#include "toolkit/ToolkitTestSupport.h"

#include "support/WindowPaint.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace image_blit_tests
{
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

using vesk::test::differingPixels;

struct Case
{
    const char* name;
    float scale;                                   // the target's device scale
    juce::AffineTransform picture;                 // how the picture is placed, in the target's logical pixels
    std::function<void (juce::Graphics&)> prepare; // clip, opacity, quality
    bool rowWise;                                  // drawn by rows, rather than handed to the framework
};

TEST (ImageBlit, DrawsWhatTheFrameworkDrawsAndTakesRowsOnlyWhereThatIsExact)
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
              g.excludeClipRegion ({ 20, 18, 31, 9 });
              g.excludeClipRegion ({ 2, 60, 9, 40 });
          },
          true },
        { "clipped to a rectangle", 1.0f, juce::AffineTransform::translation (3.0f, 2.0f),
          [] (juce::Graphics& g) { g.reduceClipRegion (10, 12, 50, 33); }, true },
        { "round clip: partly covered pixels at its edge", 1.0f, juce::AffineTransform::translation (3.0f, 2.0f),
          [] (juce::Graphics& g)
          {
              juce::Path p;
              p.addEllipse (5.5f, 4.5f, 60.0f, 50.0f);
              g.reduceClipRegion (p);
          },
          true },
        { "round clip at scale 2", 2.0f, juce::AffineTransform::scale (0.5f).translated (4.0f, 4.0f),
          [] (juce::Graphics& g)
          {
              juce::Path p;
              p.addRoundedRectangle (6.3f, 5.1f, 50.0f, 40.0f, 9.0f);
              g.reduceClipRegion (p);
          },
          true },
        { "half opacity", 1.0f, juce::AffineTransform::translation (3.0f, 2.0f),
          [] (juce::Graphics& g) { g.setOpacity (0.5f); }, true },
        { "opacity just under full", 1.0f, juce::AffineTransform::translation (3.0f, 2.0f),
          [] (juce::Graphics& g) { g.setOpacity (253.5f / 255.0f); }, true },
        { "half a pixel off", 1.0f, juce::AffineTransform::translation (7.5f, 5.0f), nothing, false },
        { "scaled", 1.0f, juce::AffineTransform::scale (1.5f), nothing, false },
    };
    for (const auto pictureFormat : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto targetFormat : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.name) +
                              (pictureFormat == juce::Image::ARGB ? ", ARGB picture" : ", RGB picture") +
                              (targetFormat == juce::Image::ARGB ? ", ARGB target" : ", RGB target"));
                const auto picture = noise (pictureFormat, (int) (80 * c.scale), (int) (70 * c.scale), 3);
                const auto background = noise (targetFormat, (int) (120 * c.scale), (int) (100 * c.scale), 9);
                auto draw = [&] (bool rows)
                {
                    auto target = background.createCopy();
                    juce::Graphics g (target);
                    g.addTransform (juce::AffineTransform::scale (c.scale));
                    c.prepare (g);
                    if (rows)
                        tessel2::drawImage (g, picture, c.picture);
                    else
                        g.drawImageTransformed (picture, c.picture);
                    return target;
                };
                const auto framework = draw (false);
                const auto ours = draw (true);
                EXPECT_EQ (tessel2::lastImageDrawWasRowWise(), c.rowWise);
                EXPECT_EQ (differingPixels (framework, ours), 0);
                EXPECT_GT (differingPixels (framework, background), 0); // the case drew something
            }
}

// What the caller will paint over may be left out: inside it the target keeps what it had, everywhere else the
// pixels are the framework's. Through a clip that is not a list of rectangles, nothing is left out.
TEST (ImageBlit, LeavesOutOnlyWholeDevicePixelsInsideWhatWillBeCovered)
{
    const juce::RectangleList<int> covered = []
    {
        juce::RectangleList<int> list;
        list.addWithoutMerging ({ 10, 8, 20, 6 });
        list.addWithoutMerging ({ 14, 14, 30, 9 });  // touching the first
        list.addWithoutMerging ({ 25, 18, 10, 20 }); // overlapping the second
        list.addWithoutMerging ({ -5, 40, 20, 5 });  // partly off the picture
        return list;
    }();
    for (const int scale : { 1, 2 })
        for (const bool roundClip : { false, true })
        {
            SCOPED_TRACE ("scale " + std::to_string (scale) + (roundClip ? ", round clip" : ", hole in the clip"));
            const auto picture = noise (juce::Image::RGB, 80 * scale, 70 * scale, 3);
            const auto background = noise (juce::Image::ARGB, 120 * scale, 100 * scale, 9);
            auto draw = [&] (bool rows)
            {
                auto target = background.createCopy();
                juce::Graphics g (target);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                if (roundClip)
                {
                    juce::Path p;
                    p.addEllipse (3.5f, 2.5f, 70.0f, 60.0f);
                    g.reduceClipRegion (p);
                }
                else
                    g.excludeClipRegion ({ 40, 5, 7, 50 });
                const auto placed = juce::AffineTransform::scale (1.0f / (float) scale).translated (2.0f, 3.0f);
                if (rows)
                    tessel2::drawImage (g, picture, placed, covered);
                else
                    g.drawImageTransformed (picture, placed);
                return target;
            };
            const auto framework = draw (false);
            const auto ours = draw (true);
            int wrong = 0, keptUnder = 0;
            for (int y = 0; y < framework.getHeight(); ++y)
                for (int x = 0; x < framework.getWidth(); ++x)
                {
                    const bool under = ! roundClip && covered.containsPoint ({ x / scale, y / scale });
                    const auto expected = under ? background.getPixelAt (x, y) : framework.getPixelAt (x, y);
                    wrong += ours.getPixelAt (x, y) != expected ? 1 : 0;
                    keptUnder += under && framework.getPixelAt (x, y) != background.getPixelAt (x, y) ? 1 : 0;
                }
            EXPECT_EQ (wrong, 0);
            if (! roundClip)
            {
                EXPECT_GT (keptUnder, 500 * scale * scale); // the case left something out
            }
        }
}

// In a real window the picture lands at whatever origin the peer's dirty rectangles give, through those rectangles,
// on a kept image that is larger than them and holds other pixels: rows drawn there are still the framework's, and
// what is left out for a cover is exactly the device pixels under the cover, wherever the window puts them.
TEST (ImageBlit, DrawsAndLeavesOutWhatTheFrameworkWouldInEveryWindow)
{
    const juce::Point<int> size (90, 70);
    const juce::Rectangle<int> covered (12, 9, 30, 17);
    for (const auto pictureFormat : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto& c : vesk::test::windowCases (size))
        {
            SCOPED_TRACE (c.name + (pictureFormat == juce::Image::ARGB ? ", ARGB picture" : ", RGB picture"));
            const auto picture = noise (pictureFormat, (int) (80 * c.scale), (int) (60 * c.scale), 3);
            const auto placed = juce::AffineTransform::scale (1.0f / c.scale).translated (4.0f, 3.0f);
            const auto untouched = vesk::test::paintInWindow (c, size, 9, [] (juce::Graphics&) {});
            const auto framework = vesk::test::paintInWindow (
                c, size, 9, [&] (juce::Graphics& g) { g.drawImageTransformed (picture, placed); });
            const auto rows = vesk::test::paintInWindow (
                c, size, 9, [&] (juce::Graphics& g) { tessel2::drawImage (g, picture, placed); });
            EXPECT_TRUE (tessel2::lastImageDrawWasRowWise());
            EXPECT_EQ (differingPixels (rows, framework), 0);
            EXPECT_GT (differingPixels (framework, untouched), 0); // the case drew something

            const auto leftOut = vesk::test::paintInWindow (
                c, size, 9,
                [&] (juce::Graphics& g)
                { tessel2::drawImage (g, picture, placed, juce::RectangleList<int> (covered)); });
            // Where the cover lands on the kept image.
            const auto origin = vesk::test::deviceRegion (c.dirty, c.scale).getBounds().getPosition();
            const auto under = ((covered + c.at).toFloat() * c.scale).getSmallestIntegerContainer() - origin;
            int wrong = 0, keptUnder = 0;
            for (int y = 0; y < leftOut.getHeight(); ++y)
                for (int x = 0; x < leftOut.getWidth(); ++x)
                {
                    const bool inside = under.contains (x, y);
                    const auto expected = inside ? untouched.getPixelAt (x, y) : framework.getPixelAt (x, y);
                    wrong += leftOut.getPixelAt (x, y) != expected ? 1 : 0;
                    keptUnder += inside && framework.getPixelAt (x, y) != untouched.getPixelAt (x, y) ? 1 : 0;
                }
            EXPECT_EQ (wrong, 0);
            if (c.name.startsWith ("repainted alone"))
            {
                EXPECT_GT (keptUnder, 0); // the case left something out
            }
        }
}

// The row blends take shortcuts for runs of opaque and of clear pixels and work four or eight pixels at a time with
// each instruction set the processor has; with every one, every alpha, every start within a group of eight and every
// length of a row's tail must still give the framework's pixel. Source pixels need not be premultiplied: the blend is
// arithmetic, and stray values must match too.
juce::PixelARGB pixel (juce::uint32 argb)
{
    juce::PixelARGB p;
    p.setARGB ((juce::uint8) (argb >> 24), (juce::uint8) (argb >> 16), (juce::uint8) (argb >> 8), (juce::uint8) argb);
    return p;
}

TEST (ImageBlit, RowBlendsEqualTheFrameworksPixelBlend)
{
    std::mt19937 random (17);
    constexpr int length = 4096;
    std::vector<juce::PixelARGB> src (length), under (length);
    std::vector<juce::PixelRGB> rgb (length);
    for (int i = 0; i < length; ++i)
    {
        const auto alpha = (juce::uint32) (i % 256);
        auto colour = (juce::uint32) random();
        const auto run = (i / 8) % 4; // runs of opaque, clear, premultiplied and arbitrary pixels
        if (run == 0)
            colour |= 0xff000000u;
        else if (run == 1)
            colour = 0;
        else if (run == 2)
        {
            auto p = pixel ((alpha << 24) | (colour & 0xffffffu));
            p.premultiply();
            colour = p.getNativeARGB();
        }
        src[(size_t) i] = pixel (colour);
        under[(size_t) i] = pixel ((juce::uint32) random());
        rgb[(size_t) i].set (pixel ((juce::uint32) random()));
    }
    using tessel2::detail::RowKernel;
    for (const auto kernel : { RowKernel::portable, RowKernel::sse2, RowKernel::avx2 })
    {
        if (! tessel2::detail::canRun (kernel))
            continue;
        for (int start = 0; start < 8; ++start)
            for (const int width : { 0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 15, 16, 17, 19, 64, 67, length - 8 })
            {
                SCOPED_TRACE ("kernel " + std::to_string ((int) kernel) + ", start " + std::to_string (start) +
                              ", width " + std::to_string (width));
                auto expected = under, blended = under, copied = under, copiedExpected = under;
                for (int x = start; x < start + width; ++x)
                {
                    expected[(size_t) x].blend (src[(size_t) x]);
                    copiedExpected[(size_t) x].blend (rgb[(size_t) x]);
                }
                tessel2::detail::blendRow (kernel, blended.data() + start, src.data() + start, width);
                tessel2::detail::blendRow (kernel, copied.data() + start, rgb.data() + start, width);
                int wrong = 0, wrongCopy = 0;
                for (int x = 0; x < length; ++x)
                {
                    wrong += expected[(size_t) x].getNativeARGB() != blended[(size_t) x].getNativeARGB() ? 1 : 0;
                    wrongCopy +=
                        copiedExpected[(size_t) x].getNativeARGB() != copied[(size_t) x].getNativeARGB() ? 1 : 0;
                }
                EXPECT_EQ (wrong, 0);
                EXPECT_EQ (wrongCopy, 0);
            }
    }
    // The plain entry takes the widest kernel the processor runs.
    EXPECT_TRUE (tessel2::detail::canRun (tessel2::detail::widestRowKernel()));
}
} // namespace image_blit_tests
