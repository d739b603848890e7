// Word tabs and the effect word strip: cells and hits at every window width, selection by click, wheel and
// keys, and their colours and bars as painted.
#include "ui/controls/WordTabs.h"
#include "ControlKitFixture.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

namespace
{
using vesk::ui::obj::EffectWords;
using vesk::ui::obj::WordTabs;
using namespace vesk::test;

// Rectangles are in design pixels. At the default 1280-wide window one design pixel is one window
// pixel, as the 1280 case below shows: 176 wide, with cells starting at offsets 59 and 118.
const juce::Rectangle<int> tabRow { 648, 110, 176, 14 };
const juce::Rectangle<int> effectRow { 648, 110, 608, 14 };
const juce::StringArray effectNames { "EQ",      "Compressor", "Saturation", "Chorus", "Phaser",
                                      "Flanger", "Delay",      "Reverb",     "Utility" };
// Parameter IDs in the same order as effectNames: switch i belongs to word i, which the isOn hook
// below relies on.
const char* const effectSwitches[] = { "fxEqOn",  "fxCmpOn", "fxSatOn", "fxChoOn", "fxPhsOn",
                                       "fxFlgOn", "fxDlyOn", "fxRevOn", "fxUtlOn" };

class WordRowTest : public ControlTest
{
protected:
    ControlWindow window;

    // Builds a mouse event at x and the row's vertical centre, then calls mouseDown directly. The
    // row's own press path, including the host's gate, runs without a real pointer; the button
    // defaults to left.
    template <typename Row> void press (Row& row, float x, int mods = leftButton)
    {
        row.mouseDown (pressOn (row, { x, (float) row.row().getCentreY() }, mods));
    }
};

TEST_F (WordRowTest, BoundsLeaveRoomForTheBarAndTheFocusLine)
{
    WordTabs tabs ({ "Filter 1", "Filter 2" }, tabRow, "View");
    EffectWords strip (effectNames, effectRow, "Effects");
    // Each bounds is its row grown 1 pixel up and 10 down: 110 - 1 = 109, and 14 + 1 + 10 = 25.
    EXPECT_EQ (tabs.bounds, juce::Rectangle<int> (648, 109, 176, 25));
    EXPECT_EQ (strip.bounds, juce::Rectangle<int> (648, 109, 608, 25));
}

TEST_F (WordRowTest, TabsShareTheRowInEqualCellsAtEveryWindowWidth)
{
    struct Case
    {
        int width;
        int secondStarts, thirdStarts; // pixel offsets from the row's left
        int rowWidth;
    };
    // 176 design pixels wide: 154, 176 and 264 window pixels.
    const Case cases[] = { { 1120, 52, 103, 154 }, { 1280, 59, 118, 176 }, { 1920, 88, 176, 264 } };
    // Each case splits the row into three equal cells, with word k covering offsets from k·w/3 up
    // to (k+1)·w/3. At 154 wide the boundaries fall at 51.33 and 102.67, so the first whole pixels
    // of words 1 and 2 are 52 and 103. At 176 wide they fall at 58.67 and 117.33, giving 59 and
    // 118.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // Widths of 1120, 1280 and 1920 give scales 0.875, 1 and 1.5, which turn the 176-pixel row
        // into 154, 176 and 264.
        ControlWindow sized (c.width);
        WordTabs tabs ({ "Arp", "Voice", "Glide" }, tabRow, "View");
        sized.place (tabs);
        const auto row = tabs.row();
        ASSERT_EQ (row.getWidth(), c.rowWidth);
        const auto wordAtOffset = [&] (int k) { return tabs.wordAt ((float) (row.getX() + k)); };
        EXPECT_EQ (wordAtOffset (0), 0);
        EXPECT_EQ (wordAtOffset (c.secondStarts - 1), 0);
        EXPECT_EQ (wordAtOffset (c.secondStarts), 1);
        EXPECT_EQ (wordAtOffset (c.thirdStarts - 1), 1);
        EXPECT_EQ (wordAtOffset (c.thirdStarts), 2);
        EXPECT_EQ (wordAtOffset (c.rowWidth - 1), 2);

        // The row and 4 design pixels above and below it take clicks; the band for the bar below does not.
        const float s = sized.scale();
        const int middle = row.getCentreX();
        // Probing at floor(3s) inside and ceil(5s) outside holds at any scale without depending on
        // how the 4-pixel margin rounds.
        EXPECT_TRUE (tabs.hitTest (middle, row.getY() - (int) std::floor (3.0f * s)));
        EXPECT_TRUE (tabs.hitTest (middle, row.getBottom() + (int) std::floor (3.0f * s)));
        EXPECT_FALSE (tabs.hitTest (middle, row.getBottom() + (int) std::ceil (5.0f * s)));
        if (c.width == 1280)
        {
            EXPECT_TRUE (tabs.hitTest (middle, row.getY() - 4));
            EXPECT_FALSE (tabs.hitTest (middle, row.getY() - 5));
            // getBottom is one past the row, so +3 is the fourth pixel below it.
            EXPECT_TRUE (tabs.hitTest (middle, row.getBottom() + 3));
            EXPECT_FALSE (tabs.hitTest (middle, row.getBottom() + 4));
        }
        // Sideways there is no margin: the pixel left of the row and the exclusive right edge both
        // miss.
        EXPECT_FALSE (tabs.hitTest (row.getX() - 1, row.getCentreY()));
        EXPECT_FALSE (tabs.hitTest (row.getRight(), row.getCentreY()));
    }
}

