// The header's tuning line ("Scale: meantone + Map", "MTS-ESP", a refusal), and the place where the user
// loads a Scala scale or keyboard map, or goes back to 12-tone equal temperament.
#pragma once

#include "toolkit/Clock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VeskAudioProcessor;

namespace vesk::ui
{
class TuningTag : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    // What a file chooser is asked for.
    struct ChooserRequest
    {
        juce::String title;    // "Load a Scala scale" or "Load a Scala keyboard map"
        juce::File start;      // the user's Documents folder
        juce::String patterns; // "*.scl" or "*.kbm"
    };
    using ChosenFile = std::function<void (const juce::File&)>;
    // Shows a chooser for one file to open and later calls back with it (an empty file when cancelled).
    using ChooserLauncher = std::function<void (TuningTag&, const ChooserRequest&, ChosenFile)>;

    explicit TuningTag (VeskAudioProcessor& processor, tessel2::Clock& clock = tessel2::systemClock());
    ~TuningTag() override;

    // Recomputes the text, the message state and the tooltip.
    void refresh();
    // Appends the tuning items: a separator, "Tuning", the two loads and "Reset tuning to 12-TET" (enabled
    // only while a local tuning is active). The options menu uses the same items.
    void addMenuItems (juce::PopupMenu& menu);
    // Opens the chooser for a scale, or for a keyboard map.
    void choose (bool keyboardMap);
    // The file chooser's result: checks and reads the file, hands its text to the tuning, tells the host, or
    // shows why it was refused for six seconds.
    void loadFile (const juce::File& file);
    // Back to 12-TET when a local tuning is active (the host is told); refreshes in every case.
    void resetTuning();

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The real file chooser, launched asynchronously and owned by the tag.
    static void launchFileChooser (TuningTag& tag, const ChooserRequest& request, ChosenFile result);

    static constexpr juce::uint32 messageMs = 6000;

    VeskAudioProcessor& processor;
    juce::String text;
    juce::String message;
    bool showingMessage = false;
    juce::uint32 messageUntil = 0;
    std::unique_ptr<juce::FileChooser> chooser;
    ChooserLauncher launchChooser = launchFileChooser;

private:
    tessel2::Clock& clock;

    juce::uint32 now() const;
    void refuse (const juce::String& reason);

    JUCE_DECLARE_NON_COPYABLE (TuningTag)
};
} // namespace vesk::ui
