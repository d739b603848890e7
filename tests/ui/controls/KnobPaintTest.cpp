// The art knob's picture, probed pixel by pixel at display scales 1 and 2, with the fixture art and
// without any: the filmstrip frame, the titanium fallback, the ring light's arc and levels, the lens
// lights, the chassis under the knob, the cache's reuse and renewal, and the marks' geometry.
#include "KnobArtFixture.h"
#include "KnobTestSupport.h"

#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;

void useFixtureArt() { vesk::ui::art::Store::replaceInstance (knobArt().store()); }

const auto& srgbTable() { return vesk::ui::art::Store::getInstance()->srgbToLinear; }

int srgbOf (float linear)
{
    return vesk::ui::art::Store::getInstance()
        ->linearToSrgb[(size_t) juce::jlimit (0.0f, 4095.0f, linear * 4095.0f + 0.5f)];
}

// A pixel of a picture painted at `scale`, at a point given in the knob's own design pixels.
juce::Colour at (const juce::Image& picture, float x, float y, float scale)
{
    return picture.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
}

// The ring's middle (radius 26.5 around the groove centre, which sits at (30, 36) in the knob) at an
// angle in degrees clockwise from the top.
juce::Point<float> onRing (float degrees)
{
    const float a = juce::degreesToRadians (degrees);
    return { 30.0f + 26.5f * std::sin (a), 36.0f - 26.5f * std::cos (a) };
}

juce::Colour ringAt (const juce::Image& picture, float degrees, float scale)
{
    const auto p = onRing (degrees);
    return at (picture, p.x, p.y, scale);
}

TEST (KnobPaint, WithoutArtTheKnobIsATitaniumDiscWithoutLights)
{
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        KnobRig rig;
        auto& knob = rig.add (smallSpec ("flt1Reso"));
        setPlain (rig.processor, "flt1Reso", 1.0f);
        knob.getProperties().set ("t2ForceState", 2);
        EXPECT_EQ (knob.bounds, juce::Rectangle<int> (90, 84, 60, 80));
        EXPECT_EQ (knob.artRect, juce::Rectangle<int> (10, 16, 40, 40)); // the knob rectangle itself
        const auto picture = paintKnobAt (knob, scale);
        EXPECT_EQ (knob.cacheImage.getWidth(), (int) (40 * scale));
        EXPECT_EQ (knob.cacheImage.getHeight(), (int) (40 * scale));
        EXPECT_EQ (at (picture, 30, 36, scale), vesk::theme::titanium);
        EXPECT_EQ (at (picture, 30, 36 - 15, scale), vesk::theme::titanium);
        EXPECT_EQ (at (picture, 10.5f, 16.5f, scale), vesk::theme::satin); // outside the disc: the ground
        EXPECT_EQ (at (picture, 2, 36, scale).getAlpha(), 0);              // outside the art: nothing
    }
}

TEST (KnobPaint, TheFilmstripFrameFollowsTheValueAtTheDisplayDensity)
{
    useFixtureArt();
    for (float scale : { 1.0f, 2.0f })
    {
        for (float value : { 0.0f, 0.2f, 0.5f, 0.63f, 1.0f })
        {
            SCOPED_TRACE (juce::String (scale) + " " + juce::String (value));
            KnobRig rig;
            useFixtureArt();
            auto& knob = rig.add (smallSpec ("flt1Reso"));
            EXPECT_EQ (knob.bounds, juce::Rectangle<int> (90, 84, 60, 80));
            EXPECT_EQ (knob.artRect, juce::Rectangle<int> (0, 6, 60, 60)); // the groove's whole art
            setPlain (rig.processor, "flt1Reso", value);
            const auto picture = paintKnobAt (knob, scale);
            EXPECT_EQ (knob.cacheImage.getWidth(), (int) (60 * scale));
            EXPECT_EQ (knob.cacheImage.getHeight(), (int) (60 * scale));
            const int frame = (int) std::round (value * (fixtureFrames - 1));
            EXPECT_EQ (at (picture, 40, 26, scale), fixtureFrameColour (frame)); // a corner without lens light
            EXPECT_EQ (at (picture, 2, 10, scale), juce::Colour (0xff101010));   // the groove, outside the ring
        }
    }
}

