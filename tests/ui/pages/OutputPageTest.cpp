// The Output page: every control bound with its texts and typed values, the three views, the soft-clip and
// governor captions (from the real governor under a worst-case render), and the lighting of Sub and Noise.
#include "ui/pages/OutputPage.h"
#include "PagesTestSupport.h"

#include <optional>

// Named, so that the suite's unity build keeps these helpers apart from other files' helpers.
namespace output_page_tests
{
using namespace vesk::test;
using vesk::ui::obj::IndexDial;
using vesk::ui::obj::KnobA;
using vesk::ui::obj::SlideSelector;
using vesk::ui::obj::SwitchKey;
using vesk::ui::pages::OutputPage;

using OutputRig = PageRig<OutputPage>;
using OutputPageTest = FrameTest;

// The true minus sign (U+2212), which the page's texts put before negative numbers instead of a
// hyphen; expected strings are built from it, such as the "−6.0 dB" gain text and the "−1" and
// "−2" octave words.
const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

// Walks the three view lists in order and returns the first control that is of the requested type
// and whose component name equals the id, or nullptr. Callers here dereference the result
// directly, so they rely on the id existing.
template <typename Control> Control* find (OutputPage& page, const juce::String& id)
{
    for (auto& list : page.views)
        for (auto& entry : list)
            if (auto* control = dynamic_cast<Control*> (entry.first.get());
                control != nullptr && control->getName() == id)
                return control;
    return nullptr;
}

// Searches only the page's knob list and matches on the spec's parameter id rather than the
// component name. An unknown id throws with the id as its message, so a misspelt id fails the test
// instead of yielding a bad reference.
KnobA& knob (OutputPage& page, const char* id)
{
    for (auto* k : page.knobs)
        if (k->spec.paramId == id)
            return *k;
    throw std::runtime_error (id);
}

// A clock that moves by a fixed step at every reading: each block takes exactly one step.
double clockNow = 0.0, clockStep = 0.0;
// Hands back the current reading and then advances it. With a step of 0.0096 the readings are 0,
// 0.0096, 0.0192 and so on. The state lives in globals, so a test must reset both before
// installing the clock.
double steppingClock() noexcept
{
    const auto now = clockNow;
    clockNow += clockStep;
    return now;
}

TEST_F (OutputPageTest, EveryControlIsBoundOnItsView)
{
    OutputRig rig;
    auto& page = rig.page;
    struct Row
    {
        int view;
        const char* id;
        const char* kind;
        juce::Rectangle<int> place; // the key's face, the knob's frame, the selector's strip, the dial
    };
    // Rows are listed in each view's creation order. The per-view counter below takes the next
    // entry of that view for each row, so reordering rows within a view breaks the name check.
    const Row rows[] = {
        { 0, "softClipOn", "key", { 1104, 200, 112, 32 } },
        { 0, "governorOn", "key", { 1104, 290, 112, 32 } },
        { 0, "outGain", "knob", { 672, 200, 144, 144 } },
        { 0, "quality", "dial", { 884, 228, 56, 56 } },
        { 1, "subOn", "key", { 648, 146, 112, 32 } },
        { 1, "subLevel", "knob", { 672, 200, 144, 144 } },
        { 1, "subWave", "selector", { 856, 268, 192, 16 } },
        { 1, "subOct", "selector", { 904, 360, 96, 16 } },
        { 2, "noiseOn", "key", { 648, 146, 112, 32 } },
        { 2, "noiseLevel", "knob", { 672, 200, 144, 144 } },
        { 2, "noiseColor", "knob", { 916, 196, 72, 72 } },
        { 2, "noiseFiltType", "selector", { 872, 336, 160, 16 } },
        { 2, "noiseFiltFreq", "knob", { 1124, 196, 72, 72 } },
        { 2, "noiseKeytrack", "key", { 1104, 336, 112, 32 } },
    };
    std::array<size_t, 3> counts {};
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto& entry = page.views[(size_t) row.view][counts[(size_t) row.view]++];
        EXPECT_EQ (entry.first->getName(), row.id); // in creation order
        const juce::String kind (row.kind);
        if (kind == "key")
        {
            EXPECT_EQ (dynamic_cast<SwitchKey&> (*entry.first).getSpec().face, row.place);
        }
        else if (kind == "knob")
        {
            auto& k = dynamic_cast<KnobA&> (*entry.first);
            EXPECT_EQ (k.spec.knobRect, row.place);
            EXPECT_NE (k.slider, nullptr);
            // A knob's design rectangle in the view list is its whole bounds, which are larger
            // than the knob face checked just above.
            EXPECT_EQ (entry.second, k.bounds);
        }
        else if (kind == "selector")
        {
            EXPECT_EQ (dynamic_cast<SlideSelector&> (*entry.first).getSpec().strip, row.place);
        }
        else
        {
            EXPECT_EQ (dynamic_cast<IndexDial&> (*entry.first).getSpec().dial, row.place);
        }
    }
    // These totals confirm that each view holds exactly the listed controls and nothing more.
    EXPECT_EQ (counts, (std::array<size_t, 3> { 4, 4, 6 }));
    EXPECT_EQ (page.knobs.size(), 5u);
    EXPECT_EQ (page.animated.size(), 8u); // five keys and three selectors; the dial is not animated
    EXPECT_EQ (knob (page, "noiseColor").spec.bipolar, true);
    const std::vector<juce::Rectangle<int>> words { { 961, 207, 72, 16 }, { 978, 248, 72, 16 }, { 961, 289, 72, 16 } };
    EXPECT_EQ (find<IndexDial> (page, "quality")->getSpec().wordRects, words);
    EXPECT_EQ (find<SlideSelector> (page, "subOct")->getSpec().words, juce::StringArray (minus + "1", minus + "2"));
    EXPECT_EQ (page.getName(), "Output");
    EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (640, 96, 624, 396));
}

