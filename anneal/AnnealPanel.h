// The sound-matching panel: the overlay that analyses a dropped audio file and searches the synthesizer's
// settings for patches that imitate it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VeskAudioProcessor;

namespace vesk::ui
{
// Built hidden by the editor, over the whole window. Its search thread exists from construction on and runs
// only while a search does; the destructor stops and joins it.
class AnnealPanel : public juce::Component
{
public:
    explicit AnnealPanel (VeskAudioProcessor& processor);
    ~AnnealPanel() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override {}

    // The search thread, for tests of its lifetime.
    const juce::Thread& searchThread() const;

private:
    class Search;

    VeskAudioProcessor& processor;
    std::unique_ptr<Search> search;

    JUCE_DECLARE_NON_COPYABLE (AnnealPanel)
};
} // namespace vesk::ui
