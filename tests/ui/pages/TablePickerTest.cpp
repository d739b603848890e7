// The wavetable picker: stepping and wrapping over the catalogue, the menu's columns and answers, hover, the
// press gate, scale, following the state, and what a choice does to the sound.
#include "SourceTestSupport.h"
#include "sources/WavetableFactory.h"
#include "ui/controls/TestHost.h"
#include "ui/editor/Theme.h"
#include "ui/frame/Chassis.h"

namespace
{
using namespace vesk::test;
using vesk::ui::pages::SourcePage;
using Picker = SourcePage::TablePicker;
using TablePickerTest = FrameTest;

struct PickerWindow : TestHost, vesk::ui::frame::chassis::ChassisSource
{
    // Keeps the 1280 by 860 proportion of the design, so a width of 1920 gives a height of 1290,
    // and the picker's scaled bounds fit inside.
    explicit PickerWindow (int width) { setSize (width, width * 860 / 1280); }
    void paintChassisInto (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

// Builds a mouse event at x, halfway down the target, with the left button unless other modifiers
// are given. The event time and the mouse-down time are both fixed at 1000 and the click count is
// 1, so each press reads as a fresh single click.
juce::MouseEvent pickerEvent (juce::Component& target, float x, int mods = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> at (x, (float) target.getHeight() / 2.0f);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (mods),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, juce::Time (1000), at,
                             juce::Time (1000), 1, false);
}

// A picker of oscillator 1 placed in a window of the given width, as the page places it.
struct PickerRig
{
    // The picker keeps its 1280-wide design rectangle. Its bounds scale by width / 1280: at 1920,
    // s = 1.5 and the picker sits at 1524, 219, 360, 48.
    explicit PickerRig (int width = 1280)
        : window (width)
        , picker (processor, 1, { 1016, 146, 240, 32 })
    {
        window.addAndMakeVisible (picker);
        const auto s = (float) width / 1280.0f;
        picker.setBounds (juce::Rectangle<float> (1016.0f * s, 146.0f * s, 240.0f * s, 32.0f * s).toNearestInt());
        picker.refresh();
        picker.onChange = [this] { ++changes; };
        // Captures the menu and its completion instead of showing a popup. A test then plays the
        // user's choice by calling answer with an item ID, or 0 to dismiss.
        picker.menuShower = [this] (const juce::PopupMenu& menu, std::function<void (int)> done)
        {
            shownMenu = menu;
            answer = std::move (done);
        };
    }
    // Two pixels in from either end lands inside an arrow zone at any scale here. The middle lands
    // on the name, which opens the menu.
    void pressPrevious() { picker.mouseDown (pickerEvent (picker, 2.0f)); }
    void pressNext() { picker.mouseDown (pickerEvent (picker, (float) picker.getWidth() - 2.0f)); }
    void pressName() { picker.mouseDown (pickerEvent (picker, (float) picker.getWidth() / 2.0f)); }
    juce::String table() const { return processor.parameterTree.state.getProperty ("osc1Table").toString(); }

    VeskAudioProcessor processor;
    PickerWindow window;
    Picker picker;
    int changes = 0;
    juce::PopupMenu shownMenu;
    std::function<void (int)> answer;
};

// The harmonic amplitudes 1..count of a steady tone at hz (Hann-windowed DFT), in dB below the strongest.
std::vector<double> harmonicsDb (const std::vector<float>& audio, int start, int length, double hz, int count)
{
    // strongest starts at a tiny positive value, so silence gives no division by zero. The sample
    // rate is fixed at 48000 to match the harness.
    std::vector<double> levels;
    double strongest = 1.0e-12;
    for (int k = 1; k <= count; ++k)
    {
        double re = 0.0, im = 0.0;
        // Angular step per sample of harmonic k. At 110 Hz and k = 2 it is 2π·220/48000 ≈ 0.0288
        // radians.
        const auto w = 2.0 * juce::MathConstants<double>::pi * hz * k / 48000.0;
        for (int i = 0; i < length; ++i)
        {
            // Hann weight over `length` samples, so length must exceed 1. The caller must also
            // supply start + length samples: 9600 + 8192 = 17792, within the 24000 of half a
            // second.
            const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (length - 1));
            const auto x = audio[(size_t) (start + i)] * window;
            re += x * std::cos (w * i);
            im -= x * std::sin (w * i);
        }
        levels.push_back (std::hypot (re, im));
        strongest = std::max (strongest, levels.back());
    }
    for (auto& level : levels)
        level = 20.0 * std::log10 (std::max (level / strongest, 1.0e-5));
    return levels;
}

// Mean absolute difference in dB over a's entries; b must be at least as long as a.
double spectralDistance (const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs (a[i] - b[i]);
    return sum / (double) a.size();
}
} // namespace

