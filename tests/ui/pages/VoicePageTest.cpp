// The Voice page: its two views, the Arp view's lighting, the Legato caption, every typed value and the page's
// geometry.
#include "ui/pages/VoicePage.h"
#include "PagesTestSupport.h"

namespace
{
using namespace vesk::test;
using vesk::ui::obj::IndexDial;
using vesk::ui::obj::KnobA;
using vesk::ui::obj::SwitchKey;
using vesk::ui::pages::VoicePage;

using VoiceRig = PageRig<VoicePage>;
using VoicePageTest = FrameTest;

// Searches both views for a control of type Control. An IndexDial matches on its spec's parameter
// ID; other controls match on their whole name or its first word. Returns null when nothing
// matches.
template <typename Control> Control* find (VoicePage& page, const juce::String& id)
{
    for (auto& list : page.views)
        for (auto& entry : list)
            if (auto* control = dynamic_cast<Control*> (entry.first.get()))
            {
                if constexpr (std::is_same_v<Control, IndexDial>)
                {
                    if (control->getSpec().paramId == id)
                        return control;
                }
                else if (control->getName() == id || control->getName().upToFirstOccurrenceOf (" ", false, false) == id)
                    return control;
            }
    return nullptr;
}

// Looks in page.knobs by parameter ID. A missing ID throws with that ID, so the test reports which
// knob was absent.
KnobA& knob (VoicePage& page, const char* id)
{
    for (auto* k : page.knobs)
        if (k->spec.paramId == id)
            return *k;
    throw std::runtime_error (id);
}
} // namespace

TEST_F (VoicePageTest, ViewsSwitchByVisibilityOnly)
{
    VoiceRig rig;
    auto& page = rig.page;
    ASSERT_EQ (page.views[0].size(), 8u);
    ASSERT_EQ (page.views[1].size(), 8u);
    EXPECT_EQ (page.knobs.size(), 10u);
    // Ten knobs in all across the two views of eight controls each, alongside the five animated
    // controls.
    EXPECT_EQ (page.animated.size(), 5u); // three keys and two selectors

    // Counts the visible controls of one view's list.
    const auto shown = [&page] (int list)
    {
        int count = 0;
        for (auto& entry : page.views[(size_t) list])
            count += entry.first->isVisible() ? 1 : 0;
        return count;
    };
    EXPECT_EQ (page.view, 0);
    EXPECT_EQ (shown (0), 8);
    EXPECT_EQ (shown (1), 0);
    // Out-of-range views clamp: 5 becomes 1 and -1 becomes 0. The other view must then be fully
    // hidden.
    for (const auto& [asked, expected] :
         std::initializer_list<std::pair<int, int>> { { 5, 1 }, { -1, 0 }, { 1, 1 }, { 0, 0 } })
    {
        SCOPED_TRACE (asked);
        page.setView (asked);
        EXPECT_EQ (page.view, expected);
        EXPECT_EQ (shown (expected), 8);
        EXPECT_EQ (shown (1 - expected), 0);
    }

    // The view words choose the view; the chosen view survives leaving and returning.
    page.tabs.onChange (1);
    EXPECT_EQ (page.view, 1);
    page.pageHidden();
    page.pageShown();
    EXPECT_EQ (page.view, 1);
}

TEST_F (VoicePageTest, ArpControlsLightWithTheArpeggiator)
{
    VoiceRig rig;
    auto& p = rig.processor();
    auto& page = rig.page;
    auto* dial = find<IndexDial> (page, "arpMode");
    ASSERT_NE (dial, nullptr);
    const char* arpKnobs[] = { "arpRateSync", "arpOctaves", "arpGate", "arpSwing", "arpProb" };

    // With arpOn off, a refresh unlights all five arp knobs and the mode dial.
    setParameter (p, "arpOn", 0.0f);
    page.refreshStates();
    for (auto* id : arpKnobs)
        EXPECT_FALSE (knob (page, id).sectionOn) << id;
    EXPECT_FALSE (dial->lit);
    // Unlit controls still take typed values.
    EXPECT_TRUE (typeInto (knob (page, "arpOctaves"), "3"));
    EXPECT_EQ (plainOf (p, "arpOctaves"), 3.0f);

    // Switching the key on lights them at once: the key's change runs the page's rules.
    auto* key = find<SwitchKey> (page, "arpOn");
    ASSERT_NE (key, nullptr);
    // Toggling the key must light the arp controls without a separate refreshStates call.
    key->toggle();
    EXPECT_TRUE (key->isOn());
    for (auto* id : arpKnobs)
        EXPECT_TRUE (knob (page, id).sectionOn) << id;
    EXPECT_TRUE (dial->lit);

    // Nothing on the Voice view depends on the arpeggiator.
    setParameter (p, "arpOn", 0.0f);
    page.refreshStates();
    EXPECT_TRUE (knob (page, "polyMax").sectionOn);
    EXPECT_TRUE (knob (page, "drift").sectionOn);
}

