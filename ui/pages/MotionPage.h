// The Motion page: the four envelopes, the four LFOs and the 48-slot modulation matrix, three views of one page.
#pragma once

#include "ui/controls/IndexDial.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SwitchKey.h"
#include "ui/controls/WordTabs.h"
#include "ui/frame/PagePlate.h"
#include "ui/pages/GlassShape.h"

#include <array>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Message thread only. Every control of every view is built once and added hidden; a view switch changes
// visibility only, and resized places all of them, shown or not. The matrix rows show what the state tree's
// route list holds and write routes only through the processor.
class MotionPage : public frame::PagePlate
{
public:
    // A word that opens a menu or runs an action: a row's source, target or Clear word.
    class MenuWord : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        MenuWord (juce::Rectangle<int> design, const juce::String& placeholder, const juce::String& tooltip,
                  std::function<void()> onClick);

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

        // Replaces the text and repaints, only when it differs.
        void setText (const juce::String& newText);

        juce::Rectangle<int> design;
        juce::String text;
        juce::String placeholder;
        bool hovered = false;
        std::function<void()> onClick;
    };

    // One shown matrix row: slot 8 × bank + row.
    struct Row
    {
        std::unique_ptr<MenuWord> source, target, clear;
        std::unique_ptr<obj::KnobA> depth;
    };

    using Entry = std::pair<std::unique_ptr<juce::Component>, juce::Rectangle<int>>;
    using ControlList = std::vector<Entry>;

    explicit MotionPage (VeskAudioProcessor& processor);
    ~MotionPage() override;

    // 0 Envelopes, 1 LFOs, 2 Matrix (clamped); shows the selected envelope, LFO or bank and re-points the lens.
    void setView (int v);
    // Which LFO Rate knob is in sight, from each LFO's Sync parameter; writes no parameter.
    void refreshStates();
    // Shows the state tree's routes in the eight rows of the selected bank.
    void refreshRoutes();

    void buildEnv (int e);
    void buildLfo (int e);
    void buildRow (int r);
    // (Re)makes row r's depth knob on the depth parameter of its slot in the selected bank.
    void bindDepth (int r);

    // The rows' menus: shown asynchronously by the words; their results go to chooseSource / chooseTarget
    // (0 is a dismissed menu).
    juce::PopupMenu sourceMenu (int r) const;
    juce::PopupMenu targetMenu (int r) const;
    void pickSource (int r);
    void pickTarget (int r);
    void chooseSource (int r, int result);
    void chooseTarget (int r, int result);
    // Writes row r's picks as a route once both are set, then shows the routes again.
    void apply (int r);
    // Removes every route of row r's slot from the state tree and resets the row's picks.
    void clearRow (int r);

    // The knob templates: a knob of a size centred at x with its top at y (the hero ignores both), and the
    // time and curve readings laid over one.
    static obj::KnobA::Spec knob (const juce::String& id, const juce::String& label, obj::KnobA::Size size, int x,
                                  int y, const juce::String& tooltip);
    static obj::KnobA::Spec timeKnob (obj::KnobA::Spec spec, float lo, float hi);
    static obj::KnobA::Spec curveKnob (obj::KnobA::Spec spec);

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
    obj::WordTabs viewTabs;
    obj::WordTabs envTabs;
    obj::WordTabs lfoTabs;
    obj::WordTabs bankTabs;
    std::array<ControlList, 4> envControls;
    std::array<ControlList, 4> lfoControls;
    std::array<Row, 8> rows;
    std::array<int, 8> pickedSource {};
    std::array<int, 8> pickedTarget {};
    std::vector<obj::Animated*> animated;
    std::vector<obj::KnobA*> knobs;
    glass::GlassShape shape;
    int view = 0;
    int bank = 0;

private:
    // Makes a control on the parameter tree, adds it hidden to the list with its design bounds and files it
    // among the knobs or the animated controls.
    template <typename T> T& addTo (ControlList& list, typename T::Spec spec)
    {
        auto control = std::make_unique<T> (tree(), std::move (spec));
        auto& made = *control;
        addChildComponent (made);
        list.emplace_back (std::move (control), made.bounds);
        if constexpr (std::is_same_v<T, obj::KnobA>)
            knobs.push_back (&made);
        if constexpr (std::is_base_of_v<obj::Animated, T>)
            animated.push_back (&made);
        return made;
    }

    void switchBank();
    juce::AudioProcessorValueTreeState& tree();

    // Whether the last refresh found a route in each row's slot: a row whose route vanishes clears.
    std::array<bool, 8> routeShown {};

    JUCE_DECLARE_WEAK_REFERENCEABLE (MotionPage)
    JUCE_DECLARE_NON_COPYABLE (MotionPage)
};
} // namespace vesk::ui::pages
