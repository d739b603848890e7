// A polyline's round strokes rasterised from each pixel's distance to the line: the coverage they promise pixel
// for pixel, under rectangle and kept round clips, layer over layer; close to what the framework's own stroke
// covers; and the framework's stroke wherever they cannot be drawn here.
#include "toolkit/RoundPolyline.h"
#include "toolkit/CachedRaster.h"
#include "toolkit/EdgeRows.h"

#include "toolkit/ImageBlit.h"
#include "toolkit/ToolkitTestSupport.h"

#include "support/WindowPaint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace round_polyline_tests
{
using tessel2::RoundPolyline;
using vesk::test::differingPixels;
using Points = std::vector<juce::Point<float>>;
using Layers = std::vector<RoundPolyline::Layer>;

constexpr int logicalSize = 120;

// Lines a graph draws and the shapes that test a stroke: a gentle wave, tall narrow peaks, sharp zigzags, a line
// that leaves the picture, one segment, a point.
struct Line
{
    const char* name;
    Points points;
};

std::vector<Line> lines()
{
    Points wave, peaks, zigzag, beyond;
    for (int i = 0; i <= 60; ++i)
    {
        const auto x = -4.0f + 2.1f * (float) i;
        wave.emplace_back (x, 60.0f + 30.0f * std::sin (0.21f * (float) i));
        const auto peak = std::exp (-0.5f * std::pow (((float) i - 20.0f) / 1.2f, 2.0f)) +
                          0.7f * std::exp (-0.5f * std::pow (((float) i - 41.0f) / 0.6f, 2.0f));
        peaks.emplace_back (x, 100.0f - 85.0f * peak);
        beyond.emplace_back (3.0f * x - 60.0f, 60.0f + 90.0f * std::cos (0.3f * (float) i));
    }
    for (int i = 0; i <= 12; ++i)
        zigzag.emplace_back (10.0f + 8.0f * (float) i, (i % 2 == 0 ? 30.0f : 90.0f) + (float) i);
    return { { "a wave", wave },
             { "tall peaks", peaks },
             { "a zigzag", zigzag },
             { "beyond the picture", beyond },
             { "one segment", { { 20.3f, 30.7f }, { 97.1f, 81.4f } } },
             { "a point", { { 50.5f, 50.25f } } } };
}

// A ground with something under every blend.
juce::Image ground (float scale)
{
    const auto size = (int) std::ceil ((float) logicalSize * scale);
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    for (int y = 0; y < size; y += 3)
        for (int x = 0; x < size; x += 5)
            image.setPixelAt (x, y, juce::Colour (0x80204060u + (juce::uint32) (x * 7 + y)));
    return image;
}

enum class Clip
{
    whole,
    rectangles, // a partial repaint of two rectangles
    circle,     // a kept round clip
    both
};

// Two rectangles of device pixels, as a partial repaint clips.
juce::RectangleList<int> partialRepaint (float scale)
{
    juce::RectangleList<int> area;
    area.add (juce::Rectangle<int> (7, 11, 90, 50) * (int) std::ceil (scale));
    area.add (juce::Rectangle<int> (40, 75, 77, 30) * (int) std::ceil (scale));
    return area;
}

// Paints `draw` into `image` at `scale` under `clip`; `draw` gets the kept circle clip when there is one.
void paint (juce::Image& image, float scale, Clip clip,
            const std::function<void (juce::Graphics&, const tessel2::CachedPathClip*)>& draw)
{
    juce::Graphics g (image);
    if (clip == Clip::rectangles || clip == Clip::both)
        g.reduceClipRegion (partialRepaint (scale));
    g.addTransform (juce::AffineTransform::scale (scale));
    tessel2::CachedPathClip circle;
    if (clip == Clip::circle || clip == Clip::both)
    {
        juce::Path round;
        round.addEllipse (9.5f, 8.25f, 100.0f, 100.0f);
        circle.reduce (g, round);
    }
    draw (g, clip == Clip::circle || clip == Clip::both ? &circle : nullptr);
}

// What each pixel must be: its centre's distance to the nearest segment gives each layer's coverage, scaled by what
// the clip lets through, and the layers are blended over the ground in order as the framework blends a solid fill.
void reference (juce::Image& image, const juce::AffineTransform& t, const Points& points, const Layers& layers,
                const tessel2::detail::ClipRows& clip)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    std::vector<std::pair<juce::Point<float>, juce::Point<float>>> segments; // start and way, in device pixels
    for (size_t i = 0; i + 1 < std::max<size_t> (points.size(), 2); ++i)
    {
        const auto a = points[i].transformedBy (t);
        segments.emplace_back (a, points[std::min (i + 1, points.size() - 1)].transformedBy (t) - a);
    }
    for (int y = clip.bounds.getY(); y < clip.bounds.getBottom(); ++y)
        for (const auto* span = clip.spans.data() + clip.spanStarts[(size_t) (y - clip.bounds.getY())];
             span != clip.spans.data() + clip.spanStarts[(size_t) (y - clip.bounds.getY()) + 1]; ++span)
            for (int x = span->x; x < span->x + span->width; ++x)
            {
                if (! image.getBounds().contains (x, y))
                    continue;
                auto nearest = std::numeric_limits<float>::max();
                for (const auto& [a, d] : segments)
                {
                    const auto w = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - a;
                    const auto length2 = d.x * d.x + d.y * d.y;
                    const auto along =
                        std::clamp ((w.x * d.x + w.y * d.y) * (length2 > 0.0f ? 1.0f / length2 : 0.0f), 0.0f, 1.0f);
                    const auto e = w - d * along;
                    nearest = std::min (nearest, e.x * e.x + e.y * e.y);
                }
                auto* pixel = pixels.getPixelPointer (x, y);
                for (const auto& layer : layers)
                {
                    const auto half = 0.5f * layer.thickness * t.mat00;
                    const auto coverage =
                        std::clamp (half + 0.5f - std::sqrt (nearest), 0.0f, 1.0f) * std::min (1.0f, 2.0f * half);
                    const auto factor = (juce::uint32) std::max ((int) (coverage * (float) span->factor + 0.5f), 1);
                    if (image.getFormat() == juce::Image::RGB)
                        reinterpret_cast<juce::PixelRGB*> (pixel)->blend (layer.colour.getPixelARGB(), factor);
                    else
                        reinterpret_cast<juce::PixelARGB*> (pixel)->blend (layer.colour.getPixelARGB(), factor);
                }
            }
}

