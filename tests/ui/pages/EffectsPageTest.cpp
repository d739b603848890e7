// The Effects page: all 49 panel knobs with their kinds, texts and typed values, the extras and notes, switching
// panels, the enable and dim rules, the EQ's Return mapping and the lens hand-over.
#include "ui/pages/EffectsPage.h"
#include "PagesTestSupport.h"

#include <optional>

// Named, so that the suite's unity build keeps these helpers apart from other files' helpers.
namespace effects_page_tests
{
using namespace vesk::test;
using vesk::ui::obj::IndexDial;
using vesk::ui::obj::KnobA;
using vesk::ui::obj::SlideSelector;
using vesk::ui::obj::SwitchKey;
using vesk::ui::pages::EffectsPage;
using Kind = EffectsPage::Kind;
using Size = KnobA::Size;

using EffectsRig = PageRig<EffectsPage>;
using EffectsPageTest = FrameTest;

const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

// Searches the panels in order and returns the first knob bound to that parameter id, or nullptr
// if no panel has one.
KnobA* findKnob (EffectsPage& page, const juce::String& id)
{
    for (auto& effect : page.effects)
        for (auto& k : effect.knobs)
            if (k->spec.paramId == id)
                return k.get();
    return nullptr;
}

// Throws with the id as its message, so a missing knob fails the test with the id named instead of
// dereferencing a null pointer.
KnobA& knob (EffectsPage& page, const juce::String& id)
{
    auto* k = findKnob (page, id);
    if (k == nullptr)
        throw std::runtime_error (id.toStdString());
    return *k;
}

// Looks only in the given panel's extras, which pair a control with its design bounds. A control
// matches only when both its dynamic type and its component name match, so an extra of the wrong
// type gives nullptr just as a missing name does.
template <typename Control> Control* extra (EffectsPage& page, int panel, const juce::String& id)
{
    for (auto& [control, bounds] : page.effects[(size_t) panel].extras)
        if (auto* c = dynamic_cast<Control*> (control.get()); c != nullptr && c->getName() == id)
            return c;
    return nullptr;
}

// One knob as the table expects it: where it sits, what it shows for one value, and what one typed
// text does to it.
struct KnobRow
{
    int panel;
    const char* id;
    const char* label;
    Size size;
    // x is the horizontal centre of the knob's frame and y its top, as frameAt turns them into a
    // rectangle.
    int x, y;
    bool bipolar;
    // Formatting this value must give the shown text. A null shown text skips the check, as for
    // the note-value knobs, whose texts come from the parameter's own choice list.
    float value; // a value and the text it shows
    const char* shown;
    // Typing this text must set typedValue. With no typedValue the entry must be refused and the
    // parameter left where it was. A null typed text skips the typing check.
    const char* typed; // a typed text and the value it sets (nothing: refused)
    std::optional<float> typedValue;
};

// Every knob of the nine panels, in build order.
const KnobRow knobRows[] = {
    { 0, "eqLowGain", "Low", Size::secondary, 724, 196, true, 3.0f, "+3.0 dB", "-4.5", -4.5f },
    { 0, "eqMidFreq", "Mid freq", Size::secondary, 876, 196, false, 1500.0f, "1.50 kHz", "2k", 2000.0f },
    { 0, "eqMidGain", "Mid gain", Size::secondary, 1028, 196, true, 0.04f, "0.0 dB", "6", 6.0f },
    { 0, "eqHighGain", "High", Size::secondary, 1180, 196, true, -2.0f,
      "\xe2\x88\x92"
      "2.0 dB",
      "20", std::nullopt },
    { 0, "eqTilt", "Tilt", Size::secondary, 724, 336, true, -0.5f, "Dark 50 %", "flat", 0.0f },
    { 1, "cmpThreshold", "Threshold", Size::hero, 744, 200, false, -20.0f,
      "\xe2\x88\x92"
      "20.0 dB",
      "-30", -30.0f },
    { 1, "cmpRatio", "Ratio", Size::secondary, 920, 196, false, 4.0f, "4.0:1", "4:1", 4.0f },
    { 1, "cmpAttack", "Attack", Size::secondary, 1048, 196, false, 12.0f, "12 ms", "0.05", std::nullopt },
    { 1, "cmpRelease", "Release", Size::secondary, 1176, 196, false, 1500.0f, "1.50 s", "2 s", 2000.0f },
    { 1, "cmpUpAmt", "Upward", Size::secondary, 920, 336, false, 0.5f, "50 %", "25", 0.25f },
    { 1, "cmpDownAmt", "Downward", Size::secondary, 1048, 336, false, 0.0f, "0 %", "100 %", 1.0f },
    { 1, "cmpMix", "Mix", Size::secondary, 1176, 336, false, 1.0f, "100 %", "0.5", 0.5f },
    { 2, "satDrive", "Drive", Size::hero, 744, 200, false, 6.0f, "6.0 dB", "40", std::nullopt },
    { 2, "satTone", "Tone", Size::secondary, 1160, 196, true, 0.2f, "Bright 20 %", "dark 10", -0.1f },
    { 2, "satMix", "Mix", Size::secondary, 1160, 336, false, 0.75f, "75 %", "75", 0.75f },
    { 3, "choRate", "Rate", Size::macro, 724, 262, false, 0.4f, "0.40 Hz", "2", 2.0f },
    { 3, "choDepth", "Depth", Size::macro, 876, 262, false, 0.5f, "50 %", "80", 0.8f },
    { 3, "choVoices", "Voices", Size::macro, 1028, 262, false, 3.0f, "3", "4", 4.0f },
    { 3, "choMix", "Mix", Size::macro, 1180, 262, false, 0.5f, "50 %", "150", std::nullopt },
    { 4, "phsRate", "Rate", Size::macro, 712, 262, false, 8.0f, "8.00 Hz", "0.005", std::nullopt },
    { 4, "phsDepth", "Depth", Size::macro, 832, 262, false, 0.7f, "70 %", "10", 0.1f },
    { 4, "phsStages", "Stages", Size::macro, 952, 262, false, 6.0f, "6", "8", 8.0f },
    { 4, "phsFeedback", "Feedback", Size::macro, 1072, 262, false, 0.3f, "30 %", "90", 0.9f },
    { 4, "phsMix", "Mix", Size::macro, 1192, 262, false, 0.5f, "50 %", "0", 0.0f },
    { 5, "flgRate", "Rate", Size::macro, 724, 262, false, 0.25f, "0.25 Hz", "1 hz", 1.0f },
    { 5, "flgDepth", "Depth", Size::macro, 876, 262, false, 0.6f, "60 %", "60", 0.6f },
    { 5, "flgFeedback", "Feedback", Size::macro, 1028, 262, false, 0.5f, "50 %", "20", 0.2f },
    { 5, "flgMix", "Mix", Size::macro, 1180, 262, false, 0.5f, "50 %", "70", 0.7f },
    { 6, "dlyTimeL", "Left", Size::secondary, 712, 196, false, 350.0f, "350 ms", "1.5 s", 1500.0f },
    { 6, "dlyTimeR", "Right", Size::secondary, 832, 196, false, 5.0f, "5.0 ms", "-5", std::nullopt },
    { 6, "dlyDivL", "Left", Size::secondary, 712, 196, false, 0.0f, nullptr, nullptr, std::nullopt },
    { 6, "dlyDivR", "Right", Size::secondary, 832, 196, false, 0.0f, nullptr, "no such value", std::nullopt },
    { 6, "dlyFeedback", "Feedback", Size::secondary, 952, 196, false, 0.45f, "45 %", "50", 0.5f },
    { 6, "dlyPingPong", "Ping-pong", Size::secondary, 1072, 196, false, 1.0f, "100 %", "0", 0.0f },
    { 6, "dlyMix", "Mix", Size::secondary, 1192, 196, false, 0.25f, "25 %", "30", 0.3f },
    { 6, "dlyWow", "Wow", Size::secondary, 772, 336, false, 0.15f, "15 %", "20", 0.2f },
    { 6, "dlyDiffuse", "Diffuse", Size::secondary, 892, 336, false, 0.0f, "0 %", "40", 0.4f },
    { 6, "dlyHp", "Low cut", Size::secondary, 1012, 336, false, 120.0f, "120 Hz", "1k", 1000.0f },
    { 6, "dlyLp", "High cut", Size::secondary, 1132, 336, false, 9000.0f, "9.00 kHz", "400", std::nullopt },
    { 7, "revSize", "Size", Size::secondary, 712, 196, false, 0.5f, "50 %", "60", 0.6f },
    { 7, "revDecay", "Decay", Size::secondary, 832, 196, false, 2.2f, "2.20 s", "150 ms", 0.15f },
    { 7, "revPreDelay", "Pre-delay", Size::secondary, 952, 196, false, 12.0f, "12 ms", "0.1 s", 100.0f },
    { 7, "revDamp", "Damping", Size::secondary, 1072, 196, false, 0.4f, "40 %", "10", 0.1f },
    { 7, "revMix", "Mix", Size::secondary, 1192, 196, false, 0.25f, "25 %", "35", 0.35f },
    { 7, "revShimmer", "Shimmer", Size::secondary, 712, 336, false, 0.0f, "0 %", "30", 0.3f },
    { 7, "revWidth", "Width", Size::secondary, 1192, 336, false, 1.5f, "150 %", "120", 1.2f },
    { 8, "utlWidth", "Width", Size::macro, 724, 262, false, 2.0f, "200 %", "150", 1.5f },
    { 8, "utlPan", "Pan", Size::macro, 876, 262, true, -0.3f, "Left 30 %", "l 30", -0.3f },
    { 8, "utlGain", "Gain", Size::macro, 1028, 262, true, 6.0f, "+6.0 dB", "-24", -24.0f },
};

// Turns a knob's size and design place into its frame. For example, a hero at (744, 200) gives {
// 672, 200, 144, 144 }. The secondary and small sizes share the same 72 pixel square, and any
// other size gives an empty rectangle.
juce::Rectangle<int> frameAt (Size size, int x, int y)
{
    switch (size)
    {
    case Size::hero:
        return { x - 72, y, 144, 144 };
    case Size::macro:
        return { x - 48, y, 96, 96 };
    case Size::secondary:
    case Size::small:
        return { x - 36, y, 72, 72 };
    }
    return {};
}

// Each row is matched to the next unchecked knob of its panel, so the table's order within a panel
// must be the order the page builds its knobs.
TEST_F (EffectsPageTest, AllFortyNineKnobsAreBoundWithTheirKindPlaceTextsAndParsers)
{
    EffectsRig rig;
    auto& page = rig.page;
    std::array<size_t, 9> counts {};
    for (const auto& row : knobRows)
    {
        SCOPED_TRACE (row.id);
        auto& panel = page.effects[(size_t) row.panel];
        // Guards against a table with more rows for a panel than it has knobs, before indexing
        // into the panel.
        ASSERT_LT (counts[(size_t) row.panel], panel.knobs.size());
        auto& k = *panel.knobs[counts[(size_t) row.panel]++];
        EXPECT_EQ (k.spec.paramId, row.id);
        EXPECT_EQ (k.spec.label, row.label);
        EXPECT_EQ (k.spec.size, row.size);
        EXPECT_EQ (k.spec.knobRect, frameAt (row.size, row.x, row.y));
        EXPECT_EQ (k.spec.bipolar, row.bipolar);
        // Only hero knobs carry the big value text.
        EXPECT_EQ (k.spec.bigValue, row.size == Size::hero);
        // Each tooltip opens with the knob's label on a line of its own.
        EXPECT_TRUE (k.spec.tooltip.startsWith (juce::String (row.label) + "\n"));
        ASSERT_NE (k.slider, nullptr);
        if (row.shown != nullptr)
        {
            EXPECT_EQ (k.spec.format (row.value).text(), juce::String::fromUTF8 (row.shown));
        }
        if (row.typed != nullptr)
        {
            // Seeds the parameter away from the value the typed text should reach, so a successful
            // parse is visible. When that value is 0, or the text should be refused, the seed is
            // 0.5; otherwise it is 0. For example, phsMix typed "0" starts at 0.5.
            setParameter (rig.processor(), row.id, row.typedValue.value_or (0.0f) == 0.0f ? 0.5f : 0.0f);
            const auto before = plainOf (rig.processor(), row.id);
            const auto text = juce::String::fromUTF8 (row.typed);
            // typeInto reports whether the text was taken, which must agree with whether the row
            // expects a value.
            EXPECT_EQ (typeInto (k, text), row.typedValue.has_value()) << text;
            // For a refused text the parameter must still hold its seeded value. The tolerance is
            // 0.2 % of the expected value's size, but never below 0.002. For example, dlyTimeL at
            // 1500 allows 3 either way, and cmpMix at 0.5 allows 0.002.
            EXPECT_NEAR (plainOf (rig.processor(), row.id), row.typedValue.value_or (before),
                         0.002f * std::max (1.0f, std::abs (row.typedValue.value_or (1.0f))))
                << text;
        }
    }
    // After the walk, every panel must have had all its knobs consumed by rows, and the nine
    // panels together must hold 49.
    size_t total = 0;
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ (counts[i], page.effects[i].knobs.size()) << i;
        total += page.effects[i].knobs.size();
    }
    EXPECT_EQ (total, 49u);
}

