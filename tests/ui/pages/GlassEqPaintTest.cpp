// The EQ view's paint against the plain way of drawing it (everything under one circular clip, the response
// designed again at every point): the same pixels at scale 1 and 2 for a table of settings.
#include "GraphTestSupport.h"
#include "PagesTestSupport.h"
#include "ui/controls/Format.h"
#include "ui/controls/TestHost.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/pages/GlassEq.h"

namespace glass_eq_paint_tests
{
using namespace vesk::test;
using vesk::ui::glass::GlassEq;
namespace theme = vesk::theme;
namespace type = vesk::ui::type;
namespace format = vesk::ui::format;

using GlassEqPaintTest = FrameTest;

// The raw value is the parameter's plain value (for example, dB for a gain), read straight from
// the tree without normalising.
float raw (VeskAudioProcessor& p, const char* id) { return p.parameterTree.getRawParameterValue (id)->load(); }

// The result is half the width of the lens at height y, minus an inset. The max keeps the square
// root at 0 outside the circle. For example, r 200 with y 120 from the centre gives sqrt(40000 -
// 14400) = 160, and an inset of 18 leaves 142.
float halfChord (const GlassEq::Geo& geo, float y, float inset)
{
    return std::sqrt (std::max (geo.r * geo.r - (y - geo.cy) * (y - geo.cy), 0.0f)) - inset;
}

// This is the reference drawing: every layer goes under one circular clip, and responseDb is
// called afresh at every curve point. The fast paint must match it pixel for pixel.
void plainPaint (GlassEq& view, VeskAudioProcessor& p, juce::Graphics& g)
{
    static const char* const names[] = { "Low  ", "Mid  ", "High  " };
    static const char* const gains[] = { "eqLowGain", "eqMidGain", "eqHighGain" };
    const auto geo = view.geometry();
    const auto s = geo.s;
    const auto on = raw (p, "fxEqOn") > 0.5f;
    juce::Path circle;
    circle.addEllipse (geo.cx - geo.r, geo.cy - geo.r, 2.0f * geo.r, 2.0f * geo.r);
    // The clip is saved here and restored at the end, so the circular clip does not leak into the
    // caller's Graphics.
    g.saveState();
    g.reduceClipRegion (circle);

    const auto bar = [&] (float y, float inset, juce::uint8 alpha)
    {
        const auto w = halfChord (geo, y, inset);
        g.setColour (theme::textFaint.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (geo.cx - w, y, 2.0f * w, std::max (s, 1.0f)));
    };
    // Two faint bars sit at 0.28r above and below the centre, and a stronger bar lies on the
    // centre line. Their y values are rounded to whole pixels, and each bar is at least one pixel
    // thick.
    bar ((float) juce::roundToInt (geo.cy - 0.28f * geo.r), 18.0f * s, 0x38);
    bar ((float) juce::roundToInt (geo.cy + 0.28f * geo.r), 18.0f * s, 0x38);
    const auto y0 = (float) juce::roundToInt (geo.cy);
    bar (y0, 10.0f * s, 0x73);

    g.setFont (type::regular (10.0f * s));
    g.setColour (theme::textFaint);
    // The tick marks stand on the rounded centre line at 100 Hz, 1 kHz and 10 kHz, with their
    // labels in a row 0.42r below the centre.
    const std::pair<double, const char*> ticks[] = { { 100.0, "100" }, { 1000.0, "1k" }, { 10000.0, "10k" } };
    for (const auto& [hz, label] : ticks)
    {
        const auto x = (float) juce::roundToInt (geo.x (hz));
        g.fillRect (juce::Rectangle<float> (x, y0 - 3.0f * s, std::max (s, 1.0f), 7.0f * s));
        g.drawText (label, juce::Rectangle<float> (x - 20.0f * s, geo.cy + 0.42f * geo.r, 40.0f * s, 12.0f * s),
                    juce::Justification::centred, false);
    }
    // The +12 and -12 labels start 20*s to the right of the lens edge at the height of that level.
    for (const auto level : { 12.0f, -12.0f })
    {
        const auto y = geo.y (level);
        const auto xl = geo.cx - halfChord (geo, y, 0.0f);
        g.drawText ((level > 0 ? juce::String ("+") : format::minusSign()) + "12",
                    juce::Rectangle<int> (juce::roundToInt (xl + 20.0f * s), juce::roundToInt (y - 13.0f * s),
                                          juce::roundToInt (40.0f * s), juce::roundToInt (12.0f * s)),
                    juce::Justification::centredLeft, false);
    }

    // There is at least one segment per about 1.5 pixels of diameter, but never fewer than 96. A
    // radius of 264 gives 2 * 264 / 3 = 176 segments.
    const auto segments = std::max (96, juce::roundToInt (2.0f * geo.r / 3.0f));
    juce::Path curve;
    for (int i = 0; i <= segments; ++i)
    {
        const auto t = (double) i / segments;
        // t from 0 to 1 maps logarithmically across the full width from 30 Hz to 30 * 600 = 18000
        // Hz.
        const auto hz = 30.0 * std::pow (600.0, std::min (t, 1.0));
        const auto x = geo.cx - geo.r + 2.0f * geo.r * (float) t;
        const auto y = geo.y ((float) view.responseDb (hz));
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    // The curve is closed back along the centre line, so the fill covers the region between the
    // response and 0 dB.
    auto area = curve;
    area.lineTo (geo.cx + geo.r, geo.cy);
    area.lineTo (geo.cx - geo.r, geo.cy);
    area.closeSubPath();
    g.setColour (theme::lightCore.withAlpha ((juce::uint8) (on ? 0x0d : 0x06)));
    g.fillPath (area);
    const auto stroke = [] (float thickness)
    { return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };
    // When on, a wide furnace glow goes under a bright thin core. When off, there is a single
    // thinner dim line and no glow.
    if (on)
    {
        g.setColour (theme::furnace.withAlpha ((juce::uint8) 0x38));
        g.strokePath (curve, stroke (5.0f * s));
        g.setColour (theme::lightCore.withAlpha ((juce::uint8) 0xf0));
        g.strokePath (curve, stroke (1.6f * s));
    }
    else
    {
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0xcc));
        g.strokePath (curve, stroke (1.2f * s));
    }
    for (int n = 0; n < 3; ++n)
        view.paintNode (g, geo, n, on);

