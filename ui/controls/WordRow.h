// A row of words of which one is selected: the pointer, wheel and key handling that the view tabs and the
// effect word strip share. How the words divide the row and how they are drawn is each row's own.
#pragma once

#include "toolkit/WheelStepper.h"
#include "ui/controls/KeptText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>

namespace vesk::ui::obj
{
/** Message thread only. A click, the wheel (one word per event) or Left and Right move the selection, clamped
    to the words without wrapping; every change repaints and runs `onChange`. */
class WordRow : public juce::Component, public juce::SettableTooltipClient
{
public:
    ~WordRow() override;

    /** Runs with the new index after the user changed the selection. */
    std::function<void (int)> onChange;

    const juce::StringArray words;
    /** The row of words in design pixels of the 1280 × 860 window. */
    const juce::Rectangle<int> area;
    /** The row grown 1 pixel up and 10 down (the bar and the focus line); the owner places the row there. */
    const juce::Rectangle<int> bounds;

    int getSelected() const noexcept { return selected; }
    int getHover() const noexcept { return hover; }
    float windowScale() const noexcept { return scale; }
    /** The word under a local x, clamped to the words. */
    virtual int wordAt (float x) const = 0;
    /** The row in local pixels. */
    juce::Rectangle<int> row() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

protected:
    /** `title` names the row for accessibility; clicks land on the row grown by `hitReach` design pixels
        above and below. */
    WordRow (juce::StringArray words, juce::Rectangle<int> area, const juce::String& title, const juce::String& tooltip,
             int hitReach);

    /** The index of the last word (0 while there are none). */
    int lastIndex() const noexcept { return std::max (words.size(), 1) - 1; }

    /** Word i in the row's type and `colour`, centred in `box`. */
    void paintWord (juce::Graphics& g, int i, juce::Rectangle<int> box, juce::Colour colour);

private:
    const int hitReach;
    float scale = 1.0f;
    int selected = 0;
    int hover = -1;
    tessel2::ui::WheelStepper wheel;
    KeptTexts wordTexts;

    void select (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WordRow)
};
} // namespace vesk::ui::obj
