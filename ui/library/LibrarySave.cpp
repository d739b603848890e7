// The library's save row and its four macro knobs.
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"
#include "ui/editor/PerformanceText.h"
#include "ui/editor/Theme.h"
#include "ui/library/LibraryView.h"

namespace vesk::ui::library
{
// Holds a weak reference and checks it after `prepareControl`, after the store's save and after
// `onSoundLoaded`, returning at once if the view is gone.
void LibraryView::saveNow()
{
    juce::WeakReference<LibraryView> self (this);
    if (! prepareControl (*this) || self == nullptr)
        return;

    const auto name = nameField.getText().trim();
    // A save type outside the type list is passed to the store as an empty string.
    const auto type = saveType >= 0 && saveType < types().size() ? types()[saveType] : juce::String();
    const auto result = PresetStore::save (processor, name, type);
    if (self == nullptr)
        return;

    statusIsError = result.failed();
    status = result.failed() ? result.getErrorMessage() : juce::String ("Saved under Your sounds.");
    // On success the library is read again and its index rebuilt. `generation` is bumped so the
    // cached answer of `current()` is worked out anew.
    if (result.wasOk())
    {
        library.refresh();
        libraryIndex.build (library);
        ++generation;
        // Clearing also drops each field's undo history, which setting an unchanged empty text would keep.
        nameField.clear();
        searchField.clear();
        filter.pickedTags.clear();
        filter.type.clear();
        // The filters are reset to the "Your sounds" group on the all shelf, so the new sound is
        // listed, and `rebuild(true)` scrolls to it.
        filter.group = "Your sounds";
        filter.shelf = Filter::allShelf;
        rebuild (true);
        if (onSoundLoaded)
            onSoundLoaded();
        if (self == nullptr)
            return;
    }
    repaint();
}

// The four knobs share one design and sit 100 design units apart, starting at x 870. The parameter
// ids and tooltips count from 1.
obj::KnobA::Spec LibraryView::macroSpec (int macro)
{
    const auto digit = juce::String (macro + 1);
    const int x = 100 * macro;

    obj::KnobA::Spec spec;
    spec.paramId = "macro" + digit;
    spec.label = macroRow.macroName (macro);
    spec.tooltip = "Macro " + digit + "\nOne knob that moves everything the sound routes to it.";
    spec.size = obj::KnobA::Size::secondary;
    spec.knobRect = { 870 + x, 498, 72, 72 };
    spec.dialRect = { 878 + x, 506, 56, 56 };
    spec.valueRect = { 858 + x, 572, 96, 16 };
    spec.labelRect = { 858 + x, 590, 96, 14 };
    spec.valueJustification = juce::Justification::horizontallyCentred;
    spec.labelJustification = juce::Justification::horizontallyCentred;
    spec.dragPixels = 200.0f;
    spec.labelHeight = 11.0f;
    spec.labelColour = theme::textMid;
    spec.lensGain = 0.7f;
    // The percentage only means something while the macro drives a route.
    juce::Component::SafePointer<LibraryView> self (this);
    // The format function holds a safe pointer. Once the view is gone, values are formatted as if
    // the macro drove no route.
    spec.format = [self, macro] (float value)
    { return performance::macroText (value, self != nullptr && self->macroRow.routeTo (macro).isValid()); };
    spec.parse = performance::parseMacro;
    return spec;
}

// Touches only what differs: the label when the name changed, and the dimming when it disagrees
// with the routing. The value text is repainted when the routing flips, because the knob's format
// text depends on it.
void LibraryView::refreshMacros()
{
    for (int i = 0; i < 4; ++i)
    {
        auto& knob = *macroKnobs[(size_t) i];
        const auto routed = macroRow.routeTo (i).isValid();
        const auto name = macroRow.macroName (i);
        if (name != knob.spec.label)
            knob.setLabel (name);
        if (knob.dimmed == routed)
            knob.setDimmed (! routed);
        if (routed != macroRouted[(size_t) i])
        {
            macroRouted[(size_t) i] = routed;
            if (knob.valueText != nullptr)
                knob.valueText->repaint();
        }
    }
}
} // namespace vesk::ui::library