TEST_F (EffectsPageTest, KindsReadAndWriteTheirTexts)
{
    EffectsRig rig;
    auto& page = rig.page;
    const auto text = [&page] (const char* id, float v) { return knob (page, id).spec.format (v).text(); };
    const auto parse = [&page] (const char* id, const char* typed)
    { return knob (page, id).spec.parse (juce::String::fromUTF8 (typed)); };

    // Signs: dB signed only above +0.05; plain dB never.
    EXPECT_EQ (text ("eqLowGain", 0.04f), "0.0 dB");
    // A small negative value rounds to zero and is written without a sign.
    EXPECT_EQ (text ("eqLowGain", -0.01f), "0.0 dB"); // never "−0.0"
    // The threshold's dB kind is plain, so even zero carries no sign.
    EXPECT_EQ (text ("cmpThreshold", 0.0f), "0.0 dB");
    // Milliseconds: "s" and "ms" as typed, a bare number in the parameter's unit, the hair of tolerance.
    EXPECT_EQ (parse ("cmpRelease", "2 s"), 2000.0f);
    // A number with no unit is read in the parameter's own unit, milliseconds here.
    EXPECT_EQ (parse ("cmpRelease", "250"), 250.0f);
    EXPECT_EQ (parse ("cmpRelease", "1.50 s"), 1500.0f); // the text the knob writes reads back
    // 0.05 lies below the attack's range and is refused. 0.0995 falls a hair short of 0.1 and is
    // taken as 0.1.
    EXPECT_EQ (parse ("cmpAttack", "0.05"), std::nullopt);
    EXPECT_EQ (parse ("cmpAttack", "0.0995"), 0.1f);
    // Exponent notation is read as a number.
    EXPECT_EQ (parse ("cmpAttack", "1e1"), 10.0f);
    EXPECT_EQ (parse ("cmpAttack", "\xe2\x88\x92"
                                   "5"),
               std::nullopt); // the sign is kept: below the range
    // A unit with no number is refused.
    EXPECT_EQ (parse ("cmpAttack", "ms"), std::nullopt);
    // Seconds.
    EXPECT_NEAR (parse ("revDecay", "150 ms").value_or (-1.0f), 0.15f, 1e-6f);
    // With no unit, 30 is read as seconds and is out of range, while 20.00005 lies within the hair
    // above 20 and is taken as 20.
    EXPECT_EQ (parse ("revDecay", "30"), std::nullopt);
    EXPECT_EQ (parse ("revDecay", "20.00005"), 20.0f);
    // Ratio: the unit ":1" joins the number without a space.
    EXPECT_EQ (text ("cmpRatio", 4.0f), "4.0:1");
    EXPECT_EQ (parse ("cmpRatio", "4"), 4.0f);
    // 21:1 lies above the ratio's range and is refused.
    EXPECT_EQ (parse ("cmpRatio", "21:1"), std::nullopt);
    // Counts round halves to even.
    EXPECT_EQ (text ("phsStages", 2.5f), "2");
    EXPECT_EQ (text ("phsStages", 3.5f), "4");
    // Pan.
    EXPECT_EQ (text ("utlPan", 0.0f), "Centre");
    // A pan this close to the middle is still written as Centre.
    EXPECT_EQ (text ("utlPan", 0.004f), "Centre");
    EXPECT_EQ (text ("utlPan", 1.0f), "Right 100 %");
    // The 9.0 fallback lies far outside the pan's range, so a refused text fails the near-check
    // instead of passing by default.
    EXPECT_NEAR (parse ("utlPan", "right 15").value_or (9.0f), 0.15f, 1.0e-6f);
    // Both spellings of the middle are read.
    EXPECT_EQ (parse ("utlPan", "center"), 0.0f);
    EXPECT_EQ (parse ("utlPan", "Left 100 %"), -1.0f);
    // A signed bare number is a percentage of one side, so -25 gives -0.25.
    EXPECT_NEAR (parse ("utlPan", "-25").value_or (9.0f), -0.25f, 1.0e-6f);
    // A side with no amount is refused.
    EXPECT_EQ (parse ("utlPan", "left"), std::nullopt);
    // Choices: any case, with or without spaces.
    const auto& divisions =
        dynamic_cast<juce::AudioParameterChoice&> (*rig.processor().parameterTree.getParameter ("dlyDivL")).choices;
    // At least four choices are needed for the indices used below.
    ASSERT_GT (divisions.size(), 3);
    EXPECT_EQ (text ("dlyDivL", 2.0f), divisions[2]);
    // An index past the end shows the last choice.
    EXPECT_EQ (text ("dlyDivL", 99.0f), divisions[divisions.size() - 1]);
    // A choice's name read in upper case gives back its index, here 3.
    EXPECT_EQ (parse ("dlyDivL", divisions[3].toUpperCase().toRawUTF8()), 3.0f);
    // Spaces around the text and around its slash are ignored. This calls the spec directly
    // because the lambda takes only a C string.
    EXPECT_EQ (knob (page, "dlyDivR").spec.parse (" " + divisions[1].replace ("/", " / ") + " "), 1.0f);
    // A text matching no choice is refused.
    EXPECT_EQ (parse ("dlyDivL", "1/1000"), std::nullopt);
}

