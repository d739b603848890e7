// The filter response view: its curves against sine gains measured through the engine's own filter slot, the
// point and its drag, and its painting at scale 1 and 2.
#include "ui/pages/GlassFilter.h"
#include "GraphTestSupport.h"
#include "PagesTestSupport.h"
#include "support/AllocationGuard.h"
#include "ui/controls/TestHost.h"

#include <cmath>

namespace
{
using namespace vesk::test;
using vesk::FilterSlot;
using vesk::ui::glass::GlassFilter;
using GlassFilterTest = FrameTest;

// Steady-state gain in dB of a fresh slot at one frequency: a sine of the impulse's small level (the ladder
// and the drive are not linear), run until the filter has settled, then projected on the sine and cosine
// over a whole number of cycles.
float sineGainDb (const FilterSlot::Settings& settings, double hz)
{
    constexpr double rate = 48000.0;
    constexpr int chunk = 32;
    FilterSlot slot;
    slot.prepare();
    const auto period = rate / hz;
    const auto settle = 24000;
    const auto cycles = std::max (4.0, std::floor (12000.0 / period));
    const auto measured = (int) std::lround (cycles * period);
    const auto total = ((settle + measured) / chunk + 1) * chunk;
    std::vector<float> left ((size_t) total), right ((size_t) total);
    const auto w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    for (int i = 0; i < total; ++i)
        left[(size_t) i] = right[(size_t) i] = (float) (GlassFilter::impulse * std::sin (w * i));
    for (int start = 0; start < total; start += chunk)
    {
        slot.update (settings, 261.63, 60.0, rate);
        slot.processBlock (left.data() + start, right.data() + start, chunk, settings);
    }
    double re = 0.0, im = 0.0;
    for (int i = settle; i < settle + measured; ++i)
    {
        re += left[(size_t) i] * std::sin (w * i);
        im += left[(size_t) i] * std::cos (w * i);
    }
    const auto amplitude = 2.0 * std::hypot (re, im) / measured;
    return (float) (20.0 * std::log10 (std::max (amplitude / GlassFilter::impulse, 1.0e-9)));
}

// The gain in dB at one frequency of a fresh slot's 4096-sample impulse response, by a direct transform at exactly
// that frequency. The resonator rings longer than the view's window, so between its modes only the response of
// that window, not a sine's steady state, is what the view can show.
float impulseGainDb (const FilterSlot::Settings& settings, double hz)
{
    constexpr int chunk = 32;
    FilterSlot slot;
    slot.prepare();
    std::vector<float> left (GlassFilter::fftSize), right (GlassFilter::fftSize);
    left[0] = right[0] = GlassFilter::impulse;
    for (int start = 0; start < GlassFilter::fftSize; start += chunk)
    {
        slot.update (settings, 261.63, 60.0, GlassFilter::rateHz);
        slot.processBlock (left.data() + start, right.data() + start, chunk, settings);
    }
    const auto w = 2.0 * juce::MathConstants<double>::pi * hz / GlassFilter::rateHz;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < GlassFilter::fftSize; ++i)
    {
        re += left[(size_t) i] * std::cos (w * i);
        im -= left[(size_t) i] * std::sin (w * i);
    }
    return (float) (20.0 * std::log10 (std::max (std::hypot (re, im) / GlassFilter::impulse, 1.0e-9)));
}

struct Case
{
    const char* name;
    int model;
    float cutoff, reso, drive, morph;
    bool steep;
    float material = 0.2f, size = 0.5f, position = 0.3f, damping = 0.4f;
};

void apply (VeskAudioProcessor& p, int n, const Case& c)
{
    const auto id = [n] (const char* key) { return "flt" + juce::String (n) + key; };
    setParameter (p, id ("Model"), (float) c.model);
    setParameter (p, id ("Cutoff"), c.cutoff);
    setParameter (p, id ("Reso"), c.reso);
    setParameter (p, id ("Drive"), c.drive);
    setParameter (p, id ("Morph"), c.morph);
    setParameter (p, id ("Slope"), c.steep ? 1.0f : 0.0f);
    setParameter (p, id ("Mix"), 0.3f); // the curve is the filter alone, whatever the mix
    setParameter (p, id ("GlassMaterial"), c.material);
    setParameter (p, id ("GlassSize"), c.size);
    setParameter (p, id ("GlassPos"), c.position);
    setParameter (p, id ("GlassDamp"), c.damping);
    setParameter (p, id ("GlassShimmer"), 0.0f); // the drift would make a sine's gain wander
}

