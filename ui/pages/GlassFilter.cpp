// The filter response view: measuring both filters through the engine's own filter slot, drawing the curves and
// the point, and the drag that edits cutoff and resonance.
#include "ui/pages/GlassFilter.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/controls/Format.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesk::ui::glass
{
namespace
{
// The curve axis runs from 30 Hz to 30 × 600 = 18 kHz, so the natural log of 600 turns a frequency
// ratio into a share of the diameter.
const float ln600 = std::log (600.0f);

// Builds a parameter ID from the filter number and key: filter 2 with "Cutoff" gives "flt2Cutoff".
juce::String filterId (int n, const char* key) { return "flt" + juce::String (n) + key; }

// The circle's half chord at height y, shortened by `inset` at each end.
float halfChord (const GlassFilter::Geo& geo, float y, float inset)
{
    // Outside the circle's height the square root's argument would go negative, so it is floored
    // at zero. A large inset can then make the result negative.
    return std::sqrt (std::max (geo.r * geo.r - (y - geo.cy) * (y - geo.cy), 0.0f)) - inset;
}
} // namespace

const std::array<const char*, GlassFilter::keyCount> GlassFilter::keys {
    "On",         "Model",         "Cutoff",    "Reso",     "Drive",     "Morph",        "Slope",        "Mix",
    "GlassModes", "GlassMaterial", "GlassSize", "GlassPos", "GlassDamp", "GlassShimmer", "GlassKeytrack"
};

// Maps frequency to 0…1 on a log scale. 30 Hz gives 0 and 18 kHz gives 1; 1 kHz gives
// ln(33.3)/ln(600) ≈ 0.548.
float GlassFilter::Geo::axis (double hz) { return (float) std::log (hz / 30.0) / ln600; }

// Sample j of the curve, spaced evenly in log frequency. j = 0 gives 30 Hz and j = points − 1
// gives 18 kHz, so sample positions match axis().
double GlassFilter::Geo::frequency (int j) { return 30.0 * std::pow (600.0, j / (double) (points - 1)); }

float GlassFilter::Geo::x (double hz) const { return cx - r + 2.0f * r * axis (hz); }

float GlassFilter::Geo::y (float db) const { return cy - 0.2f * r - 0.42f * r * db / 24.0f; }

GlassFilter::GlassFilter (VeskAudioProcessor& owner)
    : processor (owner)
{
    setName ("Filter in the glass");
    setTitle ("Filter response");
    setTooltip ("Filter\nThe shown filter's response over the sound. Drag the point: sideways for Cutoff, up or "
                "down for Resonance. Shift is fine; double-click resets both.");
    setOpaque (false);
    // Keeps the raw atomic value of every key for both filters, indexed [filter − 1][key]. A
    // missing parameter leaves a null pointer, which param() and inputsOf() read as zero.
    for (int n = 1; n <= 2; ++n)
        for (size_t k = 0; k < keys.size(); ++k)
            values[(size_t) (n - 1)][k] = processor.parameterTree.getRawParameterValue (filterId (n, keys[k]));
    for (int n = 1; n <= 2; ++n)
        for (const auto* key : keys)
            if (auto* parameter = processor.parameterTree.getParameter (filterId (n, key)))
                bindings.push_back (std::make_unique<juce::ParameterAttachment> (*parameter,
                                                                                 [this] (float)
                                                                                 {
                                                                                     // A change only marks the curves stale. The costly
                                                                                     // measurement waits for paint, so a burst of changes
                                                                                     // between frames costs at most one measurement per
                                                                                     // filter.
                                                                                     stale = true;
                                                                                     repaint();
                                                                                 }));
    // The comb lines are sized here, once: a measurement only resets the slots.
    for (auto& slot : slots)
        slot.prepare();
    // twiddles[k] = e^(−2πik/fftSize) is the factor binMagnitude uses to shift the odd samples'
    // spectrum by one sample.
    for (size_t k = 0; k < twiddles.size(); ++k)
        twiddles[k] = std::polar (1.0, -juce::MathConstants<double>::twoPi * (double) k / fftSize);
}

GlassFilter::~GlassFilter()
{
    // Set before the gestures close, so mouse handlers that run during teardown return at their
    // guards.
    dying = true;
    cancelInteraction();
}

juce::RangedAudioParameter* GlassFilter::parameterOf (const char* key, int n) const
{
    // n = 0 stands for whichever filter is shown.
    return processor.parameterTree.getParameter (filterId (n == 0 ? shown : n, key));
}

float GlassFilter::param (const char* key, int n) const
{
    // Any number but 2, after 0 has become the shown filter, reads filter 1. The key is found by a
    // linear string match, and an unknown key or absent parameter gives 0.
    const auto& filter = values[(size_t) ((n == 0 ? shown : n) == 2 ? 1 : 0)];
    for (size_t k = 0; k < keys.size(); ++k)
        if (std::strcmp (keys[k], key) == 0)
            return filter[k] == nullptr ? 0.0f : filter[k]->load();
    return 0.0f;
}

GlassFilter::Inputs GlassFilter::inputsOf (int n) const
{
    Inputs inputs {};
    const auto& filter = values[(size_t) (n == 2 ? 1 : 0)];
    // On and Mix are left at zero in the snapshot because measure() forces them. Toggling a filter
    // or changing its mix therefore never triggers a new measurement.
    for (size_t k = 0; k < keys.size(); ++k)
        if (filter[k] != nullptr && std::strcmp (keys[k], "On") != 0 && std::strcmp (keys[k], "Mix") != 0)
            inputs[k] = filter[k]->load();
    return inputs;
}

void GlassFilter::measure (int n)
{
    // Recorded before measuring, so paint can compare the next snapshot against exactly the inputs
    // this curve reflects.
    measuredFrom[(size_t) (n - 1)] = inputsOf (n);
    // An impulse's tail decays through the denormal range, where the filters would run many times slower.
    const juce::ScopedNoDenormals noDenormals;
    // The slot is forced on at full mix with keytrack and FM off. The curve is then the filter's
    // own shape even while it is switched off, and glass keytrack is the only key-dependent
    // setting taken from the parameter.
    FilterSlot::Settings settings;
    settings.on = true;
    settings.model = juce::roundToInt (param ("Model", n));
    settings.cutoff = param ("Cutoff", n);
    settings.reso = param ("Reso", n);
    settings.drive = param ("Drive", n);
    settings.morph = param ("Morph", n);
    settings.slope = param ("Slope", n) > 0.5f;
    settings.keytrack = 0.0f;
    settings.mix = 1.0f;
    settings.oscFmSource = 0;
    settings.oscFmAmt = 0.0f;
    settings.glassModes = juce::roundToInt (param ("GlassModes", n));
    settings.glassMaterial = param ("GlassMaterial", n);
    settings.glassSize = param ("GlassSize", n);
    settings.glassPos = param ("GlassPos", n);
    settings.glassDamp = param ("GlassDamp", n);
    settings.glassShimmer = param ("GlassShimmer", n);
    settings.glassKeytrack = param ("GlassKeytrack", n) > 0.5f;
    settings.glassMix = 1.0f;
    settings.modern = false;

    auto& slot = slots[(size_t) (n - 1)];
    // Clearing the slot and the buffer gives each measurement a fresh impulse response with no
    // tail left from the last one.
    slot.reset (0);
    std::fill (left.begin(), left.end(), 0.0f);
    left[0] = impulse;
    constexpr int chunk = 32;
    // The impulse runs through the same filter code in 32-sample blocks, refreshing the settings
    // before each block, until fftSize samples of response are captured.
    for (int start = 0; start < fftSize; start += chunk)
    {
        slot.update (settings, 261.63, 60.0, rateHz);
        slot.processBlock (left.data() + start, nullptr, chunk, settings); // one channel tells the response
    }

    constexpr int half = fftSize / 2;
    // Packs the real response into half as many complex values, even samples as real parts and odd
    // samples as imaginary, dividing out the impulse's height so unity gain reads 0 dB.
    for (size_t i = 0; i < (size_t) half; ++i)
        packed[i] = { left[2 * i] / impulse, left[2 * i + 1] / impulse };
    fft.perform (packed.data(), halfSpectrum.data(), false);
    auto& curve = curves[(size_t) (n - 1)];
    for (int j = 0; j < points; ++j)
    {
        // e is the fractional bin of curve sample j. Clamping f to half − 2 keeps f + 1 a valid
        // bin, and magnitudes between the two bins are interpolated linearly.
        const auto e = Geo::frequency (j) / binHz;
        const auto f = juce::jlimit (0, fftSize / 2 - 2, (int) e);
        const auto a = binMagnitude (f);
        const auto v = a + (binMagnitude (f + 1) - a) * (float) (e - f);
        // Silent or vanishing bins are floored at −96 dB, so the log never sees zero.
        curve[(size_t) j] = v > 0.0f ? std::max (20.0f * std::log10 (v), -96.0f) : -96.0f;
    }
}

float GlassFilter::binMagnitude (int k) const
{
    // Bin k of the whole transform from bins k and half − k of the packed one: their conjugate-symmetric part is the
    // even samples' spectrum, the rest the odd samples', which the twiddle delays by a sample.
    constexpr int half = fftSize / 2;
    // The modulo folds k = 0 onto bin 0 for both terms, since half − 0 is out of range for the
    // packed spectrum.
    const auto a = halfSpectrum[(size_t) (k % half)];
    const auto b = std::conj (halfSpectrum[(size_t) ((half - k) % half)]);
    const auto even = 0.5f * (a + b);
    const auto odd = std::complex<float> (0.0f, -0.5f) * (a - b);
    return std::abs (even + twiddles[(size_t) k] * odd);
}

GlassFilter::Geo GlassFilter::geometry() const
{
    // Sizes scale with width against a 528-pixel design: at 528 wide, s = 1 and the radius is 240.
    const auto s = (float) getWidth() / 528.0f;
    return { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f, s, 240.0f * s };
}

void GlassFilter::pointsOf (const Curve& curve, const Geo& geo, std::vector<juce::Point<float>>& to) const
{
    to.clear();
    // Curve samples are spread evenly across the diameter, which matches the log axis because the
    // frequencies themselves are log-spaced. Heights are clamped to the circle's vertical extent
    // so strokes stay bounded.
    for (int i = 0; i < points; ++i)
        to.emplace_back (geo.cx - geo.r + (float) i * 2.0f * geo.r / (float) (points - 1),
                         juce::jlimit (geo.cy - geo.r, geo.cy + geo.r, geo.y (curve[(size_t) i])));
}

juce::Path GlassFilter::pathOf (const Curve& curve, const Geo& geo) const
{
    std::vector<juce::Point<float>> through;
    pointsOf (curve, geo, through);
    juce::Path path;
    // front() assumes the curve has at least one sample.
    path.startNewSubPath (through.front());
    for (size_t i = 1; i < through.size(); ++i)
        path.lineTo (through[i]);
    return path;
}

std::optional<juce::Point<float>> GlassFilter::nodePosition (const Geo& geo) const
{
    // Model 4 shows no point, so it can be neither hovered nor dragged nor reset from here.
    if (juce::roundToInt (param ("Model", 0)) == 4)
        return std::nullopt;
    // The cutoff is clamped to the drawn axis, 30 Hz to 18 kHz, though a drag may set it anywhere
    // from 20 Hz to 20 kHz. x follows the exact cutoff, while y takes the nearest curve sample's
    // level, held within ±0.85r of the centre.
    const auto f = juce::jlimit (30.0, 18000.0, (double) param ("Cutoff", 0));
    const auto h = Geo::axis (f);
    const auto o = juce::jlimit (0, points - 1, juce::roundToInt ((points - 1) * h));
    const auto& curve = curves[(size_t) (shown == 2 ? 1 : 0)];
    const auto y = juce::jlimit (geo.cy - 0.85f * geo.r, geo.cy + 0.85f * geo.r, geo.y (curve[(size_t) o]));
    return juce::Point<float> (geo.cx - geo.r + 2.0f * geo.r * h, y);
}

bool GlassFilter::hitsNode (juce::Point<float> position) const
{
    const auto geo = geometry();
    const auto node = nodePosition (geo);
    // The grab radius is 14 design pixels, scaled with the view.
    return node.has_value() && node->getDistanceFrom (position) <= 14.0f * geo.s;
}

bool GlassFilter::hitTest (int x, int y)
{
    const auto geo = geometry();
    // Only points inside the circle take mouse events; the corners pass through.
    return juce::Point<float> ((float) x, (float) y).getDistanceFrom ({ geo.cx, geo.cy }) <= geo.r;
}

void GlassFilter::cancelInteraction()
{
    dragging = false;
    cutoffGesture.end();
    resonanceGesture.end();
}

void GlassFilter::visibilityChanged()
{
    if (! isVisible())
        cancelInteraction();
}

void GlassFilter::parentHierarchyChanged()
{
    // A view removed from its parent closes any drag so no gesture stays open.
    if (getParentComponent() == nullptr)
        cancelInteraction();
}

void GlassFilter::mouseMove (const juce::MouseEvent& event)
{
    const auto over = hitsNode (event.position);
    // Repaints only when the hover state flips, not on every move over the point.
    if (over != hover)
    {
        hover = over;
        repaint();
    }
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void GlassFilter::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void GlassFilter::mouseDown (const juce::MouseEvent& event)
{
    // Only a plain left press on the point starts a drag, and never while a write from this view
    // is running.
    if (dying || applying || ! isPlainLeftPress (event.mods) || ! isEnabled() || ! controlReady (*this) ||
        ! hitsNode (event.position))
        return;
    // Closes any gesture still open before the new drag claims the parameters.
    cancelInteraction();
    const juce::WeakReference<GlassFilter> self (this);
    // prepareControl may fail or lead to this view being deleted, so the weak reference is checked
    // before touching members.
    if (! prepareControl (*this) || self == nullptr)
        return;
    dragging = true;
    lastPos = event.position;
    repaint();
}

void GlassFilter::write (PointerGesture& gesture, const char* key, float plain)
{
    auto* parameter = parameterOf (key, 0);
    // Skips values that already match in normalised form, so an axis the pointer did not move is
    // never written.
    if (parameter != nullptr && parameter->convertTo0to1 (plain) != parameter->getValue())
        gesture.set (*parameter, plain);
}

void GlassFilter::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging || dying || applying)
        return;
    // Each drag event applies only the movement since the last one, so the parameters can also
    // change from elsewhere mid-drag.
    const auto delta = event.position - lastPos;
    lastPos = event.position;
    if (delta.isOrigin())
        return;
    const auto k = event.mods.isShiftDown() ? 0.1f : 1.0f;
    const auto r = geometry().r;
    // Moving sideways across the full diameter scales cutoff by 600, the whole axis. At r = 240,
    // 48 pixels right gives e^(0.1·ln 600) ≈ 1.9×. Shift divides the rate by ten.
    const auto cutoff =
        juce::jlimit (20.0f, 20000.0f, param ("Cutoff", 0) * std::exp (k * delta.x / (2.0f * r) * ln600));
    // Up raises resonance, and 0.8r of travel covers its whole 0…1 range.
    const auto resonance = juce::jlimit (0.0f, 1.0f, param ("Reso", 0) + k * delta.y / (-0.8f * r));

    const juce::WeakReference<GlassFilter> self (this);
    // A new undo transaction opens only when neither gesture is open, so one drag becomes one undo
    // step.
    if (! cutoffGesture.isOpen() && ! resonanceGesture.isOpen())
        processor.undoManager.beginNewTransaction();
    {
        ControlsHold hold (*this);
        // Any write can run listeners that delete this view, so the weak reference is checked
        // after each step.
        if (self == nullptr)
            return;
        applying = true;
        write (cutoffGesture, "Cutoff", cutoff);
        if (self == nullptr)
            return;
        // The cutoff write may have cancelled the drag, in which case resonance is left alone.
        if (dragging)
            write (resonanceGesture, "Reso", resonance);
        if (self == nullptr)
            return;
        applying = false;
    }
    if (self != nullptr)
        repaint();
}