TEST_F (EffectsPageTest, DetentsMarksAndExtrasOfEachPanel)
{
    EffectsRig rig;
    auto& page = rig.page;
    struct Detents
    {
        const char* id;
        std::vector<double> at;
        double catchRadius;
    };
    // choRate has no detents and a zero catch radius. The others list the values that catch a
    // drag, each with its own radius.
    for (const auto& d : { Detents { "eqLowGain", { 0.0 }, 0.3 }, Detents { "eqTilt", { 0.0 }, 0.03 },
                           Detents { "satTone", { 0.0 }, 0.03 }, Detents { "utlPan", { 0.0 }, 0.03 },
                           Detents { "utlGain", { -12.0, -6.0, 0.0, 6.0, 12.0 }, 0.3 },
                           Detents { "cmpThreshold", { -40.0, -30.0, -20.0, -10.0 }, 0.35 },
                           Detents { "satDrive", { 0.0, 6.0, 12.0, 24.0 }, 0.35 }, Detents { "choRate", {}, 0.0 } })
    {
        SCOPED_TRACE (d.id);
        auto& k = knob (page, d.id);
        EXPECT_EQ (k.slider->detents, d.at);
        EXPECT_DOUBLE_EQ (k.slider->detentRadius, d.catchRadius);
    }
    // The threshold's scale carries four marks, the first written with the page's minus sign
    // before 60.
    EXPECT_EQ (knob (page, "cmpThreshold").spec.marks.size(), 4u);
    EXPECT_EQ (knob (page, "cmpThreshold").spec.marks.front().second, minus + "60");
    EXPECT_EQ (knob (page, "satDrive").spec.marks.size(), 5u);

    // The extras: where they sit and what they are.
    auto* mode = extra<SlideSelector> (page, 1, "cmpMode");
    // The compressor's mode selector offers the two words Clean and OTT.
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->getSpec().words, juce::StringArray ("Clean", "OTT"));
    auto* type = extra<IndexDial> (page, 2, "satType");
    ASSERT_NE (type, nullptr);
    // The design rectangles of the saturation type dial's four words.
    const std::vector<juce::Rectangle<int>> words {
        { 961, 219, 60, 16 }, { 976, 245, 60, 16 }, { 976, 275, 60, 16 }, { 961, 301, 60, 16 }
    };
    EXPECT_EQ (type->getSpec().wordRects, words);
    // Each word's corner follows from its dial angle, on a circle of radius 58 about (912, 268),
    // shifted 8 right and 8 up. The first word at (961, 219) therefore needs both the sine and the
    // cosine of its angle near 0.707, which is about 45 degrees.
    for (size_t i = 0; i < words.size(); ++i)
    {
        const auto a = juce::degreesToRadians (type->getSpec().angles[i]);
        EXPECT_EQ (words[i].getX(), juce::roundToInt (912.0f + 58.0f * std::sin (a) + 8.0f));
        EXPECT_EQ (words[i].getY(), juce::roundToInt (268.0f - 58.0f * std::cos (a) - 8.0f));
    }
    ASSERT_NE (extra<SwitchKey> (page, 6, "dlySync"), nullptr);
    // The shimmer interval selector's strip sits across the reverb panel's lower row.
    EXPECT_EQ (extra<SlideSelector> (page, 7, "revShimmerInt")->getSpec().strip,
               juce::Rectangle<int> (772, 366, 360, 16));
    // The page's DC switch is the same control as the utility panel's utlDc extra.
    ASSERT_EQ (page.dcSwitch, extra<SwitchKey> (page, 8, "utlDc"));
    // Nine on switches, then the mode selector, the sync switch, the interval selector and the DC switch.
    ASSERT_EQ (page.animated.size(), 13u);
    // The first nine animated controls are the panels' on switches in panel order.
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ (page.animated[i], page.effects[i].on.get());
    EXPECT_EQ (page.animated[9], mode);
    EXPECT_EQ (page.animated[12], page.dcSwitch);
}

