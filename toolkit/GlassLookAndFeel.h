// The toolkit's look-and-feel: the standard controls in the dark glass style, one brand font and a two-colour
// accent that a product's look-and-feel sets once after construction.
#pragma once

#include "toolkit/CapSpriteCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2::glass
{
class GlassLookAndFeel : public juce::LookAndFeel_V4
{
public:
    GlassLookAndFeel();
    ~GlassLookAndFeel() override;

    /** The accent pair every accent drawing reads. A derived look-and-feel writes both once, right after
        construction; the colour ids set from the accent keep the initial value. */
    juce::Colour accent { 0xffff4a2b };
    juce::Colour accentCore { 0xffff7861 };

    /** The height of a slider's value text: 10.5 when the component's property "t2TightValue" is true, else
        13.5. */
    static float valueTypeFor (const juce::Component& component);

    /** The knob cap for `size` logical pixels at `scale` physical pixels per logical pixel, tinted from the
        accent; valid until the same cache slot is rendered again. */
    const juce::Image& capSpriteFor (int size, float scale);

    /** For tests and benchmarks. */
    const CapSpriteCache& capSprites() const { return caps; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& colour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minPos,
                           float maxPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float proportion, float startAngle,
                           float endAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

private:
    CapSpriteCache caps;
};
} // namespace tessel2::glass
