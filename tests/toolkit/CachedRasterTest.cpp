// A kept clip and kept strokes draw, paint after paint, exactly what the framework's own clip and stroke draw, and
// are reused only while the path, the stroke, the transform and the clip they stand for are the same.
#include "toolkit/CachedRaster.h"
#include "toolkit/RowBlend.h"

#include "toolkit/ToolkitTestSupport.h"

#include "support/WindowPaint.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace cached_raster_tests
{
using vesk::test::differingPixels;

// A picture 120 logical pixels square at `scale`, over a pattern, so that every blend has something under it.
juce::Image drawn (float scale, const std::function<void (juce::Graphics&)>& prepare,
                   const std::function<void (juce::Graphics&)>& paint)
{
    const auto size = (int) std::ceil (120.0f * scale);
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    for (int y = 0; y < size; y += 3)
        for (int x = 0; x < size; x += 5)
            image.setPixelAt (x, y, juce::Colour (0x80204060u + (juce::uint32) (x * 7 + y)));
    juce::Graphics g (image);
    prepare (g);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// A wavy curve from edge to edge and beyond the circle, as a response curve runs; `shift` moves it.
juce::Path curve (float shift)
{
    juce::Path path;
    for (int i = 0; i <= 60; ++i)
    {
        const auto x = -4.0f + 2.1f * (float) i;
        const auto y = 60.0f + shift + 40.0f * std::sin (0.21f * (float) i + shift) * std::exp (-0.02f * (float) i);
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    return path;
}

struct Scene
{
    float shift = 0.0f;
    float thickness = 3.0f;
    juce::Rectangle<float> circle { 10.0f, 8.0f, 100.0f, 100.0f };
    bool gradient = false;
    bool narrowInside = false; // narrows the clip further after the circle, before the strokes
};

// The scene as the framework draws it, and through the kept clip and strokes.
void plain (juce::Graphics& g, const Scene& scene)
{
    juce::Path circle;
    circle.addEllipse (scene.circle);
    g.saveState();
    g.reduceClipRegion (circle);
    if (scene.narrowInside)
        g.excludeClipRegion ({ 40, 40, 20, 30 });
    g.setColour (juce::Colour (0x38ff8020));
    if (scene.gradient)
        g.setGradientFill (
            juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 120.0f, 0.0f, false));
    g.strokePath (curve (scene.shift),
                  juce::PathStrokeType (scene.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xf0fff0e0));
    g.strokePath (curve (scene.shift), juce::PathStrokeType (1.0f));
    g.restoreState();
    g.setColour (juce::Colours::white);
    g.strokePath (curve (scene.shift), juce::PathStrokeType (1.0f));
}

struct Kept
{
    tessel2::CachedPathClip clip;
    tessel2::CachedPathStroke glow, core, outside;

    void paint (juce::Graphics& g, const Scene& scene)
    {
        juce::Path circle;
        circle.addEllipse (scene.circle);
        g.saveState();
        clip.reduce (g, circle);
        if (scene.narrowInside)
            g.excludeClipRegion ({ 40, 40, 20, 30 });
        g.setColour (juce::Colour (0x38ff8020));
        if (scene.gradient)
            g.setGradientFill (
                juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 120.0f, 0.0f, false));
        glow.stroke (
            g, curve (scene.shift),
            juce::PathStrokeType (scene.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), &clip);
        g.setColour (juce::Colour (0xf0fff0e0));
        core.stroke (g, curve (scene.shift), juce::PathStrokeType (1.0f), &clip);
        g.restoreState();
        g.setColour (juce::Colours::white);
        outside.stroke (g, curve (scene.shift), juce::PathStrokeType (1.0f), &clip);
    }
};

TEST (CachedRaster, DrawsWhatTheFrameworkDrawsPaintAfterPaint)
{
    const auto nothing = [] (juce::Graphics&) {};
    const auto partly = [] (juce::Graphics& g) { g.reduceClipRegion (30, 0, 200, 170); };
    // Rows from 37: the bands of rows a stroke is rasterised in start off the picture's own multiples.
    const auto lower = [] (juce::Graphics& g) { g.reduceClipRegion (5, 37, 220, 190); };
    struct Step
    {
        const char* name;
        float scale;
        std::function<void (juce::Graphics&)> prepare;
        Scene scene;
        bool clipReused, glowReused;
    };
    const Scene moved { 3.5f };
    const Scene thicker { 3.5f, 5.0f };
    Scene elsewhere = thicker;
    elsewhere.circle = elsewhere.circle.translated (1.0f, 0.0f);
    Scene narrowed = elsewhere;
    narrowed.narrowInside = true;
    Scene gradient = elsewhere;
    gradient.gradient = true;
    const Step steps[] = {
        { "first paint", 1.0f, nothing, {}, false, false },
        { "the same again", 1.0f, nothing, {}, true, true },
        { "the curve moved", 1.0f, nothing, moved, true, false },
        { "a thicker stroke", 1.0f, nothing, thicker, true, false },
        { "unchanged again", 1.0f, nothing, thicker, true, true },
        { "another scale", 2.0f, nothing, thicker, false, false },
        { "unchanged at that scale", 2.0f, nothing, thicker, true, true },
        { "a partial repaint", 2.0f, partly, thicker, false, false },
        { "the same partial repaint", 2.0f, partly, thicker, true, true },
        { "a repaint from row 37", 2.0f, lower, thicker, false, false },
        { "the same again from row 37", 2.0f, lower, thicker, true, true },
        { "the whole again", 2.0f, nothing, thicker, false, false },
        { "the circle moved", 2.0f, nothing, elsewhere, false, false },
        { "the clip narrowed after the circle", 2.0f, nothing, narrowed, true, false },
        { "narrowed again: a clip of its own each paint", 2.0f, nothing, narrowed, true, false },
        { "not narrowed: the kept circle is whole", 2.0f, nothing, elsewhere, true, false },
        { "a gradient is left to the framework", 2.0f, nothing, gradient, true, false },
        { "a scale between", 1.5f, nothing, elsewhere, false, false },
    };
    Kept kept;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto expected = drawn (step.scale, step.prepare, [&] (juce::Graphics& g) { plain (g, step.scene); });
        const auto actual = drawn (step.scale, step.prepare, [&] (juce::Graphics& g) { kept.paint (g, step.scene); });
        EXPECT_EQ (differingPixels (actual, expected), 0);
        EXPECT_EQ (kept.clip.lastWasReused(), step.clipReused);
        EXPECT_EQ (kept.glow.lastWasReused(), step.glowReused);
    }
}

