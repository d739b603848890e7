// The EQ view: its response against the rack EQ run on sines, and the drag, double-click, keys and wheel that
// edit it, each one host gesture and one undo step.
#include "ui/pages/GlassEq.h"
#include "GraphTestSupport.h"
#include "PagesTestSupport.h"
#include "fx/Equalizer.h"
#include "ui/controls/TestHost.h"

#include <cmath>

namespace
{
using namespace vesk::test;
using vesk::ui::glass::GlassEq;
using GlassEqTest = FrameTest;

// The rack EQ's steady-state gain in dB at one frequency: a sine run until the sections settle, then projected
// on the sine and cosine over a whole number of cycles.
double rackGainDb (const vesk::FxSettings& settings, double rate, double hz)
{
    // The equaliser is run on a sine at amplitude 0.25 for half a second so the sections settle.
    // The measurement then covers about a quarter second, rounded to whole periods and at least
    // four of them. At 48 kHz and 1 kHz, that is 24000 settling samples and 250 periods of 48
    // samples, or 12000.
    vesk::Equalizer eq;
    eq.prepare (rate);
    const auto period = rate / hz;
    const auto settle = (int) rate / 2;
    // The period can be fractional, so lround makes the window whole periods only to within a
    // sample, which is small beside the window.
    const auto measured = (int) std::lround (std::max (4.0, std::floor (rate / 4.0 / period)) * period);
    const auto total = settle + measured;
    std::vector<float> left ((size_t) total), right ((size_t) total);
    const auto w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    for (int i = 0; i < total; ++i)
        left[(size_t) i] = right[(size_t) i] = (float) (0.25 * std::sin (w * i));
    // Processing in blocks of 64 leaves a shorter last block whenever the total is not a multiple
    // of 64.
    for (int start = 0; start < total; start += 64)
        eq.process (settings, left.data() + start, right.data() + start, std::min (64, total - start));
    double re = 0.0, im = 0.0;
    for (int i = settle; i < total; ++i)
    {
        re += left[(size_t) i] * std::sin (w * i);
        im += left[(size_t) i] * std::cos (w * i);
    }
    // The projections give the output amplitude as 2 * |(re, im)| / N. Dividing by the input's
    // 0.25 gives the linear gain, and 20 * log10 turns it into dB.
    return 20.0 * std::log10 (2.0 * std::hypot (re, im) / measured / 0.25);
}

// The rig puts a 528 by 528 view in a host and clears the undo history that setting up the
// processor may leave, so the undo counts in the tests start at zero.
struct EqRig
{
    EqRig()
    {
        host.addAndMakeVisible (view);
        view.setBounds (0, 0, 528, 528);
        p.undoManager.clearUndoHistory();
    }
    // A left button, one click and 1000 ms are the defaults. The wheel tests pass no button and
    // later times so they can control the spacing between events.
    juce::MouseEvent at (juce::Point<float> where, int mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1,
                         juce::int64 ms = 1000)
    {
        return mouseEvent (view, where, juce::ModifierKeys (mods), juce::Time (ms), clicks);
    }
    juce::Point<float> node (int n) { return view.nodePosition (n, view.geometry()); }
    // The count of undo descriptions is the number of undo steps recorded so far.
    int undoSteps() { return p.undoManager.getUndoDescriptions().size(); }

    // Members are built in declaration order, so p exists before view is constructed with it.
    VeskAudioProcessor p;
    TestHost host;
    GlassEq view { p };
};
} // namespace