TEST_F (OutputPageTest, ValueTextsAndTypedValues)
{
    OutputRig rig;
    struct Shown
    {
        const char* id;
        float value;
        juce::String text;
    };
    for (const auto& s :
         { Shown { "outGain", -6.0f, minus + "6.0 dB" }, Shown { "outGain", 12.0f, "12.0 dB" },
           Shown { "subLevel", 0.6f, "60 %" }, Shown { "noiseLevel", 0.4f, "40 %" },
           Shown { "noiseColor", 0.0f, "Flat" }, Shown { "noiseColor", 0.25f, "Bright 25 %" },
           Shown { "noiseFiltFreq", 2000.0f, "2.00 kHz" }, Shown { "noiseFiltFreq", 440.0f, "440 Hz" } })
    {
        SCOPED_TRACE (juce::String (s.id) + " " + juce::String (s.value));
        // The spec's formatter gives the text shown at rest; the gain uses the minus sign and
        // switches to kHz above a kilohertz.
        EXPECT_EQ (knob (rig.page, s.id).spec.format (s.value).text(), s.text);
    }

    struct Typed
    {
        const char* id;
        const char* text;
        std::optional<float> expected;
    };
    // Rows with no expected value must be rejected and leave the parameter untouched. For example,
    // "-70" is refused while "-60" is taken, and "30khz" is refused while "2k" is read as 2000.
    const Typed rows[] = {
        { "outGain", "-70", std::nullopt },
        { "outGain", "-60", -60.0f },
        { "outGain", "+12", 12.0f },
        { "subLevel", "50", 0.5f },
        { "noiseLevel", "0.25", 0.25f },
        { "noiseColor", "flat", 0.0f },
        { "noiseColor", "off", 0.0f },
        { "noiseColor", "dark 50", -0.5f },
        { "noiseFiltFreq", "2k", 2000.0f },
        { "noiseFiltFreq", "30khz", std::nullopt },
        { "noiseFiltFreq", "1.50 kHz", 1500.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " <- " + row.text);
        if (row.expected.has_value() && *row.expected == 0.0f)
            setParameter (rig.processor(), row.id, 0.5f); // so that an off word visibly moves it
        const auto before = plainOf (rig.processor(), row.id);
        // Whether the text was taken must match whether a value is expected.
        EXPECT_EQ (typeInto (knob (rig.page, row.id), row.text), row.expected.has_value());
        // Accepted texts may differ by 0.2 % of the magnitude, with a floor of 0.002; for 2000 Hz
        // that allows ±4 Hz. Rejected texts must leave the old value exactly, with zero tolerance.
        EXPECT_NEAR (plainOf (rig.processor(), row.id), row.expected.value_or (before),
                     row.expected ? 0.002f * std::max (1.0f, std::abs (*row.expected)) : 0.0f);
    }
}

