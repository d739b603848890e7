// The four macro cells under the sill, and the two answers every macro display asks: a macro's name and
// the route it drives.
#pragma once

#include "ui/frame/Chassis.h"

#include <array>
#include <memory>

class VeskAudioProcessor;

namespace vesk::ui::obj
{
class KnobA;
}

namespace vesk::ui::frame
{
class MacroRow : public juce::Component
{
public:
    explicit MacroRow (VeskAudioProcessor& processor);
    ~MacroRow() override;

    // Re-reads the names and percentages the static cells show; repaints once when any changed.
    void refresh();

    // Takes the knob for a cell (deleting one it held) and places it.
    void install (int cell, std::unique_ptr<vesk::ui::obj::KnobA> knob, juce::Rectangle<int> designBounds);

    // The cell's rectangle in the row's own coordinates.
    juce::Rectangle<int> cellRect (int cell) const;

    // The display name of macro i (0..3): its own name, else the name of what its route drives, else
    // "Macro " + (i + 1).
    juce::String macroName (int macro) const;
    // The route macro i drives: the unmuted route from it with a target and the lowest slot (the first in
    // the tree among equals); an invalid tree when there is none.
    juce::ValueTree routeTo (int macro) const;

    vesk::ui::obj::KnobA* knob (int cell) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    VeskAudioProcessor& processor;
    float scale = 1.0f;
    std::array<juce::String, 4> names;
    std::array<int, 4> percents { -1, -1, -1, -1 };
    std::array<chassis::ObjectPatch, 4> patches;

private:
    std::array<std::unique_ptr<vesk::ui::obj::KnobA>, 4> knobs;
    std::array<juce::Rectangle<int>, 4> designBounds;

    juce::Rectangle<int> place (juce::Rectangle<int> design) const;
};
} // namespace vesk::ui::frame