// Covers wrapping at both ends and a name missing from the catalogue. The missing name steps as if
// it stood at index 0: next gives names[1], previous gives names[79]. Every press must fire
// onChange exactly once.
TEST_F (TablePickerTest, ArrowsStepAndWrapOverTheCatalogue)
{
    PickerRig rig;
    const auto& names = vesk::WavetableFactory::names();
    ASSERT_EQ (names.size(), 80);
    ASSERT_EQ (names[0], "Init Saw");
    EXPECT_EQ (rig.picker.shown, "Init Saw");

    struct Case
    {
        juce::String from;
        bool next;
        juce::String to;
    };
    const Case cases[] = {
        { "Init Saw", false, names[79] },    { "Init Saw", true, names[1] },  { names[79], true, "Init Saw" },
        { names[40], false, names[39] },     { names[40], true, names[41] },  { "Not A Table", true, names[1] },
        { "Not A Table", false, names[79] }, { names[1], false, "Init Saw" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.from + (c.next ? " next" : " previous")).toStdString());
        // Writes the state directly, as a preset would. The refresh then brings `shown` in line
        // before the press.
        rig.processor.parameterTree.state.setProperty ("osc1Table", c.from, nullptr);
        rig.picker.refresh();
        const auto before = rig.changes;
        c.next ? rig.pressNext() : rig.pressPrevious();
        EXPECT_EQ (rig.table(), c.to);
        EXPECT_EQ (rig.picker.shown, c.to);
        EXPECT_EQ (rig.changes, before + 1);
    }
}

// Item IDs are the index plus one, so 0 can mean dismissal. Breaks after items 19, 39 and 59 make
// four columns of twenty. A table not in the catalogue ticks item 0.
TEST_F (TablePickerTest, MenuHasFourColumnsOfTwentyWithTheCurrentTicked)
{
    PickerRig rig;
    const auto& names = vesk::WavetableFactory::names();
    for (const auto& [current, ticked] :
         { std::pair<juce::String, int> { names[33], 33 }, std::pair<juce::String, int> { "Foreign Table", 0 } })
    {
        SCOPED_TRACE (current.toStdString());
        rig.processor.parameterTree.state.setProperty ("osc1Table", current, nullptr);
        rig.picker.refresh();
        rig.pressName();
        ASSERT_TRUE (rig.answer != nullptr);
        int index = 0;
        std::vector<int> breaksAfter, tickedItems;
        for (juce::PopupMenu::MenuItemIterator it (rig.shownMenu); it.next();)
        {
            const auto& item = it.getItem();
            EXPECT_EQ (item.itemID, index + 1);
            EXPECT_EQ (item.text, names[index]);
            EXPECT_TRUE (item.isEnabled);
            if (item.isTicked)
                tickedItems.push_back (index);
            if (item.shouldBreakAfter)
                breaksAfter.push_back (index);
            ++index;
        }
        EXPECT_EQ (index, 80);
        EXPECT_EQ (breaksAfter, (std::vector<int> { 19, 39, 59 }));
        EXPECT_EQ (tickedItems, std::vector<int> { ticked });
        EXPECT_EQ (rig.table(), current); // opening the menu changes nothing
    }

    // Dismissing changes nothing; an item sets its table.
    rig.answer (0);
    EXPECT_EQ (rig.table(), "Foreign Table");
    rig.answer (12);
    EXPECT_EQ (rig.table(), names[11]);
    EXPECT_EQ (rig.picker.shown, names[11]);
}

// The picker belongs to oscillator 2, so a stray write would appear as osc2Table. The completion
// outlives the picker and must leave the state alone.
TEST_F (TablePickerTest, MenuAnsweredAfterThePickerIsGoneDoesNothing)
{
    VeskAudioProcessor processor;
    std::function<void (int)> answer;
    {
        Picker picker (processor, 2, { 1016, 146, 240, 32 });
        picker.setBounds (0, 0, 240, 32);
        picker.menuShower = [&answer] (const juce::PopupMenu&, std::function<void (int)> done) { answer = done; };
        picker.mouseDown (pickerEvent (picker, 120.0f));
    }
    ASSERT_TRUE (answer != nullptr);
    answer (5);
    EXPECT_FALSE (processor.parameterTree.state.hasProperty ("osc2Table"));
}

