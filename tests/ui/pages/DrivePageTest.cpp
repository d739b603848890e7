// The Drive page: every control bound to its parameter with its texts and its reading of typed values, the three
// views, the section lighting, the Bias rule and the page's placement.
#include "ui/pages/DrivePage.h"
#include "PagesTestSupport.h"

#include <optional>

// Named, so that the suite's unity build keeps these helpers apart from other files' helpers.
namespace drive_page_tests
{
using namespace vesk::test;
using vesk::ui::obj::KnobA;
using vesk::ui::pages::DrivePage;

using DriveRig = PageRig<DrivePage>;
using DrivePageTest = FrameTest;

// Written before a number, this character is the sign the value texts put on negative numbers, as
// in the drvOutGain and pEnvAmt rows below, so an expected text built with a plain hyphen would
// not match.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

// The order here is the order of the rows table in EveryKnobIsBoundWithItsLabelSizeAndPlace, which
// compares them index by index; a knob added here needs its row at the same place there, or the
// size assertion fails.
std::vector<KnobA*> allKnobs (DrivePage& p)
{
    return { &p.drive, &p.bias,  &p.lowKeep, &p.tone,      &p.mix,  &p.output,
             &p.knock, &p.decay, &p.curve,   &p.clipDrive, &p.knee, &p.bassMono };
}

// A linear search by parameter id over allKnobs that returns the first match; an id that no knob
// carries throws with the id as message, so a misspelt table row fails its test instead of reading
// another knob.
KnobA& knob (DrivePage& page, const juce::String& id)
{
    for (auto* k : allKnobs (page))
        if (k->spec.paramId == id)
            return *k;
    throw std::runtime_error (id.toStdString());
}

// Reads each knob's spec against its row: id, label, size, design-space frame at the 1280 width,
// whether it is bipolar, a bound slider, the value text centred under the label, and a tooltip
// that opens with the label and a newline.
TEST_F (DrivePageTest, EveryKnobIsBoundWithItsLabelSizeAndPlace)
{
    DriveRig rig;
    struct Row
    {
        const char* id;
        const char* label;
        KnobA::Size size;
        juce::Rectangle<int> frame;
        bool bipolar;
    };
    // Drive, Knock and the clipper's Drive share one hero frame because only one of them is
    // visible at a time, on views 0, 1 and 2; hero knobs are 144 wide, secondary 72 and Bias 54.
    const Row rows[] = {
        { "drvDrive", "Drive", KnobA::Size::hero, { 672, 148, 144, 144 }, false },
        { "drvBias", "Bias", KnobA::Size::small, { 865, 306, 54, 54 }, false },
        { "drvLowKeep", "Low Keep", KnobA::Size::secondary, { 1076, 148, 72, 72 }, false },
        { "drvTone", "Tone", KnobA::Size::secondary, { 1172, 148, 72, 72 }, true },
        { "drvMix", "Mix", KnobA::Size::secondary, { 1076, 266, 72, 72 }, false },
        { "drvOutGain", "Output", KnobA::Size::secondary, { 1172, 266, 72, 72 }, false },
        { "pEnvAmt", "Knock", KnobA::Size::hero, { 672, 148, 144, 144 }, true },
        { "pEnvDecay", "Decay", KnobA::Size::secondary, { 916, 148, 72, 72 }, false },
        { "pEnvCurve", "Curve", KnobA::Size::secondary, { 916, 266, 72, 72 }, false },
        { "clipDrive", "Drive", KnobA::Size::hero, { 672, 148, 144, 144 }, false },
        { "clipSoft", "Knee", KnobA::Size::secondary, { 916, 148, 72, 72 }, false },
        { "bassMonoHz", "Bass Mono", KnobA::Size::secondary, { 1124, 148, 72, 72 }, false },
    };
    const auto knobs = allKnobs (rig.page);
    ASSERT_EQ (knobs.size(), std::size (rows));
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        SCOPED_TRACE (rows[i].id);
        auto& k = *knobs[i];
        EXPECT_EQ (k.spec.paramId, rows[i].id);
        EXPECT_EQ (k.spec.label, rows[i].label);
        EXPECT_EQ (k.spec.size, rows[i].size);
        EXPECT_EQ (k.spec.knobRect, rows[i].frame);
        EXPECT_EQ (k.spec.bipolar, rows[i].bipolar);
        ASSERT_NE (k.slider, nullptr); // bound: the parameter exists
        EXPECT_EQ (k.spec.labelRect.getCentreX(), k.spec.valueRect.getCentreX());
        EXPECT_TRUE (k.spec.tooltip.startsWith (juce::String (rows[i].label) + "\n"));
    }

