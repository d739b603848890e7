// The editor's link to the update checker.
#include "ui/editor/UpdateLink.h"

#include "UpdateEndpoint.h"

namespace vesk::ui
{
namespace
{
// The maker's site as the build knows it: the update endpoint's scheme and host, else the maker's website.
juce::String makerSite()
{
    // Braces: with parentheses clang reads this line as the declaration of a function.
    const juce::URL endpoint { juce::String (vesk::updateEndpoint) };
    if (juce::String (vesk::updateEndpoint).startsWithIgnoreCase ("https://") && endpoint.getDomain().isNotEmpty())
        return "https://" + endpoint.getDomain();
    return vesk::makerWebsite;
}
} // namespace

UpdateLink::UpdateLink (std::function<bool()> isShowing, std::function<void()> onChange)
    : showing (std::move (isShowing))
    , changed (std::move (onChange))
{
    shared->configure (productId, version, vesk::updateEndpoint);
    shared->addChangeListener (this);
    startTimer (333);
}

UpdateLink::~UpdateLink()
{
    stopTimer();
    shared->removeChangeListener (this);
}

void UpdateLink::tick()
{
    if (showing && showing())
        shared->requestCheck (false);
}

void UpdateLink::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (changed)
        changed();
}

UpdateLink::State UpdateLink::state() const
{
    const auto now = shared->updateState();
    return { now.available, now.dismissed, now.latest };
}

juce::String UpdateLink::latest() const { return shared->info().latest; }

juce::URL UpdateLink::downloadAddress() const
{
    const auto page = shared->info().page;
    // Only secure addresses from the service's answer are opened.
    if (page.startsWithIgnoreCase ("https://"))
        return juce::URL (page);
    return juce::URL (makerSite() + "/downloads");
}

void UpdateLink::download() { downloadAddress().launchInDefaultBrowser(); }

void UpdateLink::later()
{
    shared->dismissLatest();
    if (changed)
        changed();
}
} // namespace vesk::ui