TEST_F (VoicePageTest, LegatoCaptionFollowsTheKey)
{
    VoiceRig rig;
    auto& p = rig.processor();
    auto* key = find<SwitchKey> (rig.page, "glideLegato");
    ASSERT_NE (key, nullptr);
    // The caption is read after a refresh, after the key's own toggle, and after a host change
    // with no refresh.
    setParameter (p, "glideLegato", 1.0f);
    rig.page.refreshStates();
    EXPECT_EQ (key->caption, "On: overlapping notes only");
    key->toggle();
    EXPECT_EQ (key->caption, "Off: every note glides");
    setParameter (p, "glideLegato", 1.0f); // a host change reaches the key, which runs the rules
    EXPECT_EQ (key->caption, "On: overlapping notes only");
}

TEST_F (VoicePageTest, TypedValues)
{
    VoiceRig rig;
    auto& p = rig.processor();
    struct Row
    {
        const char* id;
        const char* typed;
        bool accepted;
        float value; // the parameter afterwards when accepted
    };
    // arpRateSync takes note lengths, not bare indices: "1/16" is 11, a T or t suffix gives 13,
    // "1/2d" gives 5 and "8/1" gives 0. "11" and "3/16" are refused. arpGate reads "50" as 50 %
    // and "0.3" as 0.3.
    const Row rows[] = {
        { "arpRateSync", "1/16", true, 11.0f },
        { "arpRateSync", " 1 / 16 ", true, 11.0f },
        { "arpRateSync", "1/16T", true, 13.0f },
        { "arpRateSync", "1/16t", true, 13.0f },
        { "arpRateSync", "1/2d", true, 5.0f },
        { "arpRateSync", "8/1", true, 0.0f },
        { "arpRateSync", "3/16", false, 0.0f },
        { "arpRateSync", "fast", false, 0.0f },
        { "arpRateSync", "11", false, 0.0f },
        { "arpOctaves", "1", true, 1.0f },
        { "arpOctaves", "4", true, 4.0f },
        { "arpOctaves", "0", false, 0.0f },
        { "arpOctaves", "5", false, 0.0f },
        { "polyMax", "12", true, 12.0f },
        { "polyMax", "64", true, 64.0f },
        { "polyMax", "0", false, 0.0f },
        { "polyMax", "65", false, 0.0f },
        { "arpGate", "50", true, 0.5f },
        { "arpGate", "50 %", true, 0.5f },
        { "arpGate", "0.3", true, 0.3f },
        { "arpGate", "0", false, 0.0f }, // a share the page reads, but below the gate's 5 % floor
        { "arpGate", "120", false, 0.0f },
        { "arpSwing", "75%", true, 0.75f },
        { "arpSwing", "90%", false, 0.0f }, // the swing parameter stops at 75 %
        { "arpProb", "off", false, 0.0f },
        { "drift", "25", true, 0.25f },
        { "driftVariance", "1", true, 1.0f },
        { "bendRange", "12", true, 12.0f },
        { "bendRange", "12.5", true, 12.5f },
        { "bendRange", "0", true, 0.0f },
        { "bendRange", "49", false, 0.0f },
        { "bendRange", "-1", false, 0.0f },
        { "masterTune", "off", true, 0.0f },
        { "masterTune", "flat", true, 0.0f },
        { "masterTune", "-50", true, -50.0f },
        { "masterTune",
          "\xe2\x88\x92"
          "25",
          true, -25.0f },
        { "masterTune", "100.00004", true, 100.0f }, // within the tolerance, clamped to the end
        { "masterTune", "-150", false, 0.0f },
        { "masterTune", "150", false, 0.0f },
    };
    for (const auto& row : rows)
    {
        // fromUTF8 keeps a multi-byte character, such as the typed minus sign, as one character.
        SCOPED_TRACE (juce::String (row.id) + " <- " + juce::String::fromUTF8 (row.typed));
        auto& k = knob (rig.page, row.id);
        auto* parameter = p.parameterTree.getParameter (row.id);
        // Each row starts from the parameter's default. A refused entry must then leave exactly
        // that value.
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        const auto before = plainOf (p, row.id);
        EXPECT_EQ (typeInto (k, juce::String::fromUTF8 (row.typed)), row.accepted);
        EXPECT_NEAR (plainOf (p, row.id), row.accepted ? row.value : before, 1.0e-4f);
        // Clears a refused entry's error so it does not carry into the next row.
        k.valueText->clearError();
    }
}

