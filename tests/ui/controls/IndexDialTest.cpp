// The index dial on the Drive page's drive type: word hits and drag steps at every window width, writes of
// one complete gesture, wheel and keys, and the painted face with and without art.
#include "ui/controls/IndexDial.h"
#include "ControlKitFixture.h"
#include "ui/art/Store.h"
#include "ui/editor/Theme.h"

namespace
{
using vesk::ui::obj::IndexDial;
using namespace vesk::test;
namespace design = vesk::ui::obj::design;

// The Drive page's Type dial: six words around the dial's lower right.
IndexDial::Spec typeDial()
{
    // There is one word, one angle and one note per choice of drvType. The word rectangles step
    // right, then back left, so they curve around the dial's right side.
    IndexDial::Spec spec;
    spec.paramId = "drvType";
    spec.label = "Type";
    spec.tooltip = "Type\nThe drive's character.";
    spec.dial = { 884, 188, 56, 56 };
    spec.wordRects = { { 949, 158, 60, 16 }, { 967, 174, 60, 16 }, { 977, 196, 60, 16 },
                       { 977, 220, 60, 16 }, { 967, 242, 60, 16 }, { 949, 258, 60, 16 } };
    // Angles run from 30° to 150° in steps of 24°.
    spec.angles = { 30.0f, 54.0f, 78.0f, 102.0f, 126.0f, 150.0f };
    spec.labelRect = { 884, 250, 56, 14 };
    spec.tickInner = 33.0f;
    spec.tickOuter = 42.0f;
    spec.notes = { "Smooth, round saturation",   "Warm, asymmetric tube glow",  "Tight, bright hard clip",
                   "Folds the wave over itself", "Pulse fuzz, Bias sets growl", "Even-harmonic growl" };
    spec.noteRect = { 856, 282, 192, 14 };
    return spec;
}

class IndexDialTest : public ControlTest
{
protected:
    ControlWindow window;

