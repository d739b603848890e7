// The Voice page: the arpeggiator (view "Arp") and how played notes become voices (view "Voice").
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
// Message thread only. Every control of both views is built once and added hidden; a view switch changes
// visibility only, and resized places all of them, shown or not.
class VoicePage : public ViewPlate<2>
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

    void pageShown() override;
    bool tick (float elapsedMs) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    VeskAudioProcessor& processor;
    obj::WordTabs tabs;

private:
    void build();

    // A control of the view; a switch key's change may change the lit flags and the captions.
    template <typename Control, typename Spec> Control& add (int viewIndex, Spec spec)
    {
        auto& made = addControl<Control> (tree(), viewIndex, std::move (spec));
        if constexpr (std::is_same_v<Control, obj::SwitchKey>)
            made.onChange = [this] { refreshStates(); };
        return made;
    }

    juce::AudioProcessorValueTreeState& tree();

    JUCE_DECLARE_WEAK_REFERENCEABLE (VoicePage)
    JUCE_DECLARE_NON_COPYABLE (VoicePage)
};
} // namespace vesk::ui::pages