TEST_F (VoicePageTest, ValueTexts)
{
    VoiceRig rig;
    auto& p = rig.processor();
    const auto minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    struct Row
    {
        const char* id;
        float value;
        juce::String text;
    };
    // masterTune shows a plus sign above zero and U+2212 below it. 0.04 shows "0.0 ct" where 0
    // shows "0 ct". bendRange 2.004 shows "2 st", and arpRateSync 11 shows "1/16", matching
    // TypedValues.
    const Row rows[] = {
        { "bendRange", 12.0f, "12 st" },
        { "bendRange", 12.5f, "12.5 st" },
        { "bendRange", 2.004f, "2 st" },
        { "masterTune", 12.0f, "+12 ct" },
        { "masterTune", 0.0f, "0 ct" },
        { "masterTune", 0.04f, "0.0 ct" },
        { "masterTune", -0.3f, minus + "0.3 ct" },
        { "masterTune", -100.0f, minus + "100 ct" },
        { "arpRateSync", 11.0f, "1/16" },
        { "arpRateSync", 3.0f, "1/1" },
        { "arpOctaves", 3.0f, "3" },
        { "polyMax", 16.0f, "16" },
        { "arpGate", 0.6f, "60 %" },
        { "drift", 0.1f, "10 %" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " " + juce::String (row.value));
        setParameter (p, row.id, row.value);
        EXPECT_EQ (shownText (p, knob (rig.page, row.id)), row.text);
    }
}

TEST_F (VoicePageTest, DetentsMarksAndTemplates)
{
    VoiceRig rig;
    const auto& bend = knob (rig.page, "bendRange").spec;
    EXPECT_EQ (bend.detents, (std::vector<double> { 2.0, 12.0, 24.0 }));
    EXPECT_EQ (bend.detentRadius, 0.3);
    const auto& tune = knob (rig.page, "masterTune").spec;
    EXPECT_TRUE (tune.bipolar);
    EXPECT_EQ (tune.detents, (std::vector<double> { 0.0 }));
    EXPECT_EQ (tune.detentRadius, 0.5);
    EXPECT_EQ (knob (rig.page, "arpRateSync").spec.marks.size(), 4u);
    EXPECT_EQ (knob (rig.page, "polyMax").spec.marks.size(), 5u);

    // The hero dial is inset 16 px inside its 144 px knob. The value row sits 8 px below at y =
    // 352, 192 wide and centred (672 - 24 = 648), with the label 2 px under it.
    const auto hero = rig.page.hero ("x", "X", "X\nx");
    EXPECT_EQ (hero.knobRect, juce::Rectangle<int> (672, 200, 144, 144));
    EXPECT_EQ (hero.dialRect, juce::Rectangle<int> (688, 216, 112, 112));
    EXPECT_EQ (hero.valueRect, juce::Rectangle<int> (648, 352, 192, 32));
    EXPECT_EQ (hero.labelRect, juce::Rectangle<int> (648, 386, 192, 14));
    // The secondary knob is centred on x = 1208 (1208 - 36 = 1172), with its dial inset 8 px. The
    // value row starts at 336 + 72 + 2 = 410 and the label at 428.
    const auto secondary = rig.page.secondary ("x", "X", 1208, 336, "X\nx");
    EXPECT_EQ (secondary.knobRect, juce::Rectangle<int> (1172, 336, 72, 72));
    EXPECT_EQ (secondary.dialRect, juce::Rectangle<int> (1180, 344, 56, 56));
    EXPECT_EQ (secondary.valueRect, juce::Rectangle<int> (1160, 410, 96, 16));
    EXPECT_EQ (secondary.labelRect, juce::Rectangle<int> (1160, 428, 96, 14));
}

