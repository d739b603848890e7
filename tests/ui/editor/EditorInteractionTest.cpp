// The editor as the interaction host: cancelling every group of the window, sparing one, refusing while it
// cancels or is held, releasing typed notes, and ending a knob's drag before any page dies on close.
#include "toolkit/GestureTestSupport.h"
#include "ui/controls/ControlsTestSupport.h"
#include "ui/controls/KnobA.h"
#include "ui/editor/EditorRig.h"

#include <gtest/gtest.h>

namespace
{
using vesk::test::EditorRig;
using vesk::test::ProbeGroup;

// ProbeGroup counts each time the editor cancels it, so these cases read the editor's cancel walk
// as counts. prepareControl cancels the outermost groups under the editor, on hidden pages as well
// as the shown one, and passes over the group it is handed. It answers true except when called
// from inside a running cancel. holdControls keeps a count that controlsReady reads, and a resize
// made during a cancel is laid out only after the cancel returns. Closing or hiding the window
// ends an open knob gesture, which a HostLog on the processor reports, and the Save key only ever
// opens the library.
TEST (EditorInteraction, PrepareCancelsEveryGroupOfTheWindowHiddenOnesToo)
{
    EditorRig rig;
    auto& ed = rig.ed();
    ProbeGroup onHiddenPage, onShownPage, kept, outer, inner, inLibrary;
    ed.drivePage.addAndMakeVisible (onHiddenPage);
    ed.playPage.addAndMakeVisible (onShownPage);
    ed.playPage.addAndMakeVisible (kept);
    ed.sourcePage.addAndMakeVisible (outer);
    outer.addAndMakeVisible (inner);
    ed.library.addAndMakeVisible (inLibrary); // the closed library is itself a group

    // With nothing spared, each group that sits directly on a page counts one cancel.
    EXPECT_TRUE (ed.prepareControl (nullptr));
    EXPECT_EQ (onHiddenPage.cancels, 1);
    EXPECT_EQ (onShownPage.cancels, 1);
    EXPECT_EQ (kept.cancels, 1);
    EXPECT_EQ (outer.cancels, 1);
    EXPECT_EQ (inner.cancels, 0); // a group inside a group is the outer one's business

    // Sparing kept leaves its count at 1, while onShownPage is cancelled again and reaches 2.
    EXPECT_TRUE (ed.prepareControl (&kept));
    EXPECT_EQ (kept.cancels, 1);
    EXPECT_EQ (onShownPage.cancels, 2);

    // Across both calls the group inside the library is never reached, because the library is the
    // group that holds it.
    EXPECT_EQ (inLibrary.cancels, 0);

    // Sparing a group spares everything inside it.
    EXPECT_TRUE (ed.prepareControl (&outer));
    // outer took one cancel in each of the first two calls; now that it is spared, it stays at 2.
    EXPECT_EQ (outer.cancels, 2);
    EXPECT_EQ (inner.cancels, 0);
}

TEST (EditorInteraction, RequestsFromInsideACancelAreRefused)
{
    EditorRig rig;
    auto& ed = rig.ed();
    ProbeGroup group;
    ed.voicePage.addAndMakeVisible (group);
    bool insideAnswer = true, readyInside = true;
    group.onCancel = [&]
    {
        // Calling back in while the cancel runs is refused with false instead of starting a second
        // walk over the groups.
        insideAnswer = ed.prepareControl (nullptr);
        readyInside = ed.controlsReady();
    };
    EXPECT_TRUE (ed.prepareControl (nullptr));
    EXPECT_FALSE (insideAnswer);
    EXPECT_FALSE (readyInside);
    // Once the outer call has returned, the editor reports ready again.
    EXPECT_TRUE (ed.controlsReady());
}

TEST (EditorInteraction, AResizeDuringACancelIsLaidOutAfterIt)
{
    EditorRig rig;
    auto& ed = rig.ed();
    ProbeGroup group;
    ed.voicePage.addAndMakeVisible (group);
    int widthInside = 0;
    group.onCancel = [&]
    {
        ed.setSize (1600, 1075);
        // The frame still measures the old width while the cancel runs, because its layout waits
        // for the cancel to end.
        widthInside = ed.frame.getWidth();
    };
    EXPECT_TRUE (ed.prepareControl (nullptr));
    EXPECT_EQ (widthInside, 1280);
    // After the call, the frame and the anneal panel are both laid out at 1600.
    EXPECT_EQ (ed.frame.getWidth(), 1600);
    EXPECT_EQ (ed.annealPanel.getWidth(), 1600);
}

TEST (EditorInteraction, HoldsCountAndNeverGoBelowZero)
{
    EditorRig rig;
    auto& ed = rig.ed();
    // A release with no hold outstanding leaves the count at 0 instead of going negative, so the
    // pair of holds below still balances.
    ed.holdControls (false);
    EXPECT_EQ (ed.holdCount, 0);
    ed.holdControls (true);
    ed.holdControls (true);
    // Two holds and one release leave a count of 1, and a count above 0 keeps controlsReady false.
    ed.holdControls (false);
    EXPECT_FALSE (ed.controlsReady());
    ed.holdControls (false);
    EXPECT_TRUE (ed.controlsReady());
}

TEST (EditorInteraction, ClosingDuringAKnobDragEndsTheGestureBeforeAnyPageGoes)
{
    EditorRig rig;
    vesk::test::HostLog host (rig.processor());
    auto& page = rig.ed().drivePage;
    // The SafePointer turns null when the page is deleted, so each end event records whether the
    // pages still existed when it arrived.
    juce::Component::SafePointer<juce::Component> pageAlive (&page);
    std::vector<std::string> order;
    host.onEvent = [&] (const std::string& e)
    {
        // Only events whose text starts with E are kept; the one expected below ends the drvDrive
        // gesture.
        if (e[0] == 'E')
            order.push_back (e + (pageAlive != nullptr ? " with pages" : " without pages"));
    };

    auto spec = vesk::ui::obj::KnobA::Spec();
    spec.paramId = "drvDrive";
    spec.label = "Drive";
    spec.dialRect = { 700, 200, 40, 40 };
    spec.valueRect = { 690, 244, 60, 14 };
    spec.labelRect = { 690, 184, 60, 12 };
    // The knob is owned here, not by the page, so it outlives the editor and its slider can still
    // be checked after the close.
    auto knob = std::make_unique<vesk::ui::obj::KnobA> (rig.processor().parameterTree, spec);
    page.addAndMakeVisible (*knob);
    // The knob's bounds minus the page's position give the same spot in the page's own
    // coordinates.
    knob->setBounds (knob->bounds - page.getPosition());

    // Page 4 shows drivePage, so the knob is showing and can take the mouse.
    rig.ed().setPage (4);
    auto& slider = *knob->slider;
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseDown (
        vesk::test::mouseEvent (slider, centre, juce::ModifierKeys (vesk::test::leftButton), juce::Time (1000), 1));
    slider.mouseDrag (vesk::test::mouseEvent (slider, centre.translated (0, -30),
                                              juce::ModifierKeys (vesk::test::leftButton), juce::Time (1100), 1));
    // A press followed by a 30 pixel upward drag opens exactly one host gesture.
    ASSERT_EQ (host.openGestures(), 1);

    // Destroying the editor has to close that gesture exactly once, and before drivePage is
    // deleted.
    rig.editor.reset();
    EXPECT_EQ (host.openGestures(), 0);
    ASSERT_EQ (order.size(), 1u);
    EXPECT_EQ (order.front(), "E drvDrive with pages");
    EXPECT_FALSE (knob->slider->isMouseButtonDown());
}
} // namespace

