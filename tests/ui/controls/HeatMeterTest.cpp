// The heat meter: ballistics, peak hold and the static estimate on synthetic levels with an injected frame
// time, the lit slits over the art housing probed at pixel scale 1 and 2, the fallback housing, the dB scale
// and the housing cache.
#include "ui/controls/HeatMeter.h"
#include "ControlKitFixture.h"
#include "ui/editor/Theme.h"

namespace
{
using vesk::ui::obj::HeatMeter;
using Mode = HeatMeter::Mode;
using namespace vesk::test;

// The fixture builds on the plain test base, not ControlTest. noArt is made with no art, so each
// test sees the plain housing unless it opens its own ScopedArt with controlArt(). One window at
// its default width serves every test that does not make a sized one.
class HeatMeterTest : public testing::Test
{
protected:
    ScopedArt noArt;
    ControlWindow window;

    // Steps the meter in equal frames until ms has passed, mimicking the frame clock with a fixed
    // frame time. The ballistics results below are exact multiples of the 10 ms frame.
    static void run (HeatMeter& meter, float ms, float frameMs = 10.0f)
    {
        // The 1e-3 slack keeps float drift in t from adding an extra frame. For example,
        // run(meter, 300) gives exactly 30 ticks of 10 ms, one fall time constant.
        for (float t = 0.0f; t < ms - 1e-3f; t += frameMs)
            meter.tick (frameMs);
    }

    // Where a level stands along the slits, in the meter's own pixels.
    static float xOf (const HeatMeter& meter, float db)
    {
        // f is the level's share of the scale, clamped to 0..1. With the floor at −24 and the top
        // at +12, as the other tests show, −6 dB gives 18 / 36 = 0.5. Anything past either end
        // sits on that end.
        const float f =
            juce::jlimit (0.0f, 1.0f, (db - meter.config.floorDb) / (meter.config.topDb - meter.config.floorDb));
        // The scale starts 11 design pixels into the housing and spans its width less 12. The
        // design offset is multiplied by windowScale so the x matches the meter's pixels at any
        // window width. region() supplies the housing's origin inside the meter.
        return (float) meter.region().getX() +
               (11.0f + ((float) meter.config.meter.getWidth() - 12.0f) * f) * meter.windowScale();
    }
    // A row through the middle of a slit of the test art, in the meter's own pixels.
    static float inRow (const HeatMeter& m) { return (float) m.region().getY() + 12.0f * m.windowScale(); }
    // Same as inRow but through the output slit, 30 design pixels down.
    static float outRow (const HeatMeter& m) { return (float) m.region().getY() + 30.0f * m.windowScale(); }
    // Halfway between the input slit at 12 and the output slit at 30, where only housing should
    // show.
    static float betweenRows (const HeatMeter& m) { return (float) m.region().getY() + 21.5f * m.windowScale(); }

