// The editor's tooltips and the toolkit's entries in its options menu: "Show tooltips", "Check for updates" and
// "Keyboard shortcuts…", backed by the shared settings file.
#pragma once

#include "toolkit/GlassTooltipWindow.h"
#include "toolkit/SharedSettingsFile.h"

#include <functional>
#include <memory>

namespace tessel2::ui
{
/** Owned by the editor; message thread only. Tooltips start on unless the settings say "showTooltips" is false. */
class TooltipHost
{
public:
    TooltipHost (juce::Component& owner, int delayMs = 700);
    ~TooltipHost();

    /** Adds "Show tooltips" (ticked while tooltips are on) and "Check for updates" (ticked as the settings stand
        now). Each writes its setting to disk at once when chosen, and does nothing once the owner is gone. The
        flag is taken for the editor's call, which shows both items either way. */
    void addOptionsSection (juce::PopupMenu& menu, bool forEditor);

    /** Adds "Keyboard shortcuts…", which calls `open` while the owner exists and `open` is set. */
    void addShortcutsItem (juce::PopupMenu& menu, std::function<void()> open);

    /** The tooltip window while tooltips are on, else null. */
    GlassTooltipWindow* window() const { return tooltipWindow.get(); }

private:
    juce::Component::SafePointer<juce::Component> owner;
    int delayMs;
    juce::SharedResourcePointer<detail::SharedSettingsFile> settings;
    std::unique_ptr<GlassTooltipWindow> tooltipWindow;

    void toggleTooltips();

    JUCE_DECLARE_NON_COPYABLE (TooltipHost)
};
} // namespace tessel2::ui
