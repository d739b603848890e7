// The wavetable picker of one oscillator: previous and next arrows around the table name, and a menu of all
// built-in tables.
#pragma once

#include "ui/pages/SourcePage.h"

namespace vesk::ui::pages
{
// Message thread only. Shows the oscillator's table as the state names it; a choice goes through the
// processor, and what is shown is read back from the state.
class SourcePage::TablePicker : public juce::Component, public juce::SettableTooltipClient
{
public:
    // The edge zone of each arrow, in design pixels.
    static constexpr float edgeDesign = 18.0f;

    TablePicker (VeskAudioProcessor& processor, int osc, juce::Rectangle<int> rect);
    ~TablePicker() override;

    // Shows the state's table name ("Init Saw" when the state names none); repaints when it changed.
    void refresh();
    // The width of each arrow zone in pixels at the window's scale.
    float edge() const;
    // Sets the table at catalogue index and runs onChange.
    void choose (const juce::String& name);
    // The menu of all tables as the name click opens it, with the shown table ticked.
    static juce::PopupMenu menuFor (const juce::StringArray& names, int current);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onChange;
    VeskAudioProcessor& processor;
    const int osc;
    const juce::Rectangle<int> rect;
    juce::String shown;
    int hoverZone = -1;

    // Tests answer the menu themselves: given the menu, it stands for showing it; null shows it for real.
    std::function<void (const juce::PopupMenu&, std::function<void (int)>)> menuShower;

private:
    float scale() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TablePicker)
    JUCE_DECLARE_NON_COPYABLE (TablePicker)
};
} // namespace vesk::ui::pages
