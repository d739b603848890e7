// The palettes hold their ARGB values, derived entries included, and equal values stay separate names.
#include "toolkit/Palettes.h"

#include <gtest/gtest.h>

namespace
{
// A name printed by the trace, the palette colour, and the 0xAARRGGBB value it must hold.
struct PaletteEntry
{
    const char* name;
    juce::Colour colour;
    juce::uint32 argb;
};
} // namespace

TEST (Palettes, EveryEntryHoldsItsArgbValue)
{
    using namespace tessel2;
    const PaletteEntry entries[] = {
        { "colours::background", colours::background, 0xff060709 },
        { "colours::panel", colours::panel, 0xff111317 },
        { "colours::panelRaised", colours::panelRaised, 0xff1d2229 },
        { "colours::line", colours::line, 0xff38424c },
        { "colours::text", colours::text, 0xffdde3e8 },
        { "colours::textBright", colours::textBright, 0xfff8fbff },
        { "colours::textDim", colours::textDim, 0xff8a9099 },
        { "colours::accent", colours::accent, 0xffff4a2b },
        { "colours::accentWarm", colours::accentWarm, 0xffff7d57 },
        { "colours::accentAmber", colours::accentAmber, 0xffffb06b },
        { "colours::accentDeep", colours::accentDeep, 0xffff6d52 },
        { "glass::field", glass::field, 0xff050608 },
        { "glass::glassBg", glass::glassBg, 0xff0b0d11 },
        { "glass::bar", glass::bar, 0xff14161c },
        { "glass::chip", glass::chip, 0xff1b1f26 },
        { "glass::chipHi", glass::chipHi, 0xff242933 },
        { "glass::line", glass::line, 0xff272c35 },
        { "glass::lineSoft", glass::lineSoft, 0xff1a1e25 },
        { "glass::textHi", glass::textHi, 0xfff2f5f8 },
        { "glass::textMid", glass::textMid, 0xffc4cad3 },
        { "glass::textDim", glass::textDim, 0xff79818c },
        { "glass::textFaint", glass::textFaint, 0xff4e555f },
        { "glass::textOnLight", glass::textOnLight, 0xff0b0d11 },
        { "glass::meterLo", glass::meterLo, 0xff23384f },
        { "glass::meterHi", glass::meterHi, 0xff86d4f2 },
        { "glass::meterPeak", glass::meterPeak, 0xffc6d6e4 },
        { "glass::meterTrack", glass::meterTrack, 0xff10141a },
        { "glass::waveLo", glass::waveLo, 0xff141c28 },
        { "glass::waveHi", glass::waveHi, 0xff32475f },
        { "theme::meter::rms", theme::meter::rms, 0xff45e6a5 },
        { "theme::meter::track", theme::meter::track, 0xff0b0e12 },
        { "theme::meter::tick", theme::meter::tick, 0x7338424c },
        { "theme::graph::grid", theme::graph::grid, 0x2e38424c },
        { "theme::graph::gridZero", theme::graph::gridZero, 0x5738424c },
        { "theme::graph::curve", theme::graph::curve, 0xff55d6ff },
        { "theme::graph::curveFill", theme::graph::curveFill, 0x4755d6ff },
        { "theme::graph::backdrop", theme::graph::backdrop, 0x2e000000 },
        { "theme::accentFamily::eq", theme::accentFamily::eq, 0xff55d6ff },
        { "theme::accentFamily::modulation", theme::accentFamily::modulation, 0xffb98cff },
    };
    // The comparison is on the exact ARGB word, so even an alpha off by one fails. The trace names
    // the entry.
    for (const auto& entry : entries)
    {
        SCOPED_TRACE (entry.name);
        EXPECT_EQ (entry.colour.getARGB(), entry.argb);
    }
}

TEST (Palettes, EqualValuesStayTwoNames)
{
    // Two names for one value today; each may be retuned alone later.
    EXPECT_EQ (tessel2::glass::textOnLight, tessel2::glass::glassBg);
    // Unequal addresses show these are two objects, not one name referring to the other. If
    // textOnLight were a reference to glassBg, this would fail even though the colours match.
    EXPECT_NE (&tessel2::glass::textOnLight, &tessel2::glass::glassBg);
    // curve and accentFamily::eq both hold 0xff55d6ff, as the first test also checks.
    EXPECT_EQ (tessel2::theme::graph::curve, tessel2::theme::accentFamily::eq);
    // The same address check keeps these two as separate objects, so either can change value
    // without moving the other.
    EXPECT_NE (&tessel2::theme::graph::curve, &tessel2::theme::accentFamily::eq);
}
