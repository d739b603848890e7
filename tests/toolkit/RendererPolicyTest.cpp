// The renderer policy as a function of the engines a peer offers and the two process variables.
#include "toolkit/RendererPolicy.h"

#include <gtest/gtest.h>

// The first string is the enable variable, read as a leading integer: "yes", "" and "0x1" count as
// 0, while " 7 please", "-1" and a huge number count as non-zero. A non-zero second variable
// forces software, but "true" reads as 0. `select` is an index into the engine list, or -1 when
// nothing there fits.
TEST (RendererPolicy, ChoosesSoftwareUnlessTheNativeEngineIsAskedFor)
{
    const juce::StringArray linuxPeer { "Software Renderer" };
    const juce::StringArray macPeer { "Software Renderer", "CoreGraphics Renderer" };
    // Direct2D is listed before CoreGraphics and is the one chosen, at index 1.
    const juce::StringArray windowsPeer { "Software Renderer", "Direct2D", "CoreGraphics Renderer" };
    // Names must match exactly: the lower-case "software renderer" is not taken, so `select` is
    // -1.
    const juce::StringArray otherPeer { "OpenGL Renderer", "software renderer" };
    const struct
    {
        const char* why;
        juce::StringArray engines;
        const char* enable;
        const char* force;
        int select;
        bool requested, selected;
    } cases[] = {
        { "neither variable", macPeer, "", "", 0, false, false },
        { "native asked", macPeer, "1", "", 1, true, true },
        { "native asked, software forced", macPeer, "1", "1", 0, false, false },
        { "Direct2D before CoreGraphics", windowsPeer, "1", "", 1, true, true },
        { "native asked, none offered", linuxPeer, "1", "", -1, true, false },
        { "a word is 0", macPeer, "yes", "", 0, false, false },
        { "empty is 0", macPeer, "", "", 0, false, false },
        { "leading integer counts", macPeer, " 7 please", "", 1, true, true },
        { "negative is non-zero", macPeer, "-1", "", 1, true, true },
        { "zero with text", macPeer, "0x1", "", 0, false, false },
        { "huge number", macPeer, "99999999999999999999999", "", 1, true, true },
        { "a word does not force", macPeer, "1", "true", 1, true, true },
        { "names compare exactly", otherPeer, "", "", -1, false, false },
        { "no engines", juce::StringArray(), "", "", -1, false, false },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.why);
        const auto choice = tessel2::chooseRenderer (item.engines, item.enable, item.force);
        EXPECT_EQ (choice.select, item.select);
        EXPECT_EQ (choice.nativeRequested, item.requested);
        EXPECT_EQ (choice.nativeSelected, item.selected);
    }
}

// The report joins the engine names with ", " and names the engine at the given index. An index
// outside the list, negative or too large, is reported as "unknown".
TEST (RendererPolicy, ReportNamesTheEngineInUse)
{
    const juce::StringArray engines { "Software Renderer", "CoreGraphics Renderer" };
    const auto choice = tessel2::chooseRenderer (engines, "1", "");
    const auto report = tessel2::rendererReport (engines, 1, choice);
    EXPECT_EQ (report.engines, "Software Renderer, CoreGraphics Renderer");
    EXPECT_EQ (report.chosen, "CoreGraphics Renderer");
    EXPECT_EQ (report.index, 1);
    EXPECT_TRUE (report.nativeRequested);
    EXPECT_TRUE (report.nativeSelected);

    // A peer that keeps its own engine is still named; an index outside the list is "unknown".
    const juce::StringArray other { "OpenGL Renderer" };
    // The choice here selects nothing, but the report still names entry 0, the engine the peer
    // kept.
    EXPECT_EQ (tessel2::rendererReport (other, 0, tessel2::chooseRenderer (other, "", "")).chosen, "OpenGL Renderer");
    EXPECT_EQ (tessel2::rendererReport (other, 3, {}).chosen, "unknown");
    EXPECT_EQ (tessel2::rendererReport (other, -1, {}).chosen, "unknown");
}

// A component with no window peer yields empty strings, index -1 and both flags false.
TEST (RendererPolicy, AComponentWithoutAWindowGetsTheEmptyReport)
{
    juce::Component component;
    const auto report = tessel2::applyRendererPolicy (component);
    EXPECT_TRUE (report.engines.isEmpty());
    EXPECT_TRUE (report.chosen.isEmpty());
    EXPECT_EQ (report.index, -1);
    EXPECT_FALSE (report.nativeRequested);
    EXPECT_FALSE (report.nativeSelected);
}
