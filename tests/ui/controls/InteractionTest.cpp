// The interaction protocol: the press gate, which gestures a host ends for whom, re-entry while it
// cancels, the pointer gesture's pairing of begins and ends, and the controls hold.
#include "ui/controls/Interaction.h"
#include "ui/controls/PointerGesture.h"

#include "ControlsTestSupport.h"
#include "TestHost.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;

// A host window with a page of groups: the pressed control `target` (a group, or a plain component
// when asked) on a visible page, a neighbour group beside it, a group on a hidden page, and a group
// nested inside an outer group.
struct GateWindow
{
    explicit GateWindow (bool targetIsGroup = true)
    {
        host.addAndMakeVisible (page);
        host.addChildComponent (hiddenPage);
        if (targetIsGroup)
            target = std::make_unique<ProbeGroup>();
        else
            plainTarget = std::make_unique<juce::Component>();
        page.addAndMakeVisible (targetComponent());
        page.addAndMakeVisible (neighbour);
        hiddenPage.addAndMakeVisible (hidden);
        page.addAndMakeVisible (outer);
        outer.addAndMakeVisible (inner);
    }

    juce::Component& targetComponent() { return target != nullptr ? (juce::Component&) *target : *plainTarget; }
    bool press (int mods) { return vesk::ui::passesPressGate (targetComponent(), juce::ModifierKeys (mods)); }

    TestHost host;
    juce::Component page, hiddenPage;
    std::unique_ptr<ProbeGroup> target;
    std::unique_ptr<juce::Component> plainTarget;
    ProbeGroup neighbour, hidden, outer, inner;
};