TEST_F (GlassEqTest, ResponseIsTheRackEqsMeasuredResponse)
{
    struct Case
    {
        double rate;
        float low, mid, midHz, high, tilt;
    };
    // The cases cover 44.1, 48 and 96 kHz, gains up to plus or minus 15 dB, Mid from 250 to 7000
    // Hz and tilt at both extremes.
    const Case cases[] = {
        { 48000.0, 0.0f, 0.0f, 900.0f, 0.0f, 0.0f },     { 48000.0, 6.0f, -9.0f, 1500.0f, 4.0f, 0.0f },
        { 44100.0, -12.0f, 12.0f, 250.0f, -6.0f, 0.5f }, { 96000.0, 3.0f, 15.0f, 7000.0f, 15.0f, -1.0f },
        { 48000.0, 0.0f, 0.0f, 900.0f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " " + juce::String (c.mid) + " dB at " + juce::String (c.midHz));
        EqRig rig;
        rig.p.setRateAndBufferSizeDetails (c.rate, 512);
        setParameter (rig.p, "eqLowGain", c.low);
        setParameter (rig.p, "eqMidGain", c.mid);
        setParameter (rig.p, "eqMidFreq", c.midHz);
        setParameter (rig.p, "eqHighGain", c.high);
        setParameter (rig.p, "eqTilt", c.tilt);
        vesk::FxSettings settings;
        settings.eqLowGain = c.low;
        settings.eqMidGain = c.mid;
        settings.eqMidFreq = c.midHz;
        settings.eqHighGain = c.high;
        settings.eqTilt = c.tilt;
        // Stepping by a factor of 1.35 from 20 Hz gives 24 frequencies, the last near 19.9 kHz.
        for (double hz = 20.0; hz <= 20000.0; hz *= 1.35)
        {
            SCOPED_TRACE (hz);
            // The view's computed response must agree with the measured response to within 0.1 dB
            // at every frequency.
            EXPECT_NEAR (rig.view.responseDb (hz), rackGainDb (settings, c.rate, hz), 0.1);
        }
    }
}

TEST_F (GlassEqTest, FlatAndTiltedCurvesPlaceThePoints)
{
    EqRig rig;
    const auto geo = rig.view.geometry();
    // On a flat curve the Low node lies on the centre line at 60 Hz, and High sits at 9000 Hz.
    EXPECT_NEAR (rig.node (0).y, geo.cy, 0.01f);
    EXPECT_NEAR (rig.node (0).x, geo.x (60.0), 0.01f);
    EXPECT_NEAR (rig.node (2).x, geo.x (9000.0), 0.01f);
    setParameter (rig.p, "eqTilt", 1.0f);
    // A tilt of 1 gives about -3 dB at 30 Hz and +3 dB at 18 kHz.
    EXPECT_NEAR (rig.view.responseDb (30.0), -3.0, 0.3);
    EXPECT_NEAR (rig.view.responseDb (18000.0), 3.0, 0.3);
    EXPECT_EQ (rig.view.hitNode (rig.node (1)), 1);
    // A point in the corner, outside every node, hits nothing and returns -1.
    EXPECT_EQ (rig.view.hitNode ({ 5.0f, 5.0f }), -1);
}