namespace
{
TEST (EditorInteraction, HidingTheWindowEndsAKnobDrag)
{
    EditorRig rig;
    vesk::test::HostLog host (rig.processor());
    auto* knob = rig.ed().macroKnobs[0];
    ASSERT_NE (knob, nullptr);
    rig.ed().setPage (1); // the macro row shows on every page but Play
    auto& slider = *knob->slider;
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseDown (
        vesk::test::mouseEvent (slider, centre, juce::ModifierKeys (vesk::test::leftButton), juce::Time (1000), 1));
    slider.mouseDrag (vesk::test::mouseEvent (slider, centre.translated (0, -40),
                                              juce::ModifierKeys (vesk::test::leftButton), juce::Time (1100), 1));
    ASSERT_EQ (host.openGestures(), 1);
    // Hiding the window while the editor stays alive closes the gesture; shape() prints the log if
    // it does not, and the log must count no faults.
    rig.ed().setVisible (false);
    EXPECT_EQ (host.openGestures(), 0) << host.shape();
    EXPECT_EQ (host.faults, 0);
}

TEST (EditorInteraction, SaveKeyOpensTheLibraryOnlyWhenItIsClosed)
{
    EditorRig rig;
    auto& ed = rig.ed();
    // The first click opens the library, and a second click leaves it showing instead of closing
    // it.
    ed.frame.header.saveKey.onClick();
    EXPECT_TRUE (ed.libraryShowing());
    ed.frame.header.saveKey.onClick();
    EXPECT_TRUE (ed.libraryShowing());
}
} // namespace