    // The switch keys and the dial, by their parameters.
    EXPECT_EQ (rig.page.onKey.getName(), "drvOn");
    EXPECT_EQ (rig.page.slidesKey.getName(), "pEnvLegato");
    EXPECT_EQ (rig.page.clipKey.getName(), "clipOn");
    EXPECT_EQ (rig.page.type.getSpec().paramId, "drvType");
    // The Drive switch and the clipper switch share one face for the same reason: they never show
    // together.
    EXPECT_EQ (rig.page.onKey.getSpec().face, juce::Rectangle<int> (648, 104, 112, 32));
    EXPECT_EQ (rig.page.clipKey.getSpec().face, juce::Rectangle<int> (648, 104, 112, 32));
    EXPECT_EQ (rig.page.slidesKey.getSpec().captionRect, juce::Rectangle<int> (1064, 184, 192, 14));
    // The six type words around the dial, in the dial's index order.
    const std::vector<juce::Rectangle<int>> words { { 949, 158, 60, 16 }, { 967, 174, 60, 16 }, { 977, 196, 60, 16 },
                                                    { 977, 220, 60, 16 }, { 967, 242, 60, 16 }, { 949, 258, 60, 16 } };
    EXPECT_EQ (rig.page.type.getSpec().wordRects, words);
    // The word rectangles are those the angles give at radius 58 around the dial's centre.
    const auto& angles = rig.page.type.getSpec().angles;
    // Each word's top-left is the dial's centre at (920, 208) plus 58 along the angle, measured
    // clockwise from straight up; a 30-degree angle gives x = 920 + 29 = 949 and y = 208 - 50.2,
    // rounded to 158, the first rectangle.
    for (size_t i = 0; i < words.size(); ++i)
    {
        const auto a = juce::degreesToRadians (angles[i]);
        EXPECT_EQ (words[i].getX(), (int) std::nearbyint (920.0f + 58.0f * std::sin (a)));
        EXPECT_EQ (words[i].getY(), (int) std::nearbyint (208.0f - 58.0f * std::cos (a)));
    }
}

// Only the knob's formatter is called here; no parameter changes. The rows pin the edges: Low Keep
// at 19.9 still reads Off, Out Gain at -0.01 rounds to 0.0 with no sign, and Knock drops a
// trailing .0, so 24.004 shows +24 st while 12.5 keeps its decimal.
TEST_F (DrivePageTest, ValueTextsFollowEachKnobsKind)
{
    DriveRig rig;
    struct Row
    {
        const char* id;
        float value;
        juce::String shown;
    };
    const Row rows[] = {
        { "drvDrive", 12.0f, "12.0 dB" },
        { "drvBias", 0.25f, "25 %" },
        { "drvLowKeep", 0.0f, "Off" },
        { "drvLowKeep", 19.9f, "Off" },
        { "drvLowKeep", 120.4f, "120 Hz" },
        { "drvTone", 0.0f, "Flat" },
        { "drvTone", -0.3f, "Dark 30 %" },
        { "drvMix", 1.0f, "100 %" },
        { "drvOutGain", -6.0f, minus + "6.0 dB" },
        { "drvOutGain", -0.01f, "0.0 dB" }, // never a minus zero
        { "pEnvAmt", 12.5f, "+12.5 st" },
        { "pEnvAmt", -3.0f, minus + "3 st" },
        { "pEnvAmt", 0.04f, "Off" },
        { "pEnvAmt", 24.004f, "+24 st" },
        { "pEnvDecay", 0.25f, "250 ms" },
        { "pEnvCurve", 0.6f, "60 %" },
        { "clipDrive", 6.0f, "6.0 dB" },
        { "clipSoft", 0.3f, "30 %" },
        { "bassMonoHz", 100.0f, "100 Hz" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " " + juce::String (row.value));
        EXPECT_EQ (knob (rig.page, row.id).spec.format (row.value).text(), row.shown);
    }
}

