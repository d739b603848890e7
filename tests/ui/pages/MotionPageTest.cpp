// The Motion page: its three views and their selectors, every control's parameter and typed reading, the Rate
// knob that follows Sync, the selection memory and the page's geometry.
#include "ui/pages/MotionPage.h"
#include "PagesTestSupport.h"
#include "ui/controls/DesignGeometry.h"

#include <stdexcept>

namespace
{
using namespace vesk::test;
using vesk::ui::glass::GlassShape;
using vesk::ui::obj::IndexDial;
using vesk::ui::obj::KnobA;
using vesk::ui::obj::SwitchKey;
using vesk::ui::pages::MotionPage;

using MotionRig = PageRig<MotionPage>;
using MotionPageTest = FrameTest;

// Scans page.knobs for the knob whose spec carries this parameter id and returns a reference to
// it; an id that no knob has throws std::runtime_error with that id, so a misspelt id fails the
// test loudly.
KnobA& knob (MotionPage& page, const juce::String& id)
{
    for (auto* k : page.knobs)
        if (k->spec.paramId == id)
            return *k;
    throw std::runtime_error (id.toStdString());
}

// Picks word i of a row the way the arrow keys do.
void pick (vesk::ui::obj::WordTabs& tabs, int i)
{
    // Each loop presses one arrow key per pass and ends only when the selection equals i; from
    // word 0, picking 2 takes two right presses.
    while (tabs.getSelected() < i)
        tabs.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    while (tabs.getSelected() > i)
        tabs.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
}

// Counts the entries whose component is visible; the views test expects 11 for a shown envelope
// and 8 for a shown LFO, since only one of its two Rate knobs is visible at a time.
int shownCount (const MotionPage::ControlList& list)
{
    int count = 0;
    for (auto& entry : list)
        count += entry.first->isVisible() ? 1 : 0;
    return count;
}

// Switch keys and index dials give their parameter id through getSpec(); any other component, the
// knobs included, falls back to its name, so the build-order test also checks that each knob is
// named after its parameter.
juce::String idOf (juce::Component& c)
{
    if (auto* dial = dynamic_cast<IndexDial*> (&c))
        return dial->getSpec().paramId;
    if (auto* key = dynamic_cast<SwitchKey*> (&c))
        return key->getSpec().paramId;
    return c.getName();
}
} // namespace

// The knob count is 68: ten of each envelope's eleven controls (Loop is a switch key), five of
// each LFO's nine (Sync is a switch key and Shape an index dial), plus eight more, which include
// mod1Depth.
TEST_F (MotionPageTest, EveryControlSitsOnItsParameterInBuildOrder)
{
    MotionRig rig;
    auto& page = rig.page;
    EXPECT_EQ (page.getTitle(), "Motion");
    EXPECT_EQ (page.knobs.size(), 4u * 10u + 4u * 5u + 8u);
    EXPECT_EQ (page.animated.size(), 4u * 4u);

    // Ids are built as prefix, index from 1, word: envelope e = 1 with word 6 gives
    // "env2AttCurve", which must also be a parameter of the processor.
    const juce::StringArray envOrder { "Attack",   "Decay",    "Sustain",  "Release", "Delay", "Hold",
                                       "AttCurve", "DecCurve", "RelCurve", "Vel",     "Loop" };
    const juce::StringArray lfoOrder { "Sync",  "OneShot", "PerVoice", "RateHz", "RateSync",
                                       "Shape", "Phase",   "Smooth",   "Fade" };
    for (int e = 0; e < 4; ++e)
    {
        SCOPED_TRACE (e);
        // Asserting the sizes first keeps the index loops below from reading past a shorter list.
        ASSERT_EQ (page.envControls[(size_t) e].size(), (size_t) envOrder.size());
        ASSERT_EQ (page.lfoControls[(size_t) e].size(), (size_t) lfoOrder.size());
        for (int i = 0; i < envOrder.size(); ++i)
        {
            auto& c = *page.envControls[(size_t) e][(size_t) i].first;
            EXPECT_EQ (idOf (c), "env" + juce::String (e + 1) + envOrder[i]);
            EXPECT_NE (rig.processor().parameterTree.getParameter (idOf (c)), nullptr) << idOf (c);
        }
        for (int i = 0; i < lfoOrder.size(); ++i)
        {
            auto& c = *page.lfoControls[(size_t) e][(size_t) i].first;
            EXPECT_EQ (idOf (c), "lfo" + juce::String (e + 1) + lfoOrder[i]);
            EXPECT_NE (rig.processor().parameterTree.getParameter (idOf (c)), nullptr) << idOf (c);
        }
    }

    // Labels, sizes and tooltips of a sample of them.
    EXPECT_EQ (knob (page, "env2AttCurve").spec.label, "Attack curve");
    EXPECT_EQ (knob (page, "env2AttCurve").spec.size, KnobA::Size::secondary);
    EXPECT_TRUE (knob (page, "env2AttCurve").spec.bipolar);
    EXPECT_EQ (knob (page, "env3Release").spec.size, KnobA::Size::macro);
    EXPECT_EQ (knob (page, "env3Release").spec.tooltip, "Release\nHow long it fades after you let go, 1 ms to 30 s.");
    EXPECT_EQ (knob (page, "lfo4RateHz").spec.size, KnobA::Size::hero);
    EXPECT_EQ (knob (page, "lfo4Fade").spec.label, "Fade in");
    EXPECT_EQ (knob (page, "mod1Depth").spec.size, KnobA::Size::small);
}