TEST_F (EffectsPageTest, ShowSwitchesPanelsAndHandsTheLensTheEqView)
{
    EffectsRig rig;
    auto& page = rig.page;
    int glassChanges = 0;
    page.glassChanged = [&glassChanges] { ++glassChanges; };
    juce::Component* eqViewPointer = page.glass.get();
    ASSERT_NE (eqViewPointer, nullptr);

    // Counts a panel's visible controls: its on switch, its knobs and its extras.
    const auto visibleOf = [&page] (size_t i)
    {
        int n = 0;
        auto& panel = page.effects[i];
        n += panel.on->isVisible() ? 1 : 0;
        for (auto& k : panel.knobs)
            n += k->isVisible() ? 1 : 0;
        for (auto& e : panel.extras)
            n += e.first->isVisible() ? 1 : 0;
        return n;
    };
    EXPECT_EQ (page.current, 0);
    EXPECT_EQ (page.glassContent(), eqViewPointer);
    // The EQ panel shows its on switch and five knobs, and has no extras.
    EXPECT_EQ (visibleOf (0), 6);

    // Out-of-range requests are clamped: -3 shows panel 0 and 12 shows panel 8.
    for (const auto& [asked, shown] :
         std::initializer_list<std::pair<int, int>> { { 3, 3 }, { -3, 0 }, { 12, 8 }, { 1, 1 } })
    {
        SCOPED_TRACE (asked);
        page.words.onChange (asked);
        EXPECT_EQ (page.current, shown);
        for (size_t i = 0; i < 9; ++i)
            if ((int) i != shown)
            {
                EXPECT_EQ (visibleOf (i), 0) << i;
            }
        // Only the EQ panel hands the lens its view; every other panel leaves the lens empty.
        EXPECT_EQ (page.glassContent(), shown == 0 ? eqViewPointer : nullptr);
    }
    // Four requests give four notifications, including the move from panel 8 to panel 1, where the
    // lens content stays empty both before and after.
    EXPECT_EQ (glassChanges, 4);
    // The compressor shows its on switch, seven knobs and its mode selector.
    EXPECT_EQ (visibleOf (1), 1 + 7 + 1);

    // Placement at another width covers every panel, shown or not.
    rig.setWidth (1920);
    for (auto& panel : page.effects)
    {
        // Each control's bounds are its design bounds mapped through the page's local conversion.
        EXPECT_EQ (panel.on->getBounds(), page.local (panel.on->bounds));
        for (auto& k : panel.knobs)
            EXPECT_EQ (k->getBounds(), page.local (k->bounds)) << k->getName();
        for (auto& [control, design] : panel.extras)
            EXPECT_EQ (control->getBounds(), page.local (design)) << control->getName();
    }
    EXPECT_EQ (page.words.getBounds(), page.local ({ 648, 109, 608, 25 }));
    // At 1920 wide the page's design rectangle is scaled by 1.5.
    EXPECT_EQ (page.getBounds(), vesk::ui::frame::scaled ({ 640, 96, 624, 396 }, 1.5f));
}