TEST_F (OutputPageTest, ViewsSwitchByVisibilityAndKeepTheirPlaces)
{
    OutputRig rig;
    auto& page = rig.page;
    const auto shown = [&page] (int list)
    {
        int count = 0;
        for (auto& entry : page.views[(size_t) list])
            count += entry.first->isVisible() ? 1 : 0;
        return count;
    };
    EXPECT_EQ (page.view, 0);
    // Out-of-range requests are clamped: −4 selects view 0 and 9 selects view 2. Only the selected
    // view's controls are visible afterwards.
    for (const auto& [asked, expected] :
         std::initializer_list<std::pair<int, int>> { { 2, 2 }, { -4, 0 }, { 9, 2 }, { 1, 1 } })
    {
        SCOPED_TRACE (asked);
        page.viewTabs.onChange (asked);
        EXPECT_EQ (page.view, expected);
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ (shown (v), v == expected ? (int) page.views[(size_t) v].size() : 0);
    }
    // After the window widens to 1600, every control and the tabs must sit at their design
    // rectangles mapped through the page's local(). This shows that placement is recomputed from
    // design coordinates rather than kept from the old size.
    rig.setWidth (1600);
    for (auto& list : page.views)
        for (auto& [control, design] : list)
            EXPECT_EQ (control->getBounds(), page.local (design)) << control->getName();
    EXPECT_EQ (page.viewTabs.getBounds(), page.local (page.viewTabs.bounds));
}

TEST_F (OutputPageTest, CaptionsAndLightingFollowTheParameters)
{
    OutputRig rig;
    auto& page = rig.page;
    auto& p = rig.processor();
    auto& softClip = *find<SwitchKey> (page, "softClipOn");
    auto& governor = *find<SwitchKey> (page, "governorOn");

    setParameter (p, "softClipOn", 1.0f);
    EXPECT_EQ (softClip.caption, "On: peaks round off");
    setParameter (p, "softClipOn", 0.0f);
    EXPECT_EQ (softClip.caption, "Off");

    struct Level
    {
        int level;
        const char* caption;
    };
    setParameter (p, "governorOn", 1.0f);
    for (const auto& [level, caption] :
         { Level { 0, "On: full quality" }, Level { 1, "On: Ultra eased off" }, Level { 2, "On: running at Eco" },
           Level { 3, "On: shedding voices" }, Level { -2, "On: full quality" }, Level { 7, "On: shedding voices" } })
    {
        SCOPED_TRACE (level);
        // The caption comes from the page reading the engine's level, so the level is set directly
        // and the page refreshed. Levels outside 0 to 3 clamp: −2 reads as full quality and 7 as
        // shedding voices.
        p.engine.governorLevel = level;
        page.refreshStates();
        EXPECT_EQ (governor.caption, caption);
    }
    setParameter (p, "governorOn", 0.0f);
    EXPECT_EQ (governor.caption, "Off");

    setParameter (p, "subOn", 0.0f);
    // Turning Sub off dims its level knob without an explicit refresh.
    EXPECT_FALSE (knob (page, "subLevel").sectionOn);
    setParameter (p, "subOn", 1.0f);
    page.refreshStates(); // the Sub key lives on a hidden view; the refresh timer catches it too
    EXPECT_TRUE (knob (page, "subLevel").sectionOn);

    setParameter (p, "noiseOn", 0.0f);
    page.refreshStates();
    for (const auto* id : { "noiseLevel", "noiseColor", "noiseFiltFreq" })
        EXPECT_FALSE (knob (page, id).sectionOn) << id;
    // This asserts that the output knob's section stays on even with Noise switched off.
    EXPECT_FALSE (knob (page, "outGain").sectionOn == false); // the output knob is never dimmed

    // Filter type 0 dims the frequency knob and any other type lights it; the last entry returns
    // to 0 to show that it dims again after being lit.
    for (const auto& [type, inactive] : std::initializer_list<std::pair<float, bool>> {
             { 0.0f, true }, { 1.0f, false }, { 2.0f, false }, { 3.0f, false }, { 0.0f, true } })
    {
        setParameter (p, "noiseFiltType", type);
        EXPECT_EQ (knob (page, "noiseFiltFreq").dimmed, inactive) << type;
    }
}