FilterSlot::Settings settingsOf (const Case& c)
{
    FilterSlot::Settings s;
    s.model = c.model;
    s.cutoff = c.cutoff;
    s.reso = c.reso;
    s.drive = c.drive;
    s.morph = c.morph;
    s.slope = c.steep;
    s.glassModes = 24;
    s.glassMaterial = c.material;
    s.glassSize = c.size;
    s.glassPos = c.position;
    s.glassDamp = c.damping;
    s.glassShimmer = 0.0f;
    s.glassKeytrack = true;
    return s;
}
} // namespace

TEST_F (GlassFilterTest, CurvesAreTheEngineFiltersMeasuredResponse)
{
    const Case cases[] = {
        { "svf low pass 24", 0, 1000.0f, 0.15f, 0.0f, 0.0f, true },
        { "svf low pass 12 resonant", 0, 2500.0f, 0.6f, 0.0f, 0.0f, false },
        { "svf band pass", 0, 800.0f, 0.3f, 0.0f, 0.5f, true },
        { "svf high pass", 0, 300.0f, 0.2f, 0.0f, 1.0f, false },
        { "ladder", 1, 1200.0f, 0.3f, 0.0f, 0.0f, true },
        { "ladder driven", 1, 4000.0f, 0.5f, 12.0f, 0.0f, true },
        { "comb", 2, 440.0f, 0.4f, 0.0f, 0.0f, true },
        { "formant", 3, 1000.0f, 0.3f, 0.0f, 0.4f, true },
        { "glass", 4, 1000.0f, 0.15f, 0.0f, 0.0f, true, 0.2f, 0.5f, 0.3f, 0.8f },
    };
    VeskAudioProcessor p;
    GlassFilter view (p);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        apply (p, 2, c);
        view.measure (2);
        const auto& curve = view.curves[1];
        int compared = 0;
        for (int j = 0; j < GlassFilter::points; j += 3)
        {
            // Sharp peaks between two bins are smoothed by the bin interpolation; compare where the curve is
            // locally smooth, which is everywhere for the low, band and high passes.
            const auto lo = curve[(size_t) std::max (0, j - 1)], hi = curve[(size_t) std::min (159, j + 1)];
            if (std::abs (hi - lo) > 3.0f || curve[(size_t) j] < -60.0f)
                continue;
            const auto hz = GlassFilter::Geo::frequency (j);
            SCOPED_TRACE (hz);
            if (c.model != 4)
            {
                EXPECT_NEAR (curve[(size_t) j], sineGainDb (settingsOf (c), hz), 1.0f);
            }
            else
            {
                // The resonator's modes lie closer than two bins: the transform's two bins around the point are
                // the engine's response there, and the curve runs between them.
                const auto bin = (int) (hz / GlassFilter::binHz);
                float ends[2] {};
                for (int k = 0; k < 2; ++k)
                {
                    ends[k] = 20.0f * std::log10 (view.binMagnitude (bin + k));
                    EXPECT_NEAR (ends[k], impulseGainDb (settingsOf (c), (bin + k) * GlassFilter::binHz), 1.0f);
                }
                EXPECT_GE (curve[(size_t) j], std::min (ends[0], ends[1]) - 0.1f);
                EXPECT_LE (curve[(size_t) j], std::max (ends[0], ends[1]) + 0.1f);
            }
            ++compared;
        }
        EXPECT_GT (compared, 25);
    }
}

// The spectrum comes from a half-length transform of the impulse response taken apart again; the full-length
// transform of the same response, the plain way to take it, must give the same bins to float rounding and the same
// curve within 1e-4 dB wherever it is within 50 dB of its peak, and measuring again must allocate nothing.
TEST_F (GlassFilterTest, SpectrumIsTheFullLengthTransformsOfTheResponse)
{
    const Case cases[] = {
        { "svf low pass 24", 0, 1000.0f, 0.15f, 0.0f, 0.0f, true },
        { "svf band pass, resonant", 0, 3000.0f, 0.7f, 0.0f, 0.5f, false },
        { "comb", 2, 440.0f, 0.4f, 0.0f, 0.0f, true },
        { "glass", 4, 1000.0f, 0.15f, 0.0f, 0.0f, true, 0.2f, 0.5f, 0.3f, 0.8f },
        { "glass, bright and large", 4, 1000.0f, 0.15f, 0.0f, 0.0f, true, 0.9f, 0.9f, 0.7f, 0.1f },
    };
    VeskAudioProcessor p;
    GlassFilter view (p);
    juce::dsp::FFT full (GlassFilter::fftOrder);
    std::vector<float> spectrum (2 * GlassFilter::fftSize);
    const auto db = [] (float v) { return v > 0.0f ? std::max (20.0f * std::log10 (v), -96.0f) : -96.0f; };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        apply (p, 1, c);
        view.measure (1);
        {
            AllocationGuard guard;
            view.measure (1);
            EXPECT_TRUE (guard.clean()) << guard.allocations() << " allocations";
        }
        std::fill (spectrum.begin(), spectrum.end(), 0.0f);
        for (int i = 0; i < GlassFilter::fftSize; ++i)
            spectrum[(size_t) i] = view.left[(size_t) i] / GlassFilter::impulse;
        full.performFrequencyOnlyForwardTransform (spectrum.data(), true);

        const auto peak = *std::max_element (spectrum.begin(), spectrum.begin() + GlassFilter::fftSize / 2 + 1);
        float worstBin = 0.0f;
        for (int k = 0; k <= GlassFilter::fftSize / 2; ++k)
            worstBin = std::max (worstBin, std::abs (view.binMagnitude (k) - spectrum[(size_t) k]));
        EXPECT_LT (worstBin, 2.0e-6f * peak);

        // In decibels rounding shows where the level is far under the peak; the bins above cover all of it.
        float worstDb = 0.0f;
        for (int j = 0; j < GlassFilter::points; ++j)
        {
            const auto e = GlassFilter::Geo::frequency (j) / GlassFilter::binHz;
            const auto f = (size_t) e;
            const auto v = spectrum[f] + (spectrum[f + 1] - spectrum[f]) * (float) (e - (double) f);
            if (db (v) > db (peak) - 50.0f)
                worstDb = std::max (worstDb, std::abs (view.curves[0][(size_t) j] - db (v)));
        }
        EXPECT_LT (worstDb, 1.0e-4f);
    }
}

