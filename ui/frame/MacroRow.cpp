// Macro cells, names and routes.
#include "ui/frame/MacroRow.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/controls/KnobA.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Layout.h"
#include "ui/frame/Objects.h"

#include <cmath>

namespace vesk::ui::frame
{
MacroRow::MacroRow (VeskAudioProcessor& owner)
    : processor (owner)
{
    setName ("Macros");
    // The row itself takes no clicks, but its knobs still do.
    setInterceptsMouseClicks (false, true);
    // Names start empty and percents at -1, so this first refresh always counts as a change and
    // fills every cell.
    refresh();
}

MacroRow::~MacroRow()
{
    for (int i = 3; i >= 0; --i)
        knobs[(size_t) i].reset();
}

juce::ValueTree MacroRow::routeTo (int macro) const
{
    const auto routes = processor.parameterTree.state.getChildWithName ("MODROUTES");
    const juce::String key = "macro" + juce::String (macro + 1);
    juce::ValueTree best;
    // Starting above any ordinary slot, the strict less-than keeps the first route in tree order
    // among equal slots; a route with a slot of 2^30 or more is never chosen.
    int bestSlot = 1 << 30;
    for (const auto& route : routes)
    {
        if (route.getProperty ("src", {}).toString() != key)
            continue;
        if ((bool) route.getProperty ("mute", false))
            continue;
        const auto target = route.getProperty ("dst", {}).toString();
        // An empty target and the word "none" both mean the route drives nothing.
        if (target.isEmpty() || target == "none")
            continue;
        const int slot = (int) route.getProperty ("slot", 0);
        if (slot < bestSlot)
        {
            best = route;
            bestSlot = slot;
        }
    }
    return best;
}

juce::String MacroRow::macroName (int macro) const
{
    const juce::String n (macro + 1);
    // Each macro's own name is a property of the state tree, "macroName1" to "macroName4";
    // whitespace alone counts as no name.
    auto name = processor.parameterTree.state.getProperty ("macroName" + n, {}).toString().trim();
    if (name.isNotEmpty())
        return name;
    const auto route = routeTo (macro);
    if (route.isValid())
    {
        const auto target = route.getProperty ("dst", {}).toString();
        // A target that names a known parameter shows its name cut to 24 characters; an unknown
        // target shows its raw identifier.
        if (const auto* parameter = processor.parameterTree.getParameter (target))
            name = parameter->getName (24);
        else
            name = target;
    }
    return name.isNotEmpty() ? name : "Macro " + n;
}

void MacroRow::refresh()
{
    bool changed = false;
    for (int i = 0; i < 4; ++i)
    {
        const auto name = macroName (i);
        const auto* value = processor.parameterTree.getRawParameterValue ("macro" + juce::String (i + 1));
        // Example: a raw value of 0.456 shows as 46; a missing parameter counts as 0.
        const int percent = (int) std::nearbyint (100.0f * (value != nullptr ? value->load() : 0.0f));
        if (name != names[(size_t) i] || percent != percents[(size_t) i])
        {
            names[(size_t) i] = name;
            percents[(size_t) i] = percent;
            changed = true;
        }
    }
    if (changed)
        repaint();
}

juce::Rectangle<int> MacroRow::place (juce::Rectangle<int> design) const
{
    return scaledWithin (design, scale, layout().macroRow.getPosition());
}

juce::Rectangle<int> MacroRow::cellRect (int cell) const
{
    const auto& bounds = designBounds[(size_t) cell];
    // Bounds narrower or shorter than 1 fall back to the default grid: cell 2 gets (952, 562, 152,
    // 140) in design pixels.
    return place (bounds.getWidth() >= 1 && bounds.getHeight() >= 1
                      ? bounds
                      : juce::Rectangle<int> (648 + 152 * cell, 562, 152, 140));
}

void MacroRow::install (int cell, std::unique_ptr<vesk::ui::obj::KnobA> newKnob, juce::Rectangle<int> bounds)
{
    if (! juce::isPositiveAndBelow (cell, 4))
        return;
    const auto index = (size_t) cell;
    designBounds[index] = bounds;
    // The old knob leaves the child list before it is deleted, so the component never holds a
    // dangling child.
    if (knobs[index] != nullptr)
    {
        removeChildComponent (knobs[index].get());
        knobs[index].reset();
    }
    knobs[index] = std::move (newKnob);
    if (auto* k = knobs[index].get())
    {
        addAndMakeVisible (k);
        k->setBounds (cellRect (cell));
    }
    repaint();
}

vesk::ui::obj::KnobA* MacroRow::knob (int cell) const
{
    return juce::isPositiveAndBelow (cell, 4) ? knobs[(size_t) cell].get() : nullptr;
}

void MacroRow::resized()
{
    // The scale is taken from the parent width before any knob is placed, since cellRect depends
    // on it.
    scale = scaleFromParent (*this);
    for (int i = 0; i < 4; ++i)
        if (auto* k = knobs[(size_t) i].get())
            k->setBounds (cellRect (i));
}

void MacroRow::paint (juce::Graphics& g)
{
    const float s = scale;
    for (int i = 0; i < 4; ++i)
    {
        // A cell with an installed knob paints nothing here; only static cells draw their knob
        // art, name and percentage.
        if (knobs[(size_t) i] != nullptr)
            continue;
        // Each cell is 152 wide; the 96 groove (676..772) and the 80 knob (684..764) are both
        // centred on 724, the middle of cell 0 (648..800).
        const int x = 152 * i;
        const auto groove = place ({ 676 + x, 584, 96, 96 }).toFloat();
        const auto knobRect = place ({ 684 + x, 592, 80, 80 }).toFloat();
        // The -1 of a row not yet refreshed is drawn as 0.
        const float value = (float) std::max (0, percents[(size_t) i]) / 100.0f;
        // Without the chassis art, a plain drawn knob stands in.
        if (! objects::knob (g, *this, patches[(size_t) i], "groove_96", groove, "knob_macro", value, knobRect))
            objects::plainKnob (g, groove, knobRect);

        g.setColour (vesk::theme::textMid);
        g.setFont (vesk::ui::type::regular (13.0f * s));
        g.drawText (names[(size_t) i], place ({ 648 + x, 564, 152, 16 }), juce::Justification::centred, true);
        vesk::ui::type::drawValueUnit (g, juce::String (percents[(size_t) i]), "%",
                                       place ({ 648 + x, 684, 152, 16 }).toFloat(), juce::Justification::centred,
                                       vesk::theme::textHi, vesk::theme::textDim, 13.0f * s, 11.0f * s);
    }
}
} // namespace vesk::ui::frame