TEST_F (OutputPageTest, TheGovernorCaptionFollowsTheRealGovernorUnderAWorstCaseRender)
{
    OutputRig rig;
    auto& page = rig.page;
    auto& p = rig.processor();
    p.setPlayConfigDetails (0, 2, 48000.0, 512);
    p.prepareToPlay (48000.0, 512);
    // The machine is simulated: every block of the worst case takes 90 % of its real-time length.
    clockNow = 0.0;
    // Each reading advances 0.0096 s, while a 512-sample block at 48 kHz lasts about 0.01067 s.
    clockStep = 0.9 * 512.0 / 48000.0;
    p.engine.clockSeconds = steppingClock;

    setParameter (p, "governorOn", 1.0f);
    // Loads the engine as heavily as these settings allow: top quality, 64 voices, and three
    // oscillators with 16 unison voices each.
    setParameter (p, "quality", 2.0f);
    setParameter (p, "polyMax", 64.0f);
    for (const char* osc : { "osc1", "osc2", "osc3" })
    {
        setParameter (p, juce::String (osc) + "On", 1.0f);
        setParameter (p, juce::String (osc) + "UniCount", 16.0f);
    }
    page.pageShown();
    // ASSERT stops the test here, because every later caption comparison assumes this starting
    // point.
    ASSERT_EQ (find<SwitchKey> (page, "governorOn")->caption, "On: full quality");

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer chord;
    // Sixty-four notes, 36 through 99, all at the first sample. Only the first block receives
    // them.
    for (int n = 0; n < 64; ++n)
        chord.addEvent (juce::MidiMessage::noteOn (1, 36 + n, (juce::uint8) 100), 0);

    std::vector<juce::String> captions { "On: full quality" };
    int blocks = 0;
    // The run ends once the governor reaches its top level, or after 200 blocks so that a governor
    // that never escalates cannot loop forever.
    while (p.engine.governorLevel.load() < 3 && blocks < 200)
    {
        juce::MidiBuffer midi (blocks == 0 ? chord : juce::MidiBuffer());
        p.processBlock (buffer, midi);
        ++blocks;
        // About one display frame per block: 10.7 ms.
        page.tick (10.7f);
        const auto caption = find<SwitchKey> (page, "governorOn")->caption;
        // Only changes are recorded, so the list holds the distinct captions in the order the page
        // showed them.
        if (caption != captions.back())
            captions.push_back (caption);
    }
    EXPECT_EQ (p.engine.governorLevel.load(), 3);
    // The poll runs every 300 ms, so a level is seen within about 300 ms of the engine reaching it.
    for (int i = 0; i < 30; ++i)
        page.tick (10.7f);
    // If the loop ended before the page polled the final level, the caption after the extra ticks
    // is taken as the last one.
    if (captions.back() != "On: shedding voices")
        captions.push_back (find<SwitchKey> (page, "governorOn")->caption);
    EXPECT_EQ (captions.back(), "On: shedding voices");
    // At least one change from the starting caption must have been seen.
    EXPECT_TRUE (captions.size() >= 2);

    // Calm again: the governor steps down after three calm seconds per level, and the caption with it.
    clockStep = 0.0;
    juce::MidiBuffer allOff;
    allOff.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    p.processBlock (buffer, allOff);
    // The cap of 900 blocks of 512 samples at 48 kHz is 9.6 s of audio, a little more than three
    // levels at three calm seconds each.
    for (int b = 0; b < 900 && p.engine.governorLevel.load() > 0; ++b)
    {
        juce::MidiBuffer none;
        p.processBlock (buffer, none);
        page.tick (10.7f);
    }
    EXPECT_EQ (p.engine.governorLevel.load(), 0);
    for (int i = 0; i < 30; ++i)
        page.tick (10.7f);
    EXPECT_EQ (find<SwitchKey> (page, "governorOn")->caption, "On: full quality");

    // On another view the poll waits; back on the Output view the first tick polls.
    page.setView (1);
    // The level changes while view 1 is shown. Forty ticks, 428 ms, pass more than a poll
    // interval, yet the page's stored level stays 0.
    p.engine.governorLevel = 2;
    for (int i = 0; i < 40; ++i)
        page.tick (10.7f);
    EXPECT_EQ (page.governorLevel, 0);
    // The captions follow the engine as soon as the view returns, but the page's stored level only
    // updates on the next tick.
    page.setView (0); // refreshes the captions itself
    EXPECT_EQ (find<SwitchKey> (page, "governorOn")->caption, "On: running at Eco");
    page.tick (10.7f);
    EXPECT_EQ (page.governorLevel, 2);
    p.releaseResources();
}
} // namespace output_page_tests
