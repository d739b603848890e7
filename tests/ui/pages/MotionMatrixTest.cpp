// The Motion page's matrix: the menus, the routes it writes and the engine plays (rendered and heard), Clear,
// banks, and rows that follow the state when presets, restores or other editors change it.
#include "PagesTestSupport.h"
#include "processor/ModKeys.h"
#include "support/ProcessorHarness.h"
#include "ui/pages/ModNames.h"
#include "ui/pages/MotionPage.h"

#include <cmath>

namespace
{
using namespace vesk::test;
using vesk::ui::pages::MotionPage;
using MatrixTest = FrameTest;

constexpr int lfo1 = 5, env2 = 2, macro1 = 11, modWheel = 18;
constexpr int flt1Cutoff = 36, osc1Pitch = 2, mod11Depth = 91;

// Menu results are item ids: a source's index, a target's index + 1.
int targetItem (int target) { return target + 1; }

juce::ValueTree routes (VeskAudioProcessor& p) { return p.parameterTree.state.getChildWithName ("MODROUTES"); }

const vesk::RouteTable& published (VeskAudioProcessor& p)
{
    return p.engine.routeTables[(size_t) p.engine.publishedRouteIndex.load()];
}

// A page in the matrix view on its own processor.
struct MatrixRig
{
    MatrixRig() { rig.page.setView (2); }
    MotionPage& page() { return rig.page; }
    VeskAudioProcessor& processor() { return rig.processor(); }
    PageRig<MotionPage> rig;
};

void pickBank (MotionPage& page, int b)
{
    while (page.bankTabs.getSelected() < b)
        page.bankTabs.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    while (page.bankTabs.getSelected() > b)
        page.bankTabs.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
}

std::unique_ptr<juce::XmlElement> presetWith (const char* routesXml)
{
    return juce::parseXML (juce::String ("<VESKPRESET presetName=\"Routed\">") + routesXml + "</VESKPRESET>");
}

// The brightness of each 20 ms window of a rendering: the energy of the signal's slope over its energy. A
// low-pass filter that opens and closes makes it swing.
std::vector<double> brightness (const juce::AudioBuffer<float>& audio, double sampleRate, double skipSeconds)
{
    std::vector<double> windows;
    const auto size = (int) (0.02 * sampleRate);
    const auto* x = audio.getReadPointer (0);
    for (int start = (int) (skipSeconds * sampleRate); start + size <= audio.getNumSamples(); start += size)
    {
        double slope = 0.0, energy = 1.0e-12;
        for (int i = start + 1; i < start + size; ++i)
        {
            slope += (double) (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
            energy += (double) x[i] * x[i];
        }
        windows.push_back (slope / energy);
    }
    return windows;
}

double swing (const std::vector<double>& windows)
{
    const auto [lo, hi] = std::minmax_element (windows.begin(), windows.end());
    return *hi / std::max (*lo, 1.0e-12);
}

// Holds a low note for 1.5 s through a low-pass filter at 600 Hz and says how much the brightness swings.
double renderedSwing (ProcessorHarness& harness)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 45, 0.9f), 0);
    const auto audio = harness.renderSeconds (1.5, midi);
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::noteOff (1, 45), 0);
    harness.renderSeconds (0.5, off);
    return swing (brightness (audio, harness.sampleRate, 0.2));
}
} // namespace