    // A design point in the dial's own pixels, as the window's pixel grid puts it.
    static juce::Point<float> localOf (const IndexDial& dial, float x, float y)
    {
        // Design points are scaled by the window's scale. The dial's position is already in window
        // pixels, so it is subtracted after scaling.
        const float s = dial.windowScale();
        return juce::Point<float> (x * s, y * s) - dial.getPosition().toFloat();
    }
    void press (IndexDial& dial, juce::Point<float> at, int mods = leftButton)
    {
        // The default modifiers make a plain left-button press.
        dial.mouseDown (pressOn (dial, at, mods));
    }
    // The plain value is a float, so it is rounded to compare with choice indices.
    int typeNow() { return juce::roundToInt (plainOf (processor, "drvType")); }
};

TEST_F (IndexDialTest, BoundsHoldTheWidenedDialWordsLabelAndNote)
{
    IndexDial full (tree, typeDial());
    // The dial grown by 14 on each side, words from 10 left of their rectangles, the note line below.
    EXPECT_EQ (full.bounds, juce::Rectangle<int> (856, 158, 192, 138));

    auto bare = typeDial();
    bare.labelRect = {};
    bare.noteRect = {};
    bare.wordRects.resize (1);
    IndexDial small (tree, bare);
    // Without label and note and with one word, left is the dial's 884 − 14 = 870. Right is the
    // word's 949 + 60 = 1009, top the word's 158, and bottom the dial's 188 + 56 + 14 = 258. That
    // gives a 139 × 100 rectangle.
    EXPECT_EQ (small.bounds, juce::Rectangle<int> (870, 158, 139, 100));
}

TEST_F (IndexDialTest, WordsAndTheFaceTakeClicksAtEveryWindowWidth)
{
    for (const int width : windowWidths)
    {
        SCOPED_TRACE (width);
        ControlWindow sized (width);
        IndexDial dial (tree, typeDial());
        sized.place (dial);
        // The dial takes its scale from the window it is placed in.
        EXPECT_FLOAT_EQ (dial.windowScale(), sized.scale());

        const auto& words = dial.getSpec().wordRects;
        for (int i = 0; i < (int) words.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto w = words[(size_t) i].toFloat();
            struct Probe
            {
                float x, y;
                int word;
            };
            // Words take clicks from 10 design pixels left of their rectangle to its right edge.
            const Probe probes[] = { { w.getX() + 1.0f, w.getCentreY(), i },
                                     { w.getX() - 9.0f, w.getCentreY(), i },
                                     { w.getRight() - 1.0f, w.getY() + 1.0f, i },
                                     { w.getX() - 11.0f, w.getCentreY(), -1 },
                                     { w.getRight() + 1.0f, w.getCentreY(), -1 } };
            for (const auto& p : probes)
            {
                const auto local = localOf (dial, p.x, p.y);
                const int hit = dial.wordAt (local);
                // A probe left of word 2 and 3 lands on the next word up or down only when the words overlap;
                // here they do not, so every probe reads its own word or none.
                EXPECT_EQ (hit, p.word) << p.x << ", " << p.y;
                // hitTest on the floored pixel agrees with wordAt: true exactly where a word is
                // hit.
                EXPECT_EQ (dial.hitTest ((int) std::floor (local.x), (int) std::floor (local.y)), p.word >= 0);
            }
            if (width == 1280) // on the design grid the reach is exact
            {
                // 9.5 and 10.5 bracket the 10-pixel reach closely. This is only reliable where
                // design pixels and window pixels coincide.
                EXPECT_EQ (dial.wordAt (localOf (dial, w.getX() - 9.5f, w.getCentreY())), i);
                EXPECT_EQ (dial.wordAt (localOf (dial, w.getX() - 10.5f, w.getCentreY())), -1);
            }
        }

        // The face takes clicks within its radius; the label, the note and the corners of the bounds do not.
        EXPECT_TRUE (dial.hitTest (juce::roundToInt (localOf (dial, 912, 216).x),
                                   juce::roundToInt (localOf (dial, 912, 216).y)));
        // 26 right of the centre is inside the 28 radius of the 56-wide dial.
        const auto rim = localOf (dial, 912.0f + 26.0f, 216.0f);
        EXPECT_TRUE (dial.hitTest ((int) rim.x, (int) rim.y));
        // The points lie in the label rectangle, in the note line, in the bounds' top-left corner,
        // and 28.3 from the centre on the diagonal, just past the radius.
        for (const auto outside : { localOf (dial, 912, 257), localOf (dial, 950, 289), localOf (dial, 872, 176),
                                    localOf (dial, 912 + 20, 216 + 20) })
            EXPECT_FALSE (dial.hitTest ((int) outside.x, (int) outside.y)) << outside.toString();
    }
}

TEST_F (IndexDialTest, ClickingAWordWritesItOnce)
{
    IndexDial dial (tree, typeDial());
    window.place (dial);
    int changes = 0;
    dial.onChange = [&] { ++changes; };

    // (980, 204) falls inside the third word's rectangle {977, 196, 60, 16}.
    press (dial, localOf (dial, 980, 204)); // "Hard"
    EXPECT_EQ (typeNow(), 2);
    EXPECT_EQ (dial.getIndex(), 2);
    EXPECT_FALSE (dial.isDragging());
    // One click writes a whole gesture: begin, value, end.
    EXPECT_EQ (host.shape(), "B drvType, V drvType, E drvType");
    EXPECT_EQ (changes, 1);
    dial.mouseUp (pressOn (dial, {}, 0));

    host.clear();
    press (dial, localOf (dial, 980, 204));
    EXPECT_FALSE (dial.isDragging()) << "the shown word starts no drag";
    EXPECT_TRUE (host.events.empty()) << "and writes nothing";
    EXPECT_EQ (changes, 1);
}

TEST_F (IndexDialTest, DraggingTheFaceStepsOneChoicePer24DesignPixels)
{
    for (const int width : windowWidths)
    {
        SCOPED_TRACE (width);
        // The parameter outlives each window's dial, so every width starts again from choice 1.
        setPlain (processor, "drvType", 1.0f);
        ControlWindow sized (width);
        IndexDial dial (tree, typeDial());
        sized.place (dial);
        const float s = sized.scale();
        const auto start = localOf (dial, 912, 216);
        press (dial, start);
        ASSERT_TRUE (dial.isDragging());
        // Only the drag's own writes are counted after this.
        host.clear();

        struct Step
        {
            float right, up;
            int index;
        };
        // Offsets in design pixels from the press; right and up raise the choice.
        const Step steps[] = {
            { 23.0f, 0.0f, 1 },   { 24.0f, 0.0f, 2 },  { 24.0f, 24.0f, 3 }, { 0.0f, -24.0f, 0 },
            { -500.0f, 0.0f, 0 }, { 500.0f, 0.0f, 5 }, { 47.0f, 0.0f, 2 },
        };
        for (const auto& step : steps)
        {
            SCOPED_TRACE (juce::String (step.right) + " right, " + juce::String (step.up) + " up");
            dial.mouseDrag (dragEvent (dial, start, start + juce::Point<float> (step.right * s, -step.up * s)));
            EXPECT_EQ (dial.getIndex(), step.index);
        }
        // Every change of choice is one complete gesture: 2, 3, 0, 5, 2.
        EXPECT_EQ (host.count ('B', "drvType"), 5);
        EXPECT_EQ (host.count ('E', "drvType"), 5);
        EXPECT_EQ (host.faults, 0);

        dial.mouseUp (pressOn (dial, start, 0));
        EXPECT_FALSE (dial.isDragging());
        // A new drag starts from the choice now shown.
        press (dial, start);
        dial.mouseDrag (dragEvent (dial, start, start + juce::Point<float> (24.0f * s, 0.0f)));
        // This drag starts from the shown choice 2, so +24 gives 3.
        EXPECT_EQ (dial.getIndex(), 3);
        dial.cancelInteraction();
        dial.mouseDrag (dragEvent (dial, start, start + juce::Point<float> (96.0f * s, 0.0f)));
        EXPECT_EQ (dial.getIndex(), 3) << "a cancelled drag moves nothing";
    }
}

TEST_F (IndexDialTest, InAFrameWithoutWidthADragStepsOneChoicePer24DesignPixels)
{
    // Before the host lays the window out, its frame may have no width: the dial then works at the design scale
    // rather than at none.
    setPlain (processor, "drvType", 1.0f);
    ControlWindow unsized (0);
    IndexDial dial (tree, typeDial());
    unsized.place (dial);
    // At the design scale, a design point less the control's design origin.
    const auto start = juce::Point<float> (912.0f, 216.0f) - dial.bounds.getPosition().toFloat();
    press (dial, start);
    ASSERT_TRUE (dial.isDragging());
    // From choice 1: 23 → 1, 24 → 2, 0 → back to 1, 48 → 3.
    const std::pair<float, int> steps[] = { { 23.0f, 1 }, { 24.0f, 2 }, { 0.0f, 1 }, { 48.0f, 3 } };
    for (const auto& [right, index] : steps)
    {
        SCOPED_TRACE (right);
        dial.mouseDrag (dragEvent (dial, start, start + juce::Point<float> (right, 0.0f)));
        EXPECT_EQ (dial.getIndex(), index);
    }
    dial.mouseUp (pressOn (dial, start, 0));
}

TEST_F (IndexDialTest, TheWheelMovesOneChoicePerEventOnlyWhenControlsAreReady)
{
    IndexDial dial (tree, typeDial());
    window.place (dial);
    ProbeGroup other;
    window.addAndMakeVisible (other);

    // Each wheel event moves exactly one choice in its direction, however large its delta.
    dial.mouseWheelMove (wheelAt (dial, 1000), notch (5.0f));
    EXPECT_EQ (dial.getIndex(), 1) << "a large delta moves one choice";
    dial.mouseWheelMove (wheelAt (dial, 1100), notch (-0.4f));
    EXPECT_EQ (dial.getIndex(), 0);
    dial.mouseWheelMove (wheelAt (dial, 1200), notch (-0.4f));
    EXPECT_EQ (dial.getIndex(), 0) << "no wrap";

    // Trackpad travel below a step accumulates.
    dial.mouseWheelMove (wheelAt (dial, 1300), notch (0.04f, true));
    EXPECT_EQ (dial.getIndex(), 0);
    dial.mouseWheelMove (wheelAt (dial, 1310), notch (0.04f, true));
    EXPECT_EQ (dial.getIndex(), 1);
    // Three changes were written: 0 → 1, 1 → 0 and 0 → 1. The event clamped at choice 0 and the
    // first small trackpad event wrote nothing.
    EXPECT_EQ (host.count ('B', "drvType"), 3);
    EXPECT_EQ (other.cancels, 0) << "the wheel cancels no other gesture";

    // While holdCount is non-zero the wheel is ignored.
    window.holdCount = 1;
    dial.mouseWheelMove (wheelAt (dial, 1400), notch (1.0f));
    EXPECT_EQ (dial.getIndex(), 1);
    window.holdCount = 0;
}

TEST_F (IndexDialTest, ArrowKeysStepAndAreAlwaysUsed)
{
    IndexDial dial (tree, typeDial());
    window.place (dial);
    window.holdCount = 1; // keys run no gate

    // At choice 0, left and down cannot move but still return true, so the key is used.
    EXPECT_TRUE (dial.keyPressed (keyPress (juce::KeyPress::leftKey)));
    EXPECT_TRUE (dial.keyPressed (keyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (dial.getIndex(), 0);
    EXPECT_TRUE (host.events.empty()) << "at the first choice nothing is written";

    EXPECT_TRUE (dial.keyPressed (keyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (dial.keyPressed (keyPress (juce::KeyPress::upKey)));
    EXPECT_EQ (dial.getIndex(), 2);
    // Keys other than the arrows are left for others.
    EXPECT_FALSE (dial.keyPressed (keyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (dial.keyPressed (keyPress ('a')));

    setPlain (processor, "drvType", 5.0f);
    host.clear();
    // At the last choice, right is used but moves nothing and writes nothing.
    EXPECT_TRUE (dial.keyPressed (keyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (dial.getIndex(), 5);
    EXPECT_TRUE (host.events.empty());
}

TEST_F (IndexDialTest, AutomationMovesTheDialAndReportsEachDistinctChoice)
{
    IndexDial dial (tree, typeDial());
    int changes = 0;
    dial.onChange = [&] { ++changes; };
    // Of the five writes only 3, 4 and 0 are new choices, so repeats call onChange no more.
    for (const float value : { 3.0f, 3.0f, 4.0f, 4.0f, 0.0f })
        setPlain (processor, "drvType", value);
    EXPECT_EQ (dial.getIndex(), 0);
    EXPECT_EQ (changes, 3);
}

TEST_F (IndexDialTest, RefusedPressesStartNothing)
{
    IndexDial dial (tree, typeDial());
    window.place (dial);
    // Right-button presses start neither a word write nor a drag.
    press (dial, localOf (dial, 980, 204), rightButton);
    press (dial, localOf (dial, 912, 216), rightButton);
    EXPECT_FALSE (dial.isDragging());
    // With holdCount set, left presses are refused too.
    window.holdCount = 1;
    press (dial, localOf (dial, 980, 204));
    press (dial, localOf (dial, 912, 216));
    EXPECT_FALSE (dial.isDragging());
    EXPECT_TRUE (host.events.empty());
}

TEST_F (IndexDialTest, FewerWordsThanChoicesLeaveTheRestToDragWheelAndKeys)
{
    auto spec = typeDial();
    // Two word rectangles and three angles for six choices. Words 2 to 5 can only be reached by
    // drag, wheel or keys.
    spec.wordRects.resize (2);
    spec.angles.resize (3);
    IndexDial dial (tree, spec);
    window.place (dial);
    EXPECT_EQ (dial.wordAt (localOf (dial, 980, 204)), -1) << "the third word has no rectangle";
    // Five right steps from 0 reach choice 5 without any word.
    for (int i = 0; i < 5; ++i)
        dial.keyPressed (keyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (typeNow(), 5);
    // A choice beyond the angles stands at 135°, the middle of the filmstrip: frame 3 of 7.
    ScopedArt art (controlArt());
    // With lit false the lens adds no light, so the centre shows the plain filmstrip frame.
    dial.lit = false;
    auto image = snapshot (dial, 1.0f);
    EXPECT_EQ (pixelAt (image, 1.0f, localOf (dial, 912, 216).x, localOf (dial, 912, 216).y).getGreen(),
               dialFrameGrey (3));
}

TEST_F (IndexDialTest, ADialOnAParameterWithoutChoicesOnlyEverShowsTheFirst)
{
    IndexDial::Spec spec = typeDial();
    spec.paramId = "drvDrive"; // a float parameter
    setPlain (processor, "drvDrive", 12.0f);
    IndexDial dial (tree, spec);
    window.place (dial);
    host.clear();
    // A float parameter has no choices, so the index stays at 0 even with the value 12.
    EXPECT_EQ (dial.getIndex(), 0);
    dial.keyPressed (keyPress (juce::KeyPress::rightKey));
    // Keys, wheel, press and drag follow, and none of them may write.
    dial.mouseWheelMove (wheelAt (dial, 1000), notch (1.0f));
    press (dial, localOf (dial, 912, 216));
    dial.mouseDrag (dragEvent (dial, localOf (dial, 912, 216), localOf (dial, 1012, 216)));
    EXPECT_EQ (dial.wordAt (localOf (dial, 970, 180)), -1) << "one word at most, and it has no text";
    EXPECT_TRUE (host.events.empty());
    auto image = snapshot (dial, 1.0f);
    const auto word = dial.getSpec().wordRects[0].toFloat() - dial.getPosition().toFloat();
    EXPECT_FALSE (near (pixelAt (image, 1.0f, word.getX() + 0.5f, word.getBottom() + 1.5f), vesk::theme::furnace, 40))
        << "no bar";
}

TEST_F (IndexDialTest, ADialOfAnUnknownParameterStaysInert)
{
#if JUCE_DEBUG
    // Release builds run the inert path; in debug the unknown id asserts first.
    GTEST_SKIP() << "a debug build asserts on the unknown id";
#endif
    auto spec = typeDial();
    spec.paramId = "noSuchParameter";
    IndexDial dial (tree, spec);
    window.place (dial);
    press (dial, localOf (dial, 980, 204));
    press (dial, localOf (dial, 912, 216));
    dial.mouseWheelMove (wheelAt (dial, 1000), notch (1.0f));
    // An arrow key is still reported used, though nothing moves.
    EXPECT_TRUE (dial.keyPressed (keyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (dial.getIndex(), 0);
    EXPECT_FALSE (dial.isDragging());
    EXPECT_TRUE (host.events.empty());
    // Painting the inert dial at scale 2 must simply not fail.
    snapshot (dial, 2.0f);
}

// ------------------------------------------------------------------------------------------------------------
// Painting

TEST_F (IndexDialTest, WithoutArtTheFaceIsATitaniumDiscOverTheChassis)
{
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (pixelScale);
        IndexDial dial (tree, typeDial());
        window.place (dial);
        auto image = snapshot (dial, pixelScale);
        const auto centre = localOf (dial, 912, 216);
        // The disc's centre is plain titanium.
        EXPECT_EQ (pixelAt (image, pixelScale, centre.x, centre.y), vesk::theme::titanium);
        // The face region (the dial grown by a quarter) shows the chassis around the disc.
        const auto corner = localOf (dial, 872, 178);
        // The face region is the dial grown by 14 on each side: 870..954 by 174..258. (872, 178)
        // lies inside it but off the disc.
        EXPECT_EQ (pixelAt (image, pixelScale, corner.x, corner.y), testChassis);
        // Outside the face region nothing is drawn but words and lines.
        const auto beyond = localOf (dial, 860, 170);
        // (860, 170) is outside the face region and between the words, so it stays transparent.
        EXPECT_EQ (pixelAt (image, pixelScale, beyond.x, beyond.y).getAlpha(), 0);
        if (pixelScale == 2.0f)
            saveIfAsked (dial, "indexdial_no_art");
    }
}

TEST_F (IndexDialTest, WordColoursBarAndNoteFollowTheChoiceAndLit)
{
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (pixelScale);
        setPlain (processor, "drvType", 2.0f);
        IndexDial dial (tree, typeDial());
        window.place (dial);
        const auto wordArea = [&] (int i)
        { return (dial.getSpec().wordRects[(size_t) i].toFloat() - dial.getPosition().toFloat()) * pixelScale; };
        // The bar runs 1.5 design pixels under the word rectangle's bottom, dx pixels from its
        // left edge.
        const auto barAt = [&] (int i, float dx) // a point on the bar under word i, dx design pixels in
        {
            const auto r = dial.getSpec().wordRects[(size_t) i].toFloat() - dial.getPosition().toFloat();
            return juce::Point<float> (r.getX() + dx, r.getBottom() + 1.5f);
        };

        auto lit = snapshot (dial, pixelScale);
        // The shown word is bright and the others dim.
        EXPECT_TRUE (near (brightest (lit, wordArea (2).toNearestInt()), vesk::theme::textHi, 12));
        EXPECT_TRUE (near (brightest (lit, wordArea (0).toNearestInt()), vesk::theme::textDim, 12));
        EXPECT_EQ (pixelAt (lit, pixelScale, barAt (2, 1.0f).x, barAt (2, 1.0f).y), vesk::theme::furnace);
        // The bar is as long as the word "Hard", at most 20: its 19th pixel is lit, its 21st is not.
        EXPECT_EQ (pixelAt (lit, pixelScale, barAt (2, 18.5f).x, barAt (2, 18.5f).y), vesk::theme::furnace);
        EXPECT_EQ (pixelAt (lit, pixelScale, barAt (2, 20.5f).x, barAt (2, 20.5f).y).getAlpha(), 0);
        EXPECT_EQ (pixelAt (lit, pixelScale, barAt (1, 5.0f).x, barAt (1, 5.0f).y).getAlpha(), 0)
            << "only the shown word";
        // The note line's rectangle from the spec, in image pixels.
        const auto note =
            ((juce::Rectangle<float> (856, 282, 192, 14) - dial.getPosition().toFloat()) * pixelScale).toNearestInt();
        EXPECT_TRUE (near (brightest (lit, note), vesk::theme::textMid, 12));

        dial.lit = false;
        auto dim = snapshot (dial, pixelScale);
        // When not lit, everything steps down: the shown word to textMid, the bar to partial
        // alpha, the note to textDim.
        EXPECT_TRUE (near (brightest (dim, wordArea (2).toNearestInt()), vesk::theme::textMid, 12));
        const auto bar = pixelAt (dim, pixelScale, barAt (2, 1.0f).x, barAt (2, 1.0f).y);
        EXPECT_EQ (bar.getAlpha(), 0x59);
        // The dimmed bar keeps the furnace colour and only loses alpha.
        EXPECT_TRUE (near (bar.withAlpha (1.0f), vesk::theme::furnace));
        EXPECT_TRUE (near (brightest (dim, note), vesk::theme::textDim, 12))
            << brightest (dim, note).toDisplayString (true);
    }
}

TEST_F (IndexDialTest, TheBarStopsShortOfTheNextWordBesideIt)
{
    // Two words side by side, 14 apart: the bar under the first is 14 − 4 = 10 long.
    IndexDial::Spec spec;
    spec.paramId = "voiceMode";
    spec.dial = { 100, 100, 40, 40 };
    spec.wordRects = { { 200, 100, 40, 16 }, { 214, 100, 40, 16 }, { 300, 100, 40, 16 } };
    IndexDial dial (tree, spec);
    window.place (dial);
    auto image = snapshot (dial, 1.0f);
    const auto origin = dial.getPosition().toFloat();
    // 117.5 is the word's bottom, 116, plus 1.5, on the bar's row.
    const float y = 117.5f - origin.y;
    // The bar's 10th pixel, at offset 9, is lit and its 11th is not, so the bar is 10 long.
    EXPECT_EQ (pixelAt (image, 1.0f, 200.5f + 9.0f - origin.x, y), vesk::theme::furnace);
    EXPECT_EQ (pixelAt (image, 1.0f, 200.5f + 10.0f - origin.x, y).getAlpha(), 0);
}

TEST_F (IndexDialTest, WithArtTheFaceShowsTheChoicesFrameAndItsLights)
{
    ScopedArt art (controlArt());
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (pixelScale);
        setPlain (processor, "drvType", 0.0f);
        IndexDial dial (tree, typeDial());
        window.place (dial);
        const auto centre = localOf (dial, 912, 216);
        const auto greyAt = [&] (const juce::Image& image)
        { return (int) pixelAt (image, pixelScale, centre.x, centre.y).getGreen(); };

        // Choice 0 stands at 30°: a filmstrip value of 165 / 270, frame 4 of 7. The idle lens adds light.
        dial.lit = false;
        auto unlit = snapshot (dial, pixelScale);
        EXPECT_EQ (greyAt (unlit), dialFrameGrey (4)) << "no lights while not lit";
        dial.lit = true;
        auto idle = snapshot (dial, pixelScale);
        // The idle lens brightens the centre by more than 20 but does not saturate it.
        EXPECT_GT (greyAt (idle), dialFrameGrey (4) + 20);
        EXPECT_LT (greyAt (idle), 250);

        // Dragging lights the lens fully; choice 5 at 150° runs past the strip's end and holds its last frame.
        dial.mouseDown (pressOn (dial, centre, leftButton));
        auto dragged = snapshot (dial, pixelScale);
        // A press on the face starts a drag, and the fully lit lens saturates the centre.
        EXPECT_EQ (greyAt (dragged), 255);
        dial.mouseUp (pressOn (dial, centre, 0));
        setPlain (processor, "drvType", 5.0f);
        dial.lit = false;
        auto last = snapshot (dial, pixelScale);
        // Choice 5 holds the strip's last frame, 6 of 0..6.
        EXPECT_EQ (greyAt (last), dialFrameGrey (6));
        if (pixelScale == 2.0f)
        {
            dial.lit = true;
            saveIfAsked (dial, "indexdial_art");
        }
    }
}

TEST_F (IndexDialTest, TheFaceIsCompositedOnlyWhenItsLookChanges)
{
    ScopedArt art (controlArt());
    IndexDial dial (tree, typeDial());
    window.place (dial);
    const auto centre = localOf (dial, 912, 216);
    snapshot (dial, 1.0f);
    snapshot (dial, 1.0f);
    // A second paint with the same look reuses the face.
    EXPECT_EQ (dial.faceRenders(), 1);

    dial.mouseMove (pressOn (dial, centre, 0)); // hover glow
    snapshot (dial, 1.0f);
    // Hover changes the glow, so the face is composited again.
    EXPECT_EQ (dial.faceRenders(), 2);
    snapshot (dial, 2.0f);
    // A new pixel scale composites again.
    EXPECT_EQ (dial.faceRenders(), 3);

    // Not lit, hover changes nothing: the glow stays 0.
    dial.lit = false;
    snapshot (dial, 2.0f);
    // Turning lit off changes the lights, which costs one render.
    EXPECT_EQ (dial.faceRenders(), 4);
    dial.mouseExit (pressOn (dial, centre, 0));
    snapshot (dial, 2.0f);
    dial.mouseMove (pressOn (dial, centre, 0));
    snapshot (dial, 2.0f);
    // Exit and move while not lit leave the glow at 0, so both later paints reuse the face.
    EXPECT_EQ (dial.faceRenders(), 4);
}
} // namespace