TEST_F (MotionPageTest, ViewsSwitchByVisibilityAndTheLensFollows)
{
    MotionRig rig;
    auto& page = rig.page;
    int glassCalls = 0;
    page.glassChanged = [&glassCalls] { ++glassCalls; };

    // 9 lands on view 2 and -1 on view 0, so setView clamps the asked view into 0 to 2; each call
    // here changes the view and fires glassChanged once.
    for (const auto& [asked, expected] :
         std::initializer_list<std::pair<int, int>> { { 9, 2 }, { -1, 0 }, { 1, 1 }, { 2, 2 }, { 0, 0 } })
    {
        SCOPED_TRACE (asked);
        const auto calls = glassCalls;
        page.setView (asked);
        EXPECT_EQ (page.view, expected);
        EXPECT_EQ (glassCalls, calls + 1);
        EXPECT_EQ (page.envTabs.isVisible(), expected == 0);
        EXPECT_EQ (page.lfoTabs.isVisible(), expected == 1);
        EXPECT_EQ (page.bankTabs.isVisible(), expected == 2);
        EXPECT_TRUE (page.viewTabs.isVisible());
        // Only the selected envelope, index 0 on a fresh page, shows its controls; the other three
        // stay hidden in every view.
        EXPECT_EQ (shownCount (page.envControls[0]), expected == 0 ? 11 : 0);
        // Of the two Rate knobs one is in sight.
        EXPECT_EQ (shownCount (page.lfoControls[0]), expected == 1 ? 8 : 0);
        for (int e = 1; e < 4; ++e)
            EXPECT_EQ (shownCount (page.envControls[(size_t) e]) + shownCount (page.lfoControls[(size_t) e]), 0);
        for (auto& row : page.rows)
        {
            EXPECT_EQ (row.source->isVisible(), expected == 2);
            EXPECT_EQ (row.target->isVisible(), expected == 2);
            EXPECT_EQ (row.depth->isVisible(), expected == 2);
            // A fresh rig has no routes, so Clear is hidden in the matrix view as well.
            EXPECT_FALSE (row.clear->isVisible()); // no routes
        }
        // The matrix view hands the lens nothing; the envelope and LFO views hand it the page's
        // one shared shape.
        EXPECT_EQ (page.glassContent(), expected == 2 ? nullptr : &page.shape);
    }

    // The view words choose the view.
    page.viewTabs.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (page.view, 1);
    EXPECT_EQ (page.shape.kind, GlassShape::Kind::lfo);
}

