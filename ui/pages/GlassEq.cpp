// The EQ view: the response from the EQ's parameters, its drawing, and the drag, double-click, keys and wheel
// that edit the three points.
#include "ui/pages/GlassEq.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/controls/Format.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace vesk::ui::glass
{
namespace
{
// The x axis spans 30 Hz to 30 × 600 = 18 kHz on a log scale; this is that span's natural log,
// used both for drawing and for turning drag pixels into frequency.
const float ln600 = std::log (600.0f);
// Indices into kIds, values and bindings, in the same order as kIds.
constexpr int lowGain = 0, midGain = 1, midFreq = 2, highGain = 3, tilt = 4, eqOn = 5;
// The low and high points sit at these fixed frequencies on the curve; only the mid point's
// frequency moves.
constexpr double lowHz = 60.0, highHz = 9000.0;
// Each name carries trailing spaces so the readout's value follows after a gap.
const char* const names[] = { "Low  ", "Mid  ", "High  " };

using Section = GlassEq::Response::Section;

enum class Shape
{
    lowShelf,
    peak,
    highShelf
};

// The cookbook sections (Bristow-Johnson) in single precision, as the rack designs them.
Section design (Shape shape, double cornerHz, double q, double gainDb, double rate)
{
    // At or below -100 dB the linear gain is 0, and the floor of 1e-15 below keeps a positive. a
    // is 10^(dB/40); example: +6 dB gives a linear of about 1.995 and a of about 1.413.
    const auto linear = gainDb > -100.0 ? std::pow (10.0, gainDb / 20.0) : 0.0;
    const auto a = (float) std::sqrt (std::max (linear, 1.0e-15));
    // The corner is floored at 2 Hz so w0 never reaches 0.
    const auto w0 = (float) (2.0 * juce::MathConstants<double>::pi * std::max (2.0, cornerHz) / rate);
    const auto cs = std::cos (w0);
    const auto alpha = std::sin (w0) / (2.0f * (float) q);
    // The shelf term; both shelf shapes use it with + and - in the first and third coefficients of
    // each half.
    const auto root = 2.0f * std::sqrt (a) * alpha;
    switch (shape)
    {
    case Shape::lowShelf:
        return { a * ((a + 1) - (a - 1) * cs + root), 2 * a * ((a - 1) - (a + 1) * cs),
                 a * ((a + 1) - (a - 1) * cs - root), (a + 1) + (a - 1) * cs + root,
                 -2 * ((a - 1) + (a + 1) * cs),       (a + 1) + (a - 1) * cs - root };
    case Shape::peak:
        return { 1 + alpha * a, -2 * cs, 1 - alpha * a, 1 + alpha / a, -2 * cs, 1 - alpha / a };
    case Shape::highShelf:
        return { a * ((a + 1) + (a - 1) * cs + root), -2 * a * ((a - 1) + (a + 1) * cs),
                 a * ((a + 1) + (a - 1) * cs - root), (a + 1) - (a - 1) * cs + root,
                 2 * ((a - 1) - (a + 1) * cs),        (a + 1) - (a - 1) * cs - root };
    }
    // Not reached for a listed shape; an all-zero section reads as flat in magnitude, because its
    // a0 is 0.
    return {};
}

// z1 and z2 are e^(-jw) and e^(-2jw).
double magnitude (const Section& s, std::complex<double> z1, std::complex<double> z2)
{
    // Divides every coefficient by a0 to get the normalised H(z); a zero a0 or a zero denominator
    // gives 1 (0 dB) rather than a division by zero.
    if (s.a0 == 0.0f)
        return 1.0;
    const auto num = (double) (s.b0 / s.a0) + (double) (s.b1 / s.a0) * z1 + (double) (s.b2 / s.a0) * z2;
    const auto den = 1.0 + (double) (s.a1 / s.a0) * z1 + (double) (s.a2 / s.a0) * z2;
    return std::abs (den) == 0.0 ? 1.0 : std::abs (num) / std::abs (den);
}

float halfChord (const GlassEq::Geo& geo, float y, float inset)
{
    // Half the width of the circle's horizontal chord at row y, less inset. Rows outside the
    // circle give 0 before the inset. Example: at y = cy this is r - inset.
    return std::sqrt (std::max (geo.r * geo.r - (y - geo.cy) * (y - geo.cy), 0.0f)) - inset;
}
} // namespace

const std::array<const char*, 6> GlassEq::kIds {
    "eqLowGain", "eqMidGain", "eqMidFreq", "eqHighGain", "eqTilt", "fxEqOn"
};

// Log map from 30 Hz at the left rim (cx - r) to 18 kHz at the right rim. Example: 1 kHz gives
// ln(33.3)/ln 600 ≈ 0.548, so x ≈ cx + 0.096 r.
float GlassEq::Geo::x (double hz) const { return cx - r + 2.0f * r * (float) std::log (hz / 30.0) / ln600; }

// 18 dB lies 0.42 r above the centre and positive gain goes up. Example: +12 dB gives cy - 0.28 r,
// the rows of the faint bars in paint.
float GlassEq::Geo::y (float db) const { return cy - 0.42f * r * db / 18.0f; }

GlassEq::GlassEq (VeskAudioProcessor& owner)
    : processor (owner)
{
    setName ("EQ in the glass");
    setTitle ("EQ");
    setDescription ("The EQ's response over the live sound. Drag a point to shape it.");
    setTooltip ("EQ\nDrag a point: Low and High set their gain, Mid moves in frequency and gain. Shift is fine. The "
                "wheel and Up / Down step the gain, Left / Right move Mid. Double-click resets a gain to 0 dB.");
    setOpaque (false);
    setWantsKeyboardFocus (true);
    for (size_t i = 0; i < kIds.size(); ++i)
    {
        // A missing parameter leaves a null here and no binding; value then falls back to the
        // default each caller passes.
        values[i] = processor.parameterTree.getRawParameterValue (kIds[i]);
        if (auto* p = processor.parameterTree.getParameter (kIds[i]))
            bindings[i] = std::make_unique<juce::ParameterAttachment> (*p, [this] (float) { repaint(); });
    }
    // Each run of keyboard or wheel steps the coalescer starts becomes its own undo transaction.
    coalescer.setBeginCallback ([this] { processor.undoManager.beginNewTransaction(); });
}

GlassEq::~GlassEq()
{
    // Set for good before cancelling, so handlers reached during teardown return early.
    cancelling = true;
    cancelInteraction();
}

float GlassEq::value (int index, float missing) const
{
    const auto* v = values[(size_t) index];
    // The raw value is already in plain units (dB, Hz), not 0..1.
    return v == nullptr ? missing : v->load();
}

juce::RangedAudioParameter* GlassEq::parameter (int index) const
{
    return processor.parameterTree.getParameter (kIds[(size_t) index]);
}

// Node 0 is the low shelf, node 1 the mid bell and any other node the high shelf.
int GlassEq::gainIndex (int n) { return n == 0 ? lowGain : n == 1 ? midGain : highGain; }

double GlassEq::responseDb (double hz) const { return response().db (hz); }

double GlassEq::Response::db (double hz) const
{
    const auto w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    double total = 0.0;
    for (const auto& s : sections)
        total += 20.0 * std::log10 (std::max (magnitude (s, z1, z2), 1.0e-6));
    return total;
}

GlassEq::Response GlassEq::response() const
{
    // Falls back to 48 kHz when the processor reports 1000 Hz or less, such as before playback has
    // been prepared.
    const auto rate = processor.getSampleRate() > 1000.0 ? processor.getSampleRate() : 48000.0;
    // Keeps every corner below Nyquist; at 48 kHz the limit is 22.8 kHz.
    const auto fmax = 0.475 * rate;
    const auto t = value (tilt, 0.0f);
    auto mid = std::min ((double) value (midFreq, 900.0f), fmax);
    if (mid < 10.0)
        mid = 10.0;
    // Tilt moves the shelves in opposite directions by 3 dB per unit. Example: tilt 2 lowers the
    // low shelf by 6 dB and raises the high shelf by 6 dB on top of their own gains.
    return { { design (Shape::lowShelf, std::min (120.0, fmax), 0.71, value (lowGain, 0.0f) - 3.0 * t, rate),
               design (Shape::peak, mid, 0.9, value (midGain, 0.0f), rate),
               design (Shape::highShelf, std::min (6000.0, fmax), 0.71, value (highGain, 0.0f) + 3.0 * t, rate) },
             rate };
}

GlassEq::Geo GlassEq::geometry() const
{
    // Scale relative to a 528-pixel-wide design; the circle's radius is 240 design pixels.
    const auto s = (float) getWidth() / 528.0f;
    return { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f, s, 240.0f * s };
}

double GlassEq::nodeHz (int n) const { return n == 0 ? lowHz : n == 2 ? highHz : (double) value (midFreq, 900.0f); }

juce::Point<float> GlassEq::nodePosition (int n, const Geo& geo) const
{
    const auto hz = nodeHz (n);
    // The point sits on the combined response at its frequency, not at its own band's gain;
    // frequency and dB are clamped to the drawn span of 30 Hz to 18 kHz and ±18 dB so the point
    // stays on the graph.
    return { geo.x (juce::jlimit (30.0, 18000.0, hz)), geo.y ((float) juce::jlimit (-18.0, 18.0, responseDb (hz))) };
}

// Returns the nearest point within 14 design pixels, or -1; on an exact tie the lower index wins,
// because the test is strictly less.
int GlassEq::hitNode (juce::Point<float> position) const
{
    const auto geo = geometry();
    auto best = 14.0f * geo.s;
    int found = -1;
    for (int n = 0; n < 3; ++n)
    {
        const auto d = nodePosition (n, geo).getDistanceFrom (position);
        if (d <= 14.0f * geo.s && (found < 0 || d < best))
        {
            best = d;
            found = n;
        }
    }
    return found;
}

bool GlassEq::hitTest (int x, int y)
{
    const auto geo = geometry();
    // Only points inside the circle hit, so the corners of the square bounds do not take the
    // mouse.
    return juce::Point<float> ((float) x, (float) y).getDistanceFrom ({ geo.cx, geo.cy }) <= geo.r;
}

void GlassEq::endGraph()
{
    dragging = -1;
    const auto wasApplying = applying;
    // Held while the gestures end, so any handler reached from ending them sees applying and
    // returns; the previous value is restored.
    applying = true;
    gainGesture.end();
    freqGesture.end();
    applying = wasApplying;
}

void GlassEq::cancelInteraction()
{
    const auto was = cancelling;
    cancelling = true;
    endGraph();
    // Also ends the coalescer's run of steps. The previous cancelling is restored, so a call made
    // during teardown leaves it set.
    coalescer.endNow();
    cancelling = was;
}

void GlassEq::visibilityChanged()
{
    // A drag or step run never outlives the view being hidden or taken out of its parent.
    if (! isVisible())
        cancelInteraction();
}

void GlassEq::parentHierarchyChanged()
{
    if (getParentComponent() == nullptr)
        cancelInteraction();
}

void GlassEq::mouseMove (const juce::MouseEvent& event)
{
    const auto over = hitNode (event.position);
    // Repaints only when the hovered point changes.
    if (over != hover)
    {
        hover = over;
        repaint();
    }
    setMouseCursor (over >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void GlassEq::mouseExit (const juce::MouseEvent&)
{
    hover = -1;
    repaint();
}

void GlassEq::mouseDown (const juce::MouseEvent& event)
{
    // Only a plain left press on a point starts a drag; everything else, including a press while
    // an edit is being applied, is ignored.
    if (cancelling || applying || ! isPlainLeftPress (event.mods) || ! isEnabled() || ! controlReady (*this))
        return;
    const auto n = hitNode (event.position);
    if (n < 0)
        return;
    // Ends any open keyboard or wheel run before the drag starts.
    cancelInteraction();
    const juce::WeakReference<GlassEq> self (this);
    // prepareControl can lead to the view being deleted, so the weak reference is checked before
    // any member is touched.
    if (! prepareControl (*this) || self == nullptr)
        return;
    // The pressed point also becomes the selection, so keys act on it after the drag.
    selected = dragging = n;
    lastPos = event.position;
    grabKeyboardFocus();
    if (self != nullptr)
        repaint();
}

void GlassEq::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging < 0 || cancelling || applying)
        return;
    // Deltas are taken from the last position, not the press, so Shift can change the speed in the
    // middle of a drag.
    const auto delta = event.position - lastPos;
    lastPos = event.position;
    if (delta.isOrigin())
        return;
    const auto n = dragging;
    const auto k = event.mods.isShiftDown() ? 0.1f : 1.0f;
    const auto r = geometry().r;
    auto* gainParameter = parameter (gainIndex (n));
    auto* freqParameter = n == 1 ? parameter (midFreq) : nullptr;
    // Vertical pixels to dB with the same scale as Geo::y, negated because y grows downward; Shift
    // gives a tenth. Example: r = 240, 0.42 r = 100.8 pixels per 18 dB, so 10.08 pixels up is +1.8
    // dB, or +0.18 with Shift. Clamped to ±15 dB.
    const auto gain = juce::jlimit (-15.0f, 15.0f, value (gainIndex (n), 0.0f) + k * delta.y * -18.0f / (0.42f * r));
    // Horizontal pixels to a frequency factor matching Geo::x: 2 r pixels multiply by 600.
    // Example: r = 240 and 100 pixels right give a factor of about 3.79, so 900 Hz becomes about
    // 3.4 kHz. Clamped to 100 Hz to 8 kHz.
    const auto freq =
        juce::jlimit (100.0f, 8000.0f, value (midFreq, 900.0f) * std::exp (k * delta.x / (2.0f * r) * ln600));
    // Compares in normalised units, so a drag held against a clamp sends nothing and opens no undo
    // step.
    const auto differs = [] (juce::RangedAudioParameter* p, float plain)
    { return p != nullptr && p->convertTo0to1 (plain) != p->getValue(); };
    const auto gainChanges = differs (gainParameter, gain);
    const auto freqChanges = differs (freqParameter, freq);
    if (! gainChanges && ! freqChanges)
        return;
    // A new undo transaction only when neither gesture is open, so one drag is one undo step.
    if (! gainGesture.isOpen() && ! freqGesture.isOpen())
        processor.undoManager.beginNewTransaction();
    const juce::WeakReference<GlassEq> self (this);
    {
        ControlsHold hold (*this);
        if (self == nullptr)
            return;
        // Set during the writes so re-entrant handlers return early; the weak reference is checked
        // after each write, since a listener may delete the view.
        applying = true;
        if (gainChanges)
            gainGesture.set (*gainParameter, gain);
        if (self == nullptr)
            return;
        // Frequency moves only for the mid point, and only if the gain write did not end the drag.
        if (dragging == n && n == 1 && freqChanges)
            freqGesture.set (*freqParameter, freq);
        if (self == nullptr)
            return;
        applying = false;
    }
    if (self != nullptr)
        repaint();
}

void GlassEq::mouseUp (const juce::MouseEvent&)
{
    // Ends the gestures but keeps the selection, so the keys still act on the last dragged point.
    endGraph();
    repaint();
}

void GlassEq::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (cancelling || applying || ! isPlainLeftPress (event.mods) || ! isEnabled() || ! controlReady (*this))
        return;
    const auto n = hitNode (event.position);
    if (n < 0)
        return;
    cancelInteraction();
    const juce::WeakReference<GlassEq> self (this);
    if (! prepareControl (*this) || self == nullptr)
        return;
    auto* gainParameter = parameter (gainIndex (n));
    // A point already at 0 dB, or with no parameter, does nothing and opens no undo step; the mid
    // point's frequency is left as it is.
    if (gainParameter == nullptr || gainParameter->convertTo0to1 (0.0f) == gainParameter->getValue())
        return;
    processor.undoManager.beginNewTransaction();
    ControlsHold hold (*this);
    if (self == nullptr)
        return;
    applying = true;
    // The reset is one gesture and one undo transaction.
    gainParameter->beginChangeGesture();
    gainParameter->setValueNotifyingHost (gainParameter->convertTo0to1 (0.0f));
    gainParameter->endChangeGesture();
    if (self == nullptr)
        return;
    applying = false;
    repaint();
}

