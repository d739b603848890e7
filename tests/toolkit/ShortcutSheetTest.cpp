// Shortcut set and sheet: key labels and tokens, the sheet's layout numbers, closing, and its picture.
#include "toolkit/ShortcutSheet.h"

#include "GestureTestSupport.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;
using tessel2::ui::ShortcutSet;
using tessel2::ui::ShortcutSheet;

// The expected strings show the label format: modifier words first, then the key name, uppercased
// and joined by single spaces. A key whose text character is given is labelled by that character,
// so '1' typed with shift as '!' reads "SHIFT !". Lowercase 'a' becomes "A", and '?' reads the
// same with or without its text character.
TEST (ShortcutSet, LabelsASingleKeyPressWithModifierWordsAndTheKeyName)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
#if JUCE_MAC || JUCE_IOS
    const juce::String commandWord = "CMD";
#else
    const juce::String commandWord = "CTRL"; // Command is the Control key here and prints once
#endif
    // One key press and the exact label it must produce.
    struct Case
    {
        KeyPress key;
        juce::String expected;
    };
    const Case cases[] = {
        { KeyPress ('z', ModifierKeys::commandModifier | ModifierKeys::shiftModifier, 0), commandWord + " SHIFT Z" },
        { KeyPress (KeyPress::deleteKey, ModifierKeys::ctrlModifier | ModifierKeys::altModifier, 0),
          "CTRL ALT DELETE" },
        { KeyPress ('?', ModifierKeys(), '?'), "?" },
        { KeyPress ('?'), "?" },
        { KeyPress (127), "DELETE" },
        { KeyPress (KeyPress::tabKey), "TAB" },
        { KeyPress (KeyPress::returnKey), "ENTER" },
        { KeyPress (KeyPress::escapeKey), "ESC" },
        { KeyPress (KeyPress::spaceKey), "SPACE" },
        { KeyPress (KeyPress::upKey), "UP" },
        { KeyPress (KeyPress::downKey), "DOWN" },
        { KeyPress (KeyPress::leftKey, ModifierKeys::altModifier, 0), "ALT LEFT" },
        { KeyPress (KeyPress::rightKey), "RIGHT" },
        { KeyPress ('a'), "A" },
        { KeyPress ('1', ModifierKeys::shiftModifier, '!'), "SHIFT !" },
        { KeyPress (KeyPress::F1Key), "F1" },
        { KeyPress (KeyPress::backspaceKey), "BACKSPACE" },
    };
    for (const auto& c : cases)
    {
        // The expected label names the failing case in the test output.
        SCOPED_TRACE (c.expected.toStdString());
        EXPECT_EQ (tessel2::ui::keyLabelFor (c.key), c.expected);
    }
}

// Each row takes the section that is current when add is called, so changing `section` between
// adds starts a new group. A key press gives a row with one key, while an empty key list with a
// written label gives a keyless row whose action is empty.
TEST (ShortcutSet, RowsKeepTheirSectionKeysAndAction)
{
    ShortcutSet set;
    int ran = 0;
    set.section = "Presets";
    set.add (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0), "Save", [&ran] { ++ran; });
    set.section = "Mouse";
    set.add ({}, "SHIFT + drag", "Fine adjustment", nullptr);
    ASSERT_EQ (set.rows.size(), 2u);
    EXPECT_EQ (set.rows[0].section, "Presets");
    EXPECT_EQ (set.rows[0].keys.size(), 1);
    EXPECT_EQ (set.rows[1].section, "Mouse");
    EXPECT_EQ (set.rows[1].keysLabel, "SHIFT + drag");
    EXPECT_TRUE (set.rows[1].keys.isEmpty());
    EXPECT_FALSE (set.rows[1].action);
    // A copied row still calls the captured lambda, so the action lives in the row by value.
    const auto copy = set.rows[0];
    copy.action();
    EXPECT_EQ (ran, 1);
}