TEST_F (MotionPageTest, TheChosenEnvelopeAndLfoAreRememberedAcrossViews)
{
    MotionRig rig;
    auto& page = rig.page;
    // The shape's index counts from 1: envelope word 0 gives index 1 and word 2 gives index 3.
    EXPECT_EQ (page.shape.kind, GlassShape::Kind::envelope);
    EXPECT_EQ (page.shape.index, 1);

    pick (page.envTabs, 2);
    EXPECT_EQ (shownCount (page.envControls[2]), 11);
    EXPECT_EQ (shownCount (page.envControls[0]), 0);
    EXPECT_EQ (page.shape.index, 3);

    // Each view keeps its own selection, and returning to a view sets the shape's kind and index
    // from that view's choice.
    page.setView (1);
    pick (page.lfoTabs, 2);
    EXPECT_EQ (page.shape.kind, GlassShape::Kind::lfo);
    EXPECT_EQ (page.shape.index, 3);
    page.setView (0);
    EXPECT_EQ (page.shape.kind, GlassShape::Kind::envelope);
    EXPECT_EQ (page.shape.index, 3);
    EXPECT_EQ (shownCount (page.envControls[2]), 11);
    // Leaving for the matrix view does not touch the shape.
    page.setView (2);
    EXPECT_EQ (page.glassContent(), nullptr);
    EXPECT_EQ (page.shape.index, 3); // keeps its last setting
    page.setView (1);
    EXPECT_EQ (page.glassContent(), &page.shape);
    EXPECT_EQ (page.shape.kind, GlassShape::Kind::lfo);
    EXPECT_EQ (page.shape.index, 3);
    EXPECT_EQ (shownCount (page.lfoControls[2]), 8);
}

TEST_F (MotionPageTest, SyncSwapsTheRateKnobsHoweverItChanges)
{
    MotionRig rig;
    auto& page = rig.page;
    auto& p = rig.processor();
    // Both Rate knobs of LFO 1 exist at once; Sync decides which one is shown, with 0 showing the
    // Hz knob and 1 the synced one.
    auto& hz = knob (page, "lfo1RateHz");
    auto& sync = knob (page, "lfo1RateSync");
    page.setView (1);
    EXPECT_TRUE (hz.isVisible());
    EXPECT_FALSE (sync.isVisible());

    // Host automation, with no click on the page.
    setParameter (p, "lfo1Sync", 1.0f);
    EXPECT_FALSE (hz.isVisible());
    EXPECT_TRUE (sync.isVisible());
    setParameter (p, "lfo1Sync", 0.0f);
    EXPECT_TRUE (hz.isVisible());
    EXPECT_FALSE (sync.isVisible());

    // An LFO that is not shown keeps both hidden; its Sync is honoured once it is shown.
    setParameter (p, "lfo2Sync", 1.0f);
    EXPECT_FALSE (knob (page, "lfo2RateHz").isVisible());
    EXPECT_FALSE (knob (page, "lfo2RateSync").isVisible());
    // Picking LFO 2 hides both of LFO 1's Rate knobs and shows only the one its own Sync, set to 1
    // above, chooses.
    pick (page.lfoTabs, 1);
    EXPECT_FALSE (knob (page, "lfo2RateHz").isVisible());
    EXPECT_TRUE (knob (page, "lfo2RateSync").isVisible());
    EXPECT_FALSE (sync.isVisible());
    EXPECT_FALSE (hz.isVisible());

    // A click on the Sync key does the same.
    auto* key = dynamic_cast<SwitchKey*> (page.lfoControls[1][0].first.get());
    ASSERT_NE (key, nullptr);
    key->toggle();
    EXPECT_TRUE (knob (page, "lfo2RateHz").isVisible());
    EXPECT_FALSE (knob (page, "lfo2RateSync").isVisible());
}