TEST_F (GlassEqTest, DragIsOneGestureAndOneUndoStep)
{
    EqRig rig;
    auto& view = rig.view;
    setParameter (rig.p, "eqMidFreq", 1000.0f);
    rig.p.undoManager.clearUndoHistory();
    // Each GestureCount counts the begins, ends and changes of one parameter, so the checks below
    // can ask whether a drag made exactly one host gesture.
    GestureCount gain (rig.p, "eqMidGain"), freq (rig.p, "eqMidFreq"), low (rig.p, "eqLowGain");
    const auto r = view.geometry().r;
    const auto start = rig.node (1);
    view.mouseDown (rig.at (start));
    ASSERT_EQ (view.dragging, 1);
    view.mouseDrag (rig.at (start + juce::Point<float> (0.5f * r, -0.42f * r * 6.0f / 18.0f)));
    // The second move goes 20 radii upward, far past the top, so the gain clamps at its limit
    // rather than following the mouse.
    view.mouseDrag (rig.at (start + juce::Point<float> (0.6f * r, -20.0f * r)));
    view.mouseUp (rig.at (start));
    EXPECT_EQ (plainOf (rig.p, "eqMidGain"), 15.0f); // the limit
    // A horizontal move of 0.6r is 0.3 of the lens width, which spans a factor of 600. So 1000 *
    // 600^0.3 is about 6815 Hz, which is below the 8000 Hz cap.
    EXPECT_NEAR (plainOf (rig.p, "eqMidFreq"), std::min (8000.0f, 1000.0f * std::pow (600.0f, 0.3f)), 1.0f);
    EXPECT_EQ (gain.begins, 1);
    EXPECT_EQ (gain.ends, 1);
    EXPECT_EQ (freq.begins, 1);
    EXPECT_EQ (freq.ends, 1);
    // Both Mid parameters changed, yet the drag leaves a single undo step.
    EXPECT_EQ (rig.undoSteps(), 1);
    EXPECT_EQ (view.selected, 1);

    // Low does not move sideways.
    const auto lowAt = rig.node (0);
    view.mouseDown (rig.at (lowAt));
    view.mouseDrag (rig.at (lowAt + juce::Point<float> (100.0f, 0.0f)));
    view.mouseUp (rig.at (lowAt));
    // A horizontal drag on Low changes none of its values and adds no undo step.
    EXPECT_EQ (low.changes, 0);
    EXPECT_EQ (rig.undoSteps(), 1);

    // A double-click on Mid resets its gain alone, as one gesture.
    view.mouseDoubleClick (rig.at (rig.node (1), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (plainOf (rig.p, "eqMidGain"), 0.0f);
    // The double-click resets only the gain, so the frequency keeps the value the drag gave it.
    EXPECT_GT (plainOf (rig.p, "eqMidFreq"), 1000.0f);
    EXPECT_EQ (gain.begins, 2);
    EXPECT_EQ (rig.undoSteps(), 2);
}

TEST_F (GlassEqTest, KeysAndWheelStepThroughTheCoalescer)
{
    EqRig rig;
    auto& view = rig.view;
    setParameter (rig.p, "eqMidFreq", 1000.0f);
    rig.p.undoManager.clearUndoHistory();
    GestureCount high (rig.p, "eqHighGain"), low (rig.p, "eqLowGain");
    // With no node selected, the view declines the key.
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::upKey))); // nothing selected
    view.selected = 0;
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // Up adds 1 dB, and with Shift it adds 0.1 dB.
    EXPECT_NEAR (plainOf (rig.p, "eqLowGain"), 1.0f, 1.0e-4f);
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (plainOf (rig.p, "eqLowGain"), 1.1f, 1.0e-4f);
    // Low has no frequency to move, so Right is declined.
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    // endNow closes the coalesced burst at once. Two key steps make one gesture and one undo step.
    view.coalescer.endNow();
    EXPECT_EQ (low.begins, 1);
    EXPECT_EQ (low.ends, 1);
    EXPECT_EQ (rig.undoSteps(), 1);

    view.selected = 1;
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    const auto next = plainOf (rig.p, "eqMidFreq");
    EXPECT_GT (next, 1000.0f);
    // Right snaps Mid to the next power of 1.1 above 1000: log(1000) / log(1.1) is about 72.5, and
    // 1.1^73 is about 1052 Hz.
    EXPECT_NEAR (next, std::pow (1.1f, std::ceil (std::log (1000.0f) / std::log (1.1f))), 0.5f);
    view.coalescer.endNow();

    int returned = -1;
    // Return hands the selected node to onReturn.
    view.onReturn = [&returned] (int n) { returned = n; };
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (returned, 1);

    // Two wheel notches over High within the idle time: +2 dB, one gesture, one undo step.
    const auto before = rig.undoSteps();
    // Each notch of 0.42 is one 1 dB step. The two events are 100 ms apart, so they join one
    // burst.
    juce::MouseWheelDetails notch { 0.0f, 0.42f, false, false, false };
    view.mouseWheelMove (rig.at (rig.node (2), 0, 1, 5000), notch);
    view.mouseWheelMove (rig.at (rig.node (2), 0, 1, 5100), notch);
    view.coalescer.endNow();
    EXPECT_NEAR (plainOf (rig.p, "eqHighGain"), 2.0f, 1.0e-4f);
    EXPECT_EQ (high.begins, 1);
    EXPECT_EQ (high.ends, 1);
    EXPECT_EQ (rig.undoSteps(), before + 1);
    // Wheeling over High also selects it.
    EXPECT_EQ (view.selected, 2);
}

