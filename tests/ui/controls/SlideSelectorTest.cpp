// The slide selector on the sill's voice mode and glide curve: presses, drags at every window width, wheel
// and trackpad quantising, keys, hover, the gliding position on an injected frame time, and painting.
#include "ui/controls/SlideSelector.h"
#include "ControlKitFixture.h"
#include "ui/editor/Theme.h"

namespace
{
using vesk::ui::obj::SlideSelector;
using namespace vesk::test;

// Words above the light, as on the sill.
SlideSelector::Spec voiceMode()
{
    // Fields run parameter id, name, the words, the strip rectangle and the label-band rectangle,
    // all in design pixels; the label band sits 22 above the strip, so the words are drawn above
    // it.
    return { "voiceMode", "Voice mode", { "Poly", "Mono", "Legato" }, { 648, 526, 192, 16 }, { 648, 504, 192, 14 } };
}

// Words on the strip itself.
SlideSelector::Spec glideCurve()
{
    // The label band equals the strip, so the words are drawn on the strip itself.
    return { "glideCurve", "Glide curve", { "Lin", "Exp" }, { 1204, 540, 52, 12 }, { 1204, 540, 52, 12 } };
}

// A fixture over a ControlTest with a default-width window; tests that need other widths build
// their own ControlWindow.
class SlideSelectorTest : public ControlTest
{
protected:
    ControlWindow window;

