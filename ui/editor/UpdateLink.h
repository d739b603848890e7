// The editor's link to the process-wide update checker: configures it, asks for a check every 333 ms while
// the window shows, answers the header notice's questions and carries out its two choices.
#pragma once

#include "toolkit/updates/Checker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vesk::ui
{
// Message thread only. The checker lives while any link holds it; the last link to go waits for its worker.
class UpdateLink : private juce::Timer, private juce::ChangeListener
{
public:
    static constexpr const char* productId = "Vesk";
    static constexpr const char* version = "1.1.1";

    // Configures the shared checker with the build's endpoint (empty: it never asks the network), listens to
    // it and starts the tick. `isShowing` gates the checks; `onChange` runs after each successful check.
    UpdateLink (std::function<bool()> isShowing, std::function<void()> onChange);
    ~UpdateLink() override;

    struct State
    {
        bool available = false;
        bool dismissed = false;
        juce::String latest;
    };
    State state() const;

    // The latest version the checker knows, read under its lock.
    juce::String latest() const;
    // Opens the version's page (https only) or the maker's downloads page.
    void download();
    // Stores the latest version as put off, so the notice hides until a newer one is reported.
    void later();

    // The address "Download" opens: the checker's page when it is https, else the maker's downloads page.
    juce::URL downloadAddress() const;

    tolmar::updates::Checker& checker() { return *shared; }

    // One tick of the 333 ms timer, for tests.
    void tick();

private:
    void timerCallback() override { tick(); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::SharedResourcePointer<tolmar::updates::Checker> shared;
    std::function<bool()> showing;
    std::function<void()> changed;

    JUCE_DECLARE_NON_COPYABLE (UpdateLink)
};
} // namespace vesk::ui