namespace
{
// Counts the host gestures and value changes of one parameter, and notes each change in the undo history as a
// host with undo would, so the history shows how many transactions the view opened.

// The view in a window that arbitrates gestures like the editor.
struct ViewRig
{
    ViewRig()
    {
        host.addAndMakeVisible (view);
        view.setBounds (0, 0, 528, 528);
    }
    juce::MouseEvent at (juce::Point<float> where, int mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        return mouseEvent (view, where, juce::ModifierKeys (mods), juce::Time (1000), clicks);
    }
    juce::Point<float> node() { return *view.nodePosition (view.geometry()); }

    VeskAudioProcessor p;
    TestHost host;
    GlassFilter view { p };
};
} // namespace

TEST_F (GlassFilterTest, DragSetsCutoffAndResonanceInOneUndoStep)
{
    ViewRig rig;
    auto& view = rig.view;
    setParameter (rig.p, "flt1Cutoff", 200.0f);
    setParameter (rig.p, "flt1Reso", 0.2f);
    rig.p.undoManager.clearUndoHistory();
    juce::Image image (juce::Image::ARGB, 528, 528, true);
    juce::Graphics g (image);
    view.paint (g); // measures
    const auto geo = view.geometry();
    const auto start = rig.node();
    EXPECT_NEAR (start.x, geo.x (200.0), 0.01f);

    GestureCount cutoff (rig.p, "flt1Cutoff"), reso (rig.p, "flt1Reso");
    view.mouseDown (rig.at (start));
    ASSERT_TRUE (view.dragging);
    // Half the diameter sideways multiplies the cutoff by √600; 0.2 R up raises the resonance by a quarter.
    view.mouseDrag (rig.at (start + juce::Point<float> (geo.r, -0.2f * geo.r)));
    EXPECT_NEAR (plainOf (rig.p, "flt1Cutoff"), 200.0f * std::sqrt (600.0f), 5.0f);
    EXPECT_NEAR (plainOf (rig.p, "flt1Reso"), 0.45f, 0.01f);
    // Far beyond 20 kHz and back: the excess is not stored up. Shift moves a tenth as far.
    view.mouseDrag (rig.at (start + juce::Point<float> (20.0f * geo.r, -0.2f * geo.r)));
    EXPECT_NEAR (plainOf (rig.p, "flt1Cutoff"), 20000.0f, 1.0f);
    view.mouseDrag (rig.at (start + juce::Point<float> (19.0f * geo.r, -0.2f * geo.r),
                            juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (plainOf (rig.p, "flt1Cutoff"), 20000.0f / std::pow (600.0f, 0.05f), 20.0f);
    view.mouseUp (rig.at (start));
    EXPECT_FALSE (view.dragging);
    EXPECT_EQ (cutoff.begins, 1);
    EXPECT_EQ (cutoff.ends, 1);
    EXPECT_EQ (reso.begins, 1);
    EXPECT_EQ (reso.ends, 1);
    EXPECT_EQ (rig.p.undoManager.getUndoDescriptions().size(), 1);

    // Switching the shown filter mid-drag ends the gestures (the page cancels the view).
    view.paint (g);
    view.mouseDown (rig.at (rig.node()));
    view.mouseDrag (rig.at (rig.node() + juce::Point<float> (30.0f, 0.0f)));
    EXPECT_EQ (cutoff.begins, 2);
    view.setVisible (false);
    EXPECT_EQ (cutoff.ends, 2);
    EXPECT_FALSE (view.dragging);
}

TEST_F (GlassFilterTest, DoubleClickResetsAndGlassHasNoPoint)
{
    ViewRig rig;
    auto& view = rig.view;
    setParameter (rig.p, "flt1Cutoff", 400.0f);
    setParameter (rig.p, "flt1Reso", 0.7f);
    juce::Image image (juce::Image::ARGB, 528, 528, true);
    juce::Graphics g (image);
    view.paint (g);
    GestureCount cutoff (rig.p, "flt1Cutoff");
    view.mouseDoubleClick (rig.at (rig.node(), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (plainOf (rig.p, "flt1Cutoff"), 20000.0f);
    EXPECT_NEAR (plainOf (rig.p, "flt1Reso"), 0.15f, 1.0e-4f);
    EXPECT_EQ (cutoff.begins, 1);
    // At the defaults a second double-click sends nothing.
    view.paint (g);
    view.mouseDoubleClick (rig.at (rig.node(), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (cutoff.begins, 1);
    EXPECT_EQ (cutoff.changes, 1);

    setParameter (rig.p, "flt1Model", 4.0f);
    EXPECT_TRUE (view.stale);
    view.paint (g);
    EXPECT_FALSE (view.nodePosition (view.geometry()).has_value());
    for (int x = 0; x < 528; x += 8)
        EXPECT_FALSE (view.hitsNode ({ (float) x, 200.0f }));
    view.mouseDown (rig.at ({ 264.0f, 200.0f }));
    EXPECT_FALSE (view.dragging);
}

TEST_F (GlassFilterTest, PaintsAtBothScalesAndFollowsTheShownFilter)
{
    ViewRig rig;
    auto& view = rig.view;
    setParameter (rig.p, "flt1Cutoff", 800.0f);
    setParameter (rig.p, "flt2On", 1.0f);
    setParameter (rig.p, "flt2Model", 1.0f);
    setParameter (rig.p, "flt2Cutoff", 3000.0f);
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = paintComponent (view, scale);
        const auto geo = view.geometry();
        // Outside the circle nothing is drawn; on the curve at 200 Hz the line is bright.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
        const auto x = geo.x (200.0);
        const auto y = geo.y (view.curves[0][(size_t) juce::roundToInt (159 * GlassFilter::Geo::axis (200.0))]);
        EXPECT_GT (image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)).getAlpha(), 0x60);
        if (const auto* folder = std::getenv ("PAGES_TEST_PNG_DIR"))
        {
            juce::File file (juce::String (folder) + "/glass-filter-" + juce::String (scale) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
    // Showing filter 2 moves the point to its cutoff.
    view.shown = 2;
    view.stale = true;
    paintComponent (view);
    EXPECT_NEAR (rig.node().x, view.geometry().x (3000.0), 0.01f);
}

// A host whose gesture or value callback closes the window deletes the view inside its own drag or reset; every
// gesture opened is still closed and nothing of the view is touched afterwards.
TEST_F (GlassFilterTest, ACallbackMayDeleteTheViewInTheMiddleOfAGesture)
{
    using Closer = ViewCloser<GlassFilter>;
    for (const bool doubleClick : { false, true })
        for (const bool onBegin : { true, false })
        {
            SCOPED_TRACE (juce::String (doubleClick ? "double-click" : "drag") +
                          (onBegin ? " at the gesture's start" : " at a value"));
            VeskAudioProcessor p;
            setParameter (p, "flt1Cutoff", 500.0f);
            TestHost host;
            auto view = std::make_unique<GlassFilter> (p);
            host.addAndMakeVisible (*view);
            view->setBounds (0, 0, 528, 528);
            paintComponent (*view); // measures, so the point sits on the curve
            Closer closer;
            closer.onBegin = onBegin;
            closer.view = &view;
            closer.index = p.parameterTree.getParameter ("flt1Cutoff")->getParameterIndex();
            p.addListener (&closer);
            auto* raw = view.get();
            const auto at = *raw->nodePosition (raw->geometry());
            const auto event = [raw] (juce::Point<float> where, int clicks = 1)
            { return mouseEvent (*raw, where, juce::ModifierKeys (left), juce::Time (1000), clicks); };
            if (doubleClick)
                raw->mouseDoubleClick (event (at, 2));
            else
            {
                raw->mouseDown (event (at));
                raw->mouseDrag (event (at + juce::Point<float> (30.0f, -10.0f)));
            }
            EXPECT_EQ (view, nullptr);
            EXPECT_EQ (closer.begins, 1);
            EXPECT_EQ (closer.ends, 1);
            p.removeListener (&closer);
        }
}