// The cases show that a token with letters but no lower-case ones is a key cap ("CMD", "F1",
// "LEFT,"), and so are "?", "/" and "1-8". "+", the empty token and words with lower-case letters
// ("drag", "Click") are not.
TEST (ShortcutSet, TokensWithoutLowerCaseLettersAreKeyCaps)
{
    struct Case
    {
        juce::String token;
        bool cap;
    };
    const Case cases[] = {
        { "CMD", true }, { "+", false }, { "drag", false },  { "LEFT,", true }, { "/", true },
        { "", false },   { "F1", true }, { "Click", false }, { "?", true },     { "1-8", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.token.toStdString());
        EXPECT_EQ (tessel2::ui::isKeyCapToken (c.token), c.cap);
    }
}

// The shared fixture: a "Mouse" section of three keyless rows with no actions, then a "Keys"
// section of three rows with key presses. The LEFT, RIGHT row carries two keys under one written
// label. The layout numbers below depend on exactly these six rows.
ShortcutSet twoSectionsOfThree()
{
    ShortcutSet set;
    set.section = "Mouse";
    set.add ({}, "SHIFT + drag", "Fine adjustment", nullptr);
    set.add ({}, "CTRL + click", "Reset to default", nullptr);
    set.add ({}, "Double-click", "Reset to default", nullptr);
    set.section = "Keys";
    set.add (juce::KeyPress ('?'), "Show this guide", [] {});
    set.add ({ juce::KeyPress (juce::KeyPress::leftKey), juce::KeyPress (juce::KeyPress::rightKey) }, "LEFT, RIGHT",
             "Previous and next preset", [] {});
    set.add (juce::KeyPress (juce::KeyPress::escapeKey), "Close overlays", [] {});
    return set;
}

// Opens a sheet over a parent of the given size and counts how often it reports closing.
struct SheetRig
{
    explicit SheetRig (int w = 1280, int h = 860)
    {
        parent.setSize (w, h);
        ShortcutSheet::show (parent, sheet, set);
        // The handler is set after show, so show must already have created the sheet; opening is
        // not counted as a close.
        sheet->onClose = [this] { ++closes; };
    }

    void click (juce::Point<float> at, int mods = 0)
    {
        // A left-button press, with any extra modifier flags or'ed in, delivered straight to the
        // sheet.
        sheet->mouseDown (mouseEvent (*sheet, at, juce::ModifierKeys (left | mods)));
    }

    juce::Component parent;
    // Declared before `sheet`, so the set is built before the constructor body calls show with it.
    ShortcutSet set = twoSectionsOfThree();
    std::unique_ptr<ShortcutSheet> sheet;
    int closes = 0;
};

TEST (ShortcutSheet, LaysOutThePanelFromTheRowsAndTheParentsSize)
{
    // The expectations imply 24 for the first section heading, 34 for each later one and 25 per
    // row: 24 + 34 + 6 × 25 = 208.
    EXPECT_EQ (tessel2::ui::shortcutListHeight (twoSectionsOfThree().rows), 208);

    struct Case
    {
        int w, h;
        juce::Rectangle<int> panel;
    };
    const Case cases[] = {
        { 1280, 860, { 330, 288, 620, 284 } }, // 284 = T + 76
        { 300, 860, { 10, 288, 280, 284 } },
        { 500, 300, { 30, 30, 440, 240 } }, // 0.8 of the height
        { 500, 100, { 30, 1, 440, 97 } },   // never lower than 97
    };
    // The panel is centred: for 1280 × 860, x = (1280 − 620) / 2 = 330 and y = (860 − 284) / 2 =
    // 288. For a height of 100, the minimum of 97 gives y = (100 − 97) / 2 = 1.5, stored as 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        SheetRig rig (c.w, c.h);
        // The sheet covers the whole parent; only `panel` is the visible box.
        EXPECT_EQ (rig.sheet->getBounds(), juce::Rectangle<int> (0, 0, c.w, c.h));
        EXPECT_EQ (rig.sheet->panel, c.panel);
        const auto& p = rig.sheet->panel;
        // The viewport is inset 22 on each side, 40 at the top and 32 at the bottom (72 = 40 +
        // 32).
        EXPECT_EQ (rig.sheet->viewport.getBounds(),
                   juce::Rectangle<int> (p.getX() + 22, p.getY() + 40, p.getWidth() - 44, p.getHeight() - 72));
        // The list is the row height plus 4: 208 + 4 = 212. It stays that tall even when the
        // viewport is smaller and must scroll.
        EXPECT_EQ (rig.sheet->list.getHeight(), 212);
        // For the 620-wide panel: max (52, 620 − 52) − 2 = 566.
        EXPECT_EQ (rig.sheet->list.getWidth(), std::max (52, p.getWidth() - 44 - 8) - 2);
        EXPECT_GE (rig.sheet->list.keyColumnWidth, 110);
        EXPECT_LE (rig.sheet->list.keyColumnWidth, 240);
        EXPECT_TRUE (rig.sheet->isVisible());
    }
}

