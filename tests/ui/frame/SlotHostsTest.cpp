// The three slot hosts: the sill, the macro row and the output cheek. Their slots' default and installed
// rectangles, the static pictures of empty slots with and without art, their states, and the macro row's names
// and routes.
#include "FrameTestSupport.h"
#include "ui/frame/Objects.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;
using vesk::ui::frame::OutCheek;
using vesk::ui::frame::Sill;

using SlotHosts = FrameTest;

struct Probe : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::hotpink); }
};

TEST_F (SlotHosts, SillSlotRectanglesDefaultAndInstalled)
{
    FrameRig rig;
    auto& sill = rig.frame.sill;
    EXPECT_EQ (Sill::defaultRect (Sill::Slot::voiceMode), juce::Rectangle<int> (648, 504, 192, 47));
    EXPECT_EQ (Sill::defaultRect (Sill::Slot::chordGlide), juce::Rectangle<int> (856, 504, 144, 48));
    EXPECT_EQ (Sill::defaultRect (Sill::Slot::glideTime), juce::Rectangle<int> (1140, 504, 116, 54));
    EXPECT_EQ (sill.slotRect (Sill::Slot::cleanLegato), juce::Rectangle<int> (376, 18, 112, 28));

    auto probe = std::make_unique<Probe>();
    auto* raw = probe.get();
    sill.install (Sill::Slot::glideCurve, std::move (probe), { 1200, 540, 56, 12 });
    EXPECT_EQ (raw->getBounds(), juce::Rectangle<int> (560, 52, 56, 12));
    EXPECT_TRUE (raw->isVisible());
    // Zero-sized design bounds fall back to the default rectangle; the old control is deleted.
    juce::Component::SafePointer<juce::Component> old (raw);
    sill.install (Sill::Slot::glideCurve, std::make_unique<Probe>(), { 1200, 540, 0, 12 });
    EXPECT_EQ (old.getComponent(), nullptr);
    EXPECT_EQ (sill.control (Sill::Slot::glideCurve)->getBounds(), juce::Rectangle<int> (564, 52, 52, 12));
    rig.setWidth (1920);
    EXPECT_EQ (sill.control (Sill::Slot::glideCurve)->getBounds(),
               vesk::ui::frame::scaledWithin ({ 1204, 540, 52, 12 }, 1.5f, { 640, 488 }));
}

TEST_F (SlotHosts, SillStatesShowInItsStaticPicture)
{
    FrameRig rig;
    auto& p = rig.processor;
    auto& sill = rig.frame.sill;
    setParameter (p, "voiceMode", 1.0f); // Mono
    setParameter (p, "polyGlide", 1.0f);
    setParameter (p, "monoClean", 0.0f);
    sill.refresh();
    EXPECT_EQ (sill.mode, 1);
    EXPECT_TRUE (sill.chordGlideOn);

    const auto image = paintComponent (sill);
    savePng (image, "sill-plain-mono-chordglide");
    // Chord Glide's slit glows at 0.25 in Mono (furnace over seamDark at alpha 64).
    const auto slit = image.getPixelAt (216 + 8 + 1, 16 + 16);
    EXPECT_TRUE (near (slit, vesk::theme::seamDark.interpolatedWith (vesk::theme::furnace, 64.0f / 255.0f), 3));
    // Clean Legato is off: its slit does not glow.
    EXPECT_EQ (sill.cleanLegatoOn, false);
    EXPECT_TRUE (near (image.getPixelAt (376 + 7, 18 + 14), vesk::theme::seamDark, 2));
    // The thumb stands at Mono, the second position.
    EXPECT_TRUE (near (image.getPixelAt (8 + 32 + 64, 48), vesk::theme::titanium, 2));
    EXPECT_FALSE (near (image.getPixelAt (8 + 32, 48), vesk::theme::titanium, 2));

    setParameter (p, "voiceMode", 0.0f);
    sill.refresh();
    const auto poly = paintComponent (sill);
    const auto lit = poly.getPixelAt (216 + 8 + 1, 16 + 16);
    EXPECT_TRUE (near (lit, vesk::theme::seamDark.interpolatedWith (vesk::theme::furnace, 178.0f / 255.0f), 3));
}

