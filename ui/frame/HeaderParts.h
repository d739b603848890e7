// The header bar's own parts: the preset rocker, the preset title and the header keys.
#pragma once

#include "ui/frame/ChromeGlyph.h"

#include <functional>

namespace vesk::ui::frame
{
// Previous / next sound: two chevrons side by side.
class PresetRocker : public juce::Component, public juce::SettableTooltipClient
{
public:
    PresetRocker();

    ChromeGlyph previous { "Previous sound", juce::String::charToString (0x2039), 16.0f };
    ChromeGlyph next { "Next sound", juce::String::charToString (0x203a), 16.0f };
    // Takes −1 or +1; set by the editor.
    std::function<void (int)> onStep;
};

// The current sound's name and, under it, its type and source; a click opens the library.
class PresetTitle : public juce::Component, public juce::SettableTooltipClient
{
public:
    PresetTitle();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onClick;
    juce::String name { "Init" };
    juce::String subLine;
    bool hover = false;
};

// A key of the header: a word, or three dots.
class HeaderKey : public juce::Button
{
public:
    enum class Glyph
    {
        text,
        dots
    };

    HeaderKey (const juce::String& label, Glyph glyph);

    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    // Takes the header's scale; repaints only when it changed.
    void setScale (float newScale);

    Glyph glyph;
    bool lit = false; // drawn as pressed, e.g. the Library key while the library is open
    float scale = 1.0f;
};
} // namespace vesk::ui::frame
