// The Output page: the master end of the chain with the CPU governor (view "Output"), the sub oscillator (view
// "Sub") and the noise source (view "Noise").
#pragma once

#include "ui/controls/IndexDial.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"
#include "ui/controls/WordTabs.h"
#include "ui/pages/ViewPlate.h"

#include <type_traits>

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Message thread only. Every control of the three views is built once and added hidden; a view switch changes
// visibility only, and resized places all of them, shown or not.
class OutputPage : public ViewPlate<3>
{
public:
    explicit OutputPage (VeskAudioProcessor& processor);
    ~OutputPage() override;

    // Shows view v (0 Output, 1 Sub, 2 Noise), clamped.
    void setView (int v);
    // Captions, lighting and the Frequency knob's relevance, from the parameters and the governor's level.
    void refreshStates();
    // Whether the tree has the parameter and its plain value is above 0.5.
    bool param (const juce::String& id) const;

    // The view's one hero knob, a secondary knob centred at (cx, cy), and a slide selector over one rectangle.
    static obj::KnobA::Spec hero (const juce::String& id, const juce::String& label, const juce::String& tooltip);
    static obj::KnobA::Spec secondary (const juce::String& id, const juce::String& label, int cx, int cy,
                                       const juce::String& tooltip);
    static obj::SlideSelector::Spec words (const juce::String& id, juce::StringArray wordList,
                                           juce::Rectangle<int> area, const juce::String& tooltip);
    // The governor's caption for an engine level, clamped to 0..3.
    static juce::String governorText (int level);

    void pageShown() override;
    // Animation and the governor poll every 300 ms on the Output view; always false.
    bool tick (float elapsedMs) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    VeskAudioProcessor& processor;
    obj::WordTabs viewTabs;
    int governorLevel = 0;
    float governorClock = 0.0f;

private:
    void build();

    // A control of the view; a change of any key or selector may change the captions and the lighting.
    template <typename Control, typename Spec> Control& add (int viewIndex, Spec spec)
    {
        auto& made = addControl<Control> (tree(), viewIndex, std::move (spec));
        if constexpr (std::is_base_of_v<obj::Animated, Control>)
            made.onChange = [this] { refreshStates(); };
        return made;
    }

    juce::AudioProcessorValueTreeState& tree() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OutputPage)
    JUCE_DECLARE_NON_COPYABLE (OutputPage)
};
} // namespace vesk::ui::pages