    // A pixel counts as lit when its red is more than 30 above the housing's. This margin
    // separates slit light from the housing's own shading.
    static bool lit (juce::Colour c) { return c.getRed() > housingColour.getRed() + 30; }
};

TEST_F (HeatMeterTest, TheDrivePagesBoundsHoldHousingLabelsAndScale)
{
    HeatMeter meter;
    // The default bounds are in design pixels and come from the default config alone, with no
    // window placed.
    EXPECT_EQ (meter.bounds, juce::Rectangle<int> (648, 405, 517, 54));
}

TEST_F (HeatMeterTest, LiveLevelsRiseFastFallSlowlyAndHoldTheirPeak)
{
    HeatMeter meter;
    // The output target of −120 lies far below the floor, so it exercises the clamp checked
    // further down.
    meter.setTargets (Mode::live, 0.0f, -120.0f);
    EXPECT_EQ (meter.input().shownDb, -120.0f) << "live levels move only in tick";

    // tick returns true because a level moved.
    EXPECT_TRUE (meter.tick (10.0f));
    // One time constant of the rise: 63 % of the way from −120 to 0.
    EXPECT_NEAR (meter.input().shownDb, -120.0f * std::exp (-1.0f), 0.01f);
    // −120·e^−1 ≈ −44.15, the same expectation written as a plain number.
    EXPECT_NEAR (meter.input().shownDb, -44.1f, 0.1f);
    // While a level rises, its peak follows the shown level exactly.
    EXPECT_EQ (meter.input().peakDb, meter.input().shownDb);
    // −120 is first clamped to 6 below the scale's floor: −30, reached from below at the rise rate.
    EXPECT_NEAR (meter.output().shownDb, -30.0f - 90.0f * std::exp (-1.0f), 0.01f);

    // 200 ms is 20 rise time constants. The gap left, 120·e^−20, is far below the 0.01 tolerance.
    run (meter, 200.0f);
    EXPECT_NEAR (meter.input().shownDb, 0.0f, 0.01f);

    // A lower target: the level falls with a 300 ms time constant while the peak holds for 1.5 s...
    meter.setTargets (Mode::live, -12.0f, -120.0f);
    // 30 frames of 10 ms make one 300 ms fall time constant. The level covers 63 % of the 12 dB
    // drop, reaching about −7.6.
    run (meter, 300.0f);
    EXPECT_NEAR (meter.input().shownDb, -12.0f * (1.0f - std::exp (-1.0f)), 0.05f);
    // The drop to −7.6 is still within the hold, so the peak stays at 0.
    EXPECT_NEAR (meter.input().peakDb, 0.0f, 0.01f);
    run (meter, 1200.0f);
    EXPECT_NEAR (meter.input().peakDb, 0.0f, 0.01f);
    // 300 + 1200 ms after the drop, the hold counter has reached its 1.5 s length.
    EXPECT_NEAR (meter.input().holdMs, 1500.0f, 0.5f);
    // ...then sinks 12 dB a second, never below the shown level.
    run (meter, 500.0f);
    // Over 500 ms at 12 dB per second the peak sinks 6 dB, to about −6.
    EXPECT_NEAR (meter.input().peakDb, -0.012f * 500.0f, 0.15f);
    run (meter, 3000.0f);
    // 3 s more would sink the peak 36 dB, but it stops on the shown level, which has settled at
    // −12 by then.
    EXPECT_NEAR (meter.input().peakDb, meter.input().shownDb, 1e-4f);
    EXPECT_NEAR (meter.input().shownDb, -12.0f, 0.01f);

    // Far above the scale: held 6 dB beyond its top.
    meter.setTargets (Mode::live, 60.0f, 0.0f);
    run (meter, 300.0f);
    // The target of 60 is clamped to top + 6 = 18. After 30 rise time constants the shown level
    // sits on that clamp.
    EXPECT_NEAR (meter.input().shownDb, 18.0f, 0.01f);
}

TEST_F (HeatMeterTest, OffAndEstimateShowTheTargetsAtOnce)
{
    HeatMeter meter;
    meter.setTargets (Mode::live, 0.0f, 0.0f);
    run (meter, 500.0f);
    // 500 ms of live at 0 dB first set both levels and peaks to 0. Estimate then overwrites shown
    // level and peak at once and clears the hold.
    meter.setTargets (Mode::estimate, -9.0f, -3.0f);
    EXPECT_EQ (meter.getMode(), Mode::estimate);
    EXPECT_EQ (meter.input().shownDb, -9.0f);
    EXPECT_EQ (meter.input().peakDb, -9.0f);
    EXPECT_EQ (meter.input().holdMs, 0.0f);
    EXPECT_EQ (meter.output().peakDb, -3.0f);
    run (meter, 2000.0f);
    EXPECT_EQ (meter.input().shownDb, -9.0f) << "no ballistics outside live";
    EXPECT_EQ (meter.input().peakDb, -9.0f);

    meter.setTargets (Mode::off, -40.0f, -50.0f);
    EXPECT_EQ (meter.input().shownDb, -40.0f) << "off shows the levels unclamped";
    // Back in live, the levels move only in tick or finishNow.
    meter.setTargets (Mode::live, 0.0f, 0.0f);
    // finishNow puts the shown level on its 0 dB target without ticking. The peak keeps the −40
    // that off wrote, even though the level now stands above it.
    meter.finishNow();
    EXPECT_EQ (meter.input().shownDb, 0.0f);
    EXPECT_EQ (meter.input().peakDb, -40.0f) << "finishing leaves the peaks";
}

TEST_F (HeatMeterTest, TicksAskForARepaintOnlyWhenSomethingMovedOrChanged)
{
    ScopedArt art (controlArt());
    HeatMeter meter;
    window.place (meter);
    EXPECT_TRUE (meter.tick (16.7f)) << "a new meter owes its first picture";
    // Painting pays the picture the new meter owed, so the next tick has nothing left to ask for.
    snapshot (meter, 1.0f);
    EXPECT_FALSE (meter.tick (16.7f)) << "off and painted: nothing to do";

    meter.setTargets (Mode::estimate, -6.0f, -6.0f);
    EXPECT_TRUE (meter.tick (16.7f));
    snapshot (meter, 1.0f);
    EXPECT_FALSE (meter.tick (16.7f));
    meter.setTargets (Mode::estimate, -6.0f, -6.0f);
    EXPECT_FALSE (meter.tick (16.7f)) << "the same targets again change nothing";

    meter.setTargets (Mode::live, -6.0f, -6.0f);
    // The targets are the same as in estimate, so only the mode change makes this tick ask for a
    // repaint.
    EXPECT_TRUE (meter.tick (16.7f)) << "a new mode is drawn";
    snapshot (meter, 1.0f);
    meter.setTargets (Mode::live, 0.0f, -6.0f);
    // A new input target in live mode starts the ballistics, so the tick moves a level and asks
    // again.
    EXPECT_TRUE (meter.tick (16.7f));
}

TEST_F (HeatMeterTest, LiveSlitsLightUpToTheLevelWithAPeakLine)
{
    ScopedArt art (controlArt());
    // The probes go through xOf and the row helpers, which apply windowScale. One set of
    // expectations therefore covers all four pairs of pixel scale and width.
    for (const float pixelScale : { 1.0f, 2.0f })
        for (const int width : { 1280, 1920 })
        {
            SCOPED_TRACE (juce::String (pixelScale) + "x at " + juce::String (width));
            ControlWindow sized (width);
            HeatMeter meter;
            sized.place (meter);
            meter.setTargets (Mode::live, -6.0f, -6.0f);
            // 3 s at −6 settles level and peak there.
            run (meter, 3000.0f);
            meter.setTargets (Mode::live, -18.0f, -120.0f);
            // 500 ms of falling toward −18 stays within the 1.5 s hold, so the input peak still
            // reads −6. The output, aimed at −120, has sunk to the floor.
            run (meter, 500.0f);
            const auto in = meter.input();
            const auto out = meter.output();
            // 500 ms is 5/3 of the 300 ms fall constant. That gives −6 − 12·(1 − e^−1.667) ≈
            // −15.7.
            ASSERT_NEAR (in.shownDb, -6.0f - 12.0f * (1.0f - std::exp (-500.0f / 300.0f)), 0.05f);
            ASSERT_NEAR (in.peakDb, -6.0f, 0.01f);
            ASSERT_LT (out.shownDb, -23.9f) << "the output has sunk below the scale";

            auto image = snapshot (meter, pixelScale);
            const auto probe = [&] (float db, float y, float shift = 0.0f)
            { return pixelAt (image, pixelScale, xOf (meter, db) + shift, y); };
            const float peakPixel = -0.5f / pixelScale; // inside the peak line, which ends at the peak's position

            EXPECT_TRUE (lit (probe (-20.0f, inRow (meter)))) << "the bar below the level";
            EXPECT_FALSE (lit (probe (in.shownDb, inRow (meter), 2.0f))) << "nothing just past the level";
            // −10 lies between the shown level near −15.7 and the peak at −6. Neither the bar nor
            // the peak line reaches it.
            EXPECT_TRUE (near (probe (-10.0f, inRow (meter)), housingColour, 2));
            const auto peak = probe (in.peakDb, inRow (meter), peakPixel);
            EXPECT_TRUE (lit (peak)) << "the peak line";
            EXPECT_GT (peak.getRed(), probe (-20.0f, inRow (meter)).getRed()) << "brighter than the bar";

            // The output's shown level sits at the floor, so even −20 on its slit is unlit.
            EXPECT_TRUE (near (probe (-20.0f, outRow (meter)), housingColour, 2)) << "no bar below the floor";
            EXPECT_TRUE (lit (probe (out.peakDb, outRow (meter), peakPixel))) << "but its peak line";
            EXPECT_TRUE (near (probe (-20.0f, betweenRows (meter)), housingColour, 2)) << "light only in the slits";
            // The bar starts 2 image pixels before the scale does.
            const float scaleStart = (float) meter.region().getX() + 11.0f * meter.windowScale();
            // Three meter pixels before the scale is still housing, while one pixel before it is
            // already bar.
            EXPECT_TRUE (near (pixelAt (image, pixelScale, scaleStart - 3.0f, inRow (meter)), housingColour, 2));
            EXPECT_TRUE (lit (pixelAt (image, pixelScale, scaleStart - 1.0f, inRow (meter))));
            // The bar brightens towards the top of the scale.
            EXPECT_LT (probe (-22.0f, inRow (meter)).getRed(), probe (-17.0f, inRow (meter)).getRed());
            // Only one of the four combinations is saved, so a run that asks for images gets a
            // single reference picture.
            if (pixelScale == 2.0f && width == 1280)
                saveIfAsked (meter, "heatmeter_live");
        }
}

TEST_F (HeatMeterTest, EstimateShowsDimPeakLinesAndOffShowsNoLight)
{
    ScopedArt art (controlArt());
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (pixelScale);
        HeatMeter meter;
        window.place (meter);
        // After 2 s of live at +3 dB, level and peak sit at +3, giving the full-brightness
        // reference line.
        meter.setTargets (Mode::live, 3.0f, 3.0f);
        run (meter, 2000.0f);
        auto live = snapshot (meter, pixelScale);
        // Estimate takes effect inside setTargets, so the next snapshot shows it with no tick.
        meter.setTargets (Mode::estimate, 3.0f, -12.0f);
        auto estimate = snapshot (meter, pixelScale);
        // Half an image pixel left of the level's x lands inside the peak line, which ends at that
        // x.
        const float inside = -0.5f / pixelScale;

        const auto liveLine = pixelAt (live, pixelScale, xOf (meter, 3.0f) + inside, inRow (meter));
        const auto estimateLine = pixelAt (estimate, pixelScale, xOf (meter, 3.0f) + inside, inRow (meter));
        EXPECT_TRUE (lit (estimateLine));
        EXPECT_LT (estimateLine.getRed(), liveLine.getRed()) << "light 0.3 against 1.0";
        EXPECT_TRUE (lit (pixelAt (estimate, pixelScale, xOf (meter, -12.0f) + inside, outRow (meter))));
        // −6 dB is below the input's +3 yet stays dark, because estimate draws peak lines and no
        // bar.
        EXPECT_TRUE (near (pixelAt (estimate, pixelScale, xOf (meter, -6.0f), inRow (meter)), housingColour, 2))
            << "no bar";
        if (pixelScale == 2.0f)
            saveIfAsked (meter, "heatmeter_estimate");

        // Off with the same +3 targets must leave every probed position on both slits as plain
        // housing.
        meter.setTargets (Mode::off, 3.0f, 3.0f);
        auto off = snapshot (meter, pixelScale);
        for (const float db : { -20.0f, 0.0f, 3.0f })
        {
            EXPECT_TRUE (near (pixelAt (off, pixelScale, xOf (meter, db) + inside, inRow (meter)), housingColour, 2));
            EXPECT_TRUE (near (pixelAt (off, pixelScale, xOf (meter, db) + inside, outRow (meter)), housingColour, 2));
        }
        // The housing stands on the chassis: its margin shows the chassis under the meter.
        EXPECT_EQ (pixelAt (off, pixelScale, (float) meter.region().getX() + 20.0f, 1.0f), housingColour);
    }
}

