// The lens window.
#include "ui/pages/GlassWindow.h"

namespace vesk::ui::glass
{
// Holds one LensView child and passes the window slot's calls on to it. setPage stores the page,
// hides the lens on a legacy page and lays it out again. tick advances only a visible lens.
// resized centres a square 528 design pixels wide, scaled from the parent.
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

bool GlassWindow::tick (float elapsedMs) { return lens.isVisible() && lens.tick (elapsedMs); }

void GlassWindow::repaintMoving() { lens.repaint(); }

void GlassWindow::finishWakeNow() { lens.finishWakeNow(); }

void GlassWindow::resized()
{
    const auto s = frame::scaleFromParent (*this);
    const auto d = frame::roundEdge (528.0f * s);
    lens.setBounds ((getWidth() - d) / 2, (getHeight() - d) / 2, d, d);
}
} // namespace vesk::ui::glass
