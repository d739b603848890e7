// A window that arbitrates gestures the way the editor does, for the control kit's tests: it cancels
// every other group depth-first before a control starts, refuses while it cancels or is held, and
// counts what it was asked.
#pragma once

#include "ui/controls/Interaction.h"

#include <functional>
#include <vector>

namespace vesk::test
{
class TestHost : public juce::Component, public vesk::ui::InteractionHost
{
public:
    TestHost() { setSize (1280, 860); }

    bool prepareControl (juce::Component* keep) override
    {
        ++prepareCalls;
        if (cancelling)
            return false;
        juce::WeakReference<juce::Component> self (this);
        cancelling = true;
        std::vector<juce::Component::SafePointer<juce::Component>> groups;
        collect (*this, keep, groups);
        for (auto& group : groups)
        {
            if (auto* g = dynamic_cast<vesk::ui::InteractionGroup*> (group.getComponent()))
                g->cancelInteraction();
            if (self == nullptr)
                return false;
        }
        cancelling = false;
        return true;
    }

    bool controlsReady() const override { return ! cancelling && holdCount == 0; }

    bool suspendTyping() override
    {
        ++suspendCalls;
        juce::WeakReference<juce::Component> self (this);
        if (onSuspendTyping)
            onSuspendTyping();
        return self != nullptr && ! suspendAnswersGone;
    }

    void holdControls (bool hold) override { holdCount = std::max (0, holdCount + (hold ? 1 : -1)); }

    bool cancelling = false;
    int holdCount = 0;
    int prepareCalls = 0;
    int suspendCalls = 0;
    bool suspendAnswersGone = false;
    std::function<void()> onSuspendTyping;

private:
    static void collect (juce::Component& c, juce::Component* keep,
                         std::vector<juce::Component::SafePointer<juce::Component>>& groups)
    {
        if (&c == keep)
            return;
        if (dynamic_cast<vesk::ui::InteractionGroup*> (&c) != nullptr)
        {
            groups.emplace_back (&c);
            return;
        }
        for (auto* child : c.getChildren())
            collect (*child, keep, groups);
    }
};
} // namespace vesk::test