void GlassEq::nudge (int n, int steps, bool fine, bool sideways)
{
    if (cancelling || applying || ! isEnabled() || ! controlReady (*this))
        return;
    const juce::WeakReference<GlassEq> self (this);
    // Ends any drag with cancelling set, so handlers reached from it return early.
    cancelling = true;
    endGraph();
    cancelling = false;
    if (! prepareControl (*this) || self == nullptr || ! controlReady (*this))
        return;
    selected = n;
    auto* target = parameter (sideways ? midFreq : gainIndex (n));
    cancelling = true;
    // Binding is also done with cancelling set; a missing parameter still unbinds the coalescer
    // before the method returns.
    coalescer.bind (target);
    cancelling = false;
    if (target == nullptr)
        return;
    tessel2::ui::FeelSpec grid;
    // Frequency steps multiply by 1.1 (1.02 fine) from an origin of 1; gain steps add 1 (0.1 fine)
    // from 0.
    if (sideways)
    {
        grid.kind = tessel2::ui::FeelSpec::Kind::multiplicative;
        grid.step = 1.1;
        grid.fineStep = 1.02;
        grid.origin = 1.0;
    }
    else
    {
        grid.kind = tessel2::ui::FeelSpec::Kind::additive;
        grid.step = 1.0;
        grid.fineStep = 0.1;
        grid.origin = 0.0;
    }
    {
        ControlsHold hold (*this);
        if (self == nullptr)
            return;
        applying = true;
        coalescer.stepBy (steps, grid, fine);
        if (self == nullptr)
            return;
        applying = false;
    }
    repaint();
}