    // Turns a design point into coordinates local to the selector: scale by the selector's window
    // scale, then subtract its position in the window.
    static juce::Point<float> localOf (const SlideSelector& selector, float x, float y)
    {
        const float s = selector.windowScale();
        return juce::Point<float> (x * s, y * s) - selector.getPosition().toFloat();
    }
    // Reads the voiceMode parameter's plain value and rounds it to the word index.
    int modeNow() { return juce::roundToInt (plainOf (processor, "voiceMode")); }
};

TEST_F (SlideSelectorTest, BoundsHoldTheStripItsMarginAndTheLabelBand)
{
    SlideSelector mode (tree, voiceMode());
    SlideSelector curve (tree, glideCurve());
    // Bounds are the strip grown by 5 sideways and 9 up and down, joined with the label band: for
    // voiceMode 648 − 5 = 643, width 192 + 10 = 202, top the band's 504, bottom 542 + 9 = 551,
    // height 47; for glideCurve 540 − 9 = 531 and 552 + 9 = 561 give height 30.
    EXPECT_EQ (mode.bounds, juce::Rectangle<int> (643, 504, 202, 47));
    EXPECT_EQ (curve.bounds, juce::Rectangle<int> (1199, 531, 62, 30));
}

TEST_F (SlideSelectorTest, PressingAnotherWordSelectsItAtOnce)
{
    SlideSelector mode (tree, voiceMode());
    window.place (mode);
    int changes = 0;
    mode.onChange = [&] { ++changes; };

    // The 192-wide strip holds three 64-wide words, so an offset of 96 falls in word 1 (64 to
    // 128); pressing an unselected word writes one whole begin, value, end gesture at once and
    // starts no drag.
    mode.mouseDown (pressOn (mode, localOf (mode, 648 + 96, 534), leftButton));
    EXPECT_EQ (modeNow(), 1);
    EXPECT_FALSE (mode.isDragging());
    EXPECT_EQ (host.shape(), "B voiceMode, V voiceMode, E voiceMode");
    EXPECT_EQ (changes, 1);

    // A press on the words above the strip selects too.
    mode.mouseDown (pressOn (mode, localOf (mode, 648 + 180, 510), leftButton));
    EXPECT_EQ (modeNow(), 2);
    EXPECT_FALSE (mode.isDragging());
    EXPECT_EQ (changes, 2);
}

// Each step is measured from the press point, not from the last step, and the word moves by
// floor(dx / 24) from word 0 clamped to 0..2: 23 → 0, 30 → 1, 48 → 2, 300 → 2, 47 → 1, −100 → 0;
// dx is scaled by the window scale so the rule holds in design pixels at every width.
TEST_F (SlideSelectorTest, DraggingTheSelectedWordMovesOneWordPer24DesignPixels)
{
    for (const int width : windowWidths)
    {
        SCOPED_TRACE (width);
        setPlain (processor, "voiceMode", 0.0f);
        ControlWindow sized (width);
        SlideSelector mode (tree, voiceMode());
        sized.place (mode);
        const float s = sized.scale();
        host.clear();

        // Offset 20 lies in word 0, which is already selected, so the press starts a drag instead
        // of selecting.
        const auto start = localOf (mode, 648 + 20, 534);
        mode.mouseDown (pressOn (mode, start, leftButton));
        ASSERT_TRUE (mode.isDragging());
        EXPECT_TRUE (host.events.empty()) << "pressing the selected word writes nothing";
        struct Step
        {
            float dx;
            int index;
        };
        const Step steps[] = { { 23.0f, 0 }, { 30.0f, 1 }, { 48.0f, 2 }, { 300.0f, 2 }, { 47.0f, 1 }, { -100.0f, 0 } };
        for (const auto& step : steps)
        {
            SCOPED_TRACE (step.dx);
            mode.mouseDrag (dragEvent (mode, start, start + juce::Point<float> (step.dx * s, 3.0f)));
            EXPECT_EQ (mode.getIndex(), step.index);
        }
        // Every change of word is its own gesture: 1, 2, 1, 0.
        EXPECT_EQ (host.count ('B', "voiceMode"), 4);
        EXPECT_EQ (host.count ('E', "voiceMode"), 4);
        EXPECT_EQ (host.faults, 0);
        // The release at the press point ends the drag; pressOn with modifiers 0 stands for no
        // buttons held.
        mode.mouseUp (pressOn (mode, start, 0));
        EXPECT_FALSE (mode.isDragging());
    }
}

TEST_F (SlideSelectorTest, InAFrameWithoutWidthADragMovesOneWordPer24DesignPixels)
{
    // Before the host lays the window out, its frame may have no width: the selector then works at the design
    // scale rather than at none.
    setPlain (processor, "voiceMode", 0.0f);
    // A window built with width 0, whose scale would otherwise be zero.
    ControlWindow unsized (0);
    SlideSelector mode (tree, voiceMode());
    unsized.place (mode);
    // At the design scale, a design point less the control's design origin.
    const auto start = juce::Point<float> (648.0f + 20.0f, 534.0f) - mode.bounds.getPosition().toFloat();
    mode.mouseDown (pressOn (mode, start, leftButton));
    ASSERT_TRUE (mode.isDragging());
    // The steps again follow floor(dx / 24) from the press point; the 0 step shows the drag can
    // return to the start word.
    const std::pair<float, int> steps[] = { { 23.0f, 0 }, { 30.0f, 1 }, { 0.0f, 0 }, { 48.0f, 2 } };
    for (const auto& [dx, index] : steps)
    {
        SCOPED_TRACE (dx);
        mode.mouseDrag (dragEvent (mode, start, start + juce::Point<float> (dx, 3.0f)));
        EXPECT_EQ (mode.getIndex(), index);
    }
    mode.mouseUp (pressOn (mode, start, 0));
}

TEST_F (SlideSelectorTest, APressFarAboveOrBelowTheStripStartsNoDrag)
{
    SlideSelector mode (tree, voiceMode());
    window.place (mode);
    struct Case
    {
        float y;
        bool drags;
    };
    // The strip spans 526 to 542; a drag starts within 6 of it.
    const Case cases[] = { { 534, true }, { 520.5f, true }, { 547.5f, true }, { 519, false }, { 510, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.y);
        mode.mouseDown (pressOn (mode, localOf (mode, 660, c.y), leftButton));
        EXPECT_EQ (mode.isDragging(), c.drags);
        // Each case ends its own press so the next mouseDown starts fresh.
        mode.mouseUp (pressOn (mode, {}, 0));
    }
    // A right-button press on the strip neither drags nor writes.
    mode.mouseDown (pressOn (mode, localOf (mode, 660, 534), rightButton));
    EXPECT_FALSE (mode.isDragging());
    EXPECT_TRUE (host.events.empty());
}

TEST_F (SlideSelectorTest, TheWheelMovesOneWordAndTrackpadTravelAccumulates)
{
    SlideSelector mode (tree, voiceMode());
    window.place (mode);
    struct Event
    {
        juce::int64 ms;
        float delta;
        bool smooth;
        int index;
        const char* why;
    };
    // A notch moves one word whatever its size; a smooth event of 0.5 is large enough for a step
    // alone, while 0.05 is not but 0.05 + 0.02 is; a pause over 500 ms or a change of direction
    // drops the stored travel, which is why −0.02 then −0.05 and 0.02 after a pause each wait for
    // the next event.
    const Event events[] = {
        { 1000, 1.0f, false, 1, "one notch" },
        { 1100, -3.0f, false, 0, "a large notch still moves one word" },
        { 1200, 0.5f, true, 1, "a large swipe event moves one word" },
        { 1800, 0.05f, true, 1, "after a pause over 500 ms a small swipe waits" },
        { 1810, 0.02f, true, 2, "until the travel reaches a step" },
        { 1900, -0.02f, true, 2, "a reversal drops the remainder" },
        { 1910, -0.05f, true, 1, "so this completes a step back" },
        { 2000, 0.05f, true, 1, "" },
        { 2600, 0.02f, true, 1, "a pause drops the remainder" },
        { 2610, 0.05f, true, 2, "" },
        { 2700, 1.0f, false, 2, "no wrap at the end" },
    };
    for (const auto& e : events)
    {
        SCOPED_TRACE (juce::String (e.ms) + " " + e.why);
        mode.mouseWheelMove (wheelAt (mode, e.ms), notch (e.delta, e.smooth));
        EXPECT_EQ (mode.getIndex(), e.index);
    }
    // Six changes of word: 0→1, 1→0, 0→1, 1→2, 2→1, 1→2; events that leave the word in place open
    // no gesture.
    EXPECT_EQ (host.count ('B', "voiceMode"), 6);
    EXPECT_EQ (host.faults, 0);
}

TEST_F (SlideSelectorTest, KeysStepEvenWhenTheWheelMustWait)
{
    SlideSelector mode (tree, voiceMode());
    window.place (mode);
    window.holdCount = 1; // another control's gesture is running
    // While holdCount is 1 the wheel does nothing, so the index stays 0.
    mode.mouseWheelMove (wheelAt (mode, 1000), notch (1.0f));
    EXPECT_EQ (mode.getIndex(), 0);

    struct Press
    {
        int code;
        bool used;
        int index;
    };
    // Right and up step forward, left and down step back, clamped to 0..2 without wrapping;
    // clamped presses are still reported as used, while space and 'x' are passed on.
    const Press presses[] = {
        { juce::KeyPress::rightKey, true, 1 },  { juce::KeyPress::upKey, true, 2 },
        { juce::KeyPress::rightKey, true, 2 },  { juce::KeyPress::leftKey, true, 1 },
        { juce::KeyPress::downKey, true, 0 },   { juce::KeyPress::downKey, true, 0 },
        { juce::KeyPress::spaceKey, false, 0 }, { 'x', false, 0 },
    };
    for (const auto& p : presses)
    {
        EXPECT_EQ (mode.keyPressed (keyPress (p.code)), p.used);
        EXPECT_EQ (mode.getIndex(), p.index);
    }
    // Four real changes: 0→1, 1→2, 2→1, 1→0.
    EXPECT_EQ (host.count ('B', "voiceMode"), 4);
    // Restores the shared window so the fixture leaves no hold behind.
    window.holdCount = 0;
}

TEST_F (SlideSelectorTest, HoverFollowsThePointerOverTheStrip)
{
    SlideSelector mode (tree, voiceMode());
    window.place (mode);
    // Offsets 130 and 70 fall in words 2 and 1 of the 64-wide segments.
    mode.mouseMove (pressOn (mode, localOf (mode, 648 + 130, 530), 0));
    EXPECT_EQ (mode.getHoverIndex(), 2);
    mode.mouseMove (pressOn (mode, localOf (mode, 648 + 70, 530), 0));
    EXPECT_EQ (mode.getHoverIndex(), 1);
    mode.mouseMove (pressOn (mode, localOf (mode, 648 + 70, 510), 0));
    EXPECT_EQ (mode.getHoverIndex(), -1) << "the label band is not the strip";
    mode.mouseMove (pressOn (mode, localOf (mode, 648 + 10, 530), 0));
    // mouseExit clears the hover even after the pointer rested on word 0.
    mode.mouseExit (pressOn (mode, {}, 0));
    EXPECT_EQ (mode.getHoverIndex(), -1);
}

TEST_F (SlideSelectorTest, TheStripAndLabelBandTakeClicksAtEveryWindowWidth)
{
    for (const int width : windowWidths)
    {
        SCOPED_TRACE (width);
        ControlWindow sized (width);
        SlideSelector mode (tree, voiceMode());
        sized.place (mode);
        const float s = sized.scale();
        // Hits are tested on the whole pixel holding the design point; the 0.01 nudge keeps a
        // point landing exactly on a pixel edge from flooring into the pixel before it at scaled
        // widths.
        const auto hits = [&] (float x, float y)
        {
            const auto p = localOf (mode, x, y);
            return mode.hitTest ((int) std::floor (p.x + 0.01f), (int) std::floor (p.y + 0.01f));
        };
        EXPECT_TRUE (hits (700, 534));
        EXPECT_TRUE (hits (700, 505)); // the label band
        // The strip ends at 542, so 547 lies inside the 6-pixel reach below it and 549.5 beyond
        // it, though both are inside the 9-pixel bounds.
        EXPECT_TRUE (hits (700, 547)); // 6 below the strip
        EXPECT_FALSE (hits (700, 549.5f));
        // 645 and 842 sit inside the bounds, which span 643 to 845, but outside the strip's 648 to
        // 840.
        EXPECT_FALSE (hits (645, 534)); // the margin left of the strip
        EXPECT_FALSE (hits (842, 534));
        // Segment edges fall at strip offsets 64 and 128, checked half a design pixel to either
        // side.
        EXPECT_EQ (mode.segmentAt (localOf (mode, 648 + 63.5f, 534).x), 0);
        EXPECT_EQ (mode.segmentAt (localOf (mode, 648 + 64.5f, 534).x), 1);
        EXPECT_EQ (mode.segmentAt (localOf (mode, 648 + 128.5f, 534).x), 2);
        EXPECT_FLOAT_EQ (mode.windowScale(), s);
    }
}

TEST_F (SlideSelectorTest, TheShownPositionGlidesToTheSelectionAndSettles)
{
    SlideSelector mode (tree, voiceMode());
    window.place (mode);
    // tick reports whether the shown position is still moving; with nothing changed it is already
    // settled.
    EXPECT_FALSE (mode.tick (16.7f));
    setPlain (processor, "voiceMode", 2.0f);
    // The parameter change moves the selection, but the shown position waits for the next tick.
    EXPECT_EQ (mode.getShownPosition(), 0.0f);
    EXPECT_TRUE (mode.tick (40.0f));
    // One 40 ms tick covers 2 × (1 − e⁻¹) ≈ 1.264 of the distance, so the glide eases toward the
    // selection with a time constant of 40 ms.
    EXPECT_NEAR (mode.getShownPosition(), 2.0f * (1.0f - std::exp (-1.0f)), 1e-4f);
    int frames = 1;
    while (mode.tick (16.7f))
        ++frames;
    EXPECT_EQ (mode.getShownPosition(), 2.0f);
    EXPECT_LT (frames, 30);
    setPlain (processor, "voiceMode", 0.0f);
    // finishNow jumps straight to the current selection, after which tick reports nothing left to
    // move.
    mode.finishNow();
    EXPECT_EQ (mode.getShownPosition(), 0.0f);
    EXPECT_FALSE (mode.tick (16.7f));
}

TEST_F (SlideSelectorTest, AutomationReportsEachDistinctChoice)
{
    SlideSelector mode (tree, voiceMode());
    int changes = 0;
    mode.onChange = [&] { ++changes; };
    // Values 1, 1, 2, 0 from a start of 0 make three distinct changes; the repeated 1 is not
    // reported.
    for (const float value : { 1.0f, 1.0f, 2.0f, 0.0f })
        setPlain (processor, "voiceMode", value);
    EXPECT_EQ (changes, 3);
    EXPECT_TRUE (host.count ('B') == 0) << "automation opens no gesture of ours";
}

TEST_F (SlideSelectorTest, ASelectorOfAnUnknownParameterStaysInert)
{
#if JUCE_DEBUG
    // Release builds run the rest, where every input must leave the selector at 0 and write
    // nothing.
    GTEST_SKIP() << "a debug build asserts on the unknown id";
#endif
    auto spec = voiceMode();
    spec.paramId = "noSuchParameter";
    SlideSelector mode (tree, spec);
    window.place (mode);
    mode.mouseDown (pressOn (mode, localOf (mode, 648 + 180, 534), leftButton));
    mode.mouseWheelMove (wheelAt (mode, 1000), notch (1.0f));
    // The right key is still reported as used although it changes nothing.
    EXPECT_TRUE (mode.keyPressed (keyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (mode.getIndex(), 0);
    EXPECT_TRUE (host.events.empty());
    // Painting at 2× must also go through for a parameter that does not exist.
    snapshot (mode, 2.0f);
}

TEST_F (SlideSelectorTest, PaintsTheSelectedWordWithItsLight)
{
    for (const float pixelScale : { 1.0f, 2.0f })
        for (const int width : windowWidths)
        {
            SCOPED_TRACE (juce::String (pixelScale) + "x at " + juce::String (width));
            setPlain (processor, "voiceMode", 1.0f);
            ControlWindow sized (width);
            SlideSelector mode (tree, voiceMode());
            sized.place (mode);
            // The hover at offset 170 lies over word 2 while word 1 is selected, so the three
            // words show three states.
            mode.mouseMove (pressOn (mode, localOf (mode, 648 + 170, 530), 0));
            const float s = sized.scale();
            const auto strip = mode.local (mode.getSpec().strip).toFloat();
            const float segment = strip.getWidth() / 3.0f;
            // The words sit in the band between the label band's top and the strip's bottom.
            const float middle =
                std::round ((strip.getBottom() + (float) mode.local (mode.getSpec().labelBand).getY()) * 0.5f);
            // A word's box is its segment's width and 16 window pixels per design unit tall,
            // starting 11 above the middle line, scaled to the snapshot's pixel scale.
            const auto wordBox = [&] (int i)
            {
                return (juce::Rectangle<float> (strip.getX() + (float) i * segment, middle - 11.0f * s, segment,
                                                16.0f * s) *
                        pixelScale)
                    .toNearestInt();
            };
            auto image = snapshot (mode, pixelScale);
            EXPECT_TRUE (near (brightest (image, wordBox (1)), vesk::theme::textHi, 12));
            EXPECT_TRUE (near (brightest (image, wordBox (2)), vesk::theme::textMid, 12)) << "hovered";
            EXPECT_TRUE (near (brightest (image, wordBox (0)), vesk::theme::textDim, 12));
            // The light bar sits 10 design pixels below the middle line, centred on the selected
            // word 1.
            const float barX = std::round (strip.getX() + 1.5f * segment);
            const float barY = std::round (middle + 10.0f * s);
            for (const float dx : { 0.0f, 9.0f * s, -9.0f * s })
            {
                const auto c = pixelAt (image, pixelScale, barX + dx, barY);
                EXPECT_TRUE (near (c, vesk::theme::furnace));
                // Where one design pixel covers less than one image pixel the bar's alpha falls
                // with its coverage, hence min(1, s × pixelScale) × 255, less 2 for rounding.
                EXPECT_GE (c.getAlpha(), juce::roundToInt (std::min (1.0f, s * pixelScale) * 255.0f) - 2);
            }
            // The bar reaches 9 design pixels from its centre but not 11, and word 0, which is not
            // selected, has no bar.
            EXPECT_EQ (pixelAt (image, pixelScale, barX + 11.0f * s, barY).getAlpha(), 0);
            EXPECT_EQ (pixelAt (image, pixelScale, std::round (strip.getX() + 0.5f * segment), barY).getAlpha(), 0);
            if (pixelScale == 2.0f && width == 1280)
                saveIfAsked (mode, "slideselector_voicemode");
        }

    // The glide curve is only saved for inspection, with no pixel checks.
    SlideSelector curve (tree, glideCurve());
    window.place (curve);
    saveIfAsked (curve, "slideselector_glidecurve");
}
} // namespace
