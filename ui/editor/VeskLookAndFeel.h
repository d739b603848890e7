// The product look-and-feel: the glass look with the product's lamp colour, and the product's own scroll bars,
// buttons, combo boxes, labels, rotary sliders and an invisible corner resizer.
#pragma once

#include "toolkit/GlassLookAndFeel.h"

namespace vesk::ui
{
// Sizes of a rotary slider drawn by the look-and-feel, in the slider's pixels.
struct RotaryGeometry
{
    float plate = 0;       // P: the drawn size, at most 220
    float tickBand = 0;    // t: 0 below 96
    float gap = 0;         // g: between track and body
    float track = 0;       // k: track width
    float outer = 0;       // a: outer radius of the track
    float trackRadius = 0; // r
    float bodyRadius = 0;  // R
    float pointerWidth = 0;
    bool large = false; // P ≥ 48: press glow, hot core and pointer sheen
};

// The geometry for a slider whose smaller side is `size` pixels (not drawn below 8).
RotaryGeometry rotaryGeometry (float size) noexcept;

// "LFO" reads "Lfo", "HOLD ALL" reads "Hold All"; mixed case and texts under three characters stay.
juce::String titleCaseIfShouting (const juce::String& text);

class VeskLookAndFeel : public tessel2::glass::GlassLookAndFeel
{
public:
    VeskLookAndFeel();
    ~VeskLookAndFeel() override;

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    // 0 normal, 1 hover, 2 pressed, 3 on, 4 on and pressed; the property "t2ForceState" fixes it.
    int buttonState (const juce::Button&, bool highlighted, bool down) const;

private:
    JUCE_DECLARE_NON_COPYABLE (VeskLookAndFeel)
};
} // namespace vesk::ui