// In a real window the view is painted at whatever origin the peer's dirty rectangles give, through them, onto
// ARGB or RGB kept images holding other pixels, each pass twice (the second reusing what the first kept): the kept
// clip and strokes still draw the framework's pixels.
TEST (CachedRaster, DrawsWhatTheFrameworkDrawsInEveryWindow)
{
    const juce::Point<int> size (120, 120);
    Kept kept;
    for (const auto& c : vesk::test::windowCases (size))
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE (c.name + ", pass " + juce::String (pass));
            const Scene scene { 1.5f, 4.0f };
            const auto expected = vesk::test::paintInWindow (c, size, 6, [&] (juce::Graphics& g) { plain (g, scene); });
            const auto actual =
                vesk::test::paintInWindow (c, size, 6, [&] (juce::Graphics& g) { kept.paint (g, scene); });
            EXPECT_EQ (differingPixels (actual, expected), 0);
        }
}

// The vectorised blend of a row of levels gives, with every kernel the machine runs, pixel for pixel, the
// framework's blend of a colour at each factor, at every level, over starts and tails of every alignment, and leaves
// a pixel at level 0 as it was.
TEST (CachedRaster, BlendsLevelsAsTheFrameworkBlendsEachPixel)
{
    const juce::uint32 colours[] = { 0x38ff8020u, 0xf0fff0e0u, 0xffffffffu, 0x00000000u, 0x8c404040u, 0x01010101u };
    constexpr int width = 256 + 7;
    std::vector<juce::uint8> levels (width);
    std::vector<juce::PixelARGB> under (width), expected (width), actual (width);
    juce::Random random (29);
    for (int i = 0; i < width; ++i)
    {
        // Every level, then levels at random; under them premultiplied pixels of every kind, opaque and clear too.
        levels[(size_t) i] = (juce::uint8) (i < 256 ? i : random.nextInt (256));
        const auto alpha = (juce::uint8) (i % 5 == 0 ? 255 : i % 7 == 0 ? 0 : random.nextInt (256));
        under[(size_t) i] = juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                          (juce::uint8) random.nextInt (256), alpha)
                                .getPixelARGB();
    }
    using tessel2::detail::RowKernel;
    for (const auto kernel : { RowKernel::portable, RowKernel::sse2, RowKernel::avx2 })
        for (const auto argb : colours)
        {
            if (! tessel2::detail::canRun (kernel))
                continue;
            const auto colour = juce::Colour (argb).getPixelARGB();
            for (const auto start : { 0, 1, 2, 3, 5, 7 })
                for (const auto count : { 0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 17, 250, width - start })
                {
                    SCOPED_TRACE (juce::String ((int) kernel) + ": " + juce::String::toHexString ((int) argb) +
                                  " from " + juce::String (start) + ", " + juce::String (count));
                    expected = under;
                    actual = under;
                    for (int i = start; i < start + count; ++i)
                        if (levels[(size_t) i] != 0)
                            expected[(size_t) i].blend (colour, (juce::uint32) levels[(size_t) i] + 1);
                    tessel2::detail::blendLevels (kernel, actual.data() + start, levels.data() + start, count, colour);
                    int differing = 0;
                    for (int i = 0; i < width; ++i)
                        differing += actual[(size_t) i].getNativeARGB() != expected[(size_t) i].getNativeARGB() ? 1 : 0;
                    EXPECT_EQ (differing, 0);
                }
        }
}

