// The Effects page: the strip of the nine rack effects and one panel of controls per effect, shown one at a time.
#pragma once

#include "ui/controls/IndexDial.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"
#include "ui/controls/WordTabs.h"
#include "ui/frame/PagePlate.h"
#include "ui/pages/GlassEq.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Message thread only. The strip and the panels always follow the standard rack order (EQ, Compressor,
// Saturation, Chorus, Phaser, Flanger, Delay, Reverb, Utility), whatever order the rack runs in.
class EffectsPage : public frame::PagePlate
{
public:
    // How a knob shows its value and reads a typed one.
    enum class Kind
    {
        pct,
        db,
        dbSigned,
        hz,
        ms,
        seconds,
        ratio,
        count,
        tone,
        pan,
        choice
    };

    // A caption the page draws on a panel, when `when` is empty or says so.
    struct Note
    {
        juce::String text;
        juce::Rectangle<int> rect; // design pixels
        juce::Justification justification = juce::Justification::centred;
        std::function<bool()> when;
        bool isShown = false; // as the last refresh found it
    };

    // One effect's panel.
    struct Effect
    {
        juce::String line;
        int lineWidth = 480;
        std::unique_ptr<obj::SwitchKey> on;
        std::vector<std::unique_ptr<obj::KnobA>> knobs;
        std::vector<std::pair<std::unique_ptr<juce::Component>, juce::Rectangle<int>>> extras;
        std::vector<Note> notes;
    };

    explicit EffectsPage (VeskAudioProcessor& processor);
    ~EffectsPage() override;

    // Shows panel n, clamped to 0..8.
    void show (int n);
    // The enable and dim rules: lighting by the effect switches, the compressor mode, the delay's sync, the
    // older-sound saturation mix and the DC block caption. Writes no parameter.
    void refreshStates();
    // Whether effect i (clamped to 0..8) is switched on; a missing switch reads as off.
    bool fxOn (int i) const;
    // Whether the compressor runs in OTT mode.
    bool cmpOtt() const;
    // Return on the EQ view's focused node opens the typed entry of that band's gain: node 0 the low shelf,
    // node 1 the mid bell, any other the high shelf.
    void typeEqValue (int node);

    // A knob spec for a row of a panel table: the parameter's range goes into the value text and the parser.
    obj::KnobA::Spec spec (const juce::String& id, const juce::String& label, Kind kind, obj::KnobA::Size size, int x,
                           int y, const juce::String& tooltip, bool bipolar = false) const;
    obj::KnobA& addKnob (Effect& panel, obj::KnobA::Spec knobSpec);
    template <typename T>
    T& addExtra (Effect& panel, juce::AudioProcessorValueTreeState& parameters, typename T::Spec s)
    {
        auto control = std::make_unique<T> (parameters, std::move (s));
        auto& made = *control;
        addChildComponent (made);
        const auto bounds = made.bounds;
        panel.extras.emplace_back (std::move (control), bounds);
        return made;
    }

    // A design rectangle to the page's pixels, relative to its plate origin (640, 96).
    juce::Rectangle<int> local (juce::Rectangle<int> design) const;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void pageShown() override;
    bool tick (float elapsedMs) override;
    void finishWakeNow() override;
    void setWarm (bool isWarm) override;
    // The EQ view while the EQ panel is shown, else none (the lens shows the scope).
    juce::Component* glassContent() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    VeskAudioProcessor& processor;
    obj::EffectWords words;
    std::array<Effect, 9> effects;
    std::vector<obj::Animated*> animated;
    // The EQ view the lens shows on the EQ panel; owned here, placed and shown by the lens, never a child of the
    // page. Its Return opens the typed entry of the focused band's gain (typeEqValue).
    std::unique_ptr<glass::GlassEq> glass;
    obj::SwitchKey* dcSwitch = nullptr;
    int current = 0;

private:
    void build();
    juce::AudioProcessorValueTreeState& tree() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectsPage)
    JUCE_DECLARE_NON_COPYABLE (EffectsPage)
};
} // namespace vesk::ui::pages
