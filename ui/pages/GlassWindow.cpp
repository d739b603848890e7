// The lens window.
#include "ui/pages/GlassWindow.h"

#include "ui/editor/Theme.h"

namespace vesk::ui::glass
{
GlassWindow::GlassWindow (VeskAudioProcessor& processor)
    : lens (processor)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (lens);
}

GlassWindow::~GlassWindow() = default;

void GlassWindow::setPage (frame::PageId newPage, bool isLegacy)
{
    page = newPage;
    legacy = isLegacy;
    repaint();
    lens.setVisible (! isLegacy);
    resized();
}

bool GlassWindow::tick (float elapsedMs)
{
    if (! isVisible())
        return false;
    return lens.tick (elapsedMs);
}

void GlassWindow::repaintMoving() { lens.repaint(); }

void GlassWindow::finishWakeNow() { lens.finishWakeNow(); }

void GlassWindow::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (theme::seamDark);
    g.drawRoundedRectangle (area, area.getWidth() * 0.03f, 2.0f);
}

void GlassWindow::resized()
{
    // The lens fills the window inside its 24-pixel bezel (design 608 → 560).
    const auto inset = juce::roundToInt ((float) getWidth() * 24.0f / 608.0f);
    lens.setBounds (getLocalBounds().reduced (inset));
}
} // namespace vesk::ui::glass
