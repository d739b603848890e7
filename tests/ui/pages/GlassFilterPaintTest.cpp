// The filter response view's paint against the plain way of drawing it (everything under one circular clip):
// the same pixels at scale 1 and 2 for a table of settings, and a measurement taken again only for a filter
// whose settings changed, giving the curve a fresh measurement gives.
#include "GraphTestSupport.h"
#include "PagesTestSupport.h"
#include "ui/controls/Format.h"
#include "ui/controls/TestHost.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/pages/GlassFilter.h"

#include <functional>

namespace glass_filter_paint_tests
{
using namespace vesk::test;
using vesk::ui::glass::GlassFilter;
namespace theme = vesk::theme;
namespace type = vesk::ui::type;
namespace format = vesk::ui::format;

using GlassFilterPaintTest = FrameTest;

// Half the width of the circle's chord at height y, less an inset taken off each end. For example,
// with r = 100, cy = 100, y = 160 and inset 12, this gives √(10000 − 3600) − 12 = 68. Outside the
// circle the root is clamped to zero, so the result is −inset there.
float halfChord (const GlassFilter::Geo& geo, float y, float inset)
{
    return std::sqrt (std::max (geo.r * geo.r - (y - geo.cy) * (y - geo.cy), 0.0f)) - inset;
}

// The drawing of the view's measured curves as it was first written, keeping nothing from one paint to the next:
// every step under the circle's clip.
void plainPaint (GlassFilter& view, juce::Graphics& g)
{
    // The geometry is read once per paint, and every length below is multiplied by geo.s, so the
    // one drawing serves both scales and both lens sizes the tests use.
    const auto geo = view.geometry();
    const auto s = geo.s;
    juce::Path circle;
    // The clip circle's bounding square has side 2r and is centred on (cx, cy).
    circle.addEllipse (geo.cx - geo.r, geo.cy - geo.r, 2.0f * geo.r, 2.0f * geo.r);
    // This saveState is paired with the restoreState at the end, so the circle clip reduced here
    // does not outlast this drawing.
    g.saveState();
    // A fresh kept clip (the framework's own clip, pixel for pixel), which the shown curve's stroke needs.
    tessel2::CachedPathClip clip;
    // The clip is reduced here, before anything is drawn, and the same object is later handed to
    // the shown curve's stroke.
    clip.reduce (g, circle);

    // The y is rounded to a whole pixel so the bar sits on the pixel grid. The bar stops 12·s
    // short of the rim at each end and is never thinner than one pixel. The returned y lets the 0
    // dB bar serve as the tick baseline.
    const auto bar = [&] (float level, juce::uint8 alpha)
    {
        const auto y = (float) juce::roundToInt (geo.y (level));
        const auto w = halfChord (geo, y, 12.0f * s);
        g.setColour (theme::textFaint.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (geo.cx - w, y, 2.0f * w, std::max (s, 1.0f)));
        return y;
    };
    const auto y0 = bar (0.0f, 0x73);
    bar (-24.0f, 0x38);

    g.setFont (type::regular (10.0f * s));
    g.setColour (theme::textFaint);
    // Each pair is a tick position, given as a fraction of the diameter from the circle's left
    // edge, and its label.
    const std::pair<float, const char*> ticks[] = { { 0.18821104f, "100" },
                                                    { 0.54816264f, "1k" },
                                                    { 0.90811425f, "10k" } };
    for (const auto& [h, label] : ticks)
    {
        // For example, with cx = 264, r = 200 and h = 0.5, x = 64 + 400·0.5 = 264, the centre. The
        // value is rounded to a whole pixel like the bars.
        const auto x = (float) juce::roundToInt (geo.cx - geo.r + 2.0f * geo.r * h);
        // The tick is 7·s tall and starts 3·s above the 0 dB line. Its label is centred on the
        // tick, 8·s below the −24 dB bar.
        g.fillRect (juce::Rectangle<float> (x, y0 - 3.0f * s, std::max (s, 1.0f), 7.0f * s));
        g.drawText (label, juce::Rectangle<float> (x - 20.0f * s, geo.y (-24.0f) + 8.0f * s, 40.0f * s, 12.0f * s),
                    juce::Justification::centred, false);
    }
    const std::pair<float, juce::String> levels[] = { { 0.0f, "0 dB" }, { -24.0f, format::minusSign() + "24" } };
    for (const auto& [level, label] : levels)
    {
        const auto y = geo.y (level);
        // xl is the left end of the chord at that level. The label box starts 20·s inside it and
        // 13·s above the line, in whole pixels.
        const auto xl = geo.cx - halfChord (geo, y, 0.0f);
        g.drawText (label,
                    juce::Rectangle<int> (juce::roundToInt (xl + 20.0f * s), juce::roundToInt (y - 13.0f * s),
                                          juce::roundToInt (40.0f * s), juce::roundToInt (12.0f * s)),
                    juce::Justification::centredLeft, false);
    }

    // A shown value of 2 picks curve index 1, and any other value picks index 0. The other filter
    // is drawn first, so the shown curve lies over it, and only while its own On parameter (asked
    // by number, index plus one) is above 0.5.
    const auto shownIndex = view.shown == 2 ? 1 : 0;
    const auto other = 1 - shownIndex;
    if (view.param ("On", other + 1) > 0.5f)
    {
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x8c));
        g.strokePath (view.pathOf (view.curves[(size_t) other], geo),
                      juce::PathStrokeType (s, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }
    // The shown curve through a fresh round polyline of its own, under the clip it needs kept: it is not the
    // framework's stroke (its own tests hold it to what it promises), and this drawing keeps nothing between paints.
    const auto on = view.param ("On", 0) > 0.5f;
    std::vector<juce::Point<float>> points;
    view.pointsOf (view.curves[(size_t) shownIndex], geo, points);
    tessel2::RoundPolyline line;
    // When the filter is on, the curve gets two layers, a wide faint 5·s glow under a bright 1.6·s
    // core. When it is off, it gets one dim 1.2·s line. Both pass the kept clip so the stroke is
    // cut to the circle.
    if (on)
        line.stroke (g, points,
                     { { 5.0f * s, theme::furnace.withAlpha ((juce::uint8) 0x38) },
                       { 1.6f * s, theme::lightCore.withAlpha ((juce::uint8) 0xf0) } },
                     &clip);
    else
        line.stroke (g, points, { { 1.2f * s, theme::textDim.withAlpha ((juce::uint8) 0xcc) } }, &clip);
    // The comparison needs the plain drawing to have taken the line's own route, as the view's
    // shownLine is required to in the repaint test.
    EXPECT_TRUE (line.lastWasOwn());

    // With no node position, as for the resonator, neither disc nor readout is drawn.
    if (const auto node = view.nodePosition (geo))
    {
        const auto active = view.dragging || view.hover;
        const auto disc = juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre (*node);
        // Dragging uses the full colour, hover uses it at alpha 0x8c, and otherwise calvarin is
        // used. The outline is opaque only while active.
        g.setColour (view.dragging ? theme::furnace
                     : view.hover  ? theme::furnace.withAlpha ((juce::uint8) 0x8c)
                                   : theme::calvarin);
        g.fillEllipse (disc);
        g.setColour ((on ? theme::lightCore : theme::textDim).withAlpha ((juce::uint8) (active ? 0xff : 0xe0)));
        g.drawEllipse (disc, 1.4f * s);

        if (active)
        {
            // The readout shows the shown filter's cutoff and resonance, separated by three
            // spaces, and only while hovered or dragged.
            const auto text =
                format::hz (view.param ("Cutoff", 0)).text() + "   " + format::pct (view.param ("Reso", 0)).text();
            const auto font = type::regular (11.0f * s);
            g.setFont (font);
            const auto width = font.getStringWidthFloat (text) + 4.0f * s;
            // The box is centred on the node, then kept within ±0.8r of the centre. For example,
            // with cx = 264, r = 200, width 100 and node x 420: 370 is clamped to 264 + 160 − 100
            // = 324.
            auto boxX = node->x - width / 2.0f;
            if (boxX < geo.cx - 0.8f * geo.r)
                boxX = geo.cx - 0.8f * geo.r;
            else
                boxX = std::min (boxX, geo.cx + 0.8f * geo.r - width);
            // A node above cy − 0.3r puts the readout 12·s below it. Otherwise the 14·s box ends
            // 12·s above the node.
            const auto boxY = node->y < geo.cy - 0.3f * geo.r ? node->y + 12.0f * s : node->y - 26.0f * s;
            g.setColour (theme::textHi);
            g.drawText (text, juce::Rectangle<float> (boxX, boxY, width, 14.0f * s).toNearestInt(),
                        juce::Justification::centredLeft, false);
        }
    }
    // This undoes the clip, colour and font, so the caller's context is as it was.
    g.restoreState();
}

// Each case builds a fresh processor and view. Hover, dragging and the shown filter are set as
// fields, so paint sees those states without any mouse events.
TEST_F (GlassFilterPaintTest, PaintsWhatThePlainDrawingPaintsAtBothScales)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        int shown;
        bool hover, dragging;
        int size;
    };
    // The last case uses 460 instead of 528, to cover a second lens geometry.
    const Case cases[] = {
        { "the factory filter", {}, 1, false, false, 528 },
        { "a resonant low-pass, the other filter on, hovered",
          { { "flt1Cutoff", 700.0f }, { "flt1Reso", 0.8f }, { "flt2On", 1.0f }, { "flt2Model", 1.0f } },
          1,
          true,
          false,
          528 },
        { "the point on the left rim, dragged",
          { { "flt1Cutoff", 20.0f }, { "flt1Reso", 1.0f } },
          1,
          false,
          true,
          528 },
        { "the point on the right rim, its readout above", { { "flt1Cutoff", 20000.0f } }, 1, true, false, 528 },
        { "filter 2 shown and off, a comb",
          { { "flt2On", 0.0f }, { "flt2Model", 2.0f }, { "flt2Cutoff", 300.0f } },
          2,
          true,
          false,
          528 },
        { "the resonator, no point", { { "flt1Model", 4.0f }, { "flt2On", 1.0f } }, 1, true, false, 528 },
        { "a formant in a lens of another size",
          { { "flt1Model", 3.0f }, { "flt1Morph", 0.6f } },
          1,
          true,
          false,
          460 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskAudioProcessor p;
        for (const auto& [id, value] : c.settings)
            setParameter (p, id, value);
        TestHost host;
        GlassFilter view (p);
        host.addAndMakeVisible (view);
        view.setBounds (0, 0, c.size, c.size);
        view.shown = c.shown;
        view.hover = c.hover;
        view.dragging = c.dragging;
        for (const auto scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (scale);
            // The view paints first. plainPaint measures nothing, so it must read curves that this
            // paint has just refreshed, which is why stale is asserted cleared before the plain
            // drawing.
            const auto fast = drawn (scale, c.size, [&view] (juce::Graphics& g) { view.paint (g); });
            ASSERT_FALSE (view.stale);
            const auto plain = drawn (scale, c.size, [&view] (juce::Graphics& g) { plainPaint (view, g); });
            // Both images are drawn at the same scale and size, so any pixel that differs fails
            // the case.
            EXPECT_EQ (differingPixels (fast, plain), 0);
        }
    }
}

