// The Source page: the three oscillators in three views each, the wavetable picker, the sample line with
// its Load and Clear words, and the oscillator view the lens shows.
#pragma once

#include "ui/controls/KnobA.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"
#include "ui/controls/WordTabs.h"
#include "ui/frame/PagePlate.h"
#include "ui/pages/GlassWave.h"

#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Message thread only. Every control of all three oscillators is built once and added hidden; choosing an
// oscillator, a view or an engine changes visibility only, and resized places every control, shown or not.
class SourcePage : public frame::PagePlate, public juce::FileDragAndDropTarget
{
public:
    class TablePicker;
    class ActWord;

    // How a knob writes and reads its value.
    enum class Kind
    {
        pct = 0,
        count = 1,
        choice = 2,
        semitones = 3,
        cents = 4,
        pan = 5,
        degrees = 6
    };

    // One placed control: shown on one view, for one engine or (engine −1) for all.
    struct Part
    {
        std::unique_ptr<juce::Component> control;
        juce::Rectangle<int> rect;
        int view = 0;
        int engine = -1;
    };

    struct Osc
    {
        std::vector<Part> parts;
        TablePicker* picker = nullptr;
    };

    explicit SourcePage (VeskAudioProcessor& processor);
    ~SourcePage() override;

    // The current oscillator's parts for its view and engine; the oscillator view follows the oscillator.
    void show();
    // Dims the current oscillator's knobs while it is off, and rearranges the Sound view when its engine
    // changed since the last show.
    void refreshStates();
    // The engine of the current oscillator: 0 Wavetable, 1 Analog, 2 Sample.
    int engine() const;
    int currentOsc() const { return oscTabs.getSelected(); }
    int currentView() const { return viewTabs.getSelected(); }

    // The editor's refresh while the page is visible.
    void refreshWaveView();
    void refreshTablePicker();

    // The knob of oscillator osc + 1 with the value format of its kind.
    obj::KnobA::Spec knob (int osc, const char* suffix, const char* label, obj::KnobA::Size size, int x, int y,
                           Kind kind, const char* tooltip) const;
    static obj::SlideSelector::Spec words (const juce::String& id, juce::StringArray words, juce::Rectangle<int> r,
                                           const char* tooltip);

    // Sample import: the chooser of the Load word, a file into the current oscillator, and the Clear word.
    void openChooser();
    void loadSample (const juce::File& file);
    void loadSampleInto (int osc, const juce::File& file);
    void clearSample();

    // A design rectangle to the page's pixels, relative to its plate origin (640, 96).
    juce::Rectangle<int> local (juce::Rectangle<int> design) const;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void pageShown() override;
    bool tick (float elapsedMs) override;
    void finishWakeNow() override;
    void setWarm (bool isWarm) override;
    juce::Component* glassContent() override { return &wave; }
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The status line under the sample line: the slot's status text, and whether the last load of that
    // slot from this page was refused (the refusal is drawn on every engine's Sound view).
    juce::String statusText (int osc) const;
    bool refusedLast (int osc) const { return osc >= 0 && osc < 3 && refused[(size_t) osc]; }

    VeskAudioProcessor& processor;
    obj::WordTabs oscTabs;
    obj::WordTabs viewTabs;
    std::array<Osc, 3> oscs;
    std::vector<obj::Animated*> animated;
    std::vector<obj::KnobA*> knobs;
    glass::GlassWave wave;
    std::unique_ptr<juce::FileChooser> chooser;
    int shownEngine = -1;

    // Launches the chooser and hands its result (the empty file when cancelled) to the completion; null
    // launches it asynchronously on screen. Tests answer the chooser through it.
    std::function<void (const juce::String& title, std::function<void (const juce::File&)>)> launchChooser;

private:
    void build (int osc);

    template <typename Control> Control& add (int osc, int view, int engineIndex, typename Control::Spec spec)
    {
        auto control = std::make_unique<Control> (tree(), std::move (spec));
        auto& made = *control;
        addChildComponent (made);
        oscs[(size_t) osc].parts.push_back ({ std::move (control), made.bounds, view, engineIndex });
        if constexpr (std::is_base_of_v<obj::Animated, Control>)
            animated.push_back (&made);
        if constexpr (std::is_same_v<Control, obj::SwitchKey>)
            made.onChange = [this] { refreshStates(); };
        if constexpr (std::is_same_v<Control, obj::KnobA>)
            knobs.push_back (&made);
        return made;
    }

    juce::AudioProcessorValueTreeState& tree() const;

    std::array<bool, 3> refused {};
    std::uint32_t seenRevision = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SourcePage)
    JUCE_DECLARE_NON_COPYABLE (SourcePage)
};

// A clickable word (Load, Clear): runs its action on a plain release inside it.
class SourcePage::ActWord : public juce::Component, public juce::SettableTooltipClient
{
public:
    ActWord (juce::String text, juce::Rectangle<int> rect);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::String text;
    juce::Rectangle<int> rect;
    bool hover = false;
    std::function<void()> onClick;
};
} // namespace vesk::ui::pages
