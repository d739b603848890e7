// The Play page: macro knobs that follow names and routes, their typed values, and the page's geometry.
#include "ui/pages/GlassPage.h"
#include "PagesTestSupport.h"

namespace
{
using namespace vesk::test;
using vesk::ui::glass::GlassPage;

using PlayRig = PageRig<GlassPage>;

using PlayPage = FrameTest;

// Stores the name as the state property "macroName" plus the 1-based macro number, so macro index
// 1 writes "macroName2"; no undo manager is passed, so the change is not recorded for undo.
void nameMacro (VeskAudioProcessor& p, int macro, const juce::String& name)
{
    p.parameterTree.state.setProperty ("macroName" + juce::String (macro + 1), name, nullptr);
}
} // namespace

TEST_F (PlayPage, KnobsFollowMacroNamesAndRoutes)
{
    PlayRig rig;
    auto& p = rig.processor();
    auto& knobs = rig.page.knobs;
    // The value is set before anything is routed, so the routed knob later shows "42 %" from a
    // value it already holds.
    setParameter (p, "macro2", 0.42f);

    // Nothing named, nothing routed.
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (knobs[(size_t) i]->spec.label, "Macro " + juce::String (i + 1));
        EXPECT_TRUE (knobs[(size_t) i]->dimmed);
        // An unrouted knob shows this text whatever its parameter holds, including macro2 at 0.42.
        EXPECT_EQ (shownText (p, *knobs[(size_t) i]), "Not assigned");
    }

    // A preset names macro 2 and routes it to the first filter's cutoff.
    nameMacro (p, 1, "  Open Up ");
    // The last flag mutes the route; it is false here and true in the muting step below.
    p.setModRoute (5, "macro2", "flt1Cutoff", 0.0f, false, false);
    // The assertions read labels, dimming and routed flags only after refreshMacros has been
    // called.
    rig.page.refreshMacros();
    EXPECT_EQ (knobs[1]->spec.label, "Open Up");
    EXPECT_FALSE (knobs[1]->dimmed);
    EXPECT_TRUE (rig.page.routed[1]);
    EXPECT_EQ (shownText (p, *knobs[1]), "42 %");

    // Muting the route: the value is unassigned and the knob inactive; the name stays.
    p.setModRoute (5, "macro2", "flt1Cutoff", 0.0f, false, true);
    rig.page.refreshMacros();
    EXPECT_EQ (knobs[1]->spec.label, "Open Up");
    EXPECT_TRUE (knobs[1]->dimmed);
    EXPECT_FALSE (rig.page.routed[1]);
    EXPECT_EQ (shownText (p, *knobs[1]), "Not assigned");
    EXPECT_NEAR (plainOf (p, "macro2"), 0.42f, 1.0e-6f); // the parameter keeps its value

    // Without a name, a routed macro is named after the target of its lowest unmuted route.
    p.setModRoute (9, "macro1", "flt1Reso", 0.0f, false, false);
    p.setModRoute (3, "macro1", "osc1Level", 0.0f, false, false);
    // Slot 1 is the lowest slot but muted, and slot 9 is higher than slot 3, so the label comes
    // from slot 3's target, osc1Level.
    p.setModRoute (1, "macro1", "flt1Cutoff", 0.0f, false, true);
    rig.page.refreshMacros();
    const auto* level = p.parameterTree.getParameter ("osc1Level");
    ASSERT_NE (level, nullptr);
    // The expected label is the parameter's name cut to 24 characters.
    EXPECT_EQ (knobs[0]->spec.label, level->getName (24));
    EXPECT_FALSE (knobs[0]->dimmed);
    // Macro 3 is neither named nor routed, so it keeps its default label and stays dimmed.
    EXPECT_EQ (knobs[2]->spec.label, "Macro 3");
    EXPECT_TRUE (knobs[2]->dimmed);
}

TEST_F (PlayPage, TypedMacroValues)
{
    PlayRig rig;
    auto& p = rig.processor();
    auto& knob = *rig.page.knobs[0];
    struct Row
    {
        const char* typed;
        bool accepted;
        float value;
    };
    // Plain numbers and "%" entries in 0..100 are accepted and "0.25" sets 0.25; out-of-range,
    // negative, text and empty entries are rejected and leave the old value.
    const Row rows[] = {
        { "50", true, 0.5f },   { "50 %", true, 0.5f }, { "0.25", true, 0.25f },
        { "100%", true, 1.0f }, { "150", false, 0.0f }, { "off", false, 0.0f },
        { "-5", false, 0.0f },  { "abc", false, 0.0f }, { "", false, 0.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.typed);
        // Resetting to 0.75 before each row makes a rejection show up as an unchanged 0.75.
        setParameter (p, "macro1", 0.75f);
        EXPECT_EQ (typeInto (knob, row.typed), row.accepted);
        EXPECT_NEAR (plainOf (p, "macro1"), row.accepted ? row.value : 0.75f, 1.0e-4f);
        // Clears the error a rejected entry leaves, so it cannot affect the next row.
        knob.valueText->clearError();
    }
}