TEST (KnobPaint, TheRingLightRunsAlongTheArcAtThePointersLevel)
{
    struct Row
    {
        const char* what;
        float value;
        int pointer; // forced pointer state, −1 for none
        bool warm, sectionOn, dimmed, offAtValue;
        float level; // the expected ring level
    };
    const Row rows[] = {
        { "idle", 1.0f, -1, false, true, false, false, 0.25f },
        { "idle and warm", 1.0f, -1, true, true, false, false, 0.7f },
        { "hover", 1.0f, 1, false, true, false, false, 0.85f },
        { "pressed", 1.0f, 2, false, true, false, false, 1.0f },
        { "section off, pressed", 1.0f, 2, false, false, false, false, 0.25f },
        { "dimmed", 1.0f, 2, false, true, true, false, 0.0f },
        { "off at its value", 1.0f, 2, false, true, false, true, 0.0f },
        { "at its minimum", 0.0f, 2, false, true, false, false, 0.0f },
    };
    const float groundGreen = srgbTable()[16];
    for (float scale : { 1.0f, 2.0f })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (row.what) + " at scale " + juce::String (scale));
            KnobRig rig;
            useFixtureArt();
            auto spec = smallSpec ("flt1Reso");
            if (row.offAtValue)
                spec.isOff = [] (float v) { return v > 0.99f; };
            auto& knob = rig.add (spec);
            setPlain (rig.processor, "flt1Reso", row.value);
            if (row.pointer >= 0)
                knob.getProperties().set ("t2ForceState", row.pointer);
            knob.setWarm (row.warm);
            knob.setSectionOn (row.sectionOn);
            knob.setDimmed (row.dimmed);
            const auto picture = paintKnobAt (knob, scale);

            for (float degrees : { -90.0f, 0.0f, 90.0f })
            {
                const auto pixel = ringAt (picture, degrees, scale);
                if (row.level == 0.0f)
                {
                    EXPECT_EQ (pixel, juce::Colour (0xff101010));
                    continue;
                }
                // The light of the arc itself, in linear light, and at most the bloom on top.
                const float lit = groundGreen + srgbTable()[0x40] * row.level;
                EXPECT_GE (pixel.getGreen(), srgbOf (lit) - 1);
                EXPECT_LE (pixel.getGreen(), srgbOf (lit + 0.45f * srgbTable()[0x40] * row.level) + 1);
                EXPECT_GT (pixel.getRed(), pixel.getGreen());
            }
        }
    }
}

TEST (KnobPaint, TheArcStartsAtTheLeftStopOrAtTheTopForABipolarKnob)
{
    useFixtureArt();
    struct Row
    {
        const char* what;
        bool bipolar;
        float value;
        std::vector<float> lit, dark; // ring angles
    };
    const Row rows[] = {
        // Angles near the diagonals lie under the knob's square frame art and are not probed.
        { "unipolar at a third", false, 1.0f / 3.0f, { -120.0f, -100.0f, -70.0f }, { 0.0f, 30.0f, 90.0f } },
        { "unipolar near its start", false, 0.002f, {}, { -120.0f, -90.0f, 0.0f, 90.0f } },
        { "bipolar at its centre", true, 0.5f, {}, { -90.0f, -20.0f, 20.0f, 90.0f } },
        { "bipolar left", true, 0.25f, { -60.0f, -30.0f, -20.0f }, { 30.0f, 90.0f, -120.0f } },
        { "bipolar right", true, 0.75f, { 20.0f, 30.0f, 60.0f }, { -30.0f, -90.0f, 120.0f } },
    };
    for (float scale : { 1.0f, 2.0f })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (row.what) + " at scale " + juce::String (scale));
            KnobRig rig;
            useFixtureArt();
            auto spec = smallSpec ("osc1Pan");
            spec.bipolar = row.bipolar;
            auto& knob = rig.add (spec);
            EXPECT_EQ (knob.grooveName(), row.bipolar ? "groove_40_bi" : "groove_40");
            setPlain (rig.processor, "osc1Pan", -1.0f + 2.0f * row.value);
            knob.getProperties().set ("t2ForceState", 2);
            const auto picture = paintKnobAt (knob, scale);
            for (float degrees : row.lit)
                EXPECT_GT (ringAt (picture, degrees, scale).getGreen(), 0x10) << degrees;
            for (float degrees : row.dark)
                EXPECT_EQ (ringAt (picture, degrees, scale), juce::Colour (0xff101010)) << degrees;
        }
    }
}