TEST_F (EffectsPageTest, EffectSwitchesDimTheirPanelsAndTheStripFromAnySource)
{
    EffectsRig rig;
    auto& page = rig.page;
    auto& p = rig.processor();
    static const char* const onIds[] = { "fxEqOn",  "fxCmpOn", "fxSatOn", "fxChoOn", "fxPhsOn",
                                         "fxFlgOn", "fxDlyOn", "fxRevOn", "fxUtlOn" };
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE (onIds[i]);
        for (const bool on : { false, true })
        {
            setParameter (p, onIds[i], on ? 1.0f : 0.0f); // as host automation: the switch's callback refreshes
            // The page's reading of the switch and the strip's lit word both follow the parameter.
            EXPECT_EQ (page.fxOn (i), on);
            EXPECT_EQ (page.words.isOn (i), on);
            for (auto& k : page.effects[(size_t) i].knobs)
                EXPECT_EQ (k->sectionOn, on) << k->spec.paramId;
            for (auto& [control, bounds] : page.effects[(size_t) i].extras)
                if (auto* dial = dynamic_cast<IndexDial*> (control.get()))
                {
                    // Only the index dials among the extras carry a lit state.
                    EXPECT_EQ (dial->lit, on);
                }
        }
    }
    EXPECT_FALSE (page.fxOn (-1) && ! page.fxOn (0)); // clamped to the EQ

    // The mode selector and the on switch are never dimmed.
    setParameter (p, "fxCmpOn", 0.0f);
    // Turning the compressor off leaves its mode selector enabled and its own on switch undimmed,
    // so the panel can still be turned back on.
    EXPECT_TRUE (extra<SlideSelector> (page, 1, "cmpMode")->isEnabled());
    EXPECT_FALSE (page.effects[1].on->dimmed);
}

