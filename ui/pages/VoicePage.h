// The Voice page: the arpeggiator (view "Arp") and how played notes become voices (view "Voice").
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
// Message thread only. Every control of both views is built once and added hidden; a view switch changes
// visibility only, and resized places all of them, shown or not.
class VoicePage : public frame::PagePlate
{
public:
    explicit VoicePage (VeskAudioProcessor& processor);
    ~VoicePage() override;

    // Shows view 0 (Arp) for v ≤ 0 and view 1 (Voice) otherwise.
    void setView (int v);
    // The lit flags of the Arp view and the Legato only caption, from the parameters; writes no parameter.
    void refreshStates();

    // The knob templates: the view's one hero knob, and a secondary knob centred at cx with its face at top.
    obj::KnobA::Spec hero (const juce::String& paramId, const juce::String& label, const juce::String& tooltip);
    obj::KnobA::Spec secondary (const juce::String& paramId, const juce::String& label, int cx, int top,
                                const juce::String& tooltip);

    // A design rectangle to the page's pixels, relative to its plate origin (640, 96).
    juce::Rectangle<int> local (juce::Rectangle<int> design) const;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void pageShown() override;
    bool tick (float elapsedMs) override;
    void finishWakeNow() override;
    void setWarm (bool isWarm) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    using Entry = std::pair<std::unique_ptr<juce::Component>, juce::Rectangle<int>>;

    VeskAudioProcessor& processor;
    obj::WordTabs tabs;
    std::array<std::vector<Entry>, 2> views;
    std::vector<obj::Animated*> animated;
    std::vector<obj::KnobA*> knobs;
    int view = 0;

private:
    void build();

    // Makes a control on the parameter tree, adds it hidden to the view's list with its design bounds and
    // files it among the animated controls or the knobs.
    template <typename Control, typename Spec> Control& add (int viewIndex, Spec spec)
    {
        auto control = std::make_unique<Control> (tree(), std::move (spec));
        auto& made = *control;
        addChildComponent (made);
        views[(size_t) viewIndex].emplace_back (std::move (control), made.bounds);
        if constexpr (std::is_same_v<Control, obj::SwitchKey>)
            made.onChange = [this] { refreshStates(); };
        if constexpr (std::is_base_of_v<obj::Animated, Control>)
            animated.push_back (&made);
        if constexpr (std::is_same_v<Control, obj::KnobA>)
            knobs.push_back (&made);
        return made;
    }

    juce::AudioProcessorValueTreeState& tree();

    JUCE_DECLARE_WEAK_REFERENCEABLE (VoicePage)
    JUCE_DECLARE_NON_COPYABLE (VoicePage)
};
} // namespace vesk::ui::pages