TEST (KnobPaint, LensLightsCrossFadeWithTheValueAndThePointer)
{
    struct Row
    {
        const char* what;
        float value;
        int pointer;
        bool sectionOn, dimmed;
        std::optional<float> lens; // none: no lens light at all
    };
    const Row rows[] = {
        { "macro at full value", 1.0f, 0, true, false, 0.7f },
        { "macro at half value", 0.5f, 0, true, false, 0.35f },
        { "macro at zero, hovered", 0.0f, 1, true, false, 0.25f },
        { "macro pressed", 1.0f, 2, true, false, 1.0f },
        { "dimmed: the idle lens at full strength", 1.0f, 2, true, true, 0.0f },
        { "section off: no lens lights", 1.0f, 2, false, false, std::nullopt },
    };
    for (float scale : { 1.0f, 2.0f })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (juce::String (row.what) + " at scale " + juce::String (scale));
            KnobRig rig;
            useFixtureArt();
            auto spec = smallSpec ("macro1");
            spec.size = KnobA::Size::macro;
            spec.lensGain = 0.7f;
            auto& knob = rig.add (spec);
            setPlain (rig.processor, "macro1", row.value);
            knob.getProperties().set ("t2ForceState", row.pointer);
            knob.setSectionOn (row.sectionOn);
            knob.setDimmed (row.dimmed);
            const auto picture = paintKnobAt (knob, scale);
            const auto idleLens = at (picture, 20, 26, scale).getGreen();
            const auto litLens = at (picture, 40, 46, scale).getGreen();
            if (! row.lens.has_value())
            {
                EXPECT_EQ (idleLens, 0);
                EXPECT_EQ (litLens, 0);
                continue;
            }
            EXPECT_EQ (idleLens, *row.lens < 1.0f ? srgbOf (1.0f - *row.lens) : 0);
            EXPECT_EQ (litLens, *row.lens > 0.0f ? srgbOf (*row.lens) : 0);
        }
    }
}

TEST (KnobPaint, TheCacheIsReusedUntilSomethingVisibleChanges)
{
    useFixtureArt();
    KnobRig rig;
    useFixtureArt();
    auto& knob = rig.add (smallSpec ("flt1Reso"));
    setPlain (rig.processor, "flt1Reso", 0.5f);
    // Every picture is kept alive, so a new one can never take the place of a freed one.
    std::vector<juce::Image> kept;
    const auto render = [&] (float scale)
    {
        paintKnobAt (knob, scale);
        kept.push_back (knob.cacheImage);
        return knob.cacheImage.getPixelData();
    };
    const auto first = render (1.0f);
    EXPECT_EQ (render (1.0f), first);
    EXPECT_EQ (knob.cacheKey, "2|0|10|0|1|" + knob.artRect.toString());

    // Less than a quarter degree of rotation keeps the picture; a whole degree renews it.
    setPlain (rig.processor, "flt1Reso", 0.5f + 0.1f / 270.0f);
    EXPECT_EQ (render (1.0f), first);
    setPlain (rig.processor, "flt1Reso", 0.5f + 1.0f / 270.0f);
    const auto turned = render (1.0f);
    EXPECT_NE (turned, first);

    // The pointer, warmth, the section, the display density and a new size each renew it.
    std::vector<const juce::ImagePixelData*> seen { first, turned };
    const auto expectNew = [&] (const char* what, float scale)
    {
        SCOPED_TRACE (what);
        const auto pixels = render (scale);
        EXPECT_EQ (std::find (seen.begin(), seen.end(), pixels), seen.end());
        seen.push_back (pixels);
        EXPECT_EQ (render (scale), pixels); // and is reused from then on
    };
    knob.getProperties().set ("t2ForceState", 1);
    expectNew ("hover", 1.0f);
    knob.getProperties().remove ("t2ForceState");
    knob.setWarm (true);
    expectNew ("warm", 1.0f);
    knob.setSectionOn (false);
    expectNew ("section off", 1.0f);
    expectNew ("display scale 2", 2.0f);
    EXPECT_EQ (knob.cacheImage.getWidth(), 120);

    // Under a frame of 1920 pixels the knob scales by 1.5: a new art rectangle, a new picture.
    struct Frame : juce::Component, vesk::ui::frame::chassis::ChassisSource
    {
        void paintChassisInto (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }
    } frame;
    frame.setSize (1920, 1290);
    frame.addAndMakeVisible (knob);
    knob.setBounds (135, 126, 90, 120);
    EXPECT_FLOAT_EQ (knob.scale, 1.5f);
    EXPECT_TRUE (knob.angleMap.empty());
    EXPECT_EQ (knob.artRect, juce::Rectangle<int> (0, 9, 90, 90));
    EXPECT_EQ (knob.slider->getBounds(), juce::Rectangle<int> (21, 30, 48, 48));
    EXPECT_EQ (knob.valueText->getBounds(), juce::Rectangle<int> (0, 99, 90, 21));
    expectNew ("frame scale 1.5", 2.0f);
    EXPECT_EQ (knob.cacheImage.getWidth(), 180);
    knob.setSectionOn (true);
    knob.getProperties().set ("t2ForceState", 2);
    const auto picture = paintKnobAt (knob, 1.0f);
    EXPECT_FALSE (knob.angleMap.empty());
    EXPECT_EQ (at (picture, 1, 10, 1.0f), juce::Colour (0xff101010)); // groove drawn over the chassis
    frame.removeChildComponent (&knob);
}

