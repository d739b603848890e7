// The Effects page's EQ view in a whole editor: in the lens only while the EQ panel is shown, following the EQ's
// parameters, its gestures one undo step and one host gesture each, Return into the band's typed gain, and clean
// hand-overs when the panel or the page changes in the middle of a drag.
#include "GraphTestSupport.h"
#include "PagesTestSupport.h"
#include "ui/editor/EditorRig.h"
#include "ui/pages/EffectsPage.h"

namespace effects_page_eq_tests
{
using namespace vesk::test;
using vesk::ui::frame::PageId;
using vesk::ui::glass::GlassEq;

using EffectsPageEqTest = FrameTest;

struct EqEditor
{
    EqEditor()
    {
        rig.ed().setPage ((int) PageId::effects);
        rig.processor().undoManager.clearUndoHistory();
    }
    vesk::ui::pages::EffectsPage& page() { return rig.ed().effectsPage; }
    GlassEq& view() { return *page().glass; }
    juce::Component* inLens() { return rig.ed().lensWindow->lens.content.getComponent(); }
    juce::Point<float> node (int n) { return view().nodePosition (n, view().geometry()); }
    juce::MouseEvent at (juce::Point<float> where, int clicks = 1, juce::int64 ms = 1000)
    {
        return mouseEvent (view(), where, juce::ModifierKeys (left), juce::Time (ms), clicks);
    }
    int undoSteps() { return rig.processor().undoManager.getUndoDescriptions().size(); }