// Each row types text into the knob's editor through typeInto and checks both whether the text was
// taken and where the parameter ends up. Bias reads 50 and 0.5 alike as 0.5, Low Keep lifts 12 to
// 20 but takes 0 or off as 0, and Decay reads 250 as milliseconds and 0.5 as seconds.
TEST_F (DrivePageTest, TypedValuesAreReadByEachKnobsRule)
{
    DriveRig rig;
    struct Row
    {
        const char* id;
        const char* typed;
        std::optional<float> expected; // nothing: refused, the parameter stays
    };
    const Row rows[] = {
        { "drvDrive", "18", 18.0f },
        { "drvDrive", "40", std::nullopt },
        { "drvBias", "50", 0.5f },
        { "drvBias", "0.5", 0.5f },
        { "drvLowKeep", "12", 20.0f },
        { "drvLowKeep", "off", 0.0f },
        { "drvLowKeep", "0", 0.0f },
        { "drvLowKeep", "150 Hz", 150.0f },
        { "drvLowKeep", "350", std::nullopt },
        { "drvTone", "flat", 0.0f },
        { "drvTone", "dark 40", -0.4f },
        { "drvMix", "75 %", 0.75f },
        { "drvOutGain", "-6", -6.0f },
        { "drvOutGain",
          "\xe2\x88\x92"
          "30",
          std::nullopt }, // the sign is kept: below the range
        { "pEnvAmt", "off", 0.0f },
        { "pEnvAmt", "-12", -12.0f },
        { "pEnvAmt", "60", std::nullopt },
        { "pEnvDecay", "250", 0.25f },
        { "pEnvDecay", "0.5", 0.5f },
        { "pEnvDecay", "40ms", 0.04f },
        { "pEnvDecay", "2s", std::nullopt },
        { "pEnvDecay", "0", std::nullopt },
        { "pEnvDecay", "-0.5", std::nullopt },
        { "pEnvDecay", "ms", std::nullopt },
        { "pEnvCurve", "30", 0.3f },
        { "clipDrive", "24", 24.0f },
        { "clipDrive", "25", std::nullopt },
        { "clipSoft", "100", 1.0f },
        { "bassMonoHz", "12", 20.0f },
        { "bassMonoHz", "off", 0.0f },
        { "bassMonoHz", "350", std::nullopt },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " <- " + juce::String::fromUTF8 (row.typed));
        auto& k = knob (rig.page, row.id);
        // Kept so that a refused text can be shown to leave the parameter exactly where it was.
        const auto before = plainOf (rig.processor(), row.id);
        const bool taken = typeInto (k, juce::String::fromUTF8 (row.typed));
        EXPECT_EQ (taken, row.expected.has_value());
        const auto* parameter = rig.processor().parameterTree.getParameter (row.id);
        // The parameter holds the nearest value its normalised range can store.
        const auto stored = [parameter] (float v) { return parameter->convertFrom0to1 (parameter->convertTo0to1 (v)); };
        EXPECT_NEAR (plainOf (rig.processor(), row.id), row.expected ? stored (*row.expected) : before, 1.0e-4f);
    }
}

