// Linear and rotary sliders of the glass look-and-feel, and the pill and chip shadows, painted at scale 1 and 2.
#include "ToolkitTestSupport.h"
#include "toolkit/GlassLookAndFeel.h"
#include "toolkit/GlassPrimitives.h"

#include <gtest/gtest.h>

using tessel2::glass::GlassLookAndFeel;

namespace
{
// Every test paints at both device scales. Probes are given logical coordinates together with the
// scale.
constexpr float sliderScales[] = { 1.0f, 2.0f };
// Angles in radians, measured clockwise from straight up as knobPoint measures them. The sweep is
// 4.8, so proportion p sits at -2.4 + 4.8 p.
constexpr float knobStart = -2.4f, knobEnd = 2.4f;

// Draws a square knob filling the whole image from (0, 0). The slider argument only supplies style
// and state.
juce::Image paintKnob (GlassLookAndFeel& look, juce::Slider& slider, int side, float proportion, float scale)
{
    return vesk::test::paintAt (scale, side, side,
                                [&] (juce::Graphics& g) {
                                    look.drawRotarySlider (g, 0, 0, side, side, proportion, knobStart, knobEnd, slider);
                                });
}

// Angle 0 is straight up and positive angles turn clockwise, since x uses sin and y subtracts cos.
// For example, side 100, radius 39.5 and angle 0 give (50, 10.5).
juce::Point<float> knobPoint (int side, float radius, float angle)
{
    const auto centre = (float) side * 0.5f;
    return { centre + radius * std::sin (angle), centre - radius * std::cos (angle) };
}

juce::Colour at (const juce::Image& image, float scale, juce::Point<float> p)
{
    return vesk::test::probe (image, scale, p.x, p.y);
}

// True when the look holds a valid cap sprite of exactly this size. Slots build up as a look
// paints, so each test uses a fresh look; otherwise sizes drawn earlier would show up.
bool hasCapSlot (const GlassLookAndFeel& look, int size)
{
    for (const auto& slot : look.capSprites().slots())
        if (slot.size == size && slot.image.isValid())
            return true;
    return false;
}
} // namespace

TEST (GlassSliders, AHorizontalSliderAtItsMinimumHasNoFillButKeepsItsThumbAndMark)
{
    GlassLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // Track: length 152 from x 4, 5 px high from y 12.5; the thumb cap is 20 px (height 30 gives min (30, 24) - 4).
    for (const auto scale : sliderScales)
    {
        SCOPED_TRACE (scale);
        // The position is in pixels, not a proportion. The two zeros fill JUCE's min and max
        // position arguments, which a single-value linear slider does not use.
        const auto paint = [&] (float position)
        {
            return vesk::test::paintAt (scale, 160, 30,
                                        [&] (juce::Graphics& g) {
                                            look.drawLinearSlider (g, 0, 0, 160, 30, position, 0.0f, 0.0f,
                                                                   juce::Slider::LinearHorizontal, slider);
                                        });
        };
        const auto atMinimum = paint (0.0f); // clamped to the track's start
        const auto halfway = paint (80.0f);
        vesk::test::savePngIfAsked (halfway, "linear-halfway-at-" + juce::String (scale), 4);
        vesk::test::savePngIfAsked (atMinimum, "linear-minimum-at-" + juce::String (scale), 4);

        // y 15 lies inside the 12.5 to 17.5 track. At the minimum no point along it is filled. At
        // 80 the fill runs from the start to the value, so x 30 and 60 are accent and x 120 is
        // not.
        for (const float x : { 30.0f, 60.0f, 100.0f, 140.0f })
            EXPECT_FALSE (vesk::test::isAccentLike (vesk::test::probe (atMinimum, scale, x, 15.0f)));
        for (const float x : { 30.0f, 60.0f })
            EXPECT_TRUE (vesk::test::isAccentLike (vesk::test::probe (halfway, scale, x, 15.0f)));
        EXPECT_FALSE (vesk::test::isAccentLike (vesk::test::probe (halfway, scale, 120.0f, 15.0f)));

        // The thumb: an opaque cap centred on the value with a bright vertical mark through its centre.
        const auto mark = vesk::test::probe (atMinimum, scale, 4.0f, 15.0f);
        const auto cap = vesk::test::probe (atMinimum, scale, 9.0f, 15.0f);
        EXPECT_EQ (cap.getAlpha(), 255);
        EXPECT_GT (mark.getBrightness(), 0.7f);
        EXPECT_LT (cap.getBrightness(), 0.3f);
        // At the halfway position the bright mark has moved with the value to x 80.
        EXPECT_GT (vesk::test::probe (halfway, scale, 80.0f, 15.0f).getBrightness(), 0.7f);
        // Confirms the 20 px cap the comment above derives from the height.
        EXPECT_TRUE (hasCapSlot (look, 20));
    }
}

