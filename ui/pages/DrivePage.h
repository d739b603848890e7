// The Drive page: the drive stage, its heat and its clipper.
#pragma once

#include "ui/frame/PagePlate.h"

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Built by the editor on its processor; shown and hidden by the editor's page switching.
class DrivePage : public frame::PagePlate
{
public:
    explicit DrivePage (VeskAudioProcessor& processor);
    ~DrivePage() override;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void paint (juce::Graphics&) override;
    // One frame: the heat meter follows the drive's input and output.
    bool tick (float elapsedMs) override;
    void finishWakeNow() override;
    void pageShown() override;

private:
    VeskAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (DrivePage)
};
} // namespace vesk::ui::pages