TEST_F (MatrixTest, TheRoutesTheMenusWriteAreTheOnesTheEngineHears)
{
    ProcessorHarness harness (48000.0, 512, false);
    auto& p = *harness.processor;
    harness.setParameter ("flt1Cutoff", 600.0f);
    harness.setParameter ("flt1Reso", 0.1f);
    harness.setParameter ("lfo1RateHz", 3.0f);
    MotionPage page (p);
    page.setView (2);

    const auto still = renderedSwing (harness);
    EXPECT_LT (still, 2.0);

    // LFO 1 on Filter 1 Cutoff, made with the row's two menus, then turned up: the spectrum moves.
    page.chooseSource (0, lfo1);
    page.chooseTarget (0, targetItem (flt1Cutoff));
    harness.setParameter ("mod1Depth", 0.6f);
    ASSERT_EQ (published (p).count, 1);
    EXPECT_EQ (published (p).routes[0].slot, 0);
    EXPECT_EQ (published (p).routes[0].source, lfo1);
    EXPECT_EQ (published (p).routes[0].target, flt1Cutoff);
    const auto moving = renderedSwing (harness);
    EXPECT_GT (moving, 4.0 * still);

    // A route the tree keeps muted is shown like any other but the engine leaves it out; picking its target
    // again writes it unmuted.
    routes (p).getChild (0).setProperty ("mute", true, nullptr);
    p.syncRoutesFromState();
    page.refreshRoutes();
    EXPECT_EQ (page.rows[0].source->text, "LFO 1");
    EXPECT_FALSE (page.rows[0].depth->dimmed);
    EXPECT_EQ (published (p).count, 0);
    EXPECT_LT (renderedSwing (harness), 2.0);
    page.chooseTarget (0, targetItem (flt1Cutoff));
    EXPECT_FALSE ((bool) routes (p).getChild (0).getProperty ("mute"));
    EXPECT_GT (renderedSwing (harness), 4.0 * still);

    // Clear takes it out of the engine: still again.
    page.rows[0].clear->onClick();
    EXPECT_EQ (published (p).count, 0);
    EXPECT_LT (renderedSwing (harness), 2.0);

    // The same route in bank 9–16, third row: slot 10, depth mod11Depth.
    pickBank (page, 1);
    EXPECT_EQ (page.rows[2].depth->spec.paramId, "mod11Depth");
    page.chooseTarget (2, targetItem (flt1Cutoff));
    page.chooseSource (2, lfo1);
    ASSERT_EQ (published (p).count, 1);
    EXPECT_EQ (published (p).routes[0].slot, 10);
    EXPECT_LT (renderedSwing (harness), 2.0); // its depth is still 0
    harness.setParameter ("mod11Depth", -0.6f);
    EXPECT_GT (renderedSwing (harness), 4.0 * still);
}

TEST_F (MatrixTest, AHalfMadeRowWaitsForItsSecondPick)
{
    MatrixRig rig;
    auto& page = rig.page();
    auto& row = page.rows[0];
    EXPECT_EQ (row.source->text, "");
    EXPECT_EQ (row.source->placeholder, "Choose a source");
    EXPECT_TRUE (row.depth->dimmed);

    page.chooseSource (0, lfo1);
    EXPECT_EQ (row.source->text, "LFO 1");
    EXPECT_EQ (row.target->text, "");
    EXPECT_EQ (row.target->placeholder, "Choose a target");
    EXPECT_TRUE (row.depth->dimmed);
    EXPECT_FALSE (row.clear->isVisible());
    EXPECT_FALSE (routes (rig.processor()).isValid());

    // It survives the editor's refresh, but not a bank switch and back.
    page.refreshRoutes();
    page.refreshStates();
    EXPECT_EQ (row.source->text, "LFO 1");
    pickBank (page, 3);
    pickBank (page, 0);
    EXPECT_EQ (page.rows[0].source->text, "");
    EXPECT_EQ (page.pickedSource[0], 0);

    // Both picks write the route: curve 0, bipolar, not muted; the row shows it and offers Clear.
    page.chooseSource (0, lfo1);
    page.chooseTarget (0, targetItem (flt1Cutoff));
    ASSERT_EQ (routes (rig.processor()).getNumChildren(), 1);
    const auto route = routes (rig.processor()).getChild (0);
    EXPECT_EQ ((int) route["slot"], 0);
    EXPECT_EQ (route["src"].toString(), "lfo1");
    EXPECT_EQ (route["dst"].toString(), "flt1Cutoff");
    EXPECT_EQ ((double) route["curve"], 0.0);
    EXPECT_TRUE ((bool) route["bipolar"]);
    EXPECT_FALSE ((bool) route["mute"]);
    EXPECT_EQ (page.rows[0].target->text, "Filter 1 Cutoff");
    EXPECT_FALSE (page.rows[0].depth->dimmed);
    EXPECT_TRUE (page.rows[0].clear->isVisible());

    // The Clear word belongs to the matrix view only.
    page.setView (0);
    EXPECT_FALSE (page.rows[0].clear->isVisible());
    page.setView (2);
    EXPECT_TRUE (page.rows[0].clear->isVisible());

    // Dismissed menus change nothing.
    page.chooseSource (0, 0);
    page.chooseTarget (0, 0);
    EXPECT_EQ (page.pickedSource[0], lfo1);
    EXPECT_EQ (page.pickedTarget[0], flt1Cutoff);
}