bool GlassEq::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Keys act only on a selected point; Ctrl, Alt and Command combinations are passed on.
    if (selected < 0 || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const auto code = key.getKeyCode();
    const auto fine = mods.isShiftDown();
    if (code == juce::KeyPress::returnKey)
    {
        // Return is taken even with no handler set, so it never reaches the parent.
        if (onReturn)
            onReturn (selected);
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        nudge (selected, code == juce::KeyPress::upKey ? 1 : -1, fine, false);
        return true;
    }
    // Left and Right only move the mid point's frequency; for the other points they are passed on.
    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && selected == 1)
    {
        nudge (1, code == juce::KeyPress::rightKey ? 1 : -1, fine, true);
        return true;
    }
    return false;
}

void GlassEq::focusLost (FocusChangeType) { repaint(); }

void GlassEq::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Uses the dominant axis, with horizontal negated, and flips the result for reversed
    // scrolling.
    auto w = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        w = -w;
    if (w == 0.0f)
        return;
    const auto now = event.eventTime.toMilliseconds();
    // After half a second without wheel motion the leftover is dropped.
    if (now - lastWheel > 500)
        wheelRest = 0.0f;
    lastWheel = now;
    int steps = 0;
    if (wheel.isSmooth)
    {
        // Smooth deltas collect, one step per 0.06, and the remainder carries over; a change of
        // direction drops it. Example: a total of 0.15 gives 2 steps with 0.03 left over.
        if ((wheelRest < 0.0f) != (w < 0.0f))
            wheelRest = 0.0f;
        wheelRest += w;
        steps = (int) (wheelRest / 0.06f);
        wheelRest -= (float) steps * 0.06f;
        if (steps == 0)
            return;
    }
    else
    {
        // A notched wheel gives at least one step, more for big deltas. Example: 0.9 gives lround
        // (2.14) = 2 steps.
        steps = std::max (1, (int) std::lround (std::abs (w) / 0.42f)) * (w < 0.0f ? -1 : 1);
        wheelRest = 0.0f;
    }
    // The wheel acts on the point under the pointer, not on the selection; away from a point it
    // does nothing.
    const auto n = hitNode (event.position);
    if (n >= 0)
        nudge (n, steps, event.mods.isShiftDown(), false);
}