// The spans of the partial repaint's rectangles (or of the whole picture): every pixel inside whole.
tessel2::detail::ClipRows rectangleRows (Clip clip, float scale, juce::Rectangle<int> picture)
{
    auto region = clip == Clip::rectangles ? partialRepaint (scale) : juce::RectangleList<int> (picture);
    tessel2::detail::ClipRows rows;
    rows.bounds = picture;
    rows.spanStarts.push_back (0);
    for (int y = 0; y < picture.getHeight(); ++y)
    {
        for (int x = 0; x < picture.getWidth(); ++x)
            if (region.containsPoint (juce::Point<int> (x, y)))
                rows.spans.push_back ({ x, 1, 256 });
        rows.spanStarts.push_back ((int) rows.spans.size());
    }
    return rows;
}

const Layers glowAndLine { { 5.0f, juce::Colour (0x38ff8020) }, { 1.6f, juce::Colour (0xf0fff0e0) } };

// With every kernel the machine runs, the same pixels the reference gives.
TEST (RoundPolyline, CoversWhatEachPixelsDistanceSaysUnderEveryClip)
{
    using tessel2::detail::RowKernel;
    std::vector<RowKernel> kernels;
    for (const auto kernel : { RowKernel::portable, RowKernel::sse2, RowKernel::avx2 })
        if (tessel2::detail::canRun (kernel))
            kernels.push_back (kernel);
    const Layers layerSets[] = { glowAndLine,
                                 { { 1.0f, juce::Colour (0x8c9098a0) } },
                                 { { 0.6f, juce::Colours::white } } };
    for (const auto& line : lines())
        for (const auto scale : { 1.0f, 1.5f, 2.0f })
            for (const auto clip : { Clip::whole, Clip::rectangles, Clip::circle, Clip::both })
                for (const auto& layers : layerSets)
                {
                    SCOPED_TRACE (testing::Message() << line.name << ", scale " << scale << ", clip " << (int) clip
                                                     << ", " << layers.size() << " layers of " << layers[0].thickness);
                    auto expected = ground (scale);
                    paint (expected, scale, clip,
                           [&] (juce::Graphics& g, const tessel2::CachedPathClip* circle)
                           {
                               // The round clip's own spans, each rectangle's pixels whole, or the whole picture.
                               const auto rows = circle != nullptr ? *circle->rowsWhileCurrent (g)
                                                                   : rectangleRows (clip, scale, expected.getBounds());
                               reference (expected, juce::AffineTransform::scale (scale), line.points, layers, rows);
                           });
                    EXPECT_GT (differingPixels (expected, ground (scale)), 0);
                    for (const auto kernel : kernels)
                    {
                        SCOPED_TRACE ((int) kernel);
                        auto ours = ground (scale);
                        bool own = false;
                        paint (ours, scale, clip,
                               [&] (juce::Graphics& g, const tessel2::CachedPathClip* circle)
                               {
                                   RoundPolyline stroke;
                                   stroke.useKernel (kernel);
                                   stroke.stroke (g, line.points, layers, circle);
                                   own = stroke.lastWasOwn();
                               });
                        ASSERT_TRUE (own);
                        EXPECT_EQ (differingPixels (ours, expected), 0);
                    }
                }
}