// Each control is paired with the one view it belongs to; check(v) asserts that exactly view v's
// controls are visible while the view tabs stay visible on every view.
TEST_F (DrivePageTest, TheViewWordsShowOneViewAndResizePlacesEveryView)
{
    DriveRig rig;
    auto& page = rig.page;
    const std::vector<std::pair<juce::Component*, int>> controls {
        { &page.onKey, 0 }, { &page.drive, 0 },   { &page.type, 0 },      { &page.bias, 0 },    { &page.lowKeep, 0 },
        { &page.tone, 0 },  { &page.mix, 0 },     { &page.output, 0 },    { &page.heat, 0 },    { &page.knock, 1 },
        { &page.decay, 1 }, { &page.curve, 1 },   { &page.slidesKey, 1 }, { &page.clipKey, 2 }, { &page.clipDrive, 2 },
        { &page.knee, 2 },  { &page.bassMono, 2 }
    };
    const auto check = [&] (int v)
    {
        SCOPED_TRACE (v);
        EXPECT_EQ (page.view, v);
        for (const auto& [c, onView] : controls)
            EXPECT_EQ (c->isVisible(), onView == v) << c->getName();
        EXPECT_TRUE (page.viewTabs.isVisible());
    };
    check (0);
    EXPECT_EQ (page.getName(), "Drive");
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (640, 96, 624, 396));

    page.viewTabs.onChange (1);
    check (1);
    // Resized at another width on view 1: the hidden views' controls are placed too.
    rig.setWidth (1600);
    const float s = 1600.0f / 1280.0f;
    for (const auto& [c, onView] : controls)
    {
        juce::Rectangle<int> design;
        // The cast chain picks the design rectangle by control type; the heat meter is the one
        // control in the list that is none of the three, so it takes the last branch.
        if (auto* k = dynamic_cast<KnobA*> (c))
            design = k->bounds;
        else if (auto* key = dynamic_cast<vesk::ui::obj::SwitchKey*> (c))
            design = key->bounds;
        else if (auto* dial = dynamic_cast<vesk::ui::obj::IndexDial*> (c))
            design = dial->bounds;
        else
            design = page.heat.bounds;
        EXPECT_EQ (c->getBounds(), page.local (design)) << c->getName();
        EXPECT_NEAR ((float) c->getWidth(), (float) design.getWidth() * s, 1.0f) << c->getName();
    }
    page.viewTabs.onChange (2);
    check (2);
    // An index outside 0 to 2 is ignored and the page stays on view 2.
    page.setView (7);
    check (2);
    page.setView (0);
    check (0);
}

// Parameters are set on the processor directly, as host automation would set them, so the lighting
// must follow parameter changes rather than clicks on the page. drvOn lights the six drive knobs
// and the type dial, clipOn lights only the clipper's Drive and Knee, and pEnvLegato sets the
// slides caption.
TEST_F (DrivePageTest, SectionsLightWithTheirSwitchesFromAnySource)
{
    DriveRig rig;
    auto& page = rig.page;
    auto& p = rig.processor();
    const std::vector<KnobA*> driveKnobs {
        &page.drive, &page.bias, &page.lowKeep, &page.tone, &page.mix, &page.output
    };

    setParameter (p, "drvOn", 0.0f);
    for (auto* k : driveKnobs)
        EXPECT_FALSE (k->sectionOn) << k->spec.paramId;
    EXPECT_FALSE (page.type.lit);
    // Host automation lights them; nothing on the page is clicked.
    setParameter (p, "drvOn", 1.0f);
    for (auto* k : driveKnobs)
        EXPECT_TRUE (k->sectionOn) << k->spec.paramId;
    EXPECT_TRUE (page.type.lit);

    setParameter (p, "clipOn", 1.0f);
    EXPECT_TRUE (page.clipDrive.sectionOn);
    EXPECT_TRUE (page.knee.sectionOn);
    setParameter (p, "clipOn", 0.0f);
    EXPECT_FALSE (page.clipDrive.sectionOn);
    EXPECT_FALSE (page.knee.sectionOn);
    EXPECT_TRUE (page.bassMono.sectionOn); // Bass Mono works without the clipper

    setParameter (p, "pEnvLegato", 1.0f);
    EXPECT_EQ (page.slidesKey.caption, "Slides too");
    setParameter (p, "pEnvLegato", 0.0f);
    EXPECT_EQ (page.slidesKey.caption, "Fresh notes only");
}

