// Rows of words of which one is selected: the view tabs of a page plate and the strip of effect names on the
// Effects page. Both are view state of their page, not parameters.
#pragma once

#include "ui/controls/WordRow.h"

#include <vector>

namespace vesk::ui::obj
{
/** Message thread only. The words share the row in equal cells. */
class WordTabs : public WordRow
{
public:
    /** `area` is the row of words in design pixels of the 1280 × 860 window. */
    WordTabs (juce::StringArray words, juce::Rectangle<int> area, const juce::String& tooltip);
    ~WordTabs() override;

    int wordAt (float x) const override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WordTabs)
};

/** Message thread only. The nine effect names spread across the row with equal gaps, each bright while its
    effect is on and dim while it is off. Word i always means effect i, whatever order the rack runs in. */
class EffectWords : public WordRow
{
public:
    EffectWords (juce::StringArray words, juce::Rectangle<int> area, const juce::String& tooltip);
    ~EffectWords() override;

    /** Whether effect i is on; every word counts as on while it is empty. */
    std::function<bool (int)> isOn;

    /** Word i's cell in local pixels: the word and half the gap on either side, so the cells touch. */
    juce::Rectangle<float> cell (int i) const;

    /** The word under a local x: the cell holding it, else the first or last word. */
    int wordAt (float x) const override;
    void paint (juce::Graphics&) override;

private:
    bool wordIsOn (int i) const;
    /** Every word's cell, measured once. */
    std::vector<juce::Rectangle<float>> cells() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectWords)
};
} // namespace vesk::ui::obj
