// The Filter page: both filters of every voice, one shown at a time, their routing and balance, and their
// response in the glass.
#pragma once

#include "ui/controls/IndexDial.h"
#include "ui/controls/KeptText.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"
#include "ui/controls/WordTabs.h"
#include "ui/frame/PagePlate.h"
#include "ui/pages/GlassFilter.h"

#include <array>
#include <memory>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Message thread only. Every control of both filters is built once; refreshStates decides from the parameters
// which are shown and lit, so a change from the host, undo or a preset load shows at once.
class FilterPage : public frame::PagePlate
{
public:
    // One filter's controls. The standard set serves SVF, Ladder, Comb and Formant, the resonator set Glass.
    struct Filter
    {
        std::unique_ptr<obj::SwitchKey> on;
        std::unique_ptr<obj::SwitchKey> follows;
        std::unique_ptr<obj::IndexDial> model;
        std::unique_ptr<obj::SlideSelector> slope;
        std::vector<std::unique_ptr<obj::KnobA>> knobs;
        std::vector<obj::KnobA*> standard;
        std::vector<obj::KnobA*> resonator;
    };

    explicit FilterPage (VeskAudioProcessor& processor);
    ~FilterPage() override;

    // "flt" + (f + 1) + key.
    static juce::String id (int f, const char* key);
    // Filter f's model choice; 0 when its parameter is missing.
    int model (int f) const;
    // The knob of filter f on key, or null.
    obj::KnobA* knob (int f, const char* key) const;
    // Visibility and lighting of every control, from the parameters; writes no parameter.
    void refreshStates();
    // The page's own texts for the shown filter's model, in design pixels.
    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> design;
        juce::Justification justification;
    };
    std::vector<Caption> captions() const;
    // A design rectangle to the page's pixels, relative to its plate origin (640, 96).
    juce::Rectangle<int> local (juce::Rectangle<int> design) const;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void pageShown() override;
    bool tick (float elapsedMs) override;
    void finishWakeNow() override;
    void setWarm (bool isWarm) override;
    juce::Component* glassContent() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    VeskAudioProcessor& processor;
    obj::WordTabs tabs;
    std::unique_ptr<obj::SlideSelector> routing;
    std::unique_ptr<obj::KnobA> balance;
    std::unique_ptr<juce::ParameterAttachment> routingWatch;
    std::array<Filter, 2> filters;
    std::vector<obj::Animated*> animated;
    glass::GlassFilter glass;
    std::array<std::unique_ptr<juce::ParameterAttachment>, 2> modelWatch;
    int shown = 0;

private:
    void build (int f);
    void add (Filter& filter, obj::KnobA::Spec spec, bool standard, bool resonator);
    obj::KnobA::Spec secondary (int f, const juce::String& label, const char* key, int cx, int top,
                                const juce::String& tooltip) const;
    void showFilter (int index);
    float plainValue (const juce::String& parameterId) const;
    juce::AudioProcessorValueTreeState& tree() const;

    obj::KeptTexts captionTexts;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FilterPage)
    JUCE_DECLARE_NON_COPYABLE (FilterPage)
};
} // namespace vesk::ui::pages