TEST_F (WordRowTest, EffectWordsSpreadAcrossTheRowWithEqualGapsAtEveryWindowWidth)
{
    for (const int width : windowWidths)
    {
        SCOPED_TRACE (width);
        ControlWindow sized (width);
        EffectWords strip (effectNames, effectRow, "Effects");
        sized.place (strip);
        const auto row = strip.row().toFloat();
        const auto first = strip.cell (0);
        const auto last = strip.cell (8);
        // Each cell is its word's width plus one gap, half on each side. Taking "EQ" at the scaled
        // 13-pixel regular font gives the gap from cell 0.
        const float gap = first.getWidth() - vesk::ui::type::regular (13.0f * sized.scale()).getStringWidthFloat ("EQ");
        EXPECT_GT (gap, 10.0f);
        // "EQ" starts at the row's left edge and "Utility" ends at its right edge.
        EXPECT_NEAR (first.getX() + gap * 0.5f, row.getX(), 1e-3f);
        EXPECT_NEAR (last.getRight() - gap * 0.5f, row.getRight(), 1e-3f);
        for (int i = 0; i < 8; ++i)
        {
            SCOPED_TRACE (i);
            const auto c = strip.cell (i);
            const auto next = strip.cell (i + 1);
            // Touching cells leave no x inside the row without a word.
            EXPECT_NEAR (c.getRight(), next.getX(), 1e-3f) << "the cells touch";
            EXPECT_NEAR (c.getHeight(), 16.0f * sized.scale(), 1e-4f);
            EXPECT_NEAR (c.getCentreY(), row.getCentreY(), 1e-4f);
            // A click in the gap goes to the word whose half of the gap it lies in.
            const float wordEnd = c.getRight() - gap * 0.5f;
            // The boundary between cells sits half a gap past the end of word i's text, so a
            // quarter gap still picks i and three quarters picks i + 1.
            EXPECT_EQ (strip.wordAt (wordEnd + gap * 0.25f), i);
            EXPECT_EQ (strip.wordAt (wordEnd + gap * 0.75f), i + 1);
        }
        // Outside the cells a position clamps to the first or last word.
        EXPECT_EQ (strip.wordAt (first.getX() - 5.0f), 0);
        EXPECT_EQ (strip.wordAt (last.getRight() + 5.0f), 8);

        // 5 design pixels above and below the row take clicks.
        const auto r = strip.row();
        // The strip's margin is 5 design pixels, one more than the tabs' 4. At 1280, +4 past the
        // exclusive bottom is the fifth pixel below the row.
        EXPECT_TRUE (strip.hitTest (r.getCentreX(), r.getBottom() + (int) std::floor (4.0f * sized.scale())));
        EXPECT_FALSE (strip.hitTest (r.getCentreX(), r.getBottom() + (int) std::ceil (6.0f * sized.scale())));
        if (width == 1280)
        {
            EXPECT_TRUE (strip.hitTest (r.getCentreX(), r.getBottom() + 4));
            EXPECT_FALSE (strip.hitTest (r.getCentreX(), r.getBottom() + 5));
        }
    }
}