TEST_F (SlotHosts, SillStatusLineFollowsModeAndChordGlide)
{
    FrameRig rig;
    auto& p = rig.processor;
    auto& sill = rig.frame.sill;
    const juce::Rectangle<int> status (216, 50, 144, 14);
    setParameter (p, "polyGlide", 0.0f);
    sill.refresh();
    const int off = inkedPixels (paintComponent (sill), status);
    setParameter (p, "polyGlide", 1.0f);
    setParameter (p, "voiceMode", 2.0f);
    sill.refresh();
    const int needsPoly = inkedPixels (paintComponent (sill), status);
    // "Needs Poly" is longer than "Off".
    EXPECT_GT (needsPoly, off + 20);
}

TEST_F (SlotHosts, SillWithEveryControlInstalledPaintsNothing)
{
    FrameRig rig;
    auto& sill = rig.frame.sill;
    for (int i = 0; i < Sill::slotCount; ++i)
        sill.install ((Sill::Slot) i, std::make_unique<juce::Component>(), {});
    EXPECT_EQ (inkedPixels (paintComponent (sill), sill.getLocalBounds()), 0);
}

TEST_F (SlotHosts, SillDrawsItsArtObjects)
{
    useFrameArt();
    FrameRig rig;
    auto& p = rig.processor;
    setParameter (p, "voiceMode", 0.0f);
    setParameter (p, "polyGlide", 1.0f);
    rig.frame.sill.refresh();
    const auto image = paintComponent (rig.frame, 2.0f);
    savePng (image.getClippedImage ({ 1280, 976, 1232, 152 }), "sill-art-x2");
    // The down key, lit at its left cap by the slit light; the rest of the key is the down piece.
    EXPECT_TRUE (near (image.getPixelAt (2 * 990, 2 * 508), fixture::keyDown));
    EXPECT_GT (image.getPixelAt (2 * 860, 2 * 520).getRed(), fixture::keyDown.getRed() + 40);
    // The glide knob over its groove, and the three-slice track with the thumb at Poly.
    EXPECT_TRUE (near (image.getPixelAt (2 * 1167, 2 * 531), fixture::knobFrame, 20));
    EXPECT_TRUE (near (image.getPixelAt (2 * 1137, 2 * 531), fixture::groove));
    EXPECT_TRUE (near (image.getPixelAt (2 * 680, 2 * 534), fixture::thumb));
    EXPECT_TRUE (near (image.getPixelAt (2 * 760, 2 * 534), fixture::slot));
}

TEST_F (SlotHosts, ObjectPatchIsReusedUntilItsKeyChanges)
{
    useFrameArt();
    FrameRig rig;
    auto& sill = rig.frame.sill;
    paintComponent (rig.frame);
    const auto first = sill.glidePatch.image;
    ASSERT_TRUE (first.isValid());
    EXPECT_TRUE (sill.glidePatch.drawn);
    paintComponent (rig.frame);
    EXPECT_TRUE (sill.glidePatch.image == first);
    paintComponent (rig.frame, 2.0f);
    EXPECT_FALSE (sill.glidePatch.image == first);
    EXPECT_FLOAT_EQ (sill.glidePatch.scale, 2.0f);

    // A knob wholly outside its owner draws nothing and asks for the plain knob.
    vesk::ui::frame::chassis::ObjectPatch patch;
    const auto image =
        paintAt (1.0f, 10, 10,
                 [&] (juce::Graphics& g)
                 {
                     EXPECT_FALSE (vesk::ui::frame::objects::knob (g, sill, patch, {}, {}, "knob_small", 0.5f,
                                                                   { 5000.0f, 5000.0f, 40.0f, 40.0f }));
                 });
    juce::ignoreUnused (image);
}

