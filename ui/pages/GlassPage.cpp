// The Play page.
#include "ui/pages/GlassPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/PerformanceText.h"
#include "ui/frame/MacroRow.h"
#include "ui/pages/PageLocal.h"

namespace vesk::ui::glass
{
// The members are built in declaration order, so `macroRow` is already bound when the body calls
// `macroSpec`, which reads macro names and routes from it.
GlassPage::GlassPage (VeskAudioProcessor& owner, frame::MacroRow& row)
    : processor (owner)
    , macroRow (row)
    , lens (owner)
{
    setTitle ("Play");
    // The page itself takes no clicks, but its children (the lens and the knobs) still do.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (lens);
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = knobs[(size_t) i];
        knob = std::make_unique<obj::KnobA> (processor.parameterTree, macroSpec (i));
        addAndMakeVisible (*knob);
    }
    // Runs only after all four knobs exist, because it dereferences each one. `routed` starts all
    // true, so any macro without a route flips to false here and repaints its value text.
    refreshMacros();
}

GlassPage::~GlassPage() = default;

obj::KnobA::Spec GlassPage::macroSpec (int macro)
{
    const auto digit = juce::String (macro + 1);
    // Even macros sit in the left column and odd ones in the right; 0 and 1 form the top row. For
    // example, macro 3 is centred at (1080, 526) in design pixels.
    const int cx = (macro % 2) == 0 ? 200 : 1080;
    const int cy = macro < 2 ? 292 : 526;

    obj::KnobA::Spec spec;
    spec.paramId = "macro" + digit;
    spec.label = macroRow.macroName (macro);
    spec.tooltip = "Macro " + digit +
                   "\nOne knob that moves everything the sound routes to it, 0 to 100 %. Names come from the "
                   "preset; route it on the Motion page.";
    spec.size = obj::KnobA::Size::hero;
    // Every rectangle is centred on (cx, cy). For macro 0 the knob is {128, 220, 144, 144}, the
    // value text sits 82 below the centre and the label 98 above it.
    spec.knobRect = { cx - 72, cy - 72, 144, 144 };
    spec.dialRect = { cx - 56, cy - 56, 112, 112 };
    spec.valueRect = { cx - 110, cy + 82, 220, 16 };
    spec.labelRect = { cx - 110, cy - 98, 220, 16 };
    spec.labelHeight = 14.0f;
    spec.labelColour = theme::textMid;
    spec.dragPixels = 260.0f;
    spec.lensGain = 0.7f;
    // The percentage only means something while the macro drives a route; the parameter keeps its value either way.
    juce::Component::SafePointer<GlassPage> self (this);
    // The knob keeps this lambda. Once the page is gone, `self` reads null and the text is
    // formatted as unrouted instead of being read through `macroRow`.
    spec.format = [self, macro] (float value)
    { return performance::macroText (value, self != nullptr && self->macroRow.routeTo (macro).isValid()); };
    spec.parse = performance::parseMacro;
    return spec;
}

void GlassPage::refreshMacros()
{
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = *knobs[(size_t) i];
        knob.setLabel (macroRow.macroName (i));
        const auto isRouted = macroRow.routeTo (i).isValid();
        // The value text is formatted with the route state at draw time, so it only needs a
        // repaint when that state flips. `valueText` may be null.
        if (isRouted != routed[(size_t) i])
        {
            routed[(size_t) i] = isRouted;
            if (knob.valueText != nullptr)
                knob.valueText->repaint();
        }
        knob.setDimmed (! isRouted);
    }
}

juce::Rectangle<int> GlassPage::local (juce::Rectangle<int> design) const { return pages::localRect (*this, design); }

void GlassPage::resized()
{
    lens.setBounds (local (lensRect));
    for (auto& knob : knobs)
        knob->setBounds (local (knob->bounds));
}

void GlassPage::pageShown() { lens.repaint(); }

// Always answers false. The lens is repainted here directly whenever its own tick returns true.
bool GlassPage::tick (float elapsedMs)
{
    if (lens.tick (elapsedMs))
        lens.repaint();
    return false;
}

void GlassPage::finishWakeNow() { lens.finishWakeNow(); }

void GlassPage::setWarm (bool isWarm)
{
    for (auto& knob : knobs)
        knob->setWarm (isWarm);
}
} // namespace vesk::ui::glass
