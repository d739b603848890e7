// The lens window: the round glass beside the page plate that holds the lens view and follows the page.
#pragma once

#include "ui/frame/PagePlate.h"
#include "ui/pages/LensView.h"

class VeskAudioProcessor;

namespace vesk::ui::glass
{
// Not opaque; takes no clicks itself while its children do.
class GlassWindow : public frame::WindowSlot
{
public:
    explicit GlassWindow (VeskAudioProcessor& processor);
    ~GlassWindow() override;

    void setPage (frame::PageId page, bool legacy) override;
    bool tick (float elapsedMs) override;
    void repaintMoving() override;
    void finishWakeNow() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    LensView lens;

private:
    JUCE_DECLARE_NON_COPYABLE (GlassWindow)
};
} // namespace vesk::ui::glass