void GlassEq::paintNode (juce::Graphics& g, const Geo& geo, int n, bool on)
{
    const auto at = nodePosition (n, geo);
    const auto s = geo.s;
    const auto disc = juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre (at);
    // Fill shows the selected point strongest, the hovered one at about half strength; the ring
    // shows whether the EQ is on.
    g.setColour (n == selected ? theme::furnace
                 : n == hover  ? theme::furnace.withAlpha ((juce::uint8) 0x8c)
                               : theme::calvarin);
    g.fillEllipse (disc);
    const auto strong = n == selected || n == hover;
    g.setColour ((on ? theme::lightCore : theme::textDim).withAlpha ((juce::uint8) (strong ? 0xff : 0xe0)));
    g.drawEllipse (disc, 1.4f * s);
}

void GlassEq::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto s = geo.s;
    const auto on = value (eqOn, 0.0f) > 0.5f;

    // The labels lie well inside the circle, where its clip covers every pixel fully and changes nothing, and
    // clear of the lines, so they are drawn first and unclipped: text under a path clip costs an intersection per
    // glyph row. Everything else is clipped to the circle: the curve and its area run to the rim and beyond, and
    // the lines' partly covered end pixels come out a shade different without the clip.
    const auto y0 = (float) juce::roundToInt (geo.cy);
    const double tickHz[] = { 100.0, 1000.0, 10000.0 };
    const char* const tickLabels[] = { "100", "1k", "10k" };
    const auto labelFont = type::regular (10.0f * s);
    const auto label = [&] (size_t i, const juce::String& text, juce::Rectangle<float> area, juce::Justification j)
    {
        obj::paintKeptText (g, labelTexts[i], obj::KeptTextKey::of (text, labelFont, theme::textFaint, area, j),
                            getLocalBounds());
    };
    // Label slots 0 to 2 hold the frequency ticks and 3 and 4 the ±12 dB labels, so each label
    // always draws through its own slot.
    for (size_t i = 0; i < 3; ++i)
    {
        const auto x = (float) juce::roundToInt (geo.x (tickHz[i]));
        label (i, tickLabels[i], juce::Rectangle<float> (x - 20.0f * s, geo.cy + 0.42f * geo.r, 40.0f * s, 12.0f * s),
               juce::Justification::centred);
    }
    size_t next = 3;
    for (const auto level : { 12.0f, -12.0f })
    {
        const auto y = geo.y (level);
        // The ±12 dB labels sit 20 design pixels in from the circle's left edge at their row.
        const auto xl = geo.cx - halfChord (geo, y, 0.0f);
        label (next++, (level > 0 ? juce::String ("+") : format::minusSign()) + "12",
               juce::Rectangle<int> (juce::roundToInt (xl + 20.0f * s), juce::roundToInt (y - 13.0f * s),
                                     juce::roundToInt (40.0f * s), juce::roundToInt (12.0f * s))
                   .toFloat(),
               juce::Justification::centredLeft);
    }

    juce::Path circle;
    circle.addEllipse (geo.cx - geo.r, geo.cy - geo.r, 2.0f * geo.r, 2.0f * geo.r);
    g.saveState();
    circleClip.reduce (g, circle);

    const auto bar = [&] (float y, float inset, juce::uint8 alpha)
    {
        const auto w = halfChord (geo, y, inset);
        g.setColour (theme::textFaint.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (geo.cx - w, y, 2.0f * w, std::max (s, 1.0f)));
    };
    // Faint bars at the ±12 dB rows (±0.28 r) and a brighter 0 dB line, each stopping short of the
    // rim by its inset.
    bar ((float) juce::roundToInt (geo.cy - 0.28f * geo.r), 18.0f * s, 0x38);
    bar ((float) juce::roundToInt (geo.cy + 0.28f * geo.r), 18.0f * s, 0x38);
    bar (y0, 10.0f * s, 0x73);
    g.setColour (theme::textFaint);
    for (const auto hz : tickHz)
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (geo.x (hz)), y0 - 3.0f * s, std::max (s, 1.0f),
                                            7.0f * s));

    // At least 96 segments, else about one per 3 pixels of the diameter; r = 240 gives 160.
    const auto segments = std::max (96, juce::roundToInt (2.0f * geo.r / 3.0f));
    const auto eq = response(); // designed once for the whole curve
    juce::Path curve;
    for (int i = 0; i <= segments; ++i)
    {
        const auto t = (double) i / segments;
        // t runs over the same 30 Hz to 18 kHz span as Geo::x, so x is linear in t.
        const auto hz = 30.0 * std::pow (600.0, std::min (t, 1.0));
        const auto x = geo.cx - geo.r + 2.0f * geo.r * (float) t;
        const auto y = geo.y ((float) eq.db (hz));
        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }
    // The filled area closes the curve along the 0 dB line, so boosts and cuts are shaded toward
    // it.
    auto area = curve;
    area.lineTo (geo.cx + geo.r, geo.cy);
    area.lineTo (geo.cx - geo.r, geo.cy);
    area.closeSubPath();
    g.setColour (theme::lightCore.withAlpha ((juce::uint8) (on ? 0x0d : 0x06)));
    g.fillPath (area);
    const auto stroke = [] (float thickness)
    { return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };
    // Glow and core strokes only when the EQ is on; otherwise one dim stroke.
    if (on)
    {
        g.setColour (theme::furnace.withAlpha ((juce::uint8) 0x38));
        glowStroke.stroke (g, curve, stroke (5.0f * s), &circleClip);
        g.setColour (theme::lightCore.withAlpha ((juce::uint8) 0xf0));
        coreStroke.stroke (g, curve, stroke (1.6f * s), &circleClip);
    }
    else
    {
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0xcc));
        dimStroke.stroke (g, curve, stroke (1.2f * s), &circleClip);
    }
    for (int n = 0; n < 3; ++n)
        paintNode (g, geo, n, on);

    // The readout shows the selected point, else the hovered one.
    const auto shownNode = selected >= 0 ? selected : hover;
    if (shownNode >= 0)
    {
        const auto at = nodePosition (shownNode, geo);
        const auto gain = value (gainIndex (shownNode), 0.0f);
        auto text = juce::String (names[shownNode]);
        if (shownNode == 1)
            text << format::hz (value (midFreq, 900.0f)).text() << "  ";
        // The plus sign only appears above 0.05 dB, so a gain shown as 0.0 carries no sign.
        text << format::Shown { (gain > 0.05f ? "+" : "") + format::num (gain, 1), "dB" }.text();
        const auto font = type::regular (11.0f * s);
        g.setFont (font);
        const auto width = font.getStringWidthFloat (text) + 4.0f * s;
        auto boxX = at.x - width / 2.0f;
        // The readout box is kept within ±0.8 r of the centre horizontally; it goes below a point
        // high in the circle and above any other.
        if (boxX < geo.cx - 0.8f * geo.r)
            boxX = geo.cx - 0.8f * geo.r;
        else
            boxX = std::min (boxX, geo.cx + 0.8f * geo.r - width);
        const auto boxY = at.y < geo.cy - 0.25f * geo.r ? at.y + 12.0f * s : at.y - 26.0f * s;
        g.setColour (theme::textHi);
        g.drawText (text, juce::Rectangle<float> (boxX, boxY, width, 14.0f * s).toNearestInt(),
                    juce::Justification::centredLeft, false);
    }
    // A short underline marks the selected point only while the view has keyboard focus.
    if (hasKeyboardFocus (false) && selected >= 0)
    {
        const auto at = nodePosition (selected, geo);
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x99));
        g.fillRect (juce::Rectangle<float> (at.x - 7.0f * s, at.y + 11.0f * s - 0.5f, 14.0f * s, 1.0f));
    }
    // Pairs with the saveState that began the circle clip.
    g.restoreState();
}
} // namespace vesk::ui::glass