TEST (PressGate, StartsOnlyPlainLeftPressesOfReadyControlsAndEndsOtherGestures)
{
    enum class Setup
    {
        plain,
        controlDisabled,
        parentDisabled,
        hostHeld,
        noHost
    };
    struct Row
    {
        const char* name;
        int mods;
        Setup setup;
        bool passes;
    };
#if JUCE_MAC
    constexpr bool ctrlClickPasses = false; // a right-click stand-in there
#else
    constexpr bool ctrlClickPasses = true; // Ctrl is the Command key: the reset click
#endif
    const Row rows[] = {
        { "left", leftButton, Setup::plain, true },
        { "right", rightButton, Setup::plain, false },
        { "left and right", leftButton | rightButton, Setup::plain, false },
        { "middle alone", middleButton, Setup::plain, false },
        { "left and middle", leftButton | middleButton, Setup::plain, true },
        { "Ctrl-click", leftButton | ctrlKey, Setup::plain, ctrlClickPasses },
        { "Shift-click", leftButton | shiftKey, Setup::plain, true },
        { "Alt-click", leftButton | altKey, Setup::plain, true },
        { "Command-click", leftButton | commandKey, Setup::plain, true },
        { "no button", 0, Setup::plain, false },
        { "control disabled", leftButton, Setup::controlDisabled, false },
        { "parent disabled", leftButton, Setup::parentDisabled, false },
        { "host holds the controls", leftButton, Setup::hostHeld, false },
        { "no host above", leftButton, Setup::noHost, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateWindow w;
        if (row.setup == Setup::controlDisabled)
            w.target->setEnabled (false);
        if (row.setup == Setup::parentDisabled)
            w.page.setEnabled (false);
        if (row.setup == Setup::hostHeld)
            w.host.holdControls (true);
        if (row.setup == Setup::noHost)
            w.host.removeChildComponent (&w.page);

        EXPECT_EQ (w.press (row.mods), row.passes);
        const bool hostAsked = row.passes && row.setup != Setup::noHost;
        EXPECT_EQ (w.host.prepareCalls, hostAsked ? 1 : 0);
        // A refused press cancels nothing; a passed one ends every other gesture of the window.
        EXPECT_EQ (w.neighbour.cancels, hostAsked ? 1 : 0);
        EXPECT_EQ (w.hidden.cancels, hostAsked ? 1 : 0);
        EXPECT_EQ (w.target->cancels, 0);
    }
}

TEST (PressGate, HostEndsEveryGroupExceptTheKeptOneAndLeavesNestedGroupsToTheirOuterGroup)
{
    struct Row
    {
        const char* name;
        bool targetIsGroup;
        bool keepOuter; // prepare for the outer group instead of the target
        int targetCancels, neighbourCancels, hiddenCancels, outerCancels, innerCancels;
    };
    const Row rows[] = {
        { "group spares itself", true, false, 0, 1, 1, 1, 0 },
        { "plain control spares nothing", false, false, 0, 1, 1, 1, 0 },
        { "kept outer group spares its inner group", true, true, 1, 1, 1, 0, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        GateWindow w (row.targetIsGroup);
        const bool prepared =
            row.keepOuter ? vesk::ui::prepareControl (w.outer) : vesk::ui::prepareControl (w.targetComponent());
        EXPECT_TRUE (prepared);
        EXPECT_EQ (w.target != nullptr ? w.target->cancels : 0, row.targetCancels);
        EXPECT_EQ (w.neighbour.cancels, row.neighbourCancels);
        EXPECT_EQ (w.hidden.cancels, row.hiddenCancels);
        EXPECT_EQ (w.outer.cancels, row.outerCancels);
        EXPECT_EQ (w.inner.cancels, row.innerCancels);
    }

    // A plain control inside a group: the null pointer it passes cancels its own parent group too.
    GateWindow w;
    juce::Component plainInside;
    w.outer.addAndMakeVisible (plainInside);
    EXPECT_TRUE (vesk::ui::prepareControl (plainInside));
    EXPECT_EQ (w.outer.cancels, 1);
}

TEST (PressGate, IsRefusedFromInsideACancelAndWhenTheControlDiesThere)
{
    GateWindow w;
    bool innerGate = true, innerReady = true;
    w.neighbour.onCancel = [&]
    {
        innerReady = vesk::ui::controlReady (w.neighbour);
        innerGate = vesk::ui::passesPressGate (w.neighbour, juce::ModifierKeys (leftButton));
    };
    EXPECT_TRUE (w.press (leftButton));
    EXPECT_FALSE (innerReady);
    EXPECT_FALSE (innerGate);
    EXPECT_TRUE (w.host.controlsReady());

    // The host's cancelling destroys the pressed control: the gate answers false and touches nothing.
    GateWindow dying;
    dying.neighbour.onCancel = [&] { dying.target.reset(); };
    EXPECT_FALSE (vesk::ui::passesPressGate (*dying.target, juce::ModifierKeys (leftButton)));
    EXPECT_EQ (dying.target, nullptr);
}

TEST (ControlsHold, KeepsControlsWaitingForItsScopeAndForgetsAHostThatDied)
{
    GateWindow w;
    {
        vesk::ui::ControlsHold first (w.neighbour);
        {
            vesk::ui::ControlsHold second (w.outer);
            EXPECT_EQ (w.host.holdCount, 2);
        }
        EXPECT_FALSE (vesk::ui::controlReady (w.targetComponent()));
        EXPECT_FALSE (w.press (leftButton));
    }
    EXPECT_TRUE (vesk::ui::controlReady (w.targetComponent()));
    w.host.holdControls (false); // an unmatched release stays at 0
    EXPECT_EQ (w.host.holdCount, 0);

    auto host = std::make_unique<TestHost>();
    ProbeGroup graph;
    host->addAndMakeVisible (graph);
    auto hold = std::make_unique<vesk::ui::ControlsHold> (graph);
    EXPECT_EQ (host->holdCount, 1);
    host.reset();
    hold.reset(); // would call a freed host

    ProbeGroup alone;
    vesk::ui::ControlsHold nothingToHold (alone);
}

// A pointer gesture over real parameters of the processor, with the host's log.
struct GestureRig
{
    GestureRig()
        : log (processor)
    {
    }
    juce::RangedAudioParameter& a() { return parameterOf (processor, "flt1Cutoff"); }
    juce::RangedAudioParameter& b() { return parameterOf (processor, "flt1Reso"); }

    VeskAudioProcessor processor;
    HostLog log;
    std::unique_ptr<vesk::ui::PointerGesture> gesture = std::make_unique<vesk::ui::PointerGesture>();
};

TEST (PointerGesture, MovesItsOneGestureBetweenParametersAndEndsEachOnce)
{
    GestureRig rig;
    rig.gesture->set (rig.a(), 500.0f);
    rig.gesture->set (rig.a(), 600.0f);
    rig.gesture->set (rig.b(), 0.5f);
    EXPECT_EQ (rig.log.joined(), "B flt1Cutoff, V flt1Cutoff, V flt1Cutoff, E flt1Cutoff, B flt1Reso, V flt1Reso");
    EXPECT_NEAR (plainOf (rig.processor, "flt1Cutoff"), 600.0f, 0.05f);

    rig.gesture->end();
    rig.gesture->end();
    EXPECT_EQ (rig.log.count ('E', "flt1Reso"), 1);

    // A set after end() opens a new gesture; non-finite values open nothing and change nothing.
    rig.log.clear();
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
        rig.gesture->set (rig.a(), bad);
    EXPECT_EQ (rig.log.joined(), "");
    rig.gesture->set (rig.a(), 700.0f);
    EXPECT_EQ (rig.log.joined(), "B flt1Cutoff, V flt1Cutoff");

    // Destroying the owner with a gesture open ends it once; a later set through the state does nothing.
    rig.gesture.reset();
    EXPECT_EQ (rig.log.joined(), "B flt1Cutoff, V flt1Cutoff, E flt1Cutoff");
    EXPECT_EQ (rig.log.faults, 0);
}

TEST (PointerGesture, EndsRightAfterAHostCallbackThatAskedAndDropsSetsFromInsideOne)
{
    {
        GestureRig rig;
        rig.log.onEvent = [&] (const std::string& e)
        {
            if (e == "V flt1Cutoff")
            {
                rig.gesture->set (rig.b(), 0.2f); // dropped: the state is busy
                rig.gesture->end();
            }
        };
        rig.gesture->set (rig.a(), 500.0f);
        EXPECT_EQ (rig.log.joined(), "B flt1Cutoff, V flt1Cutoff, E flt1Cutoff");
        EXPECT_FALSE (rig.gesture->isOpen());
    }
    {
        // An end asked for while the begin runs closes the gesture before any value is written.
        GestureRig rig;
        rig.log.onEvent = [&] (const std::string& e)
        {
            if (e == "B flt1Cutoff")
                rig.gesture->end();
        };
        rig.gesture->set (rig.a(), 500.0f);
        EXPECT_EQ (rig.log.joined(), "B flt1Cutoff, E flt1Cutoff");
    }
    {
        // The owner destroyed inside the host's value callback: the call completes and ends the gesture once.
        GestureRig rig;
        rig.log.onEvent = [&] (const std::string& e)
        {
            if (e == "V flt1Cutoff")
                rig.gesture.reset();
        };
        rig.gesture->set (rig.a(), 500.0f);
        EXPECT_EQ (rig.gesture, nullptr);
        EXPECT_EQ (rig.log.joined(), "B flt1Cutoff, V flt1Cutoff, E flt1Cutoff");
        EXPECT_EQ (rig.log.faults, 0);
    }
    {
        // Destroyed while the previous parameter's gesture is being ended: nothing new begins.
        GestureRig rig;
        rig.gesture->set (rig.a(), 500.0f);
        rig.log.onEvent = [&] (const std::string& e)
        {
            if (e == "E flt1Cutoff")
                rig.gesture.reset();
        };
        rig.gesture->set (rig.b(), 0.3f);
        EXPECT_EQ (rig.log.joined(), "B flt1Cutoff, V flt1Cutoff, E flt1Cutoff");
    }
}
} // namespace
