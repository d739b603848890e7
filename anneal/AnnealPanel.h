// The sound-matching panel: the overlay that analyses a dropped audio file and searches the synthesizer's
// settings for patches that imitate it.
#pragma once

#include "anneal/AnnealEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui
{
// Built hidden by the editor, over the whole window: a dimmed backdrop with one centred card. Its search thread
// exists from construction on and runs only while a search does; hiding the panel cancels the search, and the
// destructor stops and joins it. Message thread only.
class AnnealPanel : public juce::Component, public juce::FileDragAndDropTarget, public juce::Timer
{
public:
    explicit AnnealPanel (VeskAudioProcessor& processor);
    ~AnnealPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Every 100 ms while shown: collects finished results, moves the progress bar, lets go of a finished search's
    // private processors.
    void timerCallback() override;

    // The search thread, for tests of its lifetime.
    const juce::Thread& searchThread() const;

    // The panel's steps, as its buttons, the chooser and the drop run them.
    void chooseFile();
    void loadTarget (const juce::File& file);
    void startSearch();
    void cancelSearch();
    void applyCandidate (int index);
    void setError (const juce::String& message);

    // What the panel shows.
    const juce::String& statusText() const noexcept { return status; }
    bool isStatusError() const noexcept { return statusIsError; }
    bool isSearching() const noexcept { return searching; }
    bool isShowingResults() const noexcept { return showingResults; }
    const std::vector<anneal::AnnealEngine::Result>& candidateList() const noexcept { return candidates; }
    const juce::String& targetFileName() const noexcept { return targetName; }
    const juce::AudioBuffer<float>& target() const noexcept { return targetAudio; }
    const juce::Path& waveformPath() const noexcept { return waveform; }

    // The card in panel pixels, for its state and the panel's size.
    juce::Rectangle<int> cardBounds() const;
    juce::Rectangle<int> progressBounds() const;

    // Test seams: the search engine, and how the chooser is shown (it calls `done` on the message thread with
    // the file picked, or with no file when the dialog was cancelled).
    anneal::AnnealEngine& searchEngine() noexcept { return engine; }
    std::function<void (juce::FileChooser&, std::function<void (const juce::File&)> done)> showChooser;

    juce::TextButton openButton { "OPEN AUDIO" }, searchButton { "ANNEAL" }, cancelButton { "CANCEL" },
        closeButton { "CLOSE" };
    std::array<std::unique_ptr<juce::TextButton>, 4> applyButtons;

    // The seed of every search from the panel, so the same target always gives the same candidates.
    static constexpr std::uint64_t searchSeed = 20260811;

private:
    void updateButtons();
    void rebuildWaveform();
    void showStatus (const juce::String& text);
    int stateHeight() const noexcept;
    juce::Rectangle<int> cardArea (int x, int y, int width, int height) const;
    juce::Rectangle<int> candidateRow (int index) const;

    VeskAudioProcessor& liveProcessor;
    anneal::AnnealEngine engine;
    juce::AudioBuffer<float> targetAudio;
    double targetRate = 48000.0;
    juce::String targetName;
    juce::String status { "Choose a short sound to begin." };
    juce::Path waveform;
    bool searching = false;
    bool showingResults = false;
    bool statusIsError = false;
    std::vector<anneal::AnnealEngine::Result> candidates;
    int chooserGeneration = 0;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (AnnealPanel)
};
} // namespace vesk::ui