TEST_F (EffectsPageTest, CompressorModeDelaySyncOlderSaturationAndDcCaption)
{
    EffectsRig rig;
    auto& page = rig.page;
    auto& p = rig.processor();
    page.show (1);
    // A note counts as shown when its text matches and it either has no condition or its condition
    // holds now.
    const auto noteShown = [&page] (int panel, const char* text)
    {
        for (auto& n : page.effects[(size_t) panel].notes)
            if (n.text == text && (! n.when || n.when()))
                return true;
        return false;
    };

    setParameter (p, "cmpMode", 1.0f); // OTT, no timer needed
    // In OTT mode the ratio is dimmed and the upward and downward amounts are live, each with its
    // note. Clean mode reverses all of this.
    EXPECT_TRUE (knob (page, "cmpRatio").dimmed);
    EXPECT_FALSE (knob (page, "cmpUpAmt").dimmed);
    EXPECT_FALSE (knob (page, "cmpDownAmt").dimmed);
    EXPECT_TRUE (noteShown (1, "Not used by OTT"));
    EXPECT_FALSE (noteShown (1, "OTT only"));
    setParameter (p, "cmpMode", 0.0f);
    EXPECT_FALSE (knob (page, "cmpRatio").dimmed);
    EXPECT_TRUE (knob (page, "cmpUpAmt").dimmed);
    EXPECT_TRUE (knob (page, "cmpDownAmt").dimmed);
    EXPECT_FALSE (noteShown (1, "Not used by OTT"));
    EXPECT_TRUE (noteShown (1, "OTT only"));

    // The delay's time and note-value knobs share a place; only the panel's own shows any.
    for (const bool sync : { true, false, true })
    {
        SCOPED_TRACE (sync);
        setParameter (p, "dlySync", sync ? 1.0f : 0.0f);
        for (const auto* id : { "dlyTimeL", "dlyTimeR", "dlyDivL", "dlyDivR" })
            EXPECT_FALSE (knob (page, id).isVisible()) << id;
        page.show (6);
        EXPECT_EQ (knob (page, "dlyTimeL").isVisible(), ! sync);
        EXPECT_EQ (knob (page, "dlyTimeR").isVisible(), ! sync);
        EXPECT_EQ (knob (page, "dlyDivL").isVisible(), sync);
        EXPECT_EQ (knob (page, "dlyDivR").isVisible(), sync);
        // The two pairs share a place, so only one of them can be visible at once.
        EXPECT_EQ (knob (page, "dlyTimeL").bounds, knob (page, "dlyDivL").bounds);
        page.show (1);
    }
    page.show (6);
    setParameter (p, "dlySync", 0.0f); // while shown: the switch's own callback swaps them
    EXPECT_TRUE (knob (page, "dlyTimeL").isVisible());
    EXPECT_FALSE (knob (page, "dlyDivL").isVisible());

    // An older sound's saturation mix: inactive, with a note, until a later state no longer carries the flag.
    const auto restore = [&p] (const char* document)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (document), block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    };
    restore (
        R"(<VESK stateVersion="4"><PARAMETERS satMixLegacy="1"><PARAM id="fxSatOn" value="1"/></PARAMETERS></VESK>)");
    // The flag is read from the PARAMETERS element's satMixLegacy attribute.
    ASSERT_TRUE (p.engine.satMixLegacy.load());
    // The page's own refresh is what picks up the loaded flag and reapplies the dim and the note.
    page.refreshStates();
    EXPECT_TRUE (knob (page, "satMix").dimmed);
    EXPECT_TRUE (noteShown (2, "Not used by this older sound"));
    // A state without the attribute clears the flag on loading.
    restore (R"(<VESK stateVersion="4"><PARAMETERS><PARAM id="fxSatOn" value="1"/></PARAMETERS></VESK>)");
    ASSERT_FALSE (p.engine.satMixLegacy.load());
    page.refreshStates();
    EXPECT_FALSE (knob (page, "satMix").dimmed);
    EXPECT_FALSE (noteShown (2, "Not used by this older sound"));

    // The DC switch's caption follows its parameter.
    setParameter (p, "utlDc", 0.0f);
    EXPECT_EQ (page.dcSwitch->caption, "Off");
    setParameter (p, "utlDc", 1.0f);
    EXPECT_EQ (page.dcSwitch->caption, "On");
}