TEST_F (SlotHosts, MacroRoutesAndNames)
{
    FrameRig rig;
    auto& p = rig.processor;
    auto& row = rig.frame.macroRow;
    auto& state = p.parameterTree.state;
    state.removeChild (state.getChildWithName ("MODROUTES"), nullptr);
    EXPECT_FALSE (row.routeTo (0).isValid());
    EXPECT_EQ (row.macroName (2), "Macro 3");

    juce::ValueTree routes ("MODROUTES");
    const auto route = [&] (int slot, const char* src, const char* dst, bool mute = false)
    {
        juce::ValueTree r ("ROUTE", { { "slot", slot }, { "src", src }, { "dst", dst } });
        if (mute)
            r.setProperty ("mute", true, nullptr);
        routes.appendChild (r, nullptr);
        return r;
    };
    route (7, "macro1", "flt1Cutoff");
    const auto lowest = route (3, "macro1", "flt1Reso");
    route (3, "macro1", "osc1Level");
    route (1, "macro1", "osc2Level", true); // muted: never chosen
    route (0, "macro3", "none");
    route (5, "macro2", "notAParameter");
    route (2, "Macro4", "flt1Cutoff"); // keys are case-sensitive
    state.appendChild (routes, nullptr);

    EXPECT_EQ (row.routeTo (0), lowest);
    EXPECT_EQ (row.macroName (0), p.parameterTree.getParameter ("flt1Reso")->getName (24));
    EXPECT_EQ (row.macroName (1), "notAParameter");
    EXPECT_FALSE (row.routeTo (2).isValid());
    EXPECT_EQ (row.macroName (2), "Macro 3");
    EXPECT_EQ (row.macroName (3), "Macro 4");

    state.setProperty ("macroName2", "  ", nullptr); // blank: the route's name still
    EXPECT_EQ (row.macroName (1), "notAParameter");
    state.setProperty ("macroName2", " Width ", nullptr);
    EXPECT_EQ (row.macroName (1), "Width");
}

TEST_F (SlotHosts, MacroNameIsCutTo24Characters)
{
    FrameRig rig;
    auto& p = rig.processor;
    const juce::RangedAudioParameter* longest = nullptr;
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (longest == nullptr || ranged->getName (100).length() > longest->getName (100).length())
                longest = ranged;
    ASSERT_NE (longest, nullptr);
    juce::ValueTree routes ("MODROUTES");
    routes.appendChild (
        juce::ValueTree ("ROUTE", { { "slot", 0 }, { "src", "macro1" }, { "dst", longest->getParameterID() } }),
        nullptr);
    p.parameterTree.state.removeChild (p.parameterTree.state.getChildWithName ("MODROUTES"), nullptr);
    p.parameterTree.state.appendChild (routes, nullptr);
    EXPECT_EQ (rig.frame.macroRow.macroName (0), longest->getName (100).substring (0, 24));
}

TEST_F (SlotHosts, MacroPercentagesRoundHalfToEven)
{
    FrameRig rig;
    auto& row = rig.frame.macroRow;
    rig.processor.parameterTree.getParameter ("macro1")->setValueNotifyingHost (0.125f);
    rig.processor.parameterTree.getParameter ("macro2")->setValueNotifyingHost (0.135f);
    row.refresh();
    EXPECT_EQ (row.percents[0], 12);
    EXPECT_EQ (row.percents[1], 14);
    EXPECT_EQ (row.cellRect (3), juce::Rectangle<int> (456, 0, 152, 140));
}

TEST_F (SlotHosts, OutputReadoutDropsTheSignOfMinusZero)
{
    const auto minus = juce::String::charToString (0x2212);
    EXPECT_EQ (OutCheek::readoutText ("-0.0 dB"), "0.0 dB");
    EXPECT_EQ (OutCheek::readoutText (" -0.5 dB "), minus + "0.5 dB");
    EXPECT_EQ (OutCheek::readoutText ("-60.0 dB"), minus + "60.0 dB");
    EXPECT_EQ (OutCheek::readoutText ("-0 dB"), "0 dB");
    EXPECT_EQ (OutCheek::readoutText ("12.0 dB"), "12.0 dB");
}

