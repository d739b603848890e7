// The Effects page: the rack of nine effects, one panel at a time.
#pragma once

#include "ui/frame/PagePlate.h"

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Built by the editor on its processor; shown and hidden by the editor's page switching.
class EffectsPage : public frame::PagePlate
{
public:
    explicit EffectsPage (VeskAudioProcessor& processor);
    ~EffectsPage() override;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void paint (juce::Graphics&) override;
    // Whether effect `index` (clamped to 0..8) is switched on.
    bool fxOn (int index) const;
    // Shows the panel of effect `index`, clamped to 0..8.
    void show (int index);
    // Re-reads the switches the page's dials follow; called by the editor's refresh.
    void refreshStates();

    int shownPanel() const noexcept { return panel; }

private:
    VeskAudioProcessor& processor;
    int panel = 0;

    JUCE_DECLARE_NON_COPYABLE (EffectsPage)
};
} // namespace vesk::ui::pages