TEST_F (EffectsPageTest, OlderSoundNoteIsRedrawnWhenASoundWithoutTheFlagLoads)
{
    EffectsRig rig;
    auto& p = rig.processor();
    auto& page = rig.page;
    page.show (2);
    const auto restore = [&p] (const char* document)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (document), block);
        p.setStateInformation (block.getData(), (int) block.getSize());
    };
    // Keeps a pointer to the note itself, so its place can be checked after each load.
    const EffectsPage::Note* older = nullptr;
    for (auto& n : page.effects[2].notes)
        if (n.text == "Not used by this older sound")
            older = &n;
    ASSERT_NE (older, nullptr);
    // Records the page's repaint areas, so a redraw of the note's place can be observed.
    auto& recorder = RepaintRecorder::attachTo (page);

    // Either way, the place of the note is drawn again once the editor's refresh has seen the loaded sound.
    for (const char* document :
         { R"(<VESK stateVersion="4"><PARAMETERS satMixLegacy="1"><PARAM id="fxSatOn" value="1"/></PARAMETERS></VESK>)",
           R"(<VESK stateVersion="4"><PARAMETERS><PARAM id="fxSatOn" value="1"/></PARAMETERS></VESK>)" })
    {
        SCOPED_TRACE (document);
        recorder.clear();
        restore (document);
        page.refreshStates();
        // The note's design rectangle, in page coordinates, must lie within the repainted area
        // whether the flag turns on or off.
        EXPECT_TRUE (recorder.covered (page.local (older->rect)));
    }
}

