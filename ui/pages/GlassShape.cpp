// The envelope and LFO shape view: watching the drawn parameters and building the two kinds of path.
#include "ui/pages/GlassShape.h"

#include "engine/mod/Envelope.h"
#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Theme.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace vesk::ui::glass
{
namespace
{
// These are suffixes appended to "env" plus the envelope number; a missing id is skipped in
// `setShape`.
constexpr std::array<const char*, 9> envelopeNames { "Delay",   "Attack",   "Hold",     "Decay",   "Sustain",
                                                     "Release", "AttCurve", "DecCurve", "RelCurve" };
constexpr std::array<const char*, 3> lfoNames { "Shape", "Phase", "Smooth" };

// Points per curved envelope segment, packed towards the end where the curve is steep: its start for a fast
// (positive) curve, its end for a slow one.
constexpr int curvePoints = 48;

// Adds one envelope segment from the path's current point (x0, from) to (x1, to), following the engine's own
// segment law so that the drawing matches what a note plays; a curve of 0 is a straight line.
void addSegment (juce::Path& path, float x0, float x1, float from, float to, float curve, float lengthSeconds)
{
    if (curve == 0.0f)
    {
        path.lineTo (x1, to);
        return;
    }
    for (int i = 1; i <= curvePoints; ++i)
    {
        const auto even = (float) i / (float) curvePoints;
        // `u` is the time fraction. For a positive curve, u = even², which packs points near the
        // start: i = 24 gives even 0.5 and u 0.25. For a negative curve, u = 1 − (1 − even)², so
        // the same i gives 0.75.
        const auto u = curve > 0.0f ? even * even : 1.0f - (1.0f - even) * (1.0f - even);
        // The level is used as the fraction of the way from `from` to `to` at time fraction `u`.
        const auto level = Envelope::shape (u, curve, (double) lengthSeconds);
        path.lineTo (x0 + (x1 - x0) * u, from + (to - from) * level);
    }
}

// The shape draws one cycle per unit of x, and `t` is the position within that cycle. Case 1 runs
// from −1 at t = 0 up to 1 at t = 0.5, case 2 falls from 1 to −1, and case 3 is ±1 halves.
float wave (int shape, double x)
{
    const auto t = (float) (x - std::trunc (x));
    switch (shape)
    {
    case 1:
        return 1.0f - 4.0f * std::abs (t - 0.5f);
    case 2:
        return 1.0f - 2.0f * t;
    case 3:
        return t < 0.5f ? 1.0f : -1.0f;
    case 4:
    {
        // A fixed pseudo-random level per quarter cycle (Knuth's multiplicative hash), so every paint agrees.
        const auto j = (std::uint32_t) (std::int64_t) std::trunc (4.0 * x);
        // `v` lies in 0..999, which the next line maps to −1 up to 0.998.
        const auto v = (std::uint32_t) (j * 2654435761u) % 1000u;
        return (float) v / 500.0f - 1.0f;
    }
    default:
        return std::sin (2.0f * juce::MathConstants<float>::pi * t);
    }
}
} // namespace

GlassShape::GlassShape (VeskAudioProcessor& owner)
    : processor (owner)
{
    setInterceptsMouseClicks (false, false);
}

GlassShape::~GlassShape() = default;

void GlassShape::setShape (Kind newKind, int n)
{
    kind = newKind;
    index = juce::jlimit (1, 4, n);
    // The old attachments are destroyed before the new ones are made, so a repaint only ever
    // follows the bound envelope or LFO.
    while (! watchers.empty())
        watchers.pop_back();

    const auto prefix = (kind == Kind::envelope ? "env" : "lfo") + juce::String (index);
    const auto watch = [this, &prefix] (const char* name)
    {
        if (auto* parameter = processor.parameterTree.getParameter (prefix + name))
            watchers.push_back (std::make_unique<juce::ParameterAttachment> (
                *parameter, [this] (float) { repaint(); }, nullptr));
    };
    if (kind == Kind::envelope)
        for (auto* name : envelopeNames)
            watch (name);
    else
        for (auto* name : lfoNames)
            watch (name);
    repaint();
}

float GlassShape::value (const char* name) const
{
    const auto id = (kind == Kind::envelope ? "env" : "lfo") + juce::String (index) + name;
    const auto* raw = processor.parameterTree.getRawParameterValue (id);
    return raw == nullptr ? 0.0f : raw->load();
}

juce::Rectangle<float> GlassShape::plotBox() const
{
    // The view is designed at 528 px wide with a radius of 240. A 264 px view gives s = 0.5 and a
    // radius of 120.
    const auto s = (float) getWidth() / 528.0f;
    const auto radius = 240.0f * s;
    const auto cx = (float) getWidth() * 0.5f, cy = (float) getHeight() * 0.5f;
    return { cx - 0.8f * radius, cy - 0.42f * radius, 1.6f * radius, 0.84f * radius };
}

juce::Path GlassShape::shapePath() const
{
    return kind == Kind::envelope ? envelopePath (plotBox()) : lfoPath (plotBox());
}

juce::Path GlassShape::envelopePath (juce::Rectangle<float> box) const
{
    const auto delay = value ("Delay"), hold = value ("Hold");
    // These floors of 1 ms also become the segment lengths passed to `addSegment`.
    const auto attack = std::max (value ("Attack"), 0.001f);
    const auto decay = std::max (value ("Decay"), 0.001f);
    const auto release = std::max (value ("Release"), 0.001f);
    const auto sustain = value ("Sustain");

    // Each log10(1 + 9·v/d) gives 0 for v = 0 and 1 for v = d. Decay 0.8 gives log10(1.9) ≈ 0.28.
    // Delay and hold may take no width; attack, decay and release keep at least 0.05. The sustain
    // plateau is fixed at 0.3.
    const std::array<float, 6> widths { std::log10 (1.0f + 9.0f * delay / 2.0f),
                                        std::max (std::log10 (1.0f + 9.0f * attack), 0.05f),
                                        std::log10 (1.0f + 9.0f * hold / 2.0f),
                                        std::max (std::log10 (1.0f + 9.0f * decay / 8.0f), 0.05f),
                                        0.3f,
                                        std::max (std::log10 (1.0f + 9.0f * release / 8.0f), 0.05f) };
    auto sum = 0.0f;
    for (auto w : widths)
        sum += w;
    const auto unit = box.getWidth() / sum;
    const auto top = box.getY(), bottom = box.getBottom();
    // Sustain is a fraction of the box height: 0.5 puts the plateau halfway up.
    const auto ys = bottom - sustain * (bottom - top);

    juce::Path path;
    auto x = box.getX();
    path.startNewSubPath (x, bottom);
    // `next` advances the shared `x` by one segment and returns it, so the calls must run in
    // segment order.
    const auto next = [&x, &widths, unit] (size_t segment) { return x += widths[segment] * unit; };
    const auto x1 = next (0);
    path.lineTo (x1, bottom);
    const auto x2 = next (1);
    addSegment (path, x1, x2, bottom, top, value ("AttCurve"), attack);
    path.lineTo (next (2), top);
    // This is the end of the hold, read after `next (2)` has moved `x`.
    const auto x3 = x;
    const auto x4 = next (3);
    addSegment (path, x3, x4, top, ys, value ("DecCurve"), decay);
    const auto x5 = next (4);
    path.lineTo (x5, ys);
    addSegment (path, x5, next (5), ys, bottom, value ("RelCurve"), release);
    return path;
}

juce::Path GlassShape::lfoPath (juce::Rectangle<float> box) const
{
    const auto shape = (int) std::nearbyint (value ("Shape"));
    const auto phase = (double) value ("Phase");
    const auto smooth = value ("Smooth");
    // `k` is a one-pole smoothing coefficient. Smooth 0 or below gives 1, following the wave
    // exactly; 0.5 gives 0.54; 1 and above gives 0.08.
    const auto k = smooth < 0.0f ? 1.0f : 1.0f - 0.92f * std::min (smooth, 1.0f);
    const auto cy = box.getCentreY(), half = box.getHeight() * 0.5f;

    auto y = wave (shape, phase);
    juce::Path path;
    path.startNewSubPath (box.getX(), cy - half * y);
    // 240 points cover two cycles, because t runs from 0 to 1 and is doubled. The smoothing starts
    // from the unsmoothed value at the phase, so the first point is not lagged.
    for (int i = 1; i < 240; ++i)
    {
        const auto t = (double) i / 239.0;
        y += (wave (shape, 2.0 * t + phase) - y) * k;
        path.lineTo (box.getX() + (float) t * box.getWidth(), cy - half * y);
    }
    return path;
}

void GlassShape::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto s = w / 528.0f;
    const auto radius = 240.0f * s;
    const auto cx = w * 0.5f, cy = h * 0.5f;

    juce::Graphics::ScopedSaveState saved (g);
    juce::Path circle;
    circle.addEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    circleClip.reduce (g, circle);

    g.setColour (theme::textFaint.withAlpha ((juce::uint8) 0x73));
    // The baseline sits on the plot box's bottom (0.42 R), rounded to a whole pixel and at least 1
    // px thick.
    g.fillRect (juce::Rectangle<float> (cx - 0.8f * radius, std::round (cy + 0.42f * radius), 1.6f * radius,
                                        std::max (s, 1.0f)));

    const auto path = shapePath();
    const auto stroke = [this, &g, &path] (tessel2::CachedPathStroke& kept, float thickness) {
        kept.stroke (g, path,
                     juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                     &circleClip);
    };
    // The wide glow is drawn first so that the thin core line lands on top of it.
    g.setColour (theme::furnace.withAlpha ((juce::uint8) 0x38));
    stroke (glowStroke, 5.0f * s);
    g.setColour (theme::lightCore.withAlpha ((juce::uint8) 0xF0));
    stroke (coreStroke, 1.6f * s);
}
} // namespace vesk::ui::glass