TEST_F (VoicePageTest, GeometryAtThreeWidths)
{
    struct Row
    {
        int width;
        juce::Rectangle<int> page, wordRow, heroFace;
    };
    // Sizes scale by width / 1280 from the 1280 row. At 1120 the factor is 0.875, so the page
    // height 396 becomes 346.5, stored as 346. local maps a design rectangle into page
    // coordinates: (1128 - 640) · 0.875 = 427.
    const Row rows[] = {
        { 1120, { 560, 84, 546, 346 }, { 427, 12, 112, 12 }, { 28, 91, 126, 126 } },
        { 1280, { 640, 96, 624, 396 }, { 488, 14, 128, 14 }, { 32, 104, 144, 144 } },
        { 1920, { 960, 144, 936, 594 }, { 732, 21, 192, 21 }, { 48, 156, 216, 216 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        VoiceRig rig (row.width);
        auto& page = rig.page;
        EXPECT_EQ (page.getBounds(), row.page);
        EXPECT_EQ (page.local ({ 1128, 110, 128, 14 }), row.wordRow);
        // The word row itself sits at its design rectangle; the tabs reach past it for their bar.
        EXPECT_EQ (page.tabs.row() + page.tabs.getPosition(), row.wordRow);
        EXPECT_EQ (page.local ({ 672, 200, 144, 144 }), row.heroFace);
        for (auto& list : page.views)
            for (auto& [control, design] : list)
            {
                // Every control in both views sits at its design rectangle mapped by local, and
                // wholly inside the page.
                EXPECT_EQ (control->getBounds(), page.local (design));
                EXPECT_TRUE (page.getLocalBounds().contains (control->getBounds())) << control->getName();
            }
    }
}

TEST_F (VoicePageTest, WarmReachesEveryKnobOfBothViews)
{
    VoiceRig rig;
    // The warm flag must reach the knobs of the hidden view as well. The following tick must then
    // return false.
    rig.page.setWarm (true);
    for (auto* k : rig.page.knobs)
        EXPECT_TRUE (k->warm) << k->spec.paramId;
    EXPECT_FALSE (rig.page.tick (16.7f));
    rig.page.finishWakeNow();
}

TEST_F (VoicePageTest, EachViewPaintsItsOwnCaptions)
{
    VoiceRig rig;
    auto& page = rig.page;
    // Ink the page itself paints inside a design rectangle (the children are left out).
    const auto inkIn = [&page] (float scale, juce::Rectangle<int> design)
    {
        const auto image =
            paintAt (scale, page.getWidth(), page.getHeight(), [&page] (juce::Graphics& g) { page.paint (g); });
        const auto area = (page.local (design).toFloat() * scale).getSmallestIntegerContainer();
        int inked = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return inked;
    };
    struct Caption
    {
        const char* name;
        int view;
        juce::Rectangle<int> design;
    };
    // Each caption's rectangle is checked in both views; only its own view may leave ink there.
    const Caption captions[] = {
        { "Plays the notes you hold as a pattern", 0, { 776, 155, 240, 14 } },
        { "How notes become voices", 1, { 648, 155, 120, 14 } }, // its left part: the Arp caption starts at 776
        { "Glide measures", 1, { 856, 222, 192, 14 } },
        { "MPE", 1, { 856, 386, 192, 14 } },
    };
    for (int view : { 0, 1 })
    {
        page.setView (view);
        for (float scale : { 1.0f, 2.0f })
            for (const auto& caption : captions)
            {
                SCOPED_TRACE (juce::String (caption.name) + " view " + juce::String (view) + " scale " +
                              juce::String (scale));
                const auto inked = inkIn (scale, caption.design);
                // The ink threshold grows with the square of the scale: 20 pixels at 1× and 80 at
                // 2×.
                if (caption.view == view)
                    EXPECT_GT (inked, (int) (20.0f * scale * scale));
                else
                    EXPECT_EQ (inked, 0);
            }
    }
}