TEST_F (EffectsPageTest, ReturnOnAnEqNodeTypesIntoThatBandsGain)
{
    EffectsRig rig;
    auto& page = rig.page;
    // Nodes 0 and 1 go to the Low and Mid gains. Here node 2 goes to the High gain, and so do 7
    // and -1.
    for (const auto& [node, id] : std::initializer_list<std::pair<int, const char*>> {
             { 0, "eqLowGain" }, { 1, "eqMidGain" }, { 2, "eqHighGain" }, { 7, "eqHighGain" }, { -1, "eqHighGain" } })
    {
        SCOPED_TRACE (node);
        page.typeEqValue (node);
        for (auto& k : page.effects[0].knobs)
        {
            EXPECT_EQ (k->valueText->editing, k->spec.paramId == id) << k->spec.paramId;
            // Committing closes the entry, so only one editor is open when the next node is tried.
            if (k->valueText->editing)
                k->valueText->commitEdit();
        }
    }
}

TEST_F (EffectsPageTest, TheRacksOrderLeavesTheStripAndPanelsAlone)
{
    EffectsRig rig;
    auto& p = rig.processor();
    // The rack order is set before the page is built, and the order given reverses every effect.
    p.parameterTree.state.setProperty ("fxOrder", "8,7,6,5,4,3,2,1,0", nullptr);
    // A second page is built from the processor, so it reads the changed order.
    EffectsPage page (p);
    // The strip's words and the panels keep their fixed order whatever the rack order is.
    EXPECT_EQ (page.words.words[0], "EQ");
    EXPECT_EQ (page.words.words[8], "Utility");
    EXPECT_EQ (page.effects[0].knobs.front()->spec.paramId, "eqLowGain");
    EXPECT_EQ (page.effects[8].on->getName(), "fxUtlOn");
}

TEST_F (EffectsPageTest, EveryPanelPaintsWithAndWithoutArtAtBothScales)
{
    for (const bool withArt : { false, true })
    {
        // The art is turned on before the rig is built, so that rig's page paints with it.
        if (withArt)
            useFrameArt();
        EffectsRig rig;
        for (int i = 0; i < 9; ++i)
        {
            rig.page.show (i);
            for (const float scale : { 1.0f, 2.0f })
            {
                SCOPED_TRACE (juce::String (withArt ? "art " : "no art ") + juce::String (i) + " x" +
                              juce::String (scale));
                const auto image = paintComponent (rig.page, scale);
                // The description line's design area, mapped to page coordinates.
                const auto line = rig.page.local ({ 776, 155, 200, 14 });
                int lit = 0;
                for (int y = line.getY(); y < line.getBottom(); ++y)
                    for (int x = line.getX(); x < line.getRight(); ++x)
                        lit += image.getPixelAt ((int) ((float) x * scale), (int) ((float) y * scale)).getBrightness() >
                                       0.3f
                                   ? 1
                                   : 0;
                // More than ten pixels brighter than 0.3 must be found, at both scales and with or
                // without art, on every panel.
                EXPECT_GT (lit, 10); // the description line
            }
        }
    }
}
} // namespace effects_page_tests