TEST_F (MatrixTest, ANewTargetRewritesTheRouteAsThePageWritesRoutes)
{
    MatrixRig rig;
    auto& p = rig.processor();
    auto& page = rig.page();
    p.setModRoute (1, "env2", "osc1Pitch", 0.7f, false, true);
    page.refreshRoutes();
    EXPECT_EQ (page.rows[1].source->text, "Env 2");
    EXPECT_EQ (page.rows[1].target->text, "Osc 1 Pitch");
    EXPECT_EQ (page.pickedSource[1], env2);
    EXPECT_EQ (page.pickedTarget[1], osc1Pitch);

    page.chooseTarget (1, targetItem (mod11Depth));
    const auto route = routes (p).getChild (0);
    EXPECT_EQ (route["dst"].toString(), "mod11Depth");
    EXPECT_EQ ((double) route["curve"], 0.0);
    EXPECT_TRUE ((bool) route["bipolar"]);
    EXPECT_FALSE ((bool) route["mute"]);
    EXPECT_EQ (page.rows[1].target->text, "Mod 11 Depth");
}

TEST_F (MatrixTest, ClearRemovesEveryRouteOfTheSlotAndKeepsItsDepth)
{
    MatrixRig rig;
    auto& p = rig.processor();
    auto& page = rig.page();
    pickBank (page, 5);
    EXPECT_EQ (page.rows[7].depth->spec.paramId, "mod48Depth");
    setParameter (p, "mod48Depth", 0.4f);

    // A state can hold two children with one slot.
    p.setModRoute (47, "macro1", "drift", 0.0f, true);
    juce::ValueTree twin ("ROUTE");
    twin.setProperty ("slot", 47, nullptr).setProperty ("src", "chaos", nullptr).setProperty ("dst", "drift", nullptr);
    routes (p).appendChild (twin, nullptr);
    p.setModRoute (46, "velocity", "noiseLevel", 0.0f, true);
    page.refreshRoutes();
    EXPECT_EQ (page.rows[7].source->text, "Macro 1");
    EXPECT_EQ (page.rows[6].target->text, "Noise Level");

    page.rows[7].clear->onClick();
    ASSERT_EQ (routes (p).getNumChildren(), 1);
    EXPECT_EQ ((int) routes (p).getChild (0)["slot"], 46);
    EXPECT_EQ (page.rows[7].source->text, "");
    EXPECT_EQ (page.rows[7].target->text, "");
    EXPECT_TRUE (page.rows[7].depth->dimmed);
    EXPECT_FALSE (page.rows[7].clear->isVisible());
    EXPECT_NEAR (plainOf (p, "mod48Depth"), 0.4f, 0.0001f);
    EXPECT_EQ (published (p).count, 1);

    // Clear on an empty row only resets its picks.
    page.chooseSource (5, modWheel);
    page.clearRow (5);
    EXPECT_EQ (page.pickedSource[5], 0);
    EXPECT_EQ (routes (p).getNumChildren(), 1);
}

TEST_F (MatrixTest, RowsFollowTheStateWhenItChangesUnderThem)
{
    MatrixRig rig;
    auto& p = rig.processor();
    auto& page = rig.page();

    // A preset's routes show within one refresh.
    p.applyPresetElement (*presetWith (R"(<R slot="2" src="lfo1" dst="flt1Cutoff" depth="0.5"/>
                                          <R slot="9" src="macro1" dst="osc1WtPos" depth="0.3"/>)"),
                          {});
    page.refreshRoutes();
    EXPECT_EQ (page.rows[2].source->text, "LFO 1");
    EXPECT_EQ (page.rows[2].target->text, "Filter 1 Cutoff");
    EXPECT_FALSE (page.rows[2].depth->dimmed);
    EXPECT_TRUE (page.rows[2].clear->isVisible());

    // The user's half-made row in another slot stays through the next preset; the loaded route that the next
    // preset does not have clears from its row.
    page.chooseSource (4, macro1);
    const auto hostState = [&p]
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }();
    p.applyPresetElement (*presetWith (R"(<R slot="3" src="env2" dst="osc1Pitch"/>)"), {});
    page.refreshRoutes();
    EXPECT_EQ (page.rows[2].source->text, "");
    EXPECT_EQ (page.rows[2].target->text, "");
    EXPECT_TRUE (page.rows[2].depth->dimmed);
    EXPECT_FALSE (page.rows[2].clear->isVisible());
    EXPECT_EQ (page.rows[3].source->text, "Env 2");
    EXPECT_EQ (page.rows[4].source->text, "Macro 1");

    // The host restores the earlier state.
    p.setStateInformation (hostState.getData(), (int) hostState.getSize());
    page.refreshRoutes();
    EXPECT_EQ (page.rows[2].source->text, "LFO 1");
    EXPECT_EQ (page.rows[3].source->text, "");
    pickBank (page, 1);
    EXPECT_EQ (page.rows[1].target->text, "Osc 1 Table Position");

    // The depth knob follows its parameter, whoever moves it.
    auto& depth = *page.rows[1].depth;
    EXPECT_EQ (depth.spec.paramId, "mod10Depth");
    EXPECT_NEAR (depth.slider->getValue(), 0.3, 0.001);
    setParameter (p, "mod10Depth", -0.75f);
    EXPECT_NEAR (depth.slider->getValue(), -0.75, 0.001);

    // A route whose source or target is none of the keys shows the placeholder but counts as a route.
    juce::ValueTree odd ("ROUTE");
    odd.setProperty ("slot", 12, nullptr)
        .setProperty ("src", "wobble", nullptr)
        .setProperty ("dst", "flt1Cutoff", nullptr);
    routes (p).appendChild (odd, nullptr);
    page.refreshRoutes();
    EXPECT_EQ (page.rows[4].source->text, "");
    EXPECT_EQ (page.rows[4].target->text, "Filter 1 Cutoff");
    EXPECT_FALSE (page.rows[4].depth->dimmed);
    EXPECT_TRUE (page.rows[4].clear->isVisible());
}