// The spans of a clip of device rectangles: every pixel inside whole.
tessel2::detail::ClipRows rowsOf (const juce::RectangleList<int>& region)
{
    tessel2::detail::ClipRows rows;
    rows.bounds = region.getBounds();
    rows.spanStarts.push_back (0);
    for (int y = rows.bounds.getY(); y < rows.bounds.getBottom(); ++y)
    {
        for (int x = rows.bounds.getX(); x < rows.bounds.getRight(); ++x)
            if (region.containsPoint (juce::Point<int> (x, y)))
                rows.spans.push_back ({ x, 1, 256 });
        rows.spanStarts.push_back ((int) rows.spans.size());
    }
    return rows;
}

// In a real window the view paints at whatever origin the peer's dirty rectangles give, through them and its kept
// round clip, onto ARGB or RGB kept images: each pixel is still what its distance to the line says, there.
TEST (RoundPolyline, CoversWhatEachPixelsDistanceSaysInEveryWindow)
{
    const juce::Point<int> size (logicalSize, logicalSize);
    const auto line = lines()[1]; // tall peaks
    for (const bool round : { false, true })
        for (const auto& c : vesk::test::windowCases (size))
        {
            SCOPED_TRACE (c.name + (round ? ", under a kept round clip" : ""));
            const auto stroke = [&] (bool ours)
            {
                return vesk::test::paintInWindow (
                    c, size, 2,
                    [&] (juce::Graphics& g)
                    {
                        tessel2::CachedPathClip circle;
                        if (round)
                        {
                            juce::Path p;
                            p.addEllipse (9.5f, 8.25f, 100.0f, 100.0f);
                            circle.reduce (g, p);
                        }
                        auto* state = tessel2::detail::softwareRendererState (g);
                        if (state->clip == nullptr)
                            return; // nothing of the view is dirty
                        if (! ours)
                        {
                            const auto* list = dynamic_cast<const juce::RenderingHelpers::ClipRegions<
                                juce::RenderingHelpers::SoftwareRendererSavedState>::RectangleListRegion*> (
                                state->clip.get());
                            const auto rows = round ? *circle.rowsWhileCurrent (g) : rowsOf (list->clip);
                            reference (state->image, state->transform.getTransform(), line.points, glowAndLine, rows);
                            return;
                        }
                        RoundPolyline polyline;
                        polyline.stroke (g, line.points, glowAndLine, round ? &circle : nullptr);
                        EXPECT_TRUE (polyline.lastWasOwn());
                    });
            };
            const auto expected = stroke (false);
            EXPECT_EQ (differingPixels (stroke (true), expected), 0);
        }
}

// Stroke after stroke through one kept clip, as a view repaints: the kept coverage is filled again while the line,
// its thicknesses, the transform and the clip stay the same (in new colours too), and made anew after any of them
// changed; either way the pixels are what a fresh stroke draws.
TEST (RoundPolyline, KeepsItsCoverageWhileTheLineAndTheClipStay)
{
    struct Step
    {
        const char* name;
        float scale;
        bool partial;
        float shift, glowThickness;
        juce::uint32 glowColour;
        bool reused;
    };
    const Step steps[] = {
        { "first", 1.0f, false, 0.0f, 5.0f, 0x38ff8020u, false },
        { "the same", 1.0f, false, 0.0f, 5.0f, 0x38ff8020u, true },
        { "another colour", 1.0f, false, 0.0f, 5.0f, 0x80209040u, true },
        { "a point moved", 1.0f, false, 0.25f, 5.0f, 0x80209040u, false },
        { "a thicker glow", 1.0f, false, 0.25f, 6.0f, 0x80209040u, false },
        { "display scale 2", 2.0f, false, 0.25f, 6.0f, 0x80209040u, false },
        { "a partial repaint", 2.0f, true, 0.25f, 6.0f, 0x80209040u, false },
        { "the same partial repaint", 2.0f, true, 0.25f, 6.0f, 0x80209040u, true },
    };
    const auto base = lines()[1].points; // tall peaks
    tessel2::CachedPathClip keptClip;
    RoundPolyline kept;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        auto points = base;
        points[20].y += step.shift;
        const Layers layers { { step.glowThickness, juce::Colour (step.glowColour) }, glowAndLine[1] };
        const auto draw = [&] (tessel2::CachedPathClip& clip, RoundPolyline& line)
        {
            auto image = ground (step.scale);
            juce::Graphics g (image);
            if (step.partial)
                g.reduceClipRegion (partialRepaint (step.scale));
            g.addTransform (juce::AffineTransform::scale (step.scale));
            juce::Path round;
            round.addEllipse (9.5f, 8.25f, 100.0f, 100.0f);
            clip.reduce (g, round);
            line.stroke (g, points, layers, &clip);
            return image;
        };
        const auto ours = draw (keptClip, kept);
        EXPECT_TRUE (kept.lastWasOwn());
        EXPECT_EQ (kept.lastWasReused(), step.reused);
        tessel2::CachedPathClip freshClip;
        RoundPolyline fresh;
        EXPECT_EQ (differingPixels (ours, draw (freshClip, fresh)), 0);
    }
}