// Bias acts only for types 1, 4 and 5. For the other types it is dimmed and carries a different
// tooltip, but its slider stays enabled so it can still be set ahead of time.
TEST_F (DrivePageTest, BiasSaysWhereItActs)
{
    DriveRig rig;
    auto& page = rig.page;
    struct Row
    {
        int type;
        bool acts;
    };
    for (const auto& [type, acts] :
         { Row { 0, false }, Row { 1, true }, Row { 2, false }, Row { 3, false }, Row { 4, true }, Row { 5, true } })
    {
        SCOPED_TRACE (type);
        setParameter (rig.processor(), "drvType", (float) type);
        EXPECT_EQ (page.type.getIndex(), type);
        EXPECT_EQ (page.biasActs(), acts);
        EXPECT_EQ (page.bias.dimmed, ! acts);
        EXPECT_EQ (page.bias.slider->getTooltip(),
                   acts ? "Bias\nAdds asymmetry (even harmonics) to Tube, Fuzz and Even, 0 to 100 %."
                        : "Bias\nNo effect in Soft, Hard or Fold. Still adjustable; it acts when you pick Tube, Fuzz "
                          "or Even.");
        EXPECT_TRUE (page.bias.slider->isEnabled()); // still draggable
    }

    // The caption under Bias names the character it waits for.
    setParameter (rig.processor(), "drvType", 2.0f);
    // The caption under Bias is checked by painting with Hard and then with Fuzz and counting the
    // pixels that differ inside the caption's rectangle; more than 20 differing pixels means the
    // text changed with the type.
    auto hard = paintComponent (page);
    setParameter (rig.processor(), "drvType", 4.0f);
    auto fuzz = paintComponent (page);
    const auto caption = page.local ({ 928, 348, 120, 14 });
    int differing = 0;
    for (int y = caption.getY(); y < caption.getBottom(); ++y)
        for (int x = caption.getX(); x < caption.getRight(); ++x)
            differing += hard.getPixelAt (x, y) != fuzz.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20);
}

// Each of the three views is painted at scales 1 and 2, first without and then with the frame art,
// after pageShown so that each view's display is brought up to date first.
TEST_F (DrivePageTest, EveryViewPaintsWithAndWithoutArtAtBothScales)
{
    for (const bool withArt : { false, true })
    {
        if (withArt)
            useFrameArt();
        DriveRig rig;
        setParameter (rig.processor(), "drvOn", 1.0f);
        for (int v = 0; v < 3; ++v)
        {
            rig.page.setView (v);
            rig.page.pageShown();
            for (const float scale : { 1.0f, 2.0f })
            {
                SCOPED_TRACE (juce::String (withArt ? "art " : "no art ") + juce::String (v) + " x" +
                              juce::String (scale));
                const auto image = paintComponent (rig.page, scale);
                // The view's caption line is drawn: some pixels at the top of the plate are lit.
                const auto line = rig.page.local (v == 1 ? juce::Rectangle<int> { 648, 113, 392, 14 }
                                                         : juce::Rectangle<int> { 776, 113, 264, 14 });
                int lit = 0;
                // The line is given in page coordinates at scale 1, so each sample point is
                // multiplied by the scale to find its pixel in the image; a pixel counts as lit
                // above brightness 0.3, and more than 10 lit pixels counts as drawn text.
                for (int y = line.getY(); y < line.getBottom(); ++y)
                    for (int x = line.getX(); x < line.getRight(); ++x)
                        lit += image.getPixelAt ((int) ((float) x * scale), (int) ((float) y * scale)).getBrightness() >
                                       0.3f
                                   ? 1
                                   : 0;
                EXPECT_GT (lit, 10);
            }
        }
    }
}
} // namespace drive_page_tests