TEST_F (SlotHosts, OutputMeterBarsFillAndHoldTheirPeak)
{
    FrameRig rig;
    auto& cheek = rig.frame.outCheek;
    EXPECT_EQ (OutCheek::defaultRect (OutCheek::Slot::knob), juce::Rectangle<int> (1152, 748, 72, 88));
    EXPECT_EQ (cheek.slotRect (OutCheek::Slot::meter), juce::Rectangle<int> (86, 20, 10, 88));

    cheek.levelPx = 88;
    cheek.peakPx = 88;
    auto image = paintComponent (cheek);
    for (int x : { 86, 88, 93, 95 })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (image.getPixelAt (x, 21), vesk::theme::furnace);
        EXPECT_EQ (image.getPixelAt (x, 107), vesk::theme::furnace);
        EXPECT_EQ (image.getPixelAt (x, 20), vesk::theme::textMid); // the peak tick, at the top, clipped to the bar
    }
    EXPECT_NE (image.getPixelAt (89, 60), vesk::theme::furnace); // the gap between the bars

    cheek.levelPx = 0;
    cheek.peakPx = 0;
    image = paintComponent (cheek);
    EXPECT_EQ (image.getPixelAt (87, 60), vesk::theme::seamDark);
    EXPECT_EQ (image.getPixelAt (87, 107), vesk::theme::seamDark);
}

TEST_F (SlotHosts, OutputMeterFollowsThePeakLevel)
{
    FrameRig rig;
    auto& cheek = rig.frame.outCheek;
    // A full-scale output fills the meter; dt 0 jumps.
    EXPECT_TRUE (cheek.tickMeter (0.0f, 0.0f));
    EXPECT_EQ (cheek.levelPx, 88);
    EXPECT_EQ (cheek.peakPx, 88);
    // Silence: the level falls with 300 ms, the peak holds for 1000 ms...
    for (int i = 0; i < 50; ++i)
        cheek.tickMeter (19.0f, -100.0f);
    EXPECT_LT (cheek.levelPx, 5);
    EXPECT_EQ (cheek.peakPx, 88);
    // ... then falls by 1/1500 of full scale per millisecond.
    cheek.tickMeter (50.0f, -100.0f);
    cheek.tickMeter (150.0f, -100.0f);
    EXPECT_NEAR (cheek.peak, 1.0f - 150.0f / 1500.0f - (50.0f - 50.0f) / 1500.0f, 0.02f);
    // A level of −24 dB aims at half the meter; rising takes 10 ms.
    for (int i = 0; i < 20; ++i)
        cheek.tickMeter (10.0f, -24.0f);
    EXPECT_EQ (cheek.levelPx, 44);
    EXPECT_FALSE (cheek.tickMeter (10.0f, -24.0f) && cheek.levelPx != 44);
}

TEST_F (SlotHosts, StaticKnobsDrawPlainWithoutArtAndFromArtWithIt)
{
    for (bool withArt : { false, true })
    {
        SCOPED_TRACE (withArt);
        if (withArt)
            useFrameArt();
        FrameRig rig;
        const auto image = paintComponent (rig.frame);
        const auto colour = image.getPixelAt (724, 632); // the first macro knob's centre
        const auto out = image.getPixelAt (1184, 772);   // the output knob's centre
        if (withArt)
        {
            // The fixture's frames are brown, brighter frame by frame (0 dB is frame 3 of 5).
            EXPECT_TRUE (near (colour, fixture::knobFrame, 30));
            EXPECT_GT (out.getRed(), out.getBlue() + 40);
        }
        else
        {
            EXPECT_EQ (colour, vesk::theme::titanium);
            EXPECT_EQ (out, vesk::theme::titanium);
        }
    }
}
} // namespace