TEST_F (HeatMeterTest, ALevelAtTheFloorShowsOnlyItsPeakLine)
{
    ScopedArt art (controlArt());
    HeatMeter meter;
    window.place (meter);
    meter.setTargets (Mode::live, -6.0f, -6.0f);
    // One second at −6 settles the input's level and peak at −6.
    run (meter, 1000.0f);
    // The level sinks to the floor within 1.8 s; the peak held 1.5 s has fallen only 3.6 dB.
    meter.setTargets (Mode::live, -24.0f + 0.05f, -6.0f);
    // 1800 ms is six fall time constants, leaving the level about 18·e^−6 ≈ 0.045 dB above its
    // −23.95 target. The peak holds 1.5 s and then sinks 0.3 s × 12 dB/s = 3.6 dB, to −9.6.
    run (meter, 1800.0f);
    ASSERT_LE (meter.input().shownDb, -24.0f + 0.1f);
    ASSERT_GT (meter.input().peakDb, -24.0f + 0.5f);
    auto image = snapshot (meter, 2.0f);
    // Just left of the floor's x the slit is housing: a level on the floor draws no bar.
    EXPECT_TRUE (near (pixelAt (image, 2.0f, xOf (meter, -24.0f) - 0.25f, inRow (meter)), housingColour, 2));
    // The peak line at about −9.6 is still drawn.
    EXPECT_TRUE (lit (pixelAt (image, 2.0f, xOf (meter, meter.input().peakDb) - 0.25f, inRow (meter))));
}