TEST_F (MotionPageTest, ValueTextsAndTypedReadings)
{
    MotionRig rig;
    auto& page = rig.page;
    auto& p = rig.processor();
    // The minus sign as the page writes it, used both in typed texts and in expected value texts.
    const auto minus = juce::String::fromUTF8 ("\xe2\x88\x92");

    struct Typed
    {
        const char* id;
        juce::String text;
        std::optional<float> plain; // empty: refused
    };
    // Readings shown by the rows: a bare attack number counts as seconds, so "2.5" gives 2.5 and
    // "250ms" gives 0.25; sustain and curves read percent, so "50" gives 0.5; phase reads degrees,
    // so "90" gives 0.25; sync texts match regardless of case and spaces.
    const Typed typed[] = {
        { "env1Attack", "250ms", 0.25f },   { "env1Attack", "2.5", 2.5f },     { "env1Attack", "25", {} },
        { "env1Attack", minus + "1", {} }, // signs are kept: below the range
        { "env1Attack", "1e1", 10.0f },     { "env2Decay", "0", {} },          { "env2Decay", "1 ms", 0.001f },
        { "env2Release", "1 ms", 0.001f },  { "env3Delay", "3", {} },          { "env3Hold", "0.5 s", 0.5f },
        { "env1Sustain", "50", 0.5f },      { "env1Vel", "0.25", 0.25f },      { "env1AttCurve", minus + "35", -0.35f },
        { "env1AttCurve", "35", 0.35f },    { "env1RelCurve", "off", 0.0f },   { "lfo1RateSync", "1/8d", 9.0f },
        { "lfo1RateSync", "1 / 8D", 9.0f }, { "lfo1RateSync", "3/16", {} },    { "lfo1Phase", "90", 0.25f },
        { "lfo1Phase", "400", {} },         { "lfo1Phase", minus + "90", {} }, { "lfo1RateHz", "150", 150.0f },
        { "lfo1RateHz", "250", {} },        { "lfo1Fade", "6", {} },           { "lfo1Fade", "500ms", 0.5f },
    };
    for (const auto& t : typed)
    {
        SCOPED_TRACE (juce::String (t.id) + " <- " + t.text);
        auto& k = knob (page, t.id);
        const auto before = plainOf (p, t.id);
        // The spec's parse and the knob's typed entry must agree on every text.
        EXPECT_EQ (k.spec.parse (t.text).has_value(), t.plain.has_value());
        // typeInto reports whether the knob took the text; a refused text must leave the parameter
        // at the plain value it had before.
        const auto taken = typeInto (k, t.text);
        EXPECT_EQ (taken, t.plain.has_value());
        if (t.plain.has_value())
            EXPECT_NEAR (plainOf (p, t.id), *t.plain, 0.0005f);
        else
            EXPECT_EQ (plainOf (p, t.id), before);
    }

    struct Shown
    {
        const char* id;
        float plain;
        juce::String text;
    };
    // Tiny values round to zero, so 0.004 shows "Even" on a curve and "0 %" on a depth, while a
    // positive depth carries a "+" sign.
    const Shown shown[] = {
        { "env1Attack", 0.25f, "250 ms" },       { "env1Decay", 2.5f, "2.50 s" },
        { "env1AttCurve", 0.004f, "Even" },      { "env1AttCurve", -0.35f, "Slow 35 %" },
        { "env1DecCurve", 1.0f, "Fast 100 %" },  { "lfo1Phase", 0.25f, juce::String::fromUTF8 ("90\xc2\xb0") },
        { "lfo1RateSync", 9.0f, "1/8D" },        { "lfo1RateHz", 2.0f, "2.00 Hz" },
        { "mod1Depth", 0.5f, "+50 %" },          { "mod1Depth", 0.004f, "0 %" },
        { "mod1Depth", -0.25f, minus + "25 %" },
    };
    for (const auto& s : shown)
    {
        SCOPED_TRACE (s.id);
        EXPECT_EQ (knob (page, s.id).spec.format (s.plain).text(), s.text);
    }

    // The depth knob reads "off" as none and keeps the sign of what is typed.
    auto& depth = knob (page, "mod1Depth");
    // Typed in this order, the depth goes 0.5, then -0.5, then back to 0 through "off".
    for (const auto& [text, plain] : std::initializer_list<std::pair<juce::String, float>> {
             { "50", 0.5f }, { minus + "50", -0.5f }, { "off", 0.0f } })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (typeInto (depth, text));
        EXPECT_NEAR (plainOf (p, "mod1Depth"), plain, 0.0001f);
    }
}