    // A selected node takes precedence over a hovered one for the readout.
    const auto shownNode = view.selected >= 0 ? view.selected : view.hover;
    if (shownNode >= 0)
    {
        const auto at = view.nodePosition (shownNode, geo);
        const auto gain = raw (p, gains[shownNode]);
        auto text = juce::String (names[shownNode]);
        // Only Mid, node 1, adds its frequency to the readout.
        if (shownNode == 1)
            text << format::hz (raw (p, "eqMidFreq")).text() << "  ";
        // A gain above 0.05 dB gets a leading plus, and anything at or below that does not.
        text << format::Shown { (gain > 0.05f ? "+" : "") + format::num (gain, 1), "dB" }.text();
        const auto font = type::regular (11.0f * s);
        g.setFont (font);
        const auto width = font.getStringWidthFloat (text) + 4.0f * s;
        auto boxX = at.x - width / 2.0f;
        // The readout box is kept inside the middle 0.8r on each side of the centre.
        if (boxX < geo.cx - 0.8f * geo.r)
            boxX = geo.cx - 0.8f * geo.r;
        else
            boxX = std::min (boxX, geo.cx + 0.8f * geo.r - width);
        // A node above cy - 0.25r puts its readout below the node, and any other node puts it
        // above.
        const auto boxY = at.y < geo.cy - 0.25f * geo.r ? at.y + 12.0f * s : at.y - 26.0f * s;
        g.setColour (theme::textHi);
        g.drawText (text, juce::Rectangle<float> (boxX, boxY, width, 14.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, false);
    }
    // The underline under the selected node is drawn only while the view has keyboard focus.
    if (view.hasKeyboardFocus (false) && view.selected >= 0)
    {
        const auto at = view.nodePosition (view.selected, geo);
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x99));
        g.fillRect (juce::Rectangle<float> (at.x - 7.0f * s, at.y + 11.0f * s - 0.5f, 14.0f * s, 1.0f));
    }
    g.restoreState();
}

TEST_F (GlassEqPaintTest, PaintsWhatThePlainDrawingPaintsAtBothScales)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
        int selected, hover;
        int size;
        double rate;
    };
    // A rate of 0 leaves the processor at its default rate. The other cases set their rate before
    // the parameters.
    const Case cases[] = {
        { "flat and off", {}, -1, -1, 528, 0.0 },
        { "on, shaped, Mid selected",
          { { "fxEqOn", 1.0f }, { "eqLowGain", -6.0f }, { "eqMidGain", 9.0f }, { "eqMidFreq", 1200.0f } },
          1,
          -1,
          528,
          48000.0 },
        { "the limits, High hovered, at 44.1 kHz",
          { { "fxEqOn", 1.0f },
            { "eqLowGain", 15.0f },
            { "eqMidGain", -15.0f },
            { "eqMidFreq", 100.0f },
            { "eqHighGain", 15.0f },
            { "eqTilt", 1.0f } },
          -1,
          2,
          528,
          44100.0 },
        { "Mid high up, Low selected, off",
          { { "eqMidGain", 15.0f }, { "eqMidFreq", 8000.0f }, { "eqTilt", -1.0f } },
          0,
          -1,
          528,
          96000.0 },
        { "a lens of another size", { { "fxEqOn", 1.0f }, { "eqHighGain", -9.0f } }, 2, 1, 460, 48000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskAudioProcessor p;
        if (c.rate > 0.0)
            p.setRateAndBufferSizeDetails (c.rate, 512);
        for (const auto& [id, value] : c.settings)
            setParameter (p, id, value);
        TestHost host;
        GlassEq view (p);
        host.addAndMakeVisible (view);
        view.setBounds (0, 0, c.size, c.size);
        view.selected = c.selected;
        view.hover = c.hover;
        for (const auto scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (scale);
            // Each drawing is rendered at the same scale and size, and not a single pixel may
            // differ.
            const auto fast = drawn (scale, c.size, [&view] (juce::Graphics& g) { view.paint (g); });
            const auto plain = drawn (scale, c.size, [&view, &p] (juce::Graphics& g) { plainPaint (view, p, g); });
            EXPECT_EQ (differingPixels (fast, plain), 0);
        }
    }
}
} // namespace glass_eq_paint_tests
