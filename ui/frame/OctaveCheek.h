// The left cheek of the key band: "Computer keys" and the typing range between two octave chevrons.
#pragma once

#include "ui/controls/KeptText.h"
#include "ui/frame/ChromeGlyph.h"

namespace vesk::ui
{
class VeskKeyboard;
}

namespace vesk::ui::frame
{
class OctaveCheek : public juce::Component
{
public:
    explicit OctaveCheek (VeskKeyboard& keyboard);
    ~OctaveCheek() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Where the range text starts (its baseline) and where the two chevrons are centred, in the cheek's
    // coordinates: chevron, 8 design pixels, range text, 8 design pixels, chevron, centred on the cap height.
    struct RangeRow
    {
        juce::Point<float> textOrigin;
        juce::Point<float> downCentre, upCentre;
    };
    RangeRow rangeRow() const;

    // Places both chevrons around the range text and marks the one at its limit.
    void placeChevrons();

    VeskKeyboard& keyboard;
    const juce::String downGlyph = juce::String::charToString (0x2039);
    const juce::String upGlyph = juce::String::charToString (0x203a);
    ChromeGlyph down { "Z", downGlyph, 16.0f };
    ChromeGlyph up { "X", upGlyph, 16.0f };

private:
    obj::KeptText captionText, rangeText;
};
} // namespace vesk::ui::frame