// The framework's round-jointed, round-ended strokes of the line through `points`, layer after layer.
void frameworkStrokes (juce::Graphics& g, const Points& points, const Layers& layers)
{
    juce::Path path;
    path.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);
    for (const auto& layer : layers)
    {
        g.setColour (layer.colour);
        g.strokePath (
            path, juce::PathStrokeType (layer.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// The framework's stroke of the line, opaque white over nothing.
juce::Image frameworkStroke (const Points& points, float thickness, float scale)
{
    auto image = juce::Image (juce::Image::ARGB, (int) std::ceil ((float) logicalSize * scale),
                              (int) std::ceil ((float) logicalSize * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    frameworkStrokes (g, points, { { thickness, juce::Colours::white } });
    return image;
}

TEST (RoundPolyline, CoversWhatTheFrameworksStrokeCovers)
{
    for (const auto& line : lines())
        if (line.points.size() > 1) // the framework strokes nothing for a lone point, where ours draws a dot
            for (const auto scale : { 1.0f, 2.0f })
                for (const auto thickness : { 1.0f, 1.6f, 5.0f })
                {
                    SCOPED_TRACE (testing::Message()
                                  << line.name << ", scale " << scale << ", thickness " << thickness);
                    const auto theirs = frameworkStroke (line.points, thickness, scale);
                    juce::Image ours (juce::Image::ARGB, theirs.getWidth(), theirs.getHeight(), true,
                                      juce::SoftwareImageType());
                    {
                        juce::Graphics g (ours);
                        g.addTransform (juce::AffineTransform::scale (scale));
                        RoundPolyline stroke;
                        stroke.stroke (g, line.points, { { thickness, juce::Colours::white } });
                        EXPECT_TRUE (stroke.lastWasOwn());
                    }
                    double ink = 0.0, theirInk = 0.0;
                    int worst = 0;
                    for (int y = 0; y < ours.getHeight(); ++y)
                        for (int x = 0; x < ours.getWidth(); ++x)
                        {
                            const auto a = (int) ours.getPixelAt (x, y).getAlpha();
                            const auto b = (int) theirs.getPixelAt (x, y).getAlpha();
                            ink += a;
                            theirInk += b;
                            worst = std::max (worst, std::abs (a - b));
                        }
                    // The same ink to within 2 %, no pixel more than a quarter apart (the framework's joints are arcs
                    // of chords, its edges sampled, ours measured from the centre).
                    EXPECT_NEAR (ink / theirInk, 1.0, 0.02);
                    EXPECT_LE (worst, 64);
                }
}

// Under a clip it does not keep, under a turned transform, or in more layers than it takes, the framework strokes
// the line, layer after layer.
TEST (RoundPolyline, LeavesWhatItCannotDrawToTheFramework)
{
    struct Case
    {
        const char* name;
        juce::Image::PixelFormat format;
        std::function<void (juce::Graphics&)> prepare;
        size_t layerCount;
    };
    const auto roundClip = [] (juce::Graphics& g)
    {
        juce::Path round;
        round.addEllipse (9.5f, 8.25f, 100.0f, 100.0f);
        g.reduceClipRegion (round);
    };
    const Case cases[] = {
        { "a round clip not kept", juce::Image::ARGB, roundClip, 2 },
        { "a turned transform", juce::Image::ARGB,
          [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::rotation (0.3f, 60.0f, 60.0f)); }, 2 },
        { "five layers", juce::Image::ARGB, [] (juce::Graphics&) {}, 5 },
    };
    const auto wave = lines().front().points;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Layers layers;
        for (size_t l = 0; l < c.layerCount; ++l)
            layers.push_back ({ 6.0f - (float) l, juce::Colour (0x60ff8020u + (juce::uint32) (l * 0x102030)) });
        const auto draw = [&] (bool ours)
        {
            juce::Image image (c.format, 240, 240, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            c.prepare (g);
            if (ours)
            {
                RoundPolyline stroke;
                stroke.stroke (g, wave, layers);
                EXPECT_FALSE (stroke.lastWasOwn());
                return image;
            }
            frameworkStrokes (g, wave, layers);
            return image;
        };
        EXPECT_EQ (differingPixels (draw (true), draw (false)), 0);
    }
}
} // namespace round_polyline_tests