TEST (KnobPaint, MarksSitAroundTheDialAtTheAngleOfTheirValue)
{
    KnobRig rig;
    auto spec = smallSpec ("osc1Pan");
    spec.markRadius = 40.0f;
    spec.marks = { { -1.0, "L" }, { 0.0, "C" }, { 1.0, "R" } };
    auto& knob = rig.add (spec);
    const float cx = 120.0f, cy = 120.0f;
    for (const auto& [position, text] : { std::pair<float, juce::String> { 0.5f, "C" }, { 0.0f, "L" }, { 1.0f, "R" } })
    {
        SCOPED_TRACE (text);
        const auto box = knob.markRect1x (position, text);
        const float tw = std::ceil (vesk::ui::type::regular (11.0f).getStringWidthFloat (text)) + 4.0f;
        const float theta = juce::degreesToRadians (position * 270.0f - 135.0f);
        const auto exact = juce::Rectangle<float> (cx + std::sin (theta) * 40.0f - tw / 2.0f,
                                                   cy - std::cos (theta) * 40.0f - 7.0f, tw, 14.0f);
        EXPECT_EQ (box, exact.getSmallestIntegerContainer());
        EXPECT_TRUE (knob.bounds.contains (box)); // mark texts are never clipped by the knob
    }
    // At the top the box is centred 40 above the dial's centre, as wide as the text and 4 more.
    const auto top = knob.markRect1x (0.5f, "C");
    EXPECT_EQ (top.getHeight(), 14);
    EXPECT_EQ (top.getCentreY(), 120 - 40);
    EXPECT_NEAR (top.toFloat().getCentreX(), 120.0f, 0.5f);
    // Position 0 sits 135 degrees left of the top: below and left of the centre.
    const auto start = knob.markRect1x (0.0f, "L").toFloat().getCentre();
    EXPECT_NEAR (start.x, 120.0f - 40.0f * std::sin (juce::degreesToRadians (135.0f)), 1.0f);
    EXPECT_NEAR (start.y, 120.0f + 40.0f * std::cos (juce::degreesToRadians (45.0f)), 1.0f);
}

TEST (KnobPaint, TheValueLineAndLabelColoursFollowTheKnobsState)
{
    KnobRig rig;
    auto spec = smallSpec ("outGain");
    spec.bigValue = true;
    auto& knob = rig.add (spec);
    EXPECT_EQ (knob.valueText->valuePx, 28.0f);
    EXPECT_EQ (knob.valueText->unitPx, 13.0f);
    struct Row
    {
        const char* what;
        int pointer;
        bool dimmed, sectionOn;
        juce::Colour colour;
    };
    const Row rows[] = {
        { "idle", 0, false, true, vesk::theme::textHi },
        { "pressed big value", 2, false, true, vesk::theme::furnace },
        { "pressed, section off", 2, false, false, vesk::theme::textHi },
        { "dimmed", 2, true, true, vesk::theme::textDim },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        knob.getProperties().set ("t2ForceState", row.pointer);
        knob.setDimmed (row.dimmed);
        knob.setSectionOn (row.sectionOn);
        paintAt (knob, 1.0f);
        EXPECT_EQ (knob.valueText->valueColour, row.colour);
    }
}
} // namespace