TEST_F (HeatMeterTest, WithoutArtAPlainHousingLabelsAndScaleAreDrawn)
{
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (pixelScale);
        HeatMeter meter;
        window.place (meter);
        meter.setTargets (Mode::estimate, 0.0f, 0.0f);
        auto image = snapshot (meter, pixelScale);
        // The housing rectangle relative to the meter, at scale 1. Without art its centre is
        // filled with calvarin.
        const auto housing = vesk::ui::obj::design::local (meter.config.meter, meter.bounds, 1.0f).toFloat();
        EXPECT_EQ (pixelAt (image, pixelScale, housing.getCentreX(), housing.getCentreY()), vesk::theme::calvarin);
        EXPECT_EQ (pixelAt (image, pixelScale, xOf (meter, 0.0f) - 0.25f, inRow (meter)), vesk::theme::calvarin)
            << "no lights without art";
        EXPECT_EQ (pixelAt (image, pixelScale, housing.getX() + 0.2f, housing.getY() + 0.2f).getAlpha(), 0)
            << "rounded corners";
        // The input label's rectangle in image pixels. More than four inked pixels show the text
        // was drawn, and its brightest pixel must be near textDim.
        const auto inLabel =
            (vesk::ui::obj::design::local (meter.config.inLabel, meter.bounds, 1.0f).toFloat() * pixelScale)
                .toNearestInt();
        EXPECT_GT (inkedPixels (image, inLabel, 64), 4);
        EXPECT_TRUE (near (brightest (image, inLabel), vesk::theme::textDim, 12));
        if (pixelScale == 2.0f)
            saveIfAsked (meter, "heatmeter_no_art");
        // The art is looked for again at every paint; the plain housing asks for no repaint of its own.
        const int builds = meter.housingBuilds();
        snapshot (meter, pixelScale);
        EXPECT_EQ (meter.housingBuilds(), builds + 1);
        // The first tick takes up anything still owed since the estimate was set. The second shows
        // the plain housing asks for nothing on its own.
        meter.tick (16.7f);
        EXPECT_FALSE (meter.tick (16.7f));
    }
}