void GlassFilter::mouseUp (const juce::MouseEvent&)
{
    cancelInteraction();
    repaint();
}

void GlassFilter::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || dying || applying || ! isEnabled() || ! controlReady (*this) ||
        ! hitsNode (event.position))
        return;
    cancelInteraction();
    const juce::WeakReference<GlassFilter> self (this);
    if (! prepareControl (*this) || self == nullptr)
        return;
    processor.undoManager.beginNewTransaction();
    {
        ControlsHold hold (*this);
        if (self == nullptr)
            return;
        applying = true;
        // Each of the two parameters is reset inside its own gesture, skipping one already at its
        // default. Both resets share the single transaction opened above.
        for (const auto* key : { "Cutoff", "Reso" })
        {
            auto* parameter = parameterOf (key, 0);
            if (parameter == nullptr || parameter->getValue() == parameter->getDefaultValue())
                continue;
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
            if (self == nullptr)
                return;
        }
        applying = false;
    }
    if (self != nullptr)
        repaint();
}

void GlassFilter::paint (juce::Graphics& g)
{
    // Remeasures only the filters whose inputs changed since their last measurement. A change to
    // the other filter's parameters thus re-renders just that curve.
    if (stale)
    {
        stale = false;
        for (int n = 1; n <= 2; ++n)
            if (measuredFrom[(size_t) (n - 1)] != inputsOf (n))
                measure (n);
    }
    const auto geo = geometry();
    const auto s = geo.s;

    // The labels lie well inside the circle, where its clip covers every pixel fully and changes nothing, and
    // clear of the lines, so they are drawn first and unclipped: text under a path clip costs an intersection per
    // glyph row. Everything else is clipped to the circle: the curves run out to the rim and beyond, the point
    // can sit on it, and the lines' partly covered end pixels come out a shade different without the clip.
    const auto y0 = (float) juce::roundToInt (geo.y (0.0f));
    const auto y1 = (float) juce::roundToInt (geo.y (-24.0f));
    // Tick positions are Geo::axis of 100 Hz, 1 kHz and 10 kHz.
    const std::pair<float, const char*> ticks[] = { { 0.18821104f, "100" },
                                                    { 0.54816264f, "1k" },
                                                    { 0.90811425f, "10k" } };
    const auto tickX = [&geo] (float h) { return (float) juce::roundToInt (geo.cx - geo.r + 2.0f * geo.r * h); };
    const auto labelFont = type::regular (10.0f * s);
    size_t next = 0;
    const auto drawLabel = [&] (const juce::String& text, juce::Rectangle<float> area, juce::Justification j)
    {
        // Each call takes the next kept text in draw order: the three frequency labels, then the
        // two level labels.
        obj::paintKeptText (g, labelTexts[next++], obj::KeptTextKey::of (text, labelFont, theme::textFaint, area, j),
                            getLocalBounds());
    };
    for (const auto& [h, label] : ticks)
    {
        const auto x = tickX (h);
        drawLabel (label, juce::Rectangle<float> (x - 20.0f * s, geo.y (-24.0f) + 8.0f * s, 40.0f * s, 12.0f * s),
                   juce::Justification::centred);
    }
    const std::pair<float, juce::String> levels[] = { { 0.0f, "0 dB" }, { -24.0f, format::minusSign() + "24" } };
    for (const auto& [level, label] : levels)
    {
        const auto y = geo.y (level);
        // Level labels start 20 design pixels in from the rim at their own height and sit just
        // above their lines.
        const auto xl = geo.cx - halfChord (geo, y, 0.0f);
        drawLabel (label,
                   juce::Rectangle<int> (juce::roundToInt (xl + 20.0f * s), juce::roundToInt (y - 13.0f * s),
                                         juce::roundToInt (40.0f * s), juce::roundToInt (12.0f * s))
                       .toFloat(),
                   juce::Justification::centredLeft);
    }

    juce::Path circle;
    circle.addEllipse (geo.cx - geo.r, geo.cy - geo.r, 2.0f * geo.r, 2.0f * geo.r);
    // The clip is undone at restoreState at the end, leaving the caller's graphics state
    // unchanged.
    g.saveState();
    circleClip.reduce (g, circle);

    const auto bar = [&] (float y, juce::uint8 alpha)
    {
        // The bars stop 12 design pixels short of the rim at their height, and are at least one
        // pixel tall.
        const auto w = halfChord (geo, y, 12.0f * s);
        g.setColour (theme::textFaint.withAlpha (alpha));
        g.fillRect (juce::Rectangle<float> (geo.cx - w, y, 2.0f * w, std::max (s, 1.0f)));
    };
    // The 0 dB line is drawn brighter than the −24 dB line.
    bar (y0, 0x73);
    bar (y1, 0x38);
    g.setColour (theme::textFaint);
    for (const auto& tick : ticks)
        g.fillRect (juce::Rectangle<float> (tickX (tick.first), y0 - 3.0f * s, std::max (s, 1.0f), 7.0f * s));

    const auto shownIndex = shown == 2 ? 1 : 0;
    const auto other = 1 - shownIndex;
    // The other filter's curve is drawn dim and behind the shown one, and only while that filter
    // is on.
    if (param ("On", other + 1) > 0.5f)
    {
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x8c));
        otherStroke.stroke (g, pathOf (curves[(size_t) other], geo),
                            juce::PathStrokeType (s, juce::PathStrokeType::curved, juce::PathStrokeType::butt),
                            &circleClip);
    }
    const auto on = param ("On", 0) > 0.5f;
    pointsOf (curves[(size_t) shownIndex], geo, shownPoints);
    // An active filter gets a wide faint glow under a bright core. A switched-off one gets a
    // single thin dim line.
    if (on)
        shownLine.stroke (g, shownPoints,
                          { { 5.0f * s, theme::furnace.withAlpha ((juce::uint8) 0x38) },
                            { 1.6f * s, theme::lightCore.withAlpha ((juce::uint8) 0xf0) } },
                          &circleClip);
    else
        shownLine.stroke (g, shownPoints, { { 1.2f * s, theme::textDim.withAlpha ((juce::uint8) 0xcc) } }, &circleClip);

    if (const auto node = nodePosition (geo))
    {
        const auto active = dragging || hover;
        const auto disc = juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre (*node);
        // The fill shows the state: solid while dragging, faded while hovered, a plain colour
        // otherwise.
        g.setColour (dragging ? theme::furnace
                     : hover  ? theme::furnace.withAlpha ((juce::uint8) 0x8c)
                              : theme::calvarin);
        g.fillEllipse (disc);
        g.setColour ((on ? theme::lightCore : theme::textDim).withAlpha ((juce::uint8) (active ? 0xff : 0xe0)));
        g.drawEllipse (disc, 1.4f * s);

        if (active)
        {
            const auto text = format::hz (param ("Cutoff", 0)).text() + "   " + format::pct (param ("Reso", 0)).text();
            const auto font = type::regular (11.0f * s);
            g.setFont (font);
            const auto width = font.getStringWidthFloat (text) + 4.0f * s;
            // The readout is centred on the point but kept within ±0.8r of the centre
            // horizontally, so it stays inside the glass.
            auto boxX = node->x - width / 2.0f;
            if (boxX < geo.cx - 0.8f * geo.r)
                boxX = geo.cx - 0.8f * geo.r;
            else
                boxX = std::min (boxX, geo.cx + 0.8f * geo.r - width);
            // A point in the upper part of the circle gets its readout below it; otherwise the
            // readout goes above.
            const auto boxY = node->y < geo.cy - 0.3f * geo.r ? node->y + 12.0f * s : node->y - 26.0f * s;
            g.setColour (theme::textHi);
            g.drawText (text, juce::Rectangle<float> (boxX, boxY, width, 14.0f * s).toNearestInt(),
                        juce::Justification::centredLeft, false);
        }
    }
    g.restoreState();
}
} // namespace vesk::ui::glass