// Repaint after repaint of one view, as while a knob is dragged, the kept clip and strokes draw what the plain
// drawing draws: over what an earlier paint left, after each kind of change, and in a partial repaint.
TEST_F (GlassFilterPaintTest, RepaintsDrawWhatThePlainDrawingDraws)
{
    // Each step applies one change and then expects exactly these reuses from the view's kept
    // strokes. This holds only in this order, because a step's expectation depends on what the
    // paint before it kept.
    struct Step
    {
        const char* name;
        std::function<void (VeskAudioProcessor&, GlassFilter&)> change;
        bool partial;
        bool otherKept; // the other filter's stroke drawn from what was kept
        bool shownKept; // the shown filter's line filled from the coverage kept
    };
    // This builds a step change that sets one named parameter to a plain value.
    const auto set = [] (const char* id, float value)
    { return [id, value] (VeskAudioProcessor& p, GlassFilter&) { setParameter (p, id, value); }; };
    // Changing a filter's curve or its on state drops that filter's kept stroke. A partial
    // repaint, or a paint right after one, drops both. Hover alone keeps both.
    const Step steps[] = {
        { "first paint", [] (VeskAudioProcessor&, GlassFilter&) {}, false, false, false },
        { "nothing changed", [] (VeskAudioProcessor&, GlassFilter&) {}, false, true, true },
        { "the shown filter's cutoff", set ("flt1Cutoff", 1250.0f), false, true, false },
        { "the other filter's cutoff", set ("flt2Cutoff", 2500.0f), false, false, true },
        { "hovered", [] (VeskAudioProcessor&, GlassFilter& v) { v.hover = true; }, false, true, true },
        { "a partial repaint", [] (VeskAudioProcessor&, GlassFilter&) {}, true, false, false },
        { "the whole again, the resonator", set ("flt1Model", 4.0f), false, false, false },
        { "its size", set ("flt1GlassSize", 0.3f), false, true, false },
        { "filter 2 shown", [] (VeskAudioProcessor&, GlassFilter& v) { v.shown = 2; }, false, false, false },
        { "filter 2 off", set ("flt2On", 0.0f), false, true, false },
        { "filter 2 off, its cutoff", set ("flt2Cutoff", 300.0f), false, true, false },
    };
    // A fresh processor and view per scale make the first step a true first paint at that scale.
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        VeskAudioProcessor p;
        setParameter (p, "flt1Cutoff", 1200.0f);
        setParameter (p, "flt2On", 1.0f);
        setParameter (p, "flt2Model", 1.0f);
        GlassFilter view (p);
        view.setBounds (0, 0, 528, 528);
        // The image side is 528 at scale 1 and 1056 at scale 2.
        const auto size = (int) std::ceil (528.0f * scale);
        juce::Image kept (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        // Both images start as identical cleared copies and are never cleared again, so each paint
        // lands over what the previous one left.
        juce::Image plain = kept.createCopy();
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.name);
            step.change (p, view);
            const auto paintInto = [&] (juce::Image& image, const std::function<void (juce::Graphics&)>& paint)
            {
                juce::Graphics g (image);
                // The clip is reduced before the transform is added, so this rectangle is in
                // device pixels. At scale 1 it is cut to x 40–528, y 100–400 by the image bounds.
                if (step.partial)
                    g.reduceClipRegion (juce::Rectangle<int> (40, 100, 700, 300).getIntersection (image.getBounds()));
                g.addTransform (juce::AffineTransform::scale (scale));
                paint (g);
            };
            paintInto (kept, [&view] (juce::Graphics& g) { view.paint (g); });
            paintInto (plain, [&view] (juce::Graphics& g) { plainPaint (view, g); });
            EXPECT_EQ (differingPixels (kept, plain), 0);
            EXPECT_EQ (view.otherStroke.lastWasReused(), step.otherKept);
            EXPECT_TRUE (view.shownLine.lastWasOwn());
            EXPECT_EQ (view.shownLine.lastWasReused(), step.shownKept);
        }
        // By the last step the circle clip has been reused, so at least that paint took it from
        // what was kept.
        EXPECT_TRUE (view.circleClip.lastWasReused());
    }
}