    EditorRig rig;
};

TEST_F (EffectsPageEqTest, TheLensHoldsTheEqViewOnlyOnTheEqPanel)
{
    EqEditor e;
    auto& page = e.page();
    ASSERT_NE (page.glass, nullptr);
    EXPECT_EQ (page.glass->getParentComponent(), &e.rig.ed().lensWindow->lens);
    EXPECT_EQ (e.inLens(), page.glass.get());
    EXPECT_TRUE (page.glass->isVisible());
    EXPECT_EQ (page.glass->getBounds(), e.rig.ed().lensWindow->lens.getLocalBounds());

    for (int panel = 1; panel < 9; ++panel)
    {
        SCOPED_TRACE (panel);
        page.words.onChange (panel);
        EXPECT_EQ (e.inLens(), nullptr);
        EXPECT_EQ (page.glass->getParentComponent(), nullptr);
    }
    page.words.onChange (0);
    EXPECT_EQ (e.inLens(), page.glass.get());

    // Another page takes the lens; coming back on the EQ panel hands the view back.
    e.rig.ed().setPage ((int) PageId::filter);
    EXPECT_EQ (page.glass->getParentComponent(), nullptr);
    EXPECT_EQ (e.inLens(), &e.rig.ed().filterPage.glass);
    e.rig.ed().setPage ((int) PageId::effects);
    EXPECT_EQ (e.inLens(), page.glass.get());
    page.show (4);
    e.rig.ed().setPage ((int) PageId::drive);
    e.rig.ed().setPage ((int) PageId::effects);
    EXPECT_EQ (e.inLens(), nullptr);
}

TEST_F (EffectsPageEqTest, TheViewFollowsTheEqWhenTheHostChangesIt)
{
    EqEditor e;
    auto& p = e.rig.processor();
    auto& view = e.view();
    setParameter (p, "fxEqOn", 1.0f);
    setParameter (p, "eqMidFreq", 1000.0f);
    const auto geo = view.geometry();
    const auto x = juce::roundToInt (geo.x (1000.0));
    const auto brightest = [&view, x]
    {
        const auto image = paintComponent (view);
        int best = -1;
        float level = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            if (const auto b =
                    image.getPixelAt (x - 12, y).getBrightness() * image.getPixelAt (x - 12, y).getFloatAlpha();
                b > level)
            {
                level = b;
                best = y;
            }
        return best;
    };
    // Probed a little beside the Mid point, so the curve is measured rather than the point's disc.
    const auto flat = brightest();
    EXPECT_NEAR (flat, geo.cy, 3.0f);
    for (const auto gain : { 12.0f, -9.0f })
    {
        SCOPED_TRACE (gain);
        setParameter (p, "eqMidGain", gain); // as host automation
        EXPECT_NEAR (view.responseDb (1000.0), gain, 0.1);
        const auto hz = 30.0 * std::pow (600.0, ((float) x - 12.0f - (geo.cx - geo.r)) / (2.0f * geo.r));
        EXPECT_NEAR ((float) brightest(), geo.y ((float) view.responseDb (hz)), 3.0f);
    }
}

TEST_F (EffectsPageEqTest, GesturesThroughThePageAreOneUndoStepAndOneHostGestureEach)
{
    EqEditor e;
    auto& p = e.rig.processor();
    auto& view = e.view();
    setParameter (p, "eqMidFreq", 1000.0f);
    p.undoManager.clearUndoHistory();
    GestureCount gain (p, "eqMidGain"), freq (p, "eqMidFreq"), high (p, "eqHighGain");

    // A drag of Mid: both parameters, one gesture each, one undo step.
    const auto r = view.geometry().r;
    const auto start = e.node (1);
    view.mouseDown (e.at (start));
    ASSERT_EQ (view.dragging, 1);
    for (int i = 1; i <= 5; ++i)
        view.mouseDrag (e.at (start + juce::Point<float> (0.05f * r * (float) i, -0.03f * r * (float) i)));
    view.mouseUp (e.at (start));
    EXPECT_GT (plainOf (p, "eqMidGain"), 0.0f);
    EXPECT_GT (plainOf (p, "eqMidFreq"), 1000.0f);
    EXPECT_EQ (gain.begins, 1);
    EXPECT_EQ (gain.ends, 1);
    EXPECT_EQ (freq.begins, 1);
    EXPECT_EQ (freq.ends, 1);
    EXPECT_EQ (e.undoSteps(), 1);

    // Two wheel notches over High, one burst: one gesture, one more undo step.
    view.mouseWheelMove (e.at (e.node (2), 1, 5000), notch (0.42f));
    view.mouseWheelMove (e.at (e.node (2), 1, 5100), notch (0.42f));
    view.coalescer.endNow();
    EXPECT_NEAR (plainOf (p, "eqHighGain"), 2.0f, 1.0e-4f);
    EXPECT_EQ (high.begins, 1);
    EXPECT_EQ (high.ends, 1);
    EXPECT_EQ (e.undoSteps(), 2);

    // A double-click on Mid: its gain alone back to 0 dB, one more gesture and step.
    view.mouseDoubleClick (e.at (e.node (1), 2));
    EXPECT_EQ (plainOf (p, "eqMidGain"), 0.0f);
    EXPECT_EQ (gain.begins, 2);
    EXPECT_EQ (gain.ends, 2);
    EXPECT_EQ (e.undoSteps(), 3);

    // Return on the selected Mid opens the Mid gain's typed entry, not the frequency's.
    view.selected = 1;
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    for (auto& k : e.page().effects[0].knobs)
    {
        EXPECT_EQ (k->valueText->editing, k->spec.paramId == "eqMidGain") << k->spec.paramId;
        if (k->valueText->editing)
            k->valueText->commitEdit();
    }
}

TEST_F (EffectsPageEqTest, LeavingThePanelOrThePageEndsADragAtOnce)
{
    struct Leave
    {
        const char* name;
        std::function<void (EqEditor&)> leave;
    };
    const Leave ways[] = {
        { "another panel", [] (EqEditor& e) { e.page().words.onChange (6); } },
        { "another page", [] (EqEditor& e) { e.rig.ed().setPage ((int) PageId::output); } },
        { "the editor closed", [] (EqEditor& e) { e.rig.editor.reset(); } },
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        EqEditor e;
        GestureCount gain (e.rig.processor(), "eqLowGain");
        auto& view = e.view();
        const auto start = e.node (0);
        view.mouseDown (e.at (start));
        view.mouseDrag (e.at (start - juce::Point<float> (0.0f, 40.0f)));
        ASSERT_EQ (gain.begins, 1);
        way.leave (e);
        EXPECT_EQ (gain.ends, 1);
        if (e.rig.editor != nullptr)
        {
            EXPECT_EQ (view.dragging, -1);
            EXPECT_EQ (e.inLens(), nullptr);
            view.mouseDrag (e.at (start - juce::Point<float> (0.0f, 80.0f))); // a late event changes nothing
            EXPECT_EQ (gain.begins, 1);
        }
    }
}
} // namespace effects_page_eq_tests