TEST_F (WordRowTest, ClicksSelectAfterTheGateAndReportChangesOnly)
{
    WordTabs tabs ({ "Osc 1", "Osc 2", "Osc 3" }, tabRow, "View");
    window.place (tabs);
    // other only counts how often it is cancelled, so it shows whether the host ended its gesture.
    ProbeGroup other;
    window.addAndMakeVisible (other);
    std::vector<int> picked;
    tabs.onChange = [&] (int i) { picked.push_back (i); };
    const auto r = tabs.row();

    // At 1280 the three cells end at about 58.67 and 117.33, so an offset of 100 is word 1 and 150
    // is word 2.
    press (tabs, (float) r.getX() + 100.0f);
    EXPECT_EQ (tabs.getSelected(), 1);
    // These rows have no gesture of their own, so a press ends every running gesture.
    EXPECT_EQ (other.cancels, 1);
    press (tabs, (float) r.getX() + 100.0f);
    EXPECT_EQ (picked, (std::vector<int> { 1 })) << "the selected word again reports nothing";

    // Neither the right-button press nor the press made while the window holds controls moves the
    // selection off 1. Over all four presses other is cancelled only twice.
    press (tabs, (float) r.getX() + 150.0f, rightButton);
    window.holdCount = 1;
    press (tabs, (float) r.getX() + 150.0f);
    window.holdCount = 0;
    EXPECT_EQ (tabs.getSelected(), 1);
    EXPECT_EQ (other.cancels, 2);

    EffectWords strip (effectNames, effectRow, "Effects");
    window.place (strip);
    std::vector<int> shown;
    strip.onChange = [&] (int i) { shown.push_back (i); };
    press (strip, strip.cell (6).getCentreX());
    EXPECT_EQ (strip.getSelected(), 6);
    EXPECT_EQ (shown, (std::vector<int> { 6 }));
    // Picking a word only changes what is shown, so the host records no parameter event.
    EXPECT_TRUE (host.events.empty()) << "view state only: no parameter moves";
}