TEST_F (PlayPage, SpecsPlaceTheFourKnobsAroundTheLens)
{
    PlayRig rig;
    struct Row
    {
        juce::Rectangle<int> face, knob, label, value;
    };
    // Left knobs sit at x 128 and right ones at 1008; each dial is inset 16 on every side of its
    // 144 face, and the 220-wide label and value lines are centred on the face (90 + 110 = 128 +
    // 72), 26 above and 10 below it.
    const Row rows[] = {
        { { 128, 220, 144, 144 }, { 144, 236, 112, 112 }, { 90, 194, 220, 16 }, { 90, 374, 220, 16 } },
        { { 1008, 220, 144, 144 }, { 1024, 236, 112, 112 }, { 970, 194, 220, 16 }, { 970, 374, 220, 16 } },
        { { 128, 454, 144, 144 }, { 144, 470, 112, 112 }, { 90, 428, 220, 16 }, { 90, 608, 220, 16 } },
        { { 1008, 454, 144, 144 }, { 1024, 470, 112, 112 }, { 970, 428, 220, 16 }, { 970, 608, 220, 16 } },
    };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto spec = rig.page.macroSpec (i);
        EXPECT_EQ (spec.paramId, "macro" + juce::String (i + 1));
        EXPECT_EQ (spec.knobRect, rows[i].face);
        EXPECT_EQ (spec.dialRect, rows[i].knob);
        EXPECT_EQ (spec.labelRect, rows[i].label);
        EXPECT_EQ (spec.valueRect, rows[i].value);
        EXPECT_EQ (spec.size, vesk::ui::obj::KnobA::Size::hero);
        EXPECT_TRUE (spec.tooltip.startsWith ("Macro " + juce::String (i + 1) + "\n"));
    }
}

TEST_F (PlayPage, GeometryAtThreeWidths)
{
    struct Row
    {
        int width;
        juce::Rectangle<int> page, lens, topRightDial;
    };
    const Row rows[] = {
        // 1120: scale 0.875; 236 × 0.875 = 206.5 and 348 × 0.875 = 304.5 round to even; the page top is 84.
        { 1120, { 0, 84, 1120, 546 }, { 329, 42, 462, 462 }, { 896, 122, 98, 98 } },
        { 1280, { 0, 96, 1280, 624 }, { 376, 48, 528, 528 }, { 1024, 140, 112, 112 } },
        { 1920, { 0, 144, 1920, 936 }, { 564, 72, 792, 792 }, { 1536, 210, 168, 168 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        PlayRig rig (row.width);
        EXPECT_EQ (rig.page.getBounds(), row.page);
        EXPECT_EQ (rig.page.lens.getBounds(), row.lens);
        // The design rectangle is scaled by width / 1280 and the page top is subtracted: at 1920,
        // 1024 × 1.5 = 1536 and 236 × 1.5 − 144 = 210.
        EXPECT_EQ (rig.page.local ({ 1024, 236, 112, 112 }), row.topRightDial);
        auto& knob = *rig.page.knobs[1];
        // A knob's own bounds field holds its design rectangle, and the knob is placed at that
        // rectangle mapped through local.
        EXPECT_EQ (knob.getBounds(), rig.page.local (knob.bounds));
        // Knobs and lens lie inside the page.
        for (auto& k : rig.page.knobs)
            EXPECT_TRUE (rig.page.getLocalBounds().contains (k->getBounds()));
    }
}

TEST_F (PlayPage, IsTheFullDeckPage)
{
    PlayRig rig;
    EXPECT_TRUE (rig.page.fullDeck());
    EXPECT_FALSE (rig.frameRig.frame.sill.isVisible());
    EXPECT_FALSE (rig.frameRig.frame.macroRow.isVisible());
    EXPECT_FALSE (rig.page.tick (16.7f)); // the page repaints its lens itself
    bool selfClicks = true, childClicks = false;
    // The flags start opposite to the expected results, so the assertions pass only if the call
    // writes both.
    rig.page.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);

    rig.page.setWarm (true);
    // setWarm passes warm to every knob.
    for (auto& knob : rig.page.knobs)
        EXPECT_TRUE (knob->warm);
    rig.page.pageHidden(); // hidden without having been shown
    // Nothing is asserted after these calls; they only have to run after a hide with no prior
    // show.
    rig.page.pageShown();
}