// The key column is the measured width of the widest label, rounded up and held between 110 and
// 240.
TEST (ShortcutSheet, TheKeyColumnFollowsTheWidestLabelWithinItsLimits)
{
    struct Case
    {
        const char* what;
        juce::String label;
        int expected; // 0: the measured width, rounded up
    };
    const Case cases[] = {
        { "a short label gets the minimum", "?", 110 },
        { "a long label is limited", "CTRL SHIFT ALT DELETE + click and drag anywhere on the knob", 240 },
        { "in between it is measured", "CTRL SHIFT ALT + drag", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component parent;
        parent.setSize (1280, 860);
        ShortcutSet set;
        set.add ({}, c.label, "Something", nullptr);
        std::unique_ptr<ShortcutSheet> sheet;
        ShortcutSheet::show (parent, sheet, set);
        // Rounded up the same way as the sheet, so an in-between label must match exactly.
        const int measured = (int) std::ceil (tessel2::ui::shortcutKeysWidth (c.label));
        EXPECT_EQ (sheet->list.keyColumnWidth, c.expected == 0 ? measured : c.expected);
        if (c.expected == 0)
        {
            EXPECT_GT (measured, 110);
            EXPECT_LT (measured, 240);
        }
    }
}

// With no rows the list is only its 4-pixel margin, and the panel falls back to its 97-pixel
// minimum.
TEST (ShortcutSheet, AnEmptySetGivesTheSmallestPanel)
{
    juce::Component parent;
    parent.setSize (800, 600);
    std::unique_ptr<ShortcutSheet> sheet;
    ShortcutSheet::show (parent, sheet, ShortcutSet {});
    EXPECT_EQ (sheet->panel.getHeight(), 97);
    EXPECT_EQ (sheet->list.getHeight(), 4);
}

// Clicks on the panel's top-left, bottom-right and bottom-left pixels and at its centre all count
// as inside. One pixel left of the panel, or at its exclusive bottom edge, is outside and closes
// it.
TEST (ShortcutSheet, ClosesOnceOnAClickOutsideThePanelOrOnEscape)
{
    SheetRig rig;
    const auto p = rig.sheet->panel.toFloat();
    for (auto inside : { p.getTopLeft(), p.getBottomRight() - juce::Point<float> (1, 1), p.getCentre(),
                         juce::Point<float> (p.getX(), p.getBottom() - 1) })
        rig.click (inside);
    EXPECT_TRUE (rig.sheet->isVisible());
    EXPECT_EQ (rig.closes, 0);

    rig.click ({ p.getX() - 1, p.getCentreY() });
    EXPECT_FALSE (rig.sheet->isVisible());
    EXPECT_EQ (rig.closes, 1);

    // Showing again reuses the hidden sheet and its onClose, so the close count keeps rising.
    ShortcutSheet::show (rig.parent, rig.sheet, rig.set);
    rig.click ({ p.getCentreX(), p.getBottom() });
    EXPECT_EQ (rig.closes, 2);

    ShortcutSheet::show (rig.parent, rig.sheet, rig.set);
    // Only a plain Escape closes the sheet and reports the key as used. Shift+Escape and other
    // keys return false and leave it open.
    EXPECT_FALSE (
        rig.sheet->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (rig.sheet->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (rig.sheet->isVisible());
    EXPECT_TRUE (rig.sheet->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.sheet->isVisible());
    EXPECT_EQ (rig.closes, 3);
}

// The sheet copies the rows when shown. Later adds reach it only through another show, which
// reuses the same component rather than adding a second child.
TEST (ShortcutSheet, ShowsASnapshotOfTheRowsAndIsReused)
{
    SheetRig rig;
    auto* first = rig.sheet.get();
    rig.set.section = "More";
    rig.set.add (juce::KeyPress ('m'), "Another", [] {});
    EXPECT_EQ (rig.sheet->list.rows.size(), 6u); // the open sheet keeps its rows
    EXPECT_EQ (rig.sheet->list.getHeight(), 212);

    ShortcutSheet::show (rig.parent, rig.sheet, rig.set);
    EXPECT_EQ (rig.sheet.get(), first);
    EXPECT_EQ (rig.sheet->list.rows.size(), 7u);
    // The new section adds a later heading (34) and one row (25) to the old 208, plus the 4-pixel
    // margin: 271.
    EXPECT_EQ (rig.sheet->list.getHeight(), 208 + 34 + 25 + 4);
    EXPECT_EQ (rig.parent.getNumChildComponents(), 1);
}

// The sheet re-lays itself out when the parent is resized: (300 − 280) / 2 = 10 and (500 − 284) /
// 2 = 108.
TEST (ShortcutSheet, FollowsItsParentsSize)
{
    SheetRig rig;
    rig.parent.setSize (300, 500);
    EXPECT_EQ (rig.sheet->getBounds(), juce::Rectangle<int> (0, 0, 300, 500));
    EXPECT_EQ (rig.sheet->panel, juce::Rectangle<int> (10, 108, 280, 284));
}

// Paints the component and its children into a transparent image scaled by `scale`, with each side
// rounded to whole pixels.
juce::Image render (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

// A parent painted a light grey shows through the veil; the panel is drawn dark above it.
struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff909090)); }
};

