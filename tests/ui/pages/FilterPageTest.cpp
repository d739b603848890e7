// The Filter page: the model-dependent control sets, inactive and lit flags, captions, the balance knob by
// routing, the value texts and the tab switch that ends a drag in the glass.
#include "ui/pages/FilterPage.h"
#include "PagesTestSupport.h"
#include "toolkit/GestureTestSupport.h"

#include <set>

namespace
{
using namespace vesk::test;
using vesk::ui::obj::KnobA;
using vesk::ui::pages::FilterPage;

using FilterRig = PageRig<FilterPage>;
using FilterPageTest = FrameTest;

// The labels of the visible knobs of filter f.
std::set<juce::String> visibleKnobs (FilterPage& page, int f)
{
    // The labels go into a set, so the comparisons below ignore the order in which the knobs are
    // stored, and two visible knobs with the same label count once.
    std::set<juce::String> labels;
    for (auto& k : page.filters[(size_t) f].knobs)
        if (k->isVisible())
            labels.insert (k->spec.label);
    return labels;
}

// The texts keep the order of page.captions(), so a test that compares against a vector also
// checks that order.
std::vector<juce::String> captionTexts (FilterPage& page)
{
    std::vector<juce::String> texts;
    for (const auto& c : page.captions())
        texts.push_back (c.text);
    return texts;
}
} // namespace

TEST_F (FilterPageTest, ModelChoosesTheControlSet)
{
    FilterRig rig;
    auto& page = rig.page;
    // Twelve matches the union of the two label sets below: six standard labels plus seven
    // resonator labels, with Mix in both.
    ASSERT_EQ (page.filters[0].knobs.size(), 12u);
    EXPECT_EQ (page.animated.size(), 6u);
    const std::set<juce::String> standard { "Cutoff", "Resonance", "Drive", "Morph", "Mix", "Keytrack" };
    const std::set<juce::String> resonator { "Material", "Size", "Position", "Damping", "Mix", "Shimmer", "Modes" };

    // A row gives a value for flt1Model, whether the Drive and Morph knobs of filter 1 should be
    // dimmed, and the exact caption texts in order.
    struct Row
    {
        int model;
        bool driveInactive, morphInactive;
        std::vector<juce::String> captions;
    };
    // Only model 4 brings the resonator set. Models 0 to 3 share the standard knobs and differ in
    // which of Drive and Morph stay live and in the caption lines. Drive is live only on model 1,
    // and Morph only on models 0 and 3.
    const Row rows[] = {
        { 0, true, false, { "Routing", "Per voice, after the oscillators", "Slope", "Ladder only" } },
        { 1, false, true, { "Routing", "Per voice, after the oscillators", "Slope", "SVF, Formant", "SVF only" } },
        { 2,
          true,
          true,
          { "Routing", "Per voice, after the oscillators", "Slope", "Ladder only", "SVF, Formant", "SVF only" } },
        { 3, true, false, { "Routing", "Per voice, after the oscillators", "Slope", "Ladder only", "SVF only" } },
        { 4, true, true, { "Routing", "Rings at the note, per voice" } },
    };
    for (const auto& row : rows)
    {
        // The model number is printed with any failure, so a mismatch names its row.
        SCOPED_TRACE (row.model);
        // A host change reaches the page through its model watch.
        setParameter (rig.processor(), "flt1Model", (float) row.model);
        // Model 4 is the one case that switches filter 1 to the resonator knobs, the follows
        // control in place of slope, and the shorter caption list.
        const auto glass = row.model == 4;
        EXPECT_EQ (visibleKnobs (page, 0), glass ? resonator : standard);
        // With the first tab shown, the second filter shows no knob, whatever filter 1's model is.
        EXPECT_TRUE (visibleKnobs (page, 1).empty());
        EXPECT_EQ (page.filters[0].slope->isVisible(), ! glass);
        EXPECT_EQ (page.filters[0].follows->isVisible(), glass);
        EXPECT_TRUE (page.filters[0].on->isVisible());
        EXPECT_TRUE (page.filters[0].model->isVisible());
        // Dimmed marks a knob that stays visible but has no effect on the current model. For
        // example, Drive on model 0 is dimmed, and Morph on model 0 is not.
        EXPECT_EQ (page.knob (0, "Drive")->dimmed, row.driveInactive);
        EXPECT_EQ (page.knob (0, "Morph")->dimmed, row.morphInactive);
        // The captions are compared as an ordered vector, so an extra, missing or reordered
        // caption fails the row.
        EXPECT_EQ (captionTexts (page), row.captions);
    }
}