TEST_F (GlassFilterPaintTest, OnlyAChangedFilterIsMeasuredAgain)
{
    VeskAudioProcessor p;
    setParameter (p, "flt2On", 1.0f);
    setParameter (p, "flt2Model", 2.0f);
    GlassFilter view (p);
    view.setBounds (0, 0, 528, 528);
    // A paint into a scratch image at scale 1, which measures whatever paint decides is stale.
    const auto paintOnce = [&view] { drawn (1.0f, 528, [&view] (juce::Graphics& g) { view.paint (g); }); };
    // What a fresh view, measuring both filters, makes of the same parameters.
    const auto fresh = [&p]
    {
        // A separate view over the same processor measures both filters from scratch, giving the
        // reference curves.
        GlassFilter other (p);
        other.measure (1);
        other.measure (2);
        return other.curves;
    };
    paintOnce();
    EXPECT_EQ (view.curves, fresh());

    // A marker in filter 2's curve survives a change of filter 1 alone, and of anything the curves ignore.
    const auto marked = [&view] { return view.curves[1][80] == 123.0f; };
    // The marker survives only if filter 2's curve is not measured again.
    view.curves[1][80] = 123.0f;
    // These are filter 1's settings, plus filter 2's mix and on state, which the curve does not
    // depend on. Each must still mark the view stale, and filter 1's curve must match a fresh
    // measurement afterwards.
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> { { "flt1Cutoff", 450.0f },
                                                                                          { "flt1Reso", 0.6f },
                                                                                          { "flt1Model", 1.0f },
                                                                                          { "flt2Mix", 0.2f },
                                                                                          { "flt2On", 0.0f },
                                                                                          { "flt2On", 1.0f } })
    {
        SCOPED_TRACE (id);
        setParameter (p, id, value);
        ASSERT_TRUE (view.stale);
        paintOnce();
        EXPECT_TRUE (marked());
        EXPECT_EQ (view.curves[0], fresh()[0]);
    }
    // Showing the other filter measures nothing new either.
    view.shown = 2;
    // stale is set by hand so that paint goes through its measuring path. Changing only which
    // filter is shown must still leave the marker.
    view.stale = true;
    paintOnce();
    EXPECT_TRUE (marked());

    // Any setting of filter 2 that shapes its curve measures it again.
    for (const auto* key : { "Cutoff", "Reso", "Drive", "Morph", "Slope", "GlassModes", "GlassMaterial", "GlassSize",
                             "GlassPos", "GlassDamp", "GlassShimmer", "GlassKeytrack", "Model" })
    {
        SCOPED_TRACE (key);
        // The marker is placed again before each key, because the previous key's change measured
        // filter 2 and overwrote it.
        view.curves[1][80] = 123.0f;
        auto* parameter = p.parameterTree.getParameter ("flt2" + juce::String (key));
        ASSERT_NE (parameter, nullptr);
        // The normalised value moves to whichever of 0.25 and 0.75 lies on the other side of 0.5,
        // so it always changes. For example, 0.9 becomes 0.25 and 0.25 becomes 0.75.
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.25f : 0.75f);
        paintOnce();
        EXPECT_FALSE (marked());
        // Besides being measured again, the curve must equal what a fresh view measures for the
        // new setting.
        EXPECT_EQ (view.curves[1], fresh()[1]);
    }
}
} // namespace glass_filter_paint_tests