TEST (GlassSliders, AVerticalSliderFillsFromTheValueDown)
{
    GlassLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    for (const auto scale : sliderScales)
    {
        SCOPED_TRACE (scale);
        const auto image = vesk::test::paintAt (
            scale, 30, 160,
            [&] (juce::Graphics& g)
            { look.drawLinearSlider (g, 0, 0, 30, 160, 60.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider); });
        vesk::test::savePngIfAsked (image, "linear-vertical-at-" + juce::String (scale), 4);
        // The value sits at y 60. Below it, at y 120, the track is filled. Above it, at y 30, it
        // is not. The mark shows at y 60.
        EXPECT_TRUE (vesk::test::isAccentLike (vesk::test::probe (image, scale, 15.0f, 120.0f)));
        EXPECT_FALSE (vesk::test::isAccentLike (vesk::test::probe (image, scale, 15.0f, 30.0f)));
        EXPECT_GT (vesk::test::probe (image, scale, 15.0f, 60.0f).getBrightness(), 0.7f);
    }
}

TEST (GlassSliders, AThinLinearSliderGetsATwelvePixelCap)
{
    GlassLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    juce::Image image (juce::Image::ARGB, 100, 14, true);
    juce::Graphics g (image);
    // Drawn straight into a scale 1 image, since only the cap sprite size is checked, not pixels.
    look.drawLinearSlider (g, 0, 0, 100, 14, 50.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    // The rule min(14, 24) - 4 would give 10, but a 14 px slider gets a 12 px cap. The check for
    // 10 makes sure no 10 px cap was also made.
    EXPECT_TRUE (hasCapSlot (look, 12));
    EXPECT_FALSE (hasCapSlot (look, 10));
}

TEST (GlassSliders, ARotaryKnobDrawsItsValueArcPointerAndDot)
{
    GlassLookAndFeel look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // 100 px: arc radius 39.5, cap radius 26.07, centre (50, 50).
    for (const auto scale : sliderScales)
    {
        SCOPED_TRACE (scale);
        const auto threeQuarters = paintKnob (look, slider, 100, 0.75f, scale);
        vesk::test::savePngIfAsked (threeQuarters, "rotary-075-at-" + juce::String (scale), 3);
        // -2.4 + 0.75 x 4.8 gives 1.2 rad. The arc is filled at angle 0, which lies between start
        // and value, and empty at 1.9, which is past the value.
        const auto valueAngle = knobStart + 0.75f * (knobEnd - knobStart);
        EXPECT_TRUE (vesk::test::isAccentLike (at (threeQuarters, scale, knobPoint (100, 39.5f, 0.0f))));
        EXPECT_FALSE (vesk::test::isAccentLike (at (threeQuarters, scale, knobPoint (100, 39.5f, 1.9f))));
        // Radius 17.5 lies inside the 26.07 cap, so the pointer is checked on the cap along the
        // value angle. The dot is checked on the arc radius.
        EXPECT_GT (at (threeQuarters, scale, knobPoint (100, 17.5f, valueAngle)).getBrightness(), 0.7f);
        const auto dot = at (threeQuarters, scale, knobPoint (100, 39.5f, valueAngle));
        EXPECT_GT (dot.getBrightness(), 0.85f);
        EXPECT_EQ (dot.getAlpha(), 255);
        // The cap radius of 26.07 gives a diameter of 52.14, and a 52 px sprite.
        EXPECT_TRUE (hasCapSlot (look, 52));
    }
}

TEST (GlassSliders, ARotaryKnobAtItsStartHasNoArcButItsPointerAndDotSitAtTheStart)
{
    GlassLookAndFeel look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    for (const auto scale : sliderScales)
    {
        SCOPED_TRACE (scale);
        // 0.004 of the 4.8 sweep is about 0.019 rad, so a near-zero proportion must also draw no
        // visible arc.
        for (const float proportion : { 0.0f, 0.004f })
        {
            SCOPED_TRACE (proportion);
            const auto image = paintKnob (look, slider, 100, proportion, scale);
            vesk::test::savePngIfAsked (image, "rotary-start-at-" + juce::String (scale), 3);
            // All three angles lie past the start angle of -2.4, so any arc drawn there would be a
            // fault.
            for (const float angle : { -1.6f, 0.0f, 1.6f })
                EXPECT_FALSE (vesk::test::isAccentLike (at (image, scale, knobPoint (100, 39.5f, angle))));
            const auto startAngle = knobStart + proportion * (knobEnd - knobStart);
            EXPECT_GT (at (image, scale, knobPoint (100, 17.5f, startAngle)).getBrightness(), 0.7f);
            EXPECT_GT (at (image, scale, knobPoint (100, 39.5f, startAngle)).getBrightness(), 0.85f);
        }
    }
}

TEST (GlassSliders, TicksAppearOnlyWhenArcAndCapAreFarEnoughApart)
{
    GlassLookAndFeel look;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // 84 px: radii 31.5 and 20.79 differ by 10.7, ticks from 23.3 to 26.5. 82 px: 30.5 and 20.13 differ by 10.4.
    const auto tickContrast = [&] (int side, float radius, float scale)
    {
        const auto image = paintKnob (look, slider, side, 0.0f, scale);
        const auto onTick = at (image, scale, knobPoint (side, radius, 0.0f));
        const auto betweenTicks = at (image, scale, knobPoint (side, radius, 0.12f));
        return (int) onTick.getAlpha() - (int) betweenTicks.getAlpha();
    };
    for (const auto scale : sliderScales)
    {
        SCOPED_TRACE (scale);
        // The proportion 0.3 image is only saved for viewing. The contrast checks paint at
        // proportion 0.
        vesk::test::savePngIfAsked (paintKnob (look, slider, 84, 0.3f, scale), "rotary-84-at-" + juce::String (scale),
                                    4);
        // At 84 px the gap is 10.7 and radius 25 lies in the 23.3 to 26.5 tick band, so ticks
        // stand out. At 82 px the gap is 10.4 and no ticks are drawn, so the limit lies between
        // those two gaps.
        EXPECT_GT (tickContrast (84, 25.0f, scale), 30);
        EXPECT_LT (std::abs (tickContrast (82, 24.3f, scale)), 8);
    }
}

TEST (GlassSliders, DisabledSlidersFadeThroughOneLayer)
{
    GlassLookAndFeel look;
    juce::Component parent;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    parent.addAndMakeVisible (slider);
    // The parent is disabled once, before the loop, and the slider inherits that state at every
    // scale.
    parent.setEnabled (false);
    for (const auto scale : sliderScales)
    {
        SCOPED_TRACE (scale);
        const auto image = paintKnob (look, slider, 100, 0.5f, scale);
        // Fading each layer on its own would stack. Two layers at 0.38 already give 1 - 0.62² ≈
        // 0.62 alpha. A probe near 97 alpha over the cap shows one opacity was applied to the
        // whole knob.
        EXPECT_NEAR (vesk::test::probe (image, scale, 50.0f, 40.0f).getAlpha(), 0.38 * 255.0, 2.0);
    }
}

TEST (GlassPrimitives, PressedPillsAndDownChipsCastNoShadow)
{
    // The rectangle's bottom edge is at y 30, so the probes at 30.5 and 31 sit just outside the
    // shape.
    const juce::Rectangle<float> r (10.0f, 10.0f, 80.0f, 20.0f);
    for (const auto scale : sliderScales)
    {
        SCOPED_TRACE (scale);
        const auto pill = [&] (bool pressed)
        {
            return vesk::test::paintAt (scale, 100, 40,
                                        [&] (juce::Graphics& g) {
                                            tessel2::glass::drawWetPill (g, r, juce::Colour (0xffe8402c),
                                                                         juce::Colour (0xffffede9), 10.0f, pressed);
                                        });
        };
        const auto chip = [&] (bool down)
        {
            return vesk::test::paintAt (
                scale, 100, 40, [&] (juce::Graphics& g) { tessel2::glass::drawGlassChip (g, r, 10.0f, false, down); });
        };
        const auto pillUp = pill (false), pillDown = pill (true);
        vesk::test::savePngIfAsked (pillUp, "pill-at-" + juce::String (scale), 4);
        vesk::test::savePngIfAsked (pillDown, "pill-pressed-at-" + juce::String (scale), 4);
        vesk::test::savePngIfAsked (chip (false), "chip-at-" + juce::String (scale), 4);
        vesk::test::savePngIfAsked (chip (true), "chip-down-at-" + juce::String (scale), 4);

        // Just below the bottom edge: shadow and glow when up, only the glow ring when pressed.
        const auto belowUp = vesk::test::probe (pillUp, scale, 50.0f, 30.5f);
        const auto belowDown = vesk::test::probe (pillDown, scale, 50.0f, 30.5f);
        // An unpressed pill must be at least 25 alpha darker below its edge than a pressed one.
        // The pressed pill still keeps more than 20, from its glow ring.
        EXPECT_GT (belowUp.getAlpha(), belowDown.getAlpha() + 25);
        EXPECT_GT (belowDown.getAlpha(), 20);
        // A chip that is down has neither of its two shadows.
        EXPECT_GT (vesk::test::probe (chip (false), scale, 50.0f, 30.5f).getAlpha(), 40);
        // An up chip shows over 40 alpha below its edge. A down chip shows exactly zero at y 31.
        EXPECT_EQ (vesk::test::probe (chip (true), scale, 50.0f, 31.0f).getAlpha(), 0);
    }
}