TEST_F (FilterPageTest, TabsShowOneFilterAndSwitchTheGlass)
{
    FilterRig rig;
    auto& page = rig.page;
    // Filter 2 is put on model 4 before the switch, so its tab comes up with the resonator knobs
    // and the follows control.
    setParameter (rig.processor(), "flt2Model", 4.0f);
    // Calling onChange directly does what a click on the second tab does.
    page.tabs.onChange (1);
    EXPECT_EQ (page.shown, 1);
    // The page counts filters from 0 while the glass counts them from 1, so tab 1 puts the glass
    // on 2.
    EXPECT_EQ (page.glass.shown, 2);
    EXPECT_TRUE (page.glass.stale);
    EXPECT_TRUE (visibleKnobs (page, 0).empty());
    EXPECT_TRUE (visibleKnobs (page, 1).count ("Material"));
    EXPECT_FALSE (page.filters[0].on->isVisible());
    EXPECT_TRUE (page.filters[1].follows->isVisible());
    // The second caption is the model-4 line from the table above, now describing filter 2.
    EXPECT_EQ (captionTexts (page)[1], "Rings at the note, per voice");
    EXPECT_EQ (page.glassContent(), &page.glass);

    // A drag in the glass ends when the tab switches back, and the glass then edits filter 1.
    page.glass.setBounds (0, 0, 528, 528);
    // Filter 2 goes back to a standard model, so the glass shows a node that a cutoff drag can
    // grab.
    setParameter (rig.processor(), "flt2Model", 0.0f);
    juce::Image image (juce::Image::ARGB, 528, 528, true);
    juce::Graphics g (image);
    page.glass.paint (g);
    // The node position is dereferenced without a check, so the test needs it to hold a value
    // after the paint into the 528 by 528 image.
    const auto node = *page.glass.nodePosition (page.glass.geometry());
    page.glass.mouseDown (mouseEvent (page.glass, node, juce::ModifierKeys::leftButtonModifier));
    ASSERT_TRUE (page.glass.dragging);
    // A 40-pixel move to the left past the node opens the cutoff host gesture, which the tab
    // switch must then close.
    page.glass.mouseDrag (
        mouseEvent (page.glass, node + juce::Point<float> (-40.0f, 0.0f), juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (page.glass.cutoffGesture.isOpen());
    // The switch has to end the drag and close the open gesture, or the host would be left inside
    // a gesture on filter 2 while the glass edits filter 1.
    page.tabs.onChange (0);
    EXPECT_FALSE (page.glass.dragging);
    EXPECT_FALSE (page.glass.cutoffGesture.isOpen());
    EXPECT_EQ (page.glass.shown, 1);
}

TEST_F (FilterPageTest, BalanceShowsForSplitOnlyAndOffClearsLights)
{
    FilterRig rig;
    auto& page = rig.page;
    // Only routing 2 shows the balance knob. The last step goes back to 0 to check that it hides
    // again, and not merely that it starts hidden.
    for (const auto& [routing, visible] : { std::pair { 0, false }, { 1, false }, { 2, true }, { 0, false } })
    {
        SCOPED_TRACE (routing);
        setParameter (rig.processor(), "fltRouting", (float) routing);
        EXPECT_EQ (page.balance->isVisible(), visible);
    }

    // After the host turns filter 1 off, refreshStates is called so the page reads the new state.
    setParameter (rig.processor(), "flt1On", 0.0f);
    page.refreshStates();
    EXPECT_EQ (visibleKnobs (page, 0).size(), 6u); // all stay visible
    // Each standard knob loses its sectionOn flag, so it is drawn unlit rather than hidden.
    for (auto* k : page.filters[0].standard)
        EXPECT_FALSE (k->sectionOn) << k->spec.label;
    EXPECT_FALSE (page.filters[0].model->lit);
    // The toggle alone relights the knobs and the model control, without a further refreshStates
    // call.
    page.filters[0].on->toggle();
    for (auto* k : page.filters[0].standard)
        EXPECT_TRUE (k->sectionOn) << k->spec.label;
    EXPECT_TRUE (page.filters[0].model->lit);
}

TEST_F (FilterPageTest, ValueTextsAndTypedValues)
{
    FilterRig rig;
    auto& page = rig.page;
    // The lambda returns the text that a knob's own formatter gives for a plain value.
    const auto text = [] (KnobA& k, float v) { return k.spec.format (v).text(); };
    const auto minus = vesk::ui::format::minusSign();
    // The sign picks the side and the magnitude becomes a percentage: -0.37 reads "Filter 1 37 %".
    EXPECT_EQ (text (*page.balance, -0.37f), "Filter 1 37 %");
    // 0.004 is 0.4 %, which rounds to 0, so it reads Centre and carries an empty unit.
    EXPECT_EQ (text (*page.balance, 0.004f), "Centre");
    EXPECT_EQ (page.balance->spec.format (0.004f).unit, "");
    EXPECT_EQ (text (*page.balance, 1.0f), "Filter 2 100 %");
    auto& material = *page.knob (0, "GlassMaterial");
    // The name follows the raw value while the percentage is rounded. 0.2499 is still named Glass,
    // although it shows as 25 %.
    EXPECT_EQ (text (material, 0.30f), "Metal 30 %");
    EXPECT_EQ (text (material, 0.75f), "Wood 75 %");
    EXPECT_EQ (text (material, 0.2499f), "Glass 25 %");
    // Drive shows one decimal: 6.25 reads 6.2, not 6.3.
    EXPECT_EQ (text (*page.knob (0, "Drive"), 6.25f), "6.2 dB");
    // Modes shows a whole number: 23.6 rounds to 24.
    EXPECT_EQ (text (*page.knob (0, "GlassModes"), 23.6f), "24");
    // A cutoff of 1000 Hz or more switches to kHz with two decimals: 1500 reads 1.50 kHz.
    EXPECT_EQ (text (*page.knob (0, "Cutoff"), 1500.0f), "1.50 kHz");

    // A row gives the parameter id, the typed text, whether the knob accepts it, and the plain
    // value expected after an accepted entry.
    struct Row
    {
        const char* id;
        const char* typed;
        bool accepted;
        float value;
    };
    // Units, percent signs and exponent forms are parsed: "2k", "440 Hz", "Metal 40%" and "4e1 %"
    // are all accepted. "10" for cutoff, "30" for drive, "2" for modes and "-40" for material are
    // refused. "-40" for balance becomes -0.4, and "off" gives 0.
    const Row rows[] = {
        { "flt1Cutoff", "2k", true, 2000.0f },       { "flt1Cutoff", "440 Hz", true, 440.0f },
        { "flt1Cutoff", "10", false, 0.0f },         { "flt1Drive", "12", true, 12.0f },
        { "flt1Drive", "30", false, 0.0f },          { "flt1GlassMaterial", "Metal 40%", true, 0.4f },
        { "flt1GlassMaterial", "60", true, 0.6f },   { "flt1GlassModes", "32", true, 32.0f },
        { "flt1GlassModes", "2", false, 0.0f },      { "flt1Reso", "50%", true, 0.5f },
        { "fltBalance", "off", true, 0.0f },         { "fltBalance", "-40", true, -0.4f },
        { "flt1GlassMaterial", "-40", false, 0.0f }, { "flt1GlassMaterial", "4e1 %", true, 0.4f },
    };
    // Routing 2 makes the balance knob visible. The resonator knobs are found in filters[0].knobs
    // even while model 0 hides them.
    setParameter (rig.processor(), "fltRouting", 2.0f);
    setParameter (rig.processor(), "flt1Model", 0.0f);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + " <- " + row.typed);
        // The balance knob is not one of the filter knobs, so it is taken directly. Every other id
        // is looked up by paramId among filter 1's knobs.
        KnobA* k = juce::String (row.id) == "fltBalance" ? page.balance.get() : nullptr;
        for (auto& candidate : page.filters[0].knobs)
            if (candidate->spec.paramId == row.id)
                k = candidate.get();
        ASSERT_NE (k, nullptr);
        auto* parameter = rig.processor().parameterTree.getParameter (row.id);
        // Each row starts from the parameter's default, so the value read as before is the same
        // baseline whatever the earlier rows left.
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        const auto before = plainOf (rig.processor(), row.id);
        EXPECT_EQ (typeInto (*k, row.typed), row.accepted);
        // A refused entry must leave the parameter exactly where it was.
        EXPECT_NEAR (plainOf (rig.processor(), row.id), row.accepted ? row.value : before, 1.0e-3f);
        // The error that a refused entry raises on the value text is cleared, so it does not carry
        // into the next row.
        k->valueText->clearError();
    }
}