// Strokes rasterised row by row under a kept clip draw the framework's pixels for any path: random walks with sharp
// turns, loops, vertical and horizontal runs and stretches outside the clip, with every joint and end, at scales on
// and between whole pixels, under circles between pixels.
TEST (CachedRaster, StrokesUnderAKeptClipDrawWhatTheFrameworkDraws)
{
    juce::Random random (5);
    const juce::PathStrokeType::JointStyle joints[] = { juce::PathStrokeType::curved, juce::PathStrokeType::mitered,
                                                        juce::PathStrokeType::beveled };
    const juce::PathStrokeType::EndCapStyle ends[] = { juce::PathStrokeType::rounded, juce::PathStrokeType::butt,
                                                       juce::PathStrokeType::square };
    int rowWise = 0;
    for (int trial = 0; trial < 24; ++trial)
    {
        SCOPED_TRACE (trial);
        juce::Path path;
        auto at = juce::Point<float> (random.nextFloat() * 120.0f, random.nextFloat() * 120.0f);
        path.startNewSubPath (at);
        const auto steps = 3 + random.nextInt (60);
        for (int i = 0; i < steps; ++i)
        {
            const auto kind = random.nextInt (4);
            const auto length = 0.3f + random.nextFloat() * (kind == 0 ? 40.0f : 6.0f);
            const auto angle = random.nextFloat() * juce::MathConstants<float>::twoPi;
            at += kind == 1   ? juce::Point<float> (length, 0.0f)
                  : kind == 2 ? juce::Point<float> (0.0f, -length)
                              : juce::Point<float> (length * std::cos (angle), length * std::sin (angle));
            path.lineTo (at);
        }
        const juce::PathStrokeType type (0.4f + random.nextFloat() * 9.0f, joints[trial % 3], ends[(trial / 3) % 3]);
        const auto scale = std::array<float, 4> { 1.0f, 2.0f, 1.5f, 1.25f }[(size_t) (trial % 4)];
        juce::Path circle;
        circle.addEllipse (5.0f + random.nextFloat() * 10.0f, 3.3f + random.nextFloat() * 10.0f, 90.0f, 96.5f);
        const auto colour = juce::Colour ((juce::uint32) random.nextInt64() | 0x10000000u);

        const auto expected = drawn (
            scale, [] (juce::Graphics&) {},
            [&] (juce::Graphics& g)
            {
                g.reduceClipRegion (circle);
                g.setColour (colour);
                g.strokePath (path, type);
            });
        tessel2::CachedPathClip clip;
        tessel2::CachedPathStroke stroke;
        const auto actual = drawn (
            scale, [] (juce::Graphics&) {},
            [&] (juce::Graphics& g)
            {
                clip.reduce (g, circle);
                g.setColour (colour);
                stroke.stroke (g, path, type, &clip);
            });
        EXPECT_EQ (differingPixels (actual, expected), 0);
        rowWise += stroke.lastWasRowWise() ? 1 : 0;
    }
    EXPECT_EQ (rowWise, 24);
}
} // namespace cached_raster_tests