TEST_F (MatrixTest, MenusOfferEverySourceAndTargetByGroup)
{
    MatrixRig rig;
    auto& page = rig.page();
    page.chooseSource (3, macro1);

    auto source = page.sourceMenu (3);
    int items = 0;
    for (juce::PopupMenu::MenuItemIterator it (source); it.next();)
    {
        auto& item = it.getItem();
        ++items;
        EXPECT_EQ (item.text, vesk::ui::format::modSourceName ((vesk::ModSource) item.itemID));
        EXPECT_EQ (item.isTicked, item.itemID == macro1);
        EXPECT_TRUE (item.isEnabled);
    }
    EXPECT_EQ (items, 24);

    auto target = page.targetMenu (3);
    const std::vector<std::pair<juce::String, int>> groups {
        { "Oscillators", 36 }, { "Filters", 18 }, { "Envelopes", 16 }, { "LFOs", 4 }, { "Sub, noise, drive, more", 55 }
    };
    size_t g = 0;
    for (juce::PopupMenu::MenuItemIterator it (target); it.next(); ++g)
    {
        ASSERT_LT (g, groups.size());
        auto& group = it.getItem();
        EXPECT_EQ (group.text, groups[g].first);
        ASSERT_NE (group.subMenu, nullptr);
        EXPECT_EQ (group.subMenu->getNumItems(), groups[g].second);
    }
    EXPECT_EQ (g, groups.size());
}

TEST (ModNames, NameEveryTargetAndSource)
{
    using vesk::ui::format::modSourceName;
    using vesk::ui::format::modTargetName;
    const std::pair<int, const char*> targets[] = {
        { 0, "Osc 1 Level" },
        { 4, "Osc 1 Table Position" },
        { 11, "Osc 1 Sample Start" },
        { 21, "Osc 2 Pulse Width" },
        { 35, "Osc 3 Sample Start" },
        { 36, "Filter 1 Cutoff" },
        { 44, "Filter 1 Glass Shimmer" },
        { 45, "Filter 2 Cutoff" },
        { 68, "Env 4 Sustain" },
        { 70, "LFO 1 Rate" },
        { 73, "LFO 4 Rate" },
        { 74, "Sub Level" },
        { 78, "Drive Amount" },
        { 80, "Pitch Env Amount" },
        { 81, "Mod 1 Depth" },
        { 128, "Mod 48 Depth" },
        { 129, "None" },
        { -1, "None" },
    };
    for (const auto& [index, name] : targets)
        EXPECT_EQ (modTargetName (index), name) << index;
    EXPECT_EQ (modSourceName (vesk::ModSource::relVelocity), "Release Velocity");
    EXPECT_EQ (modSourceName (vesk::ModSource::mpePressure), "MPE Pressure");
    EXPECT_EQ (modSourceName (vesk::ModSource::gateCount), "Gate Count");
    EXPECT_EQ (modSourceName (vesk::ModSource::none), "None");
    EXPECT_EQ (modSourceName ((vesk::ModSource) 40), "None");

    // Every target has a name of its own.
    juce::StringArray names;
    for (int i = 0; i < vesk::numModTargets; ++i)
        names.addIfNotAlreadyThere (modTargetName (i));
    EXPECT_EQ (names.size(), vesk::numModTargets);
}