TEST_F (WordRowTest, WheelAndKeysStepOneWordWithoutWrapping)
{
    WordTabs tabs ({ "Env 1", "Env 2", "Env 3", "Env 4" }, tabRow, "View");
    EffectWords strip (effectNames, effectRow, "Effects");
    window.place (tabs);
    window.place (strip);
    std::vector<int> picked;
    tabs.onChange = [&] (int i) { picked.push_back (i); };

    // A delta of 6 notches still moves a single word.
    tabs.mouseWheelMove (wheelAt (tabs, 1000), notch (6.0f));
    EXPECT_EQ (tabs.getSelected(), 1) << "a large delta moves one word";
    // Many small trackpad deltas move one word each time a step completes.
    juce::int64 t = 1100;
    // Six deltas of 0.025 each, 0.15 in all, move two words, from 1 to 3.
    for (int i = 0; i < 6; ++i)
        tabs.mouseWheelMove (wheelAt (tabs, t += 10), notch (0.025f, true));
    EXPECT_EQ (tabs.getSelected(), 3);
    // At the last word a further step keeps 3 and reports nothing, so picked gains no entry.
    tabs.mouseWheelMove (wheelAt (tabs, t += 10), notch (1.0f));
    EXPECT_EQ (tabs.getSelected(), 3) << "no wrap";
    window.holdCount = 1;
    tabs.mouseWheelMove (wheelAt (tabs, t += 600), notch (-1.0f));
    EXPECT_EQ (tabs.getSelected(), 3) << "the wheel waits while controls are not ready";
    // Keys run no gate.
    EXPECT_TRUE (tabs.keyPressed (keyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (tabs.keyPressed (keyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (tabs.getSelected(), 2);
    window.holdCount = 0;
    EXPECT_EQ (picked, (std::vector<int> { 1, 2, 3, 2 }));

    // The strip starts at 0; left there is consumed and leaves 0, and twelve rights clamp at 8.
    EXPECT_TRUE (strip.keyPressed (keyPress (juce::KeyPress::leftKey)));
    EXPECT_EQ (strip.getSelected(), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE (strip.keyPressed (keyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (strip.getSelected(), 8);
    for (auto* row : { static_cast<juce::Component*> (&tabs), static_cast<juce::Component*> (&strip) })
    {
        // Up, down and space are not consumed, so they stay free for other handlers.
        EXPECT_FALSE (row->keyPressed (keyPress (juce::KeyPress::upKey)));
        EXPECT_FALSE (row->keyPressed (keyPress (juce::KeyPress::downKey)));
        EXPECT_FALSE (row->keyPressed (keyPress (juce::KeyPress::spaceKey)));
    }
    // A negative half-notch moves one word toward the start, from 8 to 7.
    strip.mouseWheelMove (wheelAt (strip, 1000), notch (-0.5f));
    EXPECT_EQ (strip.getSelected(), 7);
}

// Both rows share one hover: it follows the word under the pointer and clears when the pointer leaves.
TEST_F (WordRowTest, HoverFollowsThePointerAndClearsOnExit)
{
    WordTabs tabs ({ "Sound", "Unison", "Pitch" }, tabRow, "View");
    EffectWords strip (effectNames, effectRow, "Effects");
    window.place (tabs);
    window.place (strip);
    struct Case
    {
        vesk::ui::obj::WordRow& row;
        float x;
        int word;
    };
    // Two pixels inside the tabs' right edge is word 2; the centre of strip cell 4 is word 4.
    const Case cases[] = { { tabs, (float) tabs.row().getRight() - 2.0f, 2 },
                           { strip, strip.cell (4).getCentreX(), 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row.getTitle());
        EXPECT_EQ (c.row.getHover(), -1);
        c.row.mouseMove (pressOn (c.row, { c.x, 5.0f }, 0));
        EXPECT_EQ (c.row.getHover(), c.word);
        // An exit at x = -10 clears the hover wherever the pointer was before.
        c.row.mouseExit (pressOn (c.row, { -10.0f, 5.0f }, 0));
        EXPECT_EQ (c.row.getHover(), -1);
        EXPECT_EQ (c.row.getSelected(), 0) << "the pointer alone selects nothing";
    }
}

TEST_F (WordRowTest, TabsPaintTheSelectedWordBrightWithItsBar)
{
    for (const float pixelScale : { 1.0f, 2.0f })
        for (const int width : windowWidths)
        {
            SCOPED_TRACE (juce::String (pixelScale) + "x at " + juce::String (width));
            ControlWindow sized (width);
            WordTabs tabs ({ "Filter 1", "Filter 2" }, { 648, 110, 176, 14 }, "View");
            sized.place (tabs);
            // The press selects word 1, and the move then hovers word 0, so the two cells show the
            // selected and hovered looks side by side.
            press (tabs, (float) tabs.row().getRight() - 2.0f);
            tabs.mouseMove (pressOn (tabs, { (float) tabs.row().getX() + 2.0f, 5.0f }, 0));
            const float s = sized.scale();
            const auto r = tabs.row().toFloat();
            // With two words, each cell is half the row.
            const float u = r.getWidth() / 2.0f;
            const auto cellArea = [&] (int i) {
                return (juce::Rectangle<float> (r.getX() + (float) i * u, r.getY(), u, r.getHeight()) * pixelScale)
                    .toNearestInt();
            };
            auto image = snapshot (tabs, pixelScale);
            EXPECT_TRUE (near (brightest (image, cellArea (1)), vesk::theme::textHi, 12));
            EXPECT_TRUE (near (brightest (image, cellArea (0)), vesk::theme::textMid, 12)) << "hovered";
            // The bar's centre row sits 13 design pixels below the row's centre. At 1280 the row
            // centre is at 117, so barY is 130, and barX is 648 + 1.5 · 88 = 780.
            const float barY = std::round (r.getCentreY() + 13.0f * s);
            const float barX = std::round (r.getX() + 1.5f * u);
            // 2 design pixels high: at 0.875 a bar of 1.75 pixels covers its centre row by 0.875.
            for (const auto c :
                 { pixelAt (image, pixelScale, barX, barY), pixelAt (image, pixelScale, barX + 9.0f * s, barY) })
            {
                EXPECT_TRUE (near (c, vesk::theme::furnace));
                // At 2x, or at widths of 1280 and above, the product reaches 1, so the bar must be
                // opaque, less 2 for rounding.
                EXPECT_GE (c.getAlpha(), juce::roundToInt (std::min (1.0f, s * pixelScale) * 255.0f) - 2);
            }
            // The bar reaches 9 design pixels right of the cell centre but not 11.
            EXPECT_EQ (pixelAt (image, pixelScale, barX + 11.0f * s, barY).getAlpha(), 0);
            // The hovered word 0 gets no bar; only the selected word does.
            EXPECT_EQ (pixelAt (image, pixelScale, std::round (r.getX() + 0.5f * u), barY).getAlpha(), 0);
            if (pixelScale == 2.0f && width == 1280)
                saveIfAsked (tabs, "wordtabs");
        }
}

TEST_F (WordRowTest, EffectWordsBrightenWhileOnAndDimWhileOff)
{
    EffectWords strip (effectNames, effectRow, "Effects");
    window.place (strip);
    // A word counts as on while its switch parameter is above 0.5.
    strip.isOn = [this] (int i) { return tree.getRawParameterValue (effectSwitches[i])->load() > 0.5f; };
    // The rack's stored order does not move the words: word i is always effect i.
    tree.state.setProperty ("fxOrder", "8,7,6,5,4,3,2,1,0", nullptr);
    for (int i = 0; i < 9; ++i)
        setPlain (processor, effectSwitches[i], i % 2 == 0 ? 1.0f : 0.0f);
    press (strip, strip.cell (3).getCentreX());                                  // Chorus, off
    strip.mouseMove (pressOn (strip, { strip.cell (5).getCentreX(), 5.0f }, 0)); // Flanger, off

    for (const float pixelScale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (pixelScale);
        auto image = snapshot (strip, pixelScale);
        const auto wordArea = [&] (int i) { return (strip.cell (i) * pixelScale).toNearestInt(); };
        EXPECT_TRUE (near (brightest (image, wordArea (3)), vesk::theme::textHi, 12)) << "selected, though off";
        EXPECT_TRUE (near (brightest (image, wordArea (5)), vesk::theme::textMid, 12)) << "hovered, off";
        EXPECT_TRUE (near (brightest (image, wordArea (2)), vesk::theme::textMid, 12)) << "on";
        EXPECT_TRUE (near (brightest (image, wordArea (1)), vesk::theme::textDim, 12)) << "off";
        // The strip sits in the default 1280 window, so row top + 7 is the row centre and +13
        // reaches the bar row, unscaled.
        const float barY = std::round ((float) strip.row().getY() + 7.0f + 13.0f);
        const auto bar = pixelAt (image, pixelScale, std::round (strip.cell (3).getCentreX()), barY);
        // An effect that is off still draws its bar, faintly, at alpha 0x59.
        EXPECT_EQ (bar.getAlpha(), 0x59) << "the bar of an effect that is off";

        // Chorus is switched on only for this snapshot and off again below, so the next pixel
        // scale starts from the same state.
        setPlain (processor, "fxChoOn", 1.0f);
        auto lit = snapshot (strip, pixelScale);
        EXPECT_EQ (pixelAt (lit, pixelScale, std::round (strip.cell (3).getCentreX()), barY), vesk::theme::furnace);
        if (pixelScale == 2.0f)
            saveIfAsked (strip, "effectwords");
        setPlain (processor, "fxChoOn", 0.0f);
    }
    // With 362 and 364 this shows that hover lifts a word one step: off goes from textDim to
    // textMid, and on goes from textMid to textHi.
    strip.mouseMove (pressOn (strip, { strip.cell (4).getCentreX(), 5.0f }, 0)); // Phaser, on
    auto hoveredOn = snapshot (strip, 1.0f);
    EXPECT_TRUE (near (brightest (hoveredOn, strip.cell (4).toNearestInt()), vesk::theme::textHi, 12));
}
} // namespace
