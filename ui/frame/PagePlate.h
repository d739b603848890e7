// The base of the eight pages, and of the lens window that sits beside the page plate.
#pragma once

#include "ui/frame/Layout.h"
#include "ui/frame/PageId.h"

#include <functional>

namespace vesk::ui::frame
{
// A page of the editor. The frame places it at its plateRect, scaled; the editor shows, hides and ticks it.
class PagePlate : public juce::Component
{
public:
    ~PagePlate() override;

    // A legacy page gets the wide plate and moves the lens window under it.
    virtual bool isLegacy() const { return false; }
    // A full-deck page takes the whole body: the frame hides the lens window, the sill and the macro row.
    virtual bool fullDeck() const { return false; }
    // The page's bounds in design pixels.
    virtual juce::Rectangle<int> plateRect (const Layout& table) const
    {
        return isLegacy() ? table.legacyPlate : table.plate;
    }
    // Called after the page is shown, and before it is hidden.
    virtual void pageShown() {}
    virtual void pageHidden() {}
    // One frame-clock step of elapsed milliseconds; true when something moved and the page must repaint.
    virtual bool tick (float elapsedMs)
    {
        juce::ignoreUnused (elapsedMs);
        return false;
    }
    // Ends any wake animation at once.
    virtual void finishWakeNow() {}
    // Whether any voice is sounding.
    virtual void setWarm (bool isWarm) { juce::ignoreUnused (isWarm); }
    // The graph view the page wants inside the lens window; null for the live scope.
    virtual juce::Component* glassContent() { return nullptr; }

    // Called by the page (when set) whenever what glassContent() returns changes.
    std::function<void()> glassChanged;
};

// The lens window beside the page plate: follows the page, ticks with the frame clock.
class WindowSlot : public juce::Component
{
public:
    virtual void setPage (PageId newPage, bool legacy) = 0;
    // One frame-clock step; true when the window must be repainted.
    virtual bool tick (float elapsedMs) = 0;
    // Repaints the moving part of the window.
    virtual void repaintMoving() = 0;
    // Whether the library overlay covers the window; nothing drawn depends on it.
    virtual void setCovered (bool isCovered) { covered = isCovered; }
    virtual void finishWakeNow() = 0;

    PageId page = PageId::play;
    bool legacy = false;
    bool covered = false;
};
} // namespace vesk::ui::frame
