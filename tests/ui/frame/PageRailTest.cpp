// The page rail: station geometry and hit testing at the editor's widths, hover and selection, painting of the
// current page, and the one-line summaries its tooltips give for every page.
#include "FrameTestSupport.h"
#include "toolkit/GestureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;
using vesk::ui::frame::PageId;
using vesk::ui::frame::summaryFor;

using PageRail = FrameTest;

// The separator the summaries put between items, with a space on each side.
const juce::String dot = " " + juce::String::charToString (0xb7) + " ";

// Switches off every source, filter, drive, effect and chord glide, and zeroes the glide time, so
// each summary starts from the "Off" state.
void allOff (VeskAudioProcessor& p)
{
    for (const char* id :
         { "osc1On", "osc2On", "osc3On", "subOn", "noiseOn", "flt1On", "flt2On", "drvOn", "fxEqOn", "fxCmpOn",
           "fxSatOn", "fxChoOn", "fxPhsOn", "fxFlgOn", "fxDlyOn", "fxRevOn", "fxUtlOn", "polyGlide" })
        setParameter (p, id, 0.0f);
    setParameter (p, "glideTime", 0.0f);
}

TEST_F (PageRail, StationsAndHitsAtTheDesignSize)
{
    FrameRig rig;
    auto& rail = rig.frame.rail;
    // Stations are 140 wide with gaps between them: station 0 spans x 24..163 and y 4..43, and
    // station 7 ends at the plate's right edge, 1256.
    EXPECT_EQ (rail.stationRect (0), juce::Rectangle<int> (24, 4, 140, 40));
    EXPECT_EQ (rail.stationRect (7).getRight(), 1256);
    EXPECT_EQ (rail.stationAt ({ 24, 4 }), 0);
    EXPECT_EQ (rail.stationAt ({ 163, 43 }), 0);
    EXPECT_EQ (rail.stationAt ({ 164, 20 }), -1); // the gap
    EXPECT_EQ (rail.stationAt ({ 100, 44 }), -1); // below the band
    EXPECT_EQ (rail.stationAt ({ 180, 20 }), 1);

    std::vector<PageId> chosen;
    rail.onSelect = [&] (PageId page) { chosen.push_back (page); };
    // The left press at x 170 falls in the gap before station 1, which starts at 180, and selects
    // nothing. The right-button press at 1200 lands on station 7, so Motion is the only page
    // reported.
    rail.mouseDown (mouseEvent (rail, { 170.0f, 20.0f }, {}));
    rail.mouseDown (mouseEvent (rail, { 1200.0f, 20.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (chosen, (std::vector<PageId> { PageId::motion }));
    EXPECT_EQ (rail.current, 0); // the editor moves it, not the rail
}

TEST_F (PageRail, StationEdgesScaleWithTheWindow)
{
    FrameRig rig (1920);
    const auto r = rig.frame.rail.stationRect (1);
    // Station 1 spans design x 180..320; times 1.5 this is 270..480.
    EXPECT_EQ (r.getX(), 270);
    EXPECT_EQ (r.getRight(), 480);
    rig.setWidth (1120);
    for (int i = 0; i < 8; ++i)
        EXPECT_GE (rig.frame.rail.stationRect (i).getWidth(), 1);
}

TEST_F (PageRail, HoverFollowsThePointerStationByStation)
{
    FrameRig rig;
    auto& rail = rig.frame.rail;
    std::vector<int> seen;
    // 30 and 100 lie in station 0, 165 in the gap and 190 in station 1. Only changes of hover are
    // recorded, so staying inside one station adds nothing.
    for (float x : { 30.0f, 100.0f, 165.0f, 190.0f })
    {
        rail.mouseMove (mouseEvent (rail, { x, 20.0f }, {}));
        if (seen.empty() || seen.back() != rail.hovered)
            seen.push_back (rail.hovered);
    }
    // Inside one station nothing changes; across the gap: the station, none, the next station.
    EXPECT_EQ (seen, (std::vector<int> { 0, -1, 1 }));
    // Leaving the rail clears the hover, and with it the tooltip.
    rail.mouseExit (mouseEvent (rail, { 190.0f, 60.0f }, {}));
    EXPECT_EQ (rail.hovered, -1);
    EXPECT_EQ (rail.getTooltip(), "");
}

TEST_F (PageRail, CurrentPageWinsOverHoverAndCarriesTheAccentBar)
{
    FrameRig rig;
    auto& rail = rig.frame.rail;
    rail.current = 2;
    rail.hovered = 2;
    const auto image = paintComponent (rail);
    const auto station = rail.stationRect (2);
    // The name's ink is textHi, never textMid.
    int hi = 0, mid = 0;
    for (int y = station.getY(); y < station.getBottom(); ++y)
        for (int x = station.getX(); x < station.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Alpha above 200 keeps only solid ink, leaving out the blended edge pixels of the
            // text.
            hi += c.getAlpha() > 200 && near (c, vesk::theme::textHi, 2) ? 1 : 0;
            mid += c.getAlpha() > 200 && near (c, vesk::theme::textMid, 2) ? 1 : 0;
        }
    EXPECT_GT (hi, 10);
    EXPECT_EQ (mid, 0);
    // The accent bar: 20 × 2 under the centre.
    int accent = 0;
    // The search window is 24 wide and 24 tall, larger than the bar, so exactly 40 matches means a
    // 20 × 2 bar and nothing more in the accent colour.
    for (int y = 20; y < 44; ++y)
        for (int x = station.getCentreX() - 12; x < station.getCentreX() + 12; ++x)
            accent += near (image.getPixelAt (x, y), vesk::theme::furnace, 2) ? 1 : 0;
    EXPECT_EQ (accent, 40);
}

TEST_F (PageRail, TooltipsNameThePageItsSummaryAndKey)
{
    FrameRig rig;
    auto& p = rig.processor;
    auto& rail = rig.frame.rail;
    allOff (p);
    setParameter (p, "voiceMode", 0.0f);
    setParameter (p, "polyMax", 8.0f);
    setParameter (p, "glideTime", 0.3f);
    rail.hovered = 0;
    // A tooltip is the page name, a line break, the summary and "Key n.", where n is the station
    // index plus one.
    EXPECT_EQ (rail.getTooltip(), "Play\nHeat" + dot + "Macros. Key 1.");
    rail.hovered = 1;
    EXPECT_EQ (rail.getTooltip(), "Voice\nPoly 8" + dot + "Glide. Key 2.");
    auto routes = p.parameterTree.state.getOrCreateChildWithName ("MODROUTES", nullptr);
    routes.removeAllChildren (nullptr);
    for (int i = 0; i < 3; ++i)
        routes.appendChild (juce::ValueTree ("ROUTE", { { "slot", i }, { "src", "lfo1" }, { "dst", "flt1Cutoff" } }),
                            nullptr);
    rail.hovered = 7;
    EXPECT_EQ (rail.getTooltip(), "Motion\n3 routes. Key 8.");
}

TEST_F (PageRail, TooltipsShowNoMinusZeroAndAnEmptyTableNameAsInitSaw)
{
    FrameRig rig;
    auto& p = rig.processor;
    auto& rail = rig.frame.rail;
    allOff (p);
    const auto hoverStation = [&rail] (int index)
    {
        // Each tooltip is read through a real hover at the station's centre, not by setting the
        // hovered index directly.
        rail.mouseMove (mouseEvent (rail, rail.stationRect (index).getCentre().toFloat(), {}));
        return rail.getTooltip();
    };

    // Gains that round to zero at one decimal read "0.0 dB", whichever side of zero they lie.
    for (float db : { -0.0495f, -0.0499f, -0.049f, -0.01f })
    {
        SCOPED_TRACE (db);
        setParameter (p, "outGain", db);
        EXPECT_EQ (hoverStation (6), "Output\n0.0 dB. Key 7.");
    }

    // A table named by an empty text is the default table.
    setParameter (p, "osc1On", 1.0f);
    setParameter (p, "osc1Engine", 0.0f);
    // An empty table name reads as "Saw", the same as when the property is absent (see the Source
    // summary below).
    p.parameterTree.state.setProperty ("osc1Table", "", nullptr);
    EXPECT_EQ (hoverStation (2), "Source\nSaw. Key 3.");
}

TEST_F (PageRail, SummariesOfEveryPage)
{
    FrameRig rig;
    auto& p = rig.processor;
    auto& state = p.parameterTree.state;
    allOff (p);

    // Voice: the mode word and the glide suffix.
    setParameter (p, "voiceMode", 1.0f);
    EXPECT_EQ (summaryFor (PageId::voice, p), "Mono");
    setParameter (p, "voiceMode", 2.0f);
    setParameter (p, "polyGlide", 1.0f);
    // Mode 2 reads "Legato", and chord glide adds its own item.
    EXPECT_EQ (summaryFor (PageId::voice, p), "Legato" + dot + "Chord Glide");

    // Source: the sources that are on.
    EXPECT_EQ (summaryFor (PageId::source, p), "Off");
    setParameter (p, "osc1On", 1.0f);
    setParameter (p, "osc1Engine", 0.0f);
    // The table name appears without its "Init " part.
    state.setProperty ("osc1Table", "Init Square", nullptr);
    setParameter (p, "osc2On", 1.0f);
    setParameter (p, "osc2Engine", 2.0f);
    setParameter (p, "subOn", 1.0f);
    // Engine 2 on the second oscillator reads "Sample" and engine 1 reads "Analog"; the sub adds
    // "Sub".
    EXPECT_EQ (summaryFor (PageId::source, p), "Square" + dot + "Sample" + dot + "Sub");
    state.removeProperty ("osc1Table", nullptr);
    setParameter (p, "osc2Engine", 1.0f);
    EXPECT_EQ (summaryFor (PageId::source, p), "Saw" + dot + "Analog" + dot + "Sub");

    // Filter: model and cutoff of the first filter that is on.
    EXPECT_EQ (summaryFor (PageId::filter, p), "Off");
    setParameter (p, "flt2On", 1.0f);
    setParameter (p, "flt2Model", 1.0f);
    setParameter (p, "flt2Cutoff", 440.0f);
    // The cutoff is read back from the parameter, so the expected text matches the value the
    // summary actually sees.
    const auto cutoff = p.parameterTree.getRawParameterValue ("flt2Cutoff")->load();
    EXPECT_EQ (summaryFor (PageId::filter, p), "Ladder " + vesk::ui::frame::cutoffText (cutoff));
    setParameter (p, "flt1On", 1.0f);
    setParameter (p, "flt1Model", 0.0f);
    // With both filters on, the first filter's model wins.
    EXPECT_TRUE (summaryFor (PageId::filter, p).startsWith ("SVF "));

    // Drive: type and amount.
    EXPECT_EQ (summaryFor (PageId::drive, p), "Off");
    setParameter (p, "drvOn", 1.0f);
    setParameter (p, "drvType", 1.0f);
    setParameter (p, "drvDrive", 12.0f);
    EXPECT_EQ (summaryFor (PageId::drive, p), "Tube 12 dB");

    // Effects: in processing order.
    setParameter (p, "fxRevOn", 1.0f);
    setParameter (p, "fxEqOn", 1.0f);
    EXPECT_EQ (summaryFor (PageId::effects, p), "EQ" + dot + "Reverb");
    // Reversing the order puts Reverb, slot 7, before EQ, slot 0.
    state.setProperty ("fxOrder", "8,7,6,5,4,3,2,1,0", nullptr);
    EXPECT_EQ (summaryFor (PageId::effects, p), "Reverb" + dot + "EQ");
    // Only three tokens: the text falls back to the standard order.
    state.setProperty ("fxOrder", "8,7,6", nullptr);
    EXPECT_EQ (summaryFor (PageId::effects, p), "EQ" + dot + "Reverb");
    setParameter (p, "fxRevOn", 0.0f);
    setParameter (p, "fxEqOn", 0.0f);
    setParameter (p, "fxDlyOn", 1.0f);
    // Repeated slots are not removed: the delay is listed once per token.
    state.setProperty ("fxOrder", "6,6,6,6,6,6,6,6,6", nullptr);
    EXPECT_EQ (summaryFor (PageId::effects, p),
               juce::StringArray ({ "Delay", "Delay", "Delay", "Delay", "Delay", "Delay", "Delay", "Delay", "Delay" })
                   .joinIntoString (dot));
    setParameter (p, "fxDlyOn", 0.0f);
    EXPECT_EQ (summaryFor (PageId::effects, p), "Off");

    // Output: one decimal, a minus only where the text is not zero.
    setParameter (p, "outGain", -6.0f);
    // Negative gains use the typographic minus, not a hyphen.
    EXPECT_EQ (summaryFor (PageId::output, p), juce::String::charToString (0x2212) + "6.0 dB");

    // Motion: routes with a source and a target.
    auto routes = state.getOrCreateChildWithName ("MODROUTES", nullptr);
    routes.removeAllChildren (nullptr);
    EXPECT_EQ (summaryFor (PageId::motion, p), "No routes");
    routes.appendChild (juce::ValueTree ("ROUTE", { { "src", "lfo1" }, { "dst", "flt1Cutoff" } }), nullptr);
    // A route with an empty target is not counted.
    routes.appendChild (juce::ValueTree ("ROUTE", { { "src", "lfo2" }, { "dst", "" } }), nullptr);
    EXPECT_EQ (summaryFor (PageId::motion, p), "1 route");
    // With the MODROUTES child gone altogether, the summary is the same as with no routes.
    state.removeChild (routes, nullptr);
    EXPECT_EQ (summaryFor (PageId::motion, p), "No routes");
}

TEST_F (PageRail, CutoffAndGainTexts)
{
    // Below 1000 the text is whole hertz, so 999.5 stays "1000 Hz". From 1000 it is kilohertz with
    // at least one decimal, as in 9999 giving "10.0 kHz", while exactly 10000 reads "10 kHz" and
    // longer fractions such as 12.345 keep their digits.
    const std::pair<float, const char*> cutoffs[] = { { 999.5f, "1000 Hz" },      { 1000.0f, "1.0 kHz" },
                                                      { 9999.0f, "10.0 kHz" },    { 10000.0f, "10 kHz" },
                                                      { 12345.0f, "12.345 kHz" }, { 15848.9f, "15.8489 kHz" },
                                                      { 440.4f, "440 Hz" },       { 2500.0f, "2.5 kHz" } };
    for (const auto& [hz, text] : cutoffs)
    {
        SCOPED_TRACE (hz);
        EXPECT_EQ (vesk::ui::frame::cutoffText (hz), text);
    }
    const auto minus = juce::String::charToString (0x2212);
    // One decimal, with ties away from zero: -0.05 gives −0.1, but -0.049 and -0.0495 both give
    // 0.0 with no minus.
    const std::pair<float, juce::String> gains[] = {
        { -6.0f, minus + "6.0 dB" },  { 3.26f, "3.3 dB" },  { -0.04f, "0.0 dB" },   { -0.049f, "0.0 dB" },
        { -0.05f, minus + "0.1 dB" }, { 12.0f, "12.0 dB" }, { -0.0495f, "0.0 dB" },
    };
    for (const auto& [db, text] : gains)
    {
        SCOPED_TRACE (db);
        EXPECT_EQ (vesk::ui::frame::outputGainText (db), text);
    }
}

TEST_F (PageRail, EffectOrderTextIsReadLikeTheRackReadsIt)
{
    using vesk::ui::frame::effectOrderFromText;
    const std::array<int, 9> standard { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    EXPECT_EQ (effectOrderFromText (""), standard);
    // Any text that is not exactly nine tokens gives the standard order.
    EXPECT_EQ (effectOrderFromText ("1,2,3"), standard);
    EXPECT_EQ (effectOrderFromText ("x,1,2,3,4,5,6,7,8")[0], 0);
    EXPECT_EQ (effectOrderFromText (" 3,-1,99,2z,+4,,5,6,7")[0], 3);
    const auto odd = effectOrderFromText (" 3,-1,99,2z,+4,,5,6,7");
    // Each token is read as an integer and clamped to 0..8: "x", "-1" and the empty token give 0,
    // "99" gives 8, "2z" gives 2 and "+4" gives 4.
    EXPECT_EQ (odd, (std::array<int, 9> { 3, 0, 8, 2, 4, 0, 5, 6, 7 }));
    // The trailing comma makes a tenth, empty token, so this is the standard order.
    EXPECT_EQ (effectOrderFromText ("1,2,3,4,5,6,7,8,0,"), standard); // ten tokens
    // A number too large for an int still clamps to the top slot, 8.
    EXPECT_EQ (effectOrderFromText ("99999999999999999999,0,0,0,0,0,0,0,0")[0], 8);
}
} // namespace
