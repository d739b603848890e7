// The lens window: the slot of the window frame left of every page but Play, holding a lens that shows the
// live scope or the current page's graph.
#pragma once

#include "ui/frame/PagePlate.h"
#include "ui/pages/LensView.h"

class VeskAudioProcessor;

namespace vesk::ui::glass
{
// Message thread only. Not opaque; takes no clicks itself while its children do. Draws nothing of its own.
class GlassWindow : public frame::WindowSlot
{
public:
    explicit GlassWindow (VeskAudioProcessor& processor);
    ~GlassWindow() override;

    // Follows the editor's page switch: a legacy page hides the lens.
    void setPage (frame::PageId newPage, bool isLegacy) override;
    // Ticks the lens while it is shown; false without ticking otherwise.
    bool tick (float elapsedMs) override;
    void repaintMoving() override;
    void finishWakeNow() override;

    void paint (juce::Graphics&) override {}
    // The lens is a 528-pixel square at the window's scale, centred in the window.
    void resized() override;

    LensView lens;

private:
    JUCE_DECLARE_NON_COPYABLE (GlassWindow)
};
} // namespace vesk::ui::glass
