// The Play page: the whole body, with the lens, the four macros and the sound's character at a glance.
#pragma once

#include "ui/frame/PagePlate.h"
#include "ui/pages/LensView.h"

class VeskAudioProcessor;

namespace vesk::ui::glass
{
class GlassPage : public frame::PagePlate
{
public:
    explicit GlassPage (VeskAudioProcessor& processor);
    ~GlassPage() override;

    bool fullDeck() const override { return true; }
    juce::Rectangle<int> plateRect (const frame::Layout& table) const override { return table.body; }
    void paint (juce::Graphics&) override;
    void resized() override;

    // Relabels the page's macro knobs from the current macro names.
    void refreshMacros();

    LensView lens;

private:
    VeskAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (GlassPage)
};
} // namespace vesk::ui::glass