TEST_F (GlassEqTest, PaintsAtBothScales)
{
    EqRig rig;
    setParameter (rig.p, "fxEqOn", 1.0f);
    setParameter (rig.p, "eqMidGain", 8.0f);
    setParameter (rig.p, "eqLowGain", -6.0f);
    rig.view.selected = 1;
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto image = paintComponent (rig.view, scale);
        // The corner pixel lies outside the lens circle and stays fully transparent.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
        const auto mid = rig.node (1);
        // The point of the selected Mid node is drawn nearly opaque at both scales.
        EXPECT_GT (image.getPixelAt (juce::roundToInt (mid.x * scale), juce::roundToInt (mid.y * scale)).getAlpha(),
                   0xc0);
        // When PAGES_TEST_PNG_DIR is set, each image is written out as a PNG to look at by eye.
        if (const auto* folder = std::getenv ("PAGES_TEST_PNG_DIR"))
        {
            juce::File file (juce::String (folder) + "/glass-eq-" + juce::String (scale) + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}

TEST_F (GlassEqTest, SmoothWheelRestStartsAfresh)
{
    EqRig rig;
    auto& view = rig.view;
    GestureCount count (rig.p, "eqHighGain");
    const auto high = rig.node (2);
    // Each smooth event brings 0.05; 0.06 makes one step. Events further apart than 500 ms start afresh.
    struct Event
    {
        juce::int64 ms;
        float delta;
        float gain; // High's gain after it
    };
    const Event events[] = {
        { 5000, 0.05f, 0.0f },  // 0.05 stored
        { 5500, 0.05f, 1.0f },  // 500 ms later: kept, 0.10 is one step, 0.04 left
        { 6001, 0.05f, 1.0f },  // 501 ms later: the 0.04 is gone, 0.05 stored
        { 6100, 0.05f, 2.0f },  // 0.10: one step
        { 6200, -0.05f, 2.0f }, // turning back drops what was stored
        { 6300, -0.05f, 1.0f },
    };
    for (const auto& e : events)
    {
        SCOPED_TRACE (e.ms);
        view.mouseWheelMove (rig.at (high, 0, 1, e.ms), notch (e.delta, true));
        EXPECT_NEAR (plainOf (rig.p, "eqHighGain"), e.gain, 1.0e-4f);
    }
    view.coalescer.endNow();
    // The gaps between events and the reversals restart the accumulation, but the whole series
    // still makes one gesture and one undo step.
    EXPECT_EQ (count.begins, 1); // one burst
    EXPECT_EQ (count.ends, 1);
    EXPECT_EQ (rig.undoSteps(), 1);
}

// A host whose gesture or value callback closes the window: the view is deleted inside its own gesture, and
// every gesture it opened is still closed.
TEST_F (GlassEqTest, ACallbackMayDeleteTheViewInTheMiddleOfAGesture)
{
    using Closer = ViewCloser<GlassEq>;
    enum class Act
    {
        drag,
        doubleClick,
        wheel,
        key
    };
    // Each of the four acts is run with the deletion at the gesture's start and at a value change,
    // which makes eight runs in all.
    for (const auto act : { Act::drag, Act::doubleClick, Act::wheel, Act::key })
        for (const bool onBegin : { true, false })
        {
            SCOPED_TRACE (juce::String ((int) act) + (onBegin ? " at the gesture's start" : " at a value"));
            VeskAudioProcessor p;
            setParameter (p, "eqMidGain", 4.0f);
            TestHost host;
            auto view = std::make_unique<GlassEq> (p);
            host.addAndMakeVisible (*view);
            view->setBounds (0, 0, 528, 528);
            Closer closer;
            closer.onBegin = onBegin;
            // The closer holds the address of the unique_ptr, so it can reset it from inside a
            // callback.
            closer.view = &view;
            closer.index = p.parameterTree.getParameter ("eqMidGain")->getParameterIndex();
            p.addListener (&closer);
            // The raw pointer and the event lambda stay usable for building events after view
            // becomes null.
            auto* raw = view.get();
            const auto at = raw->nodePosition (1, raw->geometry());
            const auto event = [raw] (juce::Point<float> where, int clicks = 1)
            { return mouseEvent (*raw, where, juce::ModifierKeys (left), juce::Time (1000), clicks); };
            switch (act)
            {
            case Act::drag:
                raw->mouseDown (event (at));
                raw->mouseDrag (event (at + juce::Point<float> (0.0f, -30.0f)));
                break;
            case Act::doubleClick:
                raw->mouseDoubleClick (event (at, 2));
                break;
            case Act::wheel:
                raw->mouseWheelMove (event (at), notch (0.42f));
                break;
            case Act::key:
                raw->selected = 1;
                raw->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
                break;
            }
            // A null view shows that the closer deleted it during the act.
            EXPECT_EQ (view, nullptr);
            // Exactly one begin and one end arrive, even though the view was destroyed in between.
            EXPECT_EQ (closer.begins, 1);
            EXPECT_EQ (closer.ends, 1);
            p.removeListener (&closer);
        }
}

TEST_F (GlassEqTest, OffDrawsTheCurveDimAndThinWithoutGlow)
{
    EqRig rig;
    setParameter (rig.p, "eqMidGain", 12.0f);
    setParameter (rig.p, "eqMidFreq", 1000.0f);
    const auto geo = rig.view.geometry();
    // The column sits 16 pixels to the right of the Mid point at 1000 Hz, where the curve is near
    // its peak.
    const auto x = juce::roundToInt (geo.x (1000.0)) + 16; // beside the Mid point, where the curve is near its top
    // This inverts the 30 Hz to 18 kHz log mapping at the pixel's centre, x + 0.5, to find the
    // frequency drawn in that column.
    const auto hz = 30.0 * std::pow (600.0, ((float) x + 0.5f - (geo.cx - geo.r)) / (2.0f * geo.r));
    const auto curveY = geo.y ((float) rig.view.responseDb (hz));
    struct Look
    {
        float core, glow;
        juce::Colour coreColour;
    };
    const auto look = [&] (bool on)
    {
        setParameter (rig.p, "fxEqOn", on ? 1.0f : 0.0f);
        const auto image = paintComponent (rig.view);
        // curveY - 0.5 is rounded to the pixel row that holds the curve's centre.
        const auto y = juce::roundToInt (curveY - 0.5f);
        const auto core = image.getPixelAt (x, y);
        // Above the curve, out of the area fill and the line, inside the glow's width.
        const auto glow = image.getPixelAt (x, y - 2);
        // The core's brightness is weighted by its alpha, so a dim line and a faint line both
        // score low.
        return Look { core.getBrightness() * core.getFloatAlpha(), glow.getFloatAlpha(), core };
    };
    const auto on = look (true);
    const auto off = look (false);
    EXPECT_GT (on.core, 0.6f);
    EXPECT_GT (off.core, 0.1f); // still drawn
    // Off must be clearly darker: below 80 % of the on core.
    EXPECT_LT (off.core, on.core * 0.8f);
    EXPECT_GT (on.glow, 0.05f);
    // The row two pixels above the curve holds nothing when off, which shows the glow is absent.
    EXPECT_EQ (off.glow, 0.0f);
}