TEST_F (TablePickerTest, HoverZonesAndTheirWidthAtScale)
{
    // The arrow zone is 18 px at 1280 and scales to 27 at 1920 (18 × 1.5). Hover zones are 0 for
    // the left arrow, 1 for the name and 2 for the right arrow.
    for (const auto& [width, zone] : { std::pair { 1280, 18.0f }, std::pair { 1920, 27.0f } })
    {
        SCOPED_TRACE (width);
        PickerRig rig (width);
        EXPECT_FLOAT_EQ (rig.picker.edge(), zone);
        auto& p = rig.picker;
        const auto w = (float) p.getWidth();
        // Each probe sits one pixel either side of a zone boundary, plus the centre.
        for (const auto& [x, want] :
             { std::pair { zone - 1.0f, 0 }, std::pair { zone + 1.0f, 1 }, std::pair { w / 2.0f, 1 },
               std::pair { w - zone - 1.0f, 1 }, std::pair { w - zone + 1.0f, 2 } })
        {
            p.mouseMove (pickerEvent (p, x));
            EXPECT_EQ (p.hoverZone, want) << x;
        }
        // The lit arrow is drawn in the bright text colour, the others rest dim.
        const auto image = paintComponent (p);
        const auto h = p.getHeight();
        const auto e = juce::roundToInt (zone);
        EXPECT_TRUE (nearColour (brightest (image, { p.getWidth() - e, 0, e, h }), vesk::theme::textHi, 6));
        EXPECT_TRUE (nearColour (brightest (image, { 0, 0, e, h }), vesk::theme::textDim, 6));
        // A point off the component clears the hover to -1.
        p.mouseExit (pickerEvent (p, -5.0f));
        EXPECT_EQ (p.hoverZone, -1);
    }
}

TEST_F (TablePickerTest, RefusedPressesChangeNothing)
{
    PickerRig rig;
    // While the host holds, neither an arrow nor the name may act. The name press must not even
    // show a menu.
    rig.window.holdCount = 1; // the host answers that controls are not ready
    rig.pressNext();
    rig.pressName();
    EXPECT_FALSE (rig.processor.parameterTree.state.hasProperty ("osc1Table"));
    EXPECT_TRUE (rig.answer == nullptr);
    rig.window.holdCount = 0;
    // Only the left button counts.
    rig.picker.mouseDown (pickerEvent (rig.picker, 235.0f, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (rig.processor.parameterTree.state.hasProperty ("osc1Table"));
    rig.picker.setEnabled (false);
    rig.pressNext();
    EXPECT_FALSE (rig.processor.parameterTree.state.hasProperty ("osc1Table"));
}

TEST_F (TablePickerTest, PageFollowsAPresetLoadWithinOneRefresh)
{
    PageRig<SourcePage> rig;
    auto& picker = *rig.page.oscs[0].picker;
    EXPECT_EQ (picker.shown, "Init Saw");
    // A preset load writes the state directly; the editor's refresh brings the picker and the view along.
    const auto name = vesk::WavetableFactory::names()[20];
    // The state change alone does not move the picker or the view. Each follows only after its own
    // refresh call.
    rig.processor().setOscTable (1, name);
    rig.page.refreshTablePicker();
    rig.page.refreshWaveView();
    EXPECT_EQ (picker.shown, name);
    EXPECT_EQ (rig.page.wave.tableName, name);
}

TEST_F (TablePickerTest, ChoosingATableChangesTheSound)
{
    // At 48000 Hz, note 45 is 110 Hz (440 · 2^(-24/12)). The spectrum window starts at 0.2 s (9600
    // samples) and covers 24 harmonics.
    ProcessorHarness harness (48000.0, 512, false);
    cleanPatch (harness);
    Picker picker (*harness.processor, 1, { 1016, 146, 240, 32 });
    picker.setBounds (0, 0, 240, 32);
    picker.refresh();
    constexpr int note = 45;
    const auto spectrum = [&]
    {
        const auto audio = playNote (harness, note, 0.5);
        return harmonicsDb (audio, 9600, 8192, noteHz (note), 24);
    };

    const auto saw = spectrum();
    // A saw: every harmonic present, falling about as 1/k.
    EXPECT_NEAR (saw[1], -6.0, 1.5);
    EXPECT_NEAR (saw[3], -12.0, 1.5);

    std::vector<std::vector<double>> others;
    for (int step = 0; step < 6; ++step)
    {
        // Each press steps to the next table, and that table's spectrum is measured against the
        // saw's.
        picker.mouseDown (pickerEvent (picker, 235.0f));
        others.push_back (spectrum());
        SCOPED_TRACE (picker.shown.toStdString());
        // Even the saws next to the first table differ by more than a decibel on average.
        EXPECT_GT (spectralDistance (saw, others.back()), 1.0);
    }
    // Back to the first table: the first sound again.
    for (int step = 0; step < 6; ++step)
        picker.mouseDown (pickerEvent (picker, 2.0f));
    EXPECT_EQ (picker.shown, "Init Saw");
    EXPECT_LT (spectralDistance (saw, spectrum()), 0.1);
}
