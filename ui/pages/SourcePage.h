// The Source page: the three oscillators, sub and noise, samples and wavetables.
#pragma once

#include "ui/frame/PagePlate.h"

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Built by the editor on its processor; shown and hidden by the editor's page switching.
class SourcePage : public frame::PagePlate
{
public:
    explicit SourcePage (VeskAudioProcessor& processor);
    ~SourcePage() override;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void paint (juce::Graphics&) override;
    // Re-reads the oscillator's wave view, table picker and states; called by the editor's refresh.
    void refreshWaveView();
    void refreshTablePicker();
    void refreshStates();

private:
    VeskAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (SourcePage)
};
} // namespace vesk::ui::pages
