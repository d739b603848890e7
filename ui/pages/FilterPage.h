// The Filter page: both filters and their response.
#pragma once

#include "ui/frame/PagePlate.h"

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Built by the editor on its processor; shown and hidden by the editor's page switching.
class FilterPage : public frame::PagePlate
{
public:
    explicit FilterPage (VeskAudioProcessor& processor);
    ~FilterPage() override;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void paint (juce::Graphics&) override;
    // Re-reads what the page's dials follow; called by the editor's refresh.
    void refreshStates();

private:
    VeskAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (FilterPage)
};
} // namespace vesk::ui::pages