TEST_F (HeatMeterTest, TheScaleIsEngravedWithNumbersKeptInsideItsEnds)
{
    for (const int width : windowWidths)
        for (const float pixelScale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (pixelScale) + "x at " + juce::String (width));
            ControlWindow sized (width);
            HeatMeter meter;
            sized.place (meter);
            auto image = snapshot (meter, pixelScale);
            const float s = meter.windowScale();
            // The scale row in meter pixels at the window's scale. The numbers are searched below
            // its top 2 design pixels, where the ticks are engraved.
            const auto row = vesk::ui::obj::design::local (meter.config.scaleRect, meter.bounds, s);
            const auto numbers = (row.toFloat().withTrimmedTop (2.0f * s) * pixelScale).toNearestInt();

            // Ink of the numbers in a window around a tick, in the meter's pixels.
            const auto inkAround = [&] (float x, float reach)
            {
                // The image columns covering x ± reach, with floor and ceil widening the window
                // outward to whole pixels.
                const int from = (int) std::floor ((x - reach) * pixelScale);
                const int to = (int) std::ceil ((x + reach) * pixelScale);
                juce::Range<float> ink;
                bool any = false;
                // The loops are clamped to the image, so a window near the meter's edge reads no
                // pixel outside it.
                for (int px = std::max (from, 0); px < std::min (to, image.getWidth()); ++px)
                    for (int py = numbers.getY(); py < std::min (numbers.getBottom(), image.getHeight()); ++py)
                        if (image.getPixelAt (px, py).getAlpha() >= 48)
                        {
                            const float lx = (float) px / pixelScale;
                            // Each inked pixel widens the range by its own width in meter pixels.
                            // The first one sets the range outright: a default Range starts at 0,
                            // and a union with it would drag the start to 0.
                            ink = any ? ink.getUnionWith (juce::Range<float> (lx, lx + 1.0f / pixelScale))
                                      : juce::Range<float> (lx, lx + 1.0f / pixelScale);
                            any = true;
                        }
                return ink;
            };
            // 30 design pixels is enough to take in the whole end label on either side.
            const float reach = 30.0f * s;
            const auto left = inkAround (xOf (meter, -24.0f), reach);
            // The leftmost label starts at its tick instead of being centred, so it stays inside
            // the scale's left end. The allowed span is from 1 pixel before to 3 design pixels
            // after the tick.
            EXPECT_GE (left.getStart(), xOf (meter, -24.0f) - 1.0f) << "\u22122"
                                                                       "4 starts at its tick";
            EXPECT_LE (left.getStart(), xOf (meter, -24.0f) + 3.0f * s);
            const auto right = inkAround (xOf (meter, 12.0f), reach);
            // The rightmost label is mirrored: it ends at its tick, within 3 design pixels.
            EXPECT_LE (right.getEnd(), xOf (meter, 12.0f) + 1.0f) << "+12 ends at its tick";
            EXPECT_GE (right.getEnd(), xOf (meter, 12.0f) - 3.0f * s);
            // A reach of 8 design pixels keeps neighbouring labels out, so the ink found is the
            // "0" alone.
            const auto zero = inkAround (xOf (meter, 0.0f), 8.0f * s);
            EXPECT_NEAR (zero.getStart() + zero.getLength() * 0.5f, xOf (meter, 0.0f), 1.5f * s) << "0 is centred";

            // The engraved tick, snapped to the pixel grid, and its highlight beside it.
            const float x = std::round (xOf (meter, -6.0f) * pixelScale) / pixelScale;
            // Half a design pixel into the row lies on the engraved tick.
            const float tickY = (float) row.getY() + 0.5f * s;
            EXPECT_EQ (pixelAt (image, pixelScale, x + 0.01f, tickY), vesk::theme::seamDark);
            // The tick is at least one meter pixel wide, even when the window scale is below 1.
            const float tickWidth = std::max (s, 1.0f);
            if (tickWidth * pixelScale == std::round (tickWidth * pixelScale)) // the highlight fills a whole pixel
            {
                // The highlight pixel just right of the tick has this partial alpha over a
                // transparent background.
                EXPECT_EQ (pixelAt (image, pixelScale, x + tickWidth + 0.01f, tickY).getAlpha(), 0x8C);
            }
            if (width == 1920 && pixelScale == 2.0f)
                saveIfAsked (meter, "heatmeter_no_art_1920");
        }
}

TEST_F (HeatMeterTest, TheHousingIsBuiltOncePerRegionAndPixelScale)
{
    ScopedArt art (controlArt());
    HeatMeter meter;
    window.place (meter);
    meter.setTargets (Mode::live, -3.0f, -3.0f);
    snapshot (meter, 1.0f);
    run (meter, 100.0f);
    snapshot (meter, 1.0f);
    // Running 100 ms of live ballistics moves the lights, but only the first paint built the
    // housing.
    EXPECT_EQ (meter.housingBuilds(), 1) << "moving lights reuse the housing";
    snapshot (meter, 2.0f);
    // A new pixel scale builds once; painting again at that scale reuses the result.
    EXPECT_EQ (meter.housingBuilds(), 2);
    snapshot (meter, 2.0f);
    EXPECT_EQ (meter.housingBuilds(), 2);
    // 1920 is 1.5 times the 1280 design width. Resizing the window and scaling the bounds to match
    // gives a new region, so the housing is built a third time.
    window.setSize (1920, 1290);
    meter.setBounds (vesk::ui::obj::design::scaled (meter.bounds, 1.5f));
    snapshot (meter, 2.0f);
    EXPECT_EQ (meter.housingBuilds(), 3);
}
} // namespace
