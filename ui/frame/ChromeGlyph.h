// A one-character button of the window chrome: the preset rocker's and the octave cheek's chevrons.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk::ui::frame
{
class ChromeGlyph : public juce::Button
{
public:
    // The float is not used: the glyph is always 16 design pixels high.
    ChromeGlyph (const juce::String& buttonName, const juce::String& glyphText, float unused);

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    // The colour of the glyph for a state.
    juce::Colour glyphColour (bool isHighlighted, bool isDown) const;

    juce::String glyph;
    float glyphHeight = 16.0f;
    float glyphScale = 1.0f;
    juce::Point<float> glyphCentre; // in the button's own coordinates; set by whoever places the glyph
    bool atLimit = false;           // drawn dimmed, still clickable
};
} // namespace vesk::ui::frame
