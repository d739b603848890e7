// The Output page: the master end of the chain with the CPU governor (view "Output"), the sub oscillator (view
// "Sub") and the noise source (view "Noise").
#pragma once

#include "ui/controls/IndexDial.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"
#include "ui/controls/WordTabs.h"
#include "ui/frame/PagePlate.h"

#include <array>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Message thread only. Every control of the three views is built once and added hidden; a view switch changes
// visibility only, and resized places all of them, shown or not.
class OutputPage : public frame::PagePlate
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

    // A design rectangle to the page's pixels, relative to its plate origin (640, 96).
    juce::Rectangle<int> local (juce::Rectangle<int> design) const;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void pageShown() override;
    // Animation and the governor poll every 300 ms on the Output view; always false.
    bool tick (float elapsedMs) override;
    void finishWakeNow() override;
    void setWarm (bool isWarm) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    using Entry = std::pair<std::unique_ptr<juce::Component>, juce::Rectangle<int>>;

    VeskAudioProcessor& processor;
    obj::WordTabs viewTabs;
    std::array<std::vector<Entry>, 3> views;
    std::vector<obj::Animated*> animated;
    std::vector<obj::KnobA*> knobs;
    int view = 0;
    int governorLevel = 0;
    float governorClock = 0.0f;

private:
    void build();

    // Makes a control on the parameter tree, adds it hidden to the view's list with its design bounds and files
    // it among the animated controls or the knobs.
    template <typename Control, typename Spec> Control& add (int viewIndex, Spec spec)
    {
        auto control = std::make_unique<Control> (tree(), std::move (spec));
        auto& made = *control;
        addChildComponent (made);
        views[(size_t) viewIndex].emplace_back (std::move (control), made.bounds);
        if constexpr (std::is_base_of_v<obj::Animated, Control>)
        {
            animated.push_back (&made);
            made.onChange = [this] { refreshStates(); };
        }
        if constexpr (std::is_same_v<Control, obj::KnobA>)
            knobs.push_back (&made);
        return made;
    }

    juce::AudioProcessorValueTreeState& tree() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OutputPage)
    JUCE_DECLARE_NON_COPYABLE (OutputPage)
};
} // namespace vesk::ui::pages