TEST_F (FilterPageTest, PlacesAndPaintsAtTheNarrowestAndWidestWindow)
{
    for (const int width : { 1120, 1920 })
    {
        SCOPED_TRACE (width);
        FilterRig rig (width);
        auto& page = rig.page;
        // The design is 1280 pixels wide, so s is 0.875 at 1120 and 1.5 at 1920.
        const auto s = (float) width / 1280.0f;
        setParameter (rig.processor(), "fltRouting", 2.0f); // the balance knob shows too
        EXPECT_EQ (page.getBounds(), vesk::ui::frame::scaled ({ 640, 96, 624, 396 }, s));
        const auto inside = page.getLocalBounds();
        // Each control is paired with its design rectangle, and the loop below checks all of them
        // in the same way, hidden ones included.
        std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> placed {
            { &page.tabs, page.tabs.bounds },
            { page.routing.get(), page.routing->bounds },
            { page.balance.get(), page.balance->bounds }
        };
        for (auto& filter : page.filters)
        {
            placed.emplace_back (filter.on.get(), filter.on->bounds);
            placed.emplace_back (filter.model.get(), filter.model->bounds);
            placed.emplace_back (filter.slope.get(), filter.slope->bounds);
            placed.emplace_back (filter.follows.get(), filter.follows->bounds);
            for (auto& k : filter.knobs)
                placed.emplace_back (k.get(), k->bounds);
        }
        for (const auto& [control, design] : placed)
        {
            // A control must sit at its design rectangle mapped through page.local, lie wholly
            // inside the page, and be within one pixel of its design width times s.
            EXPECT_EQ (control->getBounds(), page.local (design)) << control->getName();
            EXPECT_TRUE (inside.contains (control->getBounds())) << control->getName();
            EXPECT_NEAR ((float) control->getWidth(), (float) design.getWidth() * s, 1.0f) << control->getName();
        }

        // Every caption of both control sets draws inside its own place at this size.
        for (const int model : { 0, 4 })
        {
            SCOPED_TRACE (model);
            setParameter (rig.processor(), "flt1Model", (float) model);
            const auto image = paintComponent (page);
            for (const auto& caption : page.captions())
            {
                SCOPED_TRACE (caption.text);
                // The caption's place is clipped to the page first, so a place that falls outside
                // it fails the non-empty assertion instead of reading pixels off the image.
                const auto area = page.local (caption.design).getIntersection (inside);
                ASSERT_FALSE (area.isEmpty());
                int lit = 0;
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                        lit += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
                // More than five pixels brighter than 0.3 inside the place counts as text drawn
                // there, and not lost to clipping or a wrong position.
                EXPECT_GT (lit, 5);
            }
        }
    }
}
