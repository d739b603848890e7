// Rows of words of which one is selected: the view tabs of a page plate and the strip of effect names on the
// Effects page. Both are view state of their page, not parameters.
#pragma once

#include "toolkit/WheelStepper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vesk::ui::obj
{
/** Message thread only. The words share the row in equal cells. */
class WordTabs : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** `area` is the row of words in design pixels of the 1280 × 860 window. */
    WordTabs (juce::StringArray words, juce::Rectangle<int> area, const juce::String& tooltip);
    ~WordTabs() override;

    /** Runs with the new index after the user changed the selection. */
    std::function<void (int)> onChange;

    const juce::StringArray words;
    const juce::Rectangle<int> area;
    /** The row grown 1 pixel up and 10 down (the bar and the focus line); the owner places the tabs there. */
    const juce::Rectangle<int> bounds;

    int getSelected() const noexcept { return selected; }
    int getHover() const noexcept { return hover; }
    float windowScale() const noexcept { return scale; }
    /** The word under a local x, clamped to the words. */
    int wordAt (float x) const;
    /** The row in local pixels. */
    juce::Rectangle<int> row() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

private:
    float scale = 1.0f;
    int selected = 0;
    int hover = -1;
    tessel2::ui::WheelStepper wheel;

    void select (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WordTabs)
};

/** Message thread only. The nine effect names spread across the row with equal gaps, each bright while its
    effect is on and dim while it is off. Word i always means effect i, whatever order the rack runs in. */
class EffectWords : public juce::Component, public juce::SettableTooltipClient
{
public:
    EffectWords (juce::StringArray words, juce::Rectangle<int> area, const juce::String& tooltip);
    ~EffectWords() override;

    /** Runs with the new index after the user changed the selection. */
    std::function<void (int)> onChange;
    /** Whether effect i is on; every word counts as on while it is empty. */
    std::function<bool (int)> isOn;

    const juce::StringArray words;
    const juce::Rectangle<int> area;
    const juce::Rectangle<int> bounds;

    /** Word i's cell in local pixels: the word and half the gap on either side, so the cells touch. */
    juce::Rectangle<float> cell (int i) const;

    int getSelected() const noexcept { return selected; }
    int getHover() const noexcept { return hover; }
    float windowScale() const noexcept { return scale; }
    /** The word under a local x: the cell holding it, else the first or last word. */
    int wordAt (float x) const;
    juce::Rectangle<int> row() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

private:
    float scale = 1.0f;
    int selected = 0;
    int hover = -1;
    tessel2::ui::WheelStepper wheel;

    bool wordIsOn (int i) const;
    void select (int index);
    /** Every word's cell, measured once. */
    std::vector<juce::Rectangle<float>> cells() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectWords)
};
} // namespace vesk::ui::obj
