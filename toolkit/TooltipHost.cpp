// The editor's tooltips and the toolkit's options menu entries.
#include "toolkit/TooltipHost.h"

namespace tessel2::ui
{
TooltipHost::TooltipHost (juce::Component& ownerComponent, int delay)
    : owner (&ownerComponent)
    , delayMs (delay)
{
    if (detail::readFlag (settings->getUserSettings(), detail::settingKeys::showTooltips, true))
        tooltipWindow = std::make_unique<GlassTooltipWindow> (&ownerComponent, delayMs);
}

// The window goes first; the settings hold is released after it, with the members.
TooltipHost::~TooltipHost() { tooltipWindow.reset(); }

void TooltipHost::toggleTooltips()
{
    const bool turnOn = tooltipWindow == nullptr;
    detail::writeNow (settings->getUserSettings(), detail::settingKeys::showTooltips, turnOn);
    if (! turnOn)
        tooltipWindow.reset();
    else if (tooltipWindow == nullptr && owner != nullptr)
        tooltipWindow = std::make_unique<GlassTooltipWindow> (owner.getComponent(), delayMs);
}

void TooltipHost::addOptionsSection (juce::PopupMenu& menu, bool)
{
    // The host lives as long as its owner, so an action that finds the owner alive finds the host too.
    menu.addItem ("Show tooltips", true, tooltipWindow != nullptr,
                  [this, guard = owner]
                  {
                      if (guard != nullptr)
                          toggleTooltips();
                  });

    const bool checking = detail::readFlag (settings->getUserSettings(), detail::settingKeys::checkForUpdates, true);
    menu.addItem ("Check for updates", true, checking,
                  [this, guard = owner, checking]
                  {
                      if (guard != nullptr)
                          detail::writeNow (settings->getUserSettings(), detail::settingKeys::checkForUpdates,
                                            ! checking);
                  });
}

void TooltipHost::addShortcutsItem (juce::PopupMenu& menu, std::function<void()> open)
{
    menu.addItem (juce::String::fromUTF8 ("Keyboard shortcuts\xe2\x80\xa6"), true, false,
                  [guard = owner, open = std::move (open)]
                  {
                      if (guard != nullptr && open)
                          open();
                  });
}
} // namespace tessel2::ui