TEST (ShortcutSheet, PaintsTheVeilThePanelAndTheRowsAtScaleOneAndTwo)
{
    // Each scale builds a fresh parent and sheet, so the second pass sees no state left from the
    // first.
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Backdrop parent;
        parent.setSize (1280, 860);
        ShortcutSet set = twoSectionsOfThree();
        std::unique_ptr<ShortcutSheet> sheet;
        ShortcutSheet::show (parent, sheet, set);
        const auto image = render (parent, scale);
        // Written only when the PNG folder variable is set.
        savePngIfAsked (image, "shortcut-sheet-x" + juce::String ((int) scale));

        // Maps a logical point to its pixel at the current scale.
        auto at = [&] (int x, int y)
        { return image.getPixelAt ((int) ((float) x * scale), (int) ((float) y * scale)); };
        // The veil: black at 0x8C over grey 0x90 gives 0x90 * (1 - 0x8C / 255).
        const int veiled = juce::roundToInt (0x90 * (1.0 - 0x8c / 255.0));
        // 0x90 × (1 − 0x8C / 255) = 144 × 115 / 255 ≈ 64.9, which rounds to 65. A tolerance of 2
        // leaves room for blending rounding.
        EXPECT_NEAR (at (20, 20).getRed(), veiled, 2);
        // Inside the panel, well away from text: the dark glass body.
        const auto& p = sheet->panel;
        const auto body = at (p.getRight() - 8, p.getCentreY());
        EXPECT_LT (body.getRed(), 0x28);
        EXPECT_LT (body.getBlue(), 0x30);
        // A key cap of the first row sits at the list's left: its chip colour shows at its middle.
        const auto listOrigin = sheet->list.getScreenPosition() - parent.getScreenPosition();
        // The first row starts 24 below the list top, after the first heading; 12 further down is
        // about the middle of its 25-pixel height.
        const auto capInside = at (listOrigin.x + 3, listOrigin.y + 24 + 12);
        EXPECT_NEAR (capInside.getRed(), 0x1b, 8);
        // Text of some row draws lighter pixels in the description column.
        int bright = 0;
        // Scans the first row's height across the description column, which starts 14 past the key
        // column.
        for (int y = listOrigin.y + 24; y < listOrigin.y + 24 + 25; ++y)
            for (int x = listOrigin.x + sheet->list.keyColumnWidth + 14; x < listOrigin.x + 400; ++x)
                bright += at (x, y).getRed() > 0x80 ? 1 : 0;
        EXPECT_GT (bright, 10);
    }
}
} // namespace
