// What every page draws until its controls are built: the plate's glass and the page's name.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk::ui::pages
{
// Paints a quiet glass plate with the page's name in its top left corner. `designWidth` is the page's width in
// design pixels, which gives the window's scale.
void paintPlateShell (juce::Graphics& g, const juce::Component& page, const juce::String& name, int designWidth);

// The plate of every page but Play: the layout's plate grown by 8 to the left and top, 16 wide and 12 high.
juce::Rectangle<int> grownPlate (juce::Rectangle<int> plate) noexcept;
} // namespace vesk::ui::pages
