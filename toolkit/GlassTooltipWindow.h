// The glass tooltip: its look-and-feel (size and placement next to the pointer, the drawn box) and the window
// that shows it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2::ui
{
namespace detail
{
/** The laid-out tooltip text: the part before the first " — " (when it is 1 to 47 characters long) as a bold
    title, the rest (from the separator on) in the regular face, one paragraph, wrapped by word. */
juce::TextLayout makeTooltipLayout (const juce::String& text, float maxWidth);

/** The width tooltip text is measured at, which sizes the window. */
constexpr float tooltipMeasureWidth = 316.0f;

/** The wrap width of the text drawn in a window `windowWidth` wide: the measured width rounded up. The text
    rectangle itself is one pixel narrower; wrapping at that would break a measured line, and the extra line
    would fall below the box. */
float tooltipWrapWidth (int windowWidth);
} // namespace detail

class GlassTooltipLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;
};

/** The framework's tooltip window over `parent`, drawn through its own glass look-and-feel, not opaque. */
class GlassTooltipWindow : public juce::TooltipWindow
{
public:
    GlassTooltipWindow (juce::Component* parent, int delayMs);
    ~GlassTooltipWindow() override;

private:
    GlassTooltipLookAndFeel glassLook;

    JUCE_DECLARE_NON_COPYABLE (GlassTooltipWindow)
};
} // namespace tessel2::ui
