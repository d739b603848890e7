// The Motion page: envelopes, LFOs and the modulation routes.
#pragma once

#include "ui/frame/PagePlate.h"

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Built by the editor on its processor; shown and hidden by the editor's page switching.
class MotionPage : public frame::PagePlate
{
public:
    explicit MotionPage (VeskAudioProcessor& processor);
    ~MotionPage() override;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void paint (juce::Graphics&) override;
    // Re-reads the modulation routes and the page's states; called by the editor's refresh.
    void refreshRoutes();
    void refreshStates();

private:
    VeskAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (MotionPage)
};
} // namespace vesk::ui::pages
