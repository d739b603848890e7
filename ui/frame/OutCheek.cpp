// Output cheek: the static output knob and readout, and the level meter.
#include "ui/frame/OutCheek.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Layout.h"
#include "ui/frame/Objects.h"

#include <cmath>

namespace vesk::ui::frame
{
namespace
{
// The meter resolves its level into 88 steps, which is the bars' design height (828 − 740).
constexpr int meterPixels = 88;
// The two bars of the meter, x from..to, in design pixels; both 740..828 high.
constexpr int barLeft[2] = { 1230, 1237 };
constexpr int barRight[2] = { 1233, 1240 };
} // namespace

OutCheek::OutCheek (VeskAudioProcessor& owner)
    : processor (owner)
{
    setName ("Out");
    // The cheek takes no clicks itself, but its installed children still receive theirs.
    setInterceptsMouseClicks (false, true);
    refresh();
}

// The installed controls are released explicitly, meter first, before the base component is
// destroyed.
OutCheek::~OutCheek()
{
    slots[1].reset();
    slots[0].reset();
}

void OutCheek::refresh()
{
    // When the parameter is absent, the value text is empty.
    const auto* parameter = processor.parameterTree.getParameter ("outGain");
    const juce::String text = parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
    // An unchanged text causes no repaint.
    if (text == valueText)
        return;
    valueText = text;
    repaint();
}

juce::Rectangle<int> OutCheek::defaultRect (Slot slot)
{
    const auto& t = layout();
    // The meter's default rectangle covers both bars, from x 1230 to 1240.
    if (slot == Slot::meter)
        return { 1230, 740, 10, 88 };
    return t.outKnob.getUnion (t.outValue).getUnion (t.outCaption);
}

juce::Rectangle<int> OutCheek::place (juce::Rectangle<int> design) const
{
    return scaledWithin (design, scaleFromParent (*this), layout().outCheek.getPosition());
}

juce::Rectangle<int> OutCheek::slotRect (Slot slot) const
{
    // A stored rectangle with zero width or height falls back to the slot's default. This includes
    // a slot that has never been installed, since its rectangle is default-constructed empty.
    const auto& bounds = designBounds[(size_t) slot];
    return place (bounds.getWidth() >= 1 && bounds.getHeight() >= 1 ? bounds : defaultRect (slot));
}

void OutCheek::install (Slot slot, std::unique_ptr<juce::Component> newControl, juce::Rectangle<int> bounds)
{
    const auto index = (size_t) slot;
    designBounds[index] = bounds;
    // Any earlier control is removed from the cheek before the new one takes its slot.
    if (slots[index] != nullptr)
    {
        removeChildComponent (slots[index].get());
        slots[index].reset();
    }
    slots[index] = std::move (newControl);
    // Installing a null control leaves the slot empty, and paint then draws the built-in art for
    // it.
    if (auto* c = slots[index].get())
    {
        addAndMakeVisible (c);
        c->setBounds (slotRect (slot));
    }
    repaint();
}

void OutCheek::resized()
{
    for (int i = 0; i < 2; ++i)
        if (auto* c = slots[(size_t) i].get())
            c->setBounds (slotRect ((Slot) i));
}

// For example, "-0.0 dB" has the number "0.0", which holds only '0' and '.', so it reads "0.0 dB".
// The text "-3.5 dB" keeps its sign, which becomes U+2212.
juce::String OutCheek::readoutText (const juce::String& text)
{
    auto shown = text.trim();
    if (shown.startsWithChar ('-'))
    {
        const auto number = shown.substring (1).upToFirstOccurrenceOf (" ", false, false);
        if (number.isNotEmpty() && number.containsOnly ("0."))
            shown = shown.substring (1);
    }
    return shown.replace ("-", juce::String::charToString (0x2212));
}

juce::Rectangle<int> OutCheek::meterStripRect() const
{
    // The strip is one design pixel larger on every side than the bars, clipped to the cheek.
    return place ({ 1229, 739, 12, 90 }).getIntersection (getLocalBounds());
}

bool OutCheek::tickMeter (float dt, float peakDb)
{
    // The range −48..0 dB maps linearly onto 0..1, so −12 dB gives 0.75. A non-finite peak, such
    // as minus infinity in silence, gives 0.
    const float target = juce::jlimit (0.0f, 1.0f, std::isfinite (peakDb) ? (peakDb + 48.0f) / 48.0f : 0.0f);
    const float step = std::max (dt, 0.0f);
    // This is one-pole smoothing. For example, a 16 ms rise with a 10 ms constant closes 1 −
    // e^−1.6 ≈ 80% of the gap. A zero or negative step snaps the level to the target.
    if (dt > 0.0f)
        level += (target - level) * (1.0f - std::exp (-step / (target > level ? 10.0f : 300.0f)));
    else
        level = target;
    // Reaching the peak restarts the full 1000 ms hold.
    if (level >= peak)
    {
        peak = level;
        holdMs = 1000.0f;
    }
    else if (holdMs > 0.0f)
    {
        holdMs -= step;
    }
    else
    {
        // After the hold, the peak falls 1/1500 of full scale per millisecond, so a full fall
        // takes 1.5 s. It never drops below the level.
        peak = std::max (peak - step / 1500.0f, level);
    }
    // Repaints happen only when a drawn height changes by a whole 1/88 step.
    const int newLevelPx = (int) std::nearbyint (level * (float) meterPixels);
    const int newPeakPx = (int) std::nearbyint (peak * (float) meterPixels);
    if (newLevelPx == levelPx && newPeakPx == peakPx)
        return false;
    levelPx = newLevelPx;
    peakPx = newPeakPx;
    repaint (meterStripRect());
    return true;
}

void OutCheek::paint (juce::Graphics& g)
{
    // Built-in art is drawn only for slots that have no installed control.
    if (slots[(size_t) Slot::knob] == nullptr)
        paintKnob (g);
    if (slots[(size_t) Slot::meter] == nullptr)
        paintMeter (g);
}

void OutCheek::paintKnob (juce::Graphics& g)
{
    const auto& t = layout();
    const float s = scaleFromParent (*this);
    const auto knobRect = place (t.outKnob).toFloat();
    const auto* parameter = processor.parameterTree.getParameter ("outGain");
    // The knob has no groove. When the knob art cannot be drawn, a plain knob is drawn instead,
    // inside a well 7 design pixels wider on each side.
    if (! objects::knob (g, *this, knobPatch, {}, {}, "knob_secondary",
                         parameter != nullptr ? parameter->getValue() : 0.0f, knobRect))
        objects::plainKnob (g, knobRect.expanded (7.0f * s), knobRect);

    const auto shown = readoutText (valueText);
    // The text is split at its last space. For example, "−3.5 dB" gives the value "−3.5" and the
    // unit "dB". A text with no space is all value with an empty unit.
    const int lastSpace = shown.lastIndexOfChar (' ');
    vesk::ui::type::drawValueUnit (g, lastSpace >= 0 ? shown.substring (0, lastSpace) : shown,
                                   lastSpace >= 0 ? shown.substring (lastSpace + 1) : juce::String(),
                                   place (t.outValue).toFloat(), juce::Justification::left, vesk::theme::textHi,
                                   vesk::theme::textDim, 13.0f * s, 11.0f * s);
    g.setColour (vesk::theme::textDim);
    g.setFont (vesk::ui::type::regular (11.0f * s));
    g.drawText ("Out", place (t.outCaption), juce::Justification::centredLeft, true);
}

void OutCheek::paintMeter (juce::Graphics& g)
{
    const float s = scaleFromParent (*this);
    const auto origin = layout().outCheek.getPosition();
    for (int bar = 0; bar < 2; ++bar)
    {
        // Edges are rounded separately, and widths and heights are at least one pixel, so each bar
        // stays visible at small scales.
        const int left = roundEdge ((float) barLeft[bar] * s) - roundEdge ((float) origin.x * s);
        const int width = std::max (1, roundEdge ((float) barRight[bar] * s) - roundEdge ((float) barLeft[bar] * s));
        const int top = roundEdge (740.0f * s) - roundEdge ((float) origin.y * s);
        const int height = std::max (1, roundEdge (828.0f * s) - roundEdge (740.0f * s));
        const int bottom = top + height;
        // This is pixels per meter step. At s = 1.5 the height is 132, so the unit is 1.5, and
        // levelPx 44 fills 66 pixels.
        const float unit = (float) height / (float) meterPixels;
        g.setColour (vesk::theme::seamDark);
        g.fillRect (left, top, width, height);
        if (levelPx > 0)
        {
            const int fill = std::min (height, (int) std::round ((float) levelPx * unit));
            g.setColour (vesk::theme::furnace);
            g.fillRect (left, bottom - fill, width, fill);
        }
        if (peakPx > 0)
        {
            // The peak tick is about one design pixel thick, never thinner than one pixel, and it
            // is clamped inside the bar.
            const int tick = std::max (1, (int) std::round (s));
            const int peakTop = std::max (top, bottom - (int) std::round ((float) peakPx * unit));
            g.setColour (vesk::theme::textMid);
            g.fillRect (left, peakTop, width, std::min (tick, bottom - peakTop));
        }
    }
}
} // namespace vesk::ui::frame