TEST_F (MotionPageTest, PlacesEveryControlOnTheWindowGrid)
{
    for (int width : { 1280, 1920 })
    {
        SCOPED_TRACE (width);
        // The scale is width over 1280, so 1920 gives 1.5; the page's bounds and each control's
        // bounds are the design rectangles scaled and made local to the page.
        MotionRig rig (width);
        auto& page = rig.page;
        const auto s = (float) width / 1280.0f;
        EXPECT_EQ (page.getBounds(), vesk::ui::obj::design::scaled ({ 640, 96, 624, 396 }, s));
        for (auto* lists : { &page.envControls, &page.lfoControls })
            for (auto& list : *lists)
                for (auto& [control, design] : list)
                    EXPECT_EQ (control->getBounds(), page.local (design)) << idOf (*control);
        for (auto& row : page.rows)
        {
            EXPECT_EQ (row.depth->getBounds(), page.local (row.depth->bounds));
            EXPECT_EQ (row.source->getBounds(), page.local (row.source->design));
        }
    }

    // The Shape dial's words lie on an arc of radius 58 to the right of its centre.
    MotionRig rig;
    auto* dial = dynamic_cast<IndexDial*> (rig.page.lfoControls[0][5].first.get());
    ASSERT_NE (dial, nullptr);
    const std::vector<juce::Rectangle<int>> words { { 949, 174, 72, 16 }, { 967, 190, 72, 16 }, { 977, 212, 72, 16 },
                                                    { 977, 236, 72, 16 }, { 967, 258, 72, 16 }, { 949, 274, 72, 16 } };
    EXPECT_EQ (dial->getSpec().wordRects, words);
    // Row r of the matrix: the words at y = 168 + 40 r, the depth dial and value beside them.
    EXPECT_EQ (rig.page.rows[3].source->design, juce::Rectangle<int> (680, 288, 200, 24));
    EXPECT_EQ (rig.page.rows[3].depth->bounds, juce::Rectangle<int> (1104, 282, 94, 36));
}

TEST_F (MotionPageTest, WarmthReachesEveryKnobAndKeysTickOnlyWhileShown)
{
    MotionRig rig;
    auto& page = rig.page;
    // setWarm reaches all of page.knobs; turning it off is checked on one knob only.
    page.setWarm (true);
    for (auto* k : page.knobs)
        ASSERT_TRUE (k->warm) << k->spec.paramId;
    page.setWarm (false);
    EXPECT_FALSE (knob (page, "lfo4Smooth").warm);

    // The last entry of envelope 1's list is its Loop key, the last word of the build order.
    auto* loop = dynamic_cast<SwitchKey*> (page.envControls[0].back().first.get());
    ASSERT_NE (loop, nullptr);
    setParameter (rig.processor(), "env1Loop", 1.0f);
    page.setVisible (false);
    // While hidden, tick reports false and the Loop key's glow stays at 0 though Loop is on.
    EXPECT_FALSE (page.tick (16.0f));
    EXPECT_EQ (loop->glowLevel(), 0.0f);
    page.setVisible (true);
    page.tick (16.0f);
    EXPECT_GT (loop->glowLevel(), 0.0f);
    // finishWakeNow takes the glow straight to its full level of 1 instead of waiting for more
    // ticks.
    page.finishWakeNow();
    EXPECT_EQ (loop->glowLevel(), 1.0f);
}
