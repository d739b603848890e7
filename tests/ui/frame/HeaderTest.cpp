// The header bar: its parts at the table's places, the rocker's halves, the preset title's underline, the
// glyphs and keys, and the update notice's states, clicks and dot with and without art.
#include "FrameTestSupport.h"
#include "toolkit/GestureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;
using vesk::ui::frame::UpdateNotice;

using Header = FrameTest;

// The bounding columns of pixels near a colour inside an area.
juce::Range<int> columnsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                            int tolerance = 40)
{
    // The range starts as -1 to -1, and the column loop runs outermost, so left takes the first
    // matching column and right ends one past the last. An area with no match keeps its start at
    // -1, which the tests read as "not drawn". The alpha floor of 60 skips faint antialiased edges
    // before the colour is compared.
    int left = -1, right = -1;
    for (int x = area.getX(); x < area.getRight(); ++x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 60 && near (image.getPixelAt (x, y), colour, tolerance))
            {
                left = left < 0 ? x : left;
                right = x + 1;
            }
    return { left, right };
}

// At the default width of 1280 the frame is 1280 by 860, so these bounds are the table's design
// pixels taken one to one.
TEST_F (Header, PartsSitAtTheirTablePlaces)
{
    FrameRig rig;
    auto& h = rig.frame.header;
    EXPECT_EQ (h.rocker.getBounds(), juce::Rectangle<int> (228, 6, 24, 36));
    EXPECT_EQ (h.title.getBounds(), juce::Rectangle<int> (264, 9, 312, 33));
    EXPECT_EQ (h.saveKey.getBounds(), juce::Rectangle<int> (928, 8, 64, 32));
    EXPECT_EQ (h.libraryKey.getBounds(), juce::Rectangle<int> (1000, 8, 96, 32));
    EXPECT_EQ (h.optionsKey.getBounds(), juce::Rectangle<int> (1224, 8, 32, 32));
    // The tuning tag belongs to the rig, not to the header, but it is placed as the header's
    // child.
    EXPECT_EQ (rig.tuningTag.getBounds(), juce::Rectangle<int> (680, 17, 200, 14));
    EXPECT_EQ (rig.tuningTag.getParentComponent(), &h);
    // Without the dot's art the notice covers its slot only; the dot sits 12 pixels down.
    EXPECT_EQ (h.notice.getBounds(), juce::Rectangle<int> (1112, 8, 104, 32));
    EXPECT_EQ (h.notice.dotRect, juce::Rectangle<int> (0, 12, 8, 8));

    // Children, back to front.
    const juce::Component* order[] = { &h.rocker,     &h.title,  &h.saveKey,   &rig.tuningTag,
                                       &h.libraryKey, &h.notice, &h.optionsKey };
    // Child indices follow z-order, so index 0 is the back; all seven children are checked in
    // turn.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (h.getChildComponent (i), order[i]);
}

TEST_F (Header, RockerHalvesAndStepCallbacks)
{
    // 1280 is the native width; 1130 and 1920 scale every table place, and 1130 also tests how
    // fractional edges round.
    for (int width : { 1130, 1280, 1920 })
    {
        SCOPED_TRACE (width);
        FrameRig rig (width);
        auto& r = rig.frame.header.rocker;
        const int w = r.getWidth();
        if (width == 1130)
        {
            EXPECT_EQ (w, 21); // 201.3 → 201 to 222.5 → 222
        }
        // Previous takes the floor of half the width and next takes the rest. At width 21,
        // previous is 10 wide and next starts at 10 and is 11 wide.
        EXPECT_EQ (r.previous.getWidth(), w / 2);
        EXPECT_EQ (r.next.getX(), w / 2);
        EXPECT_EQ (r.next.getWidth(), w - w / 2);
        EXPECT_FLOAT_EQ (r.next.glyphCentre.x, (float) r.next.getWidth() / 2.0f);
        std::vector<int> steps;
        // Clicking before onStep is set must not fail, so a missing callback is allowed.
        r.previous.onClick(); // nothing happens without a step callback
        r.onStep = [&] (int step) { steps.push_back (step); };
        r.previous.onClick();
        r.next.onClick();
        // Previous reports -1 and next reports +1, and the steps arrive in click order.
        EXPECT_EQ (steps, (std::vector<int> { -1, 1 }));
    }
}

TEST_F (Header, TitleUnderlineIsNoWiderThanNameOrTitle)
{
    FrameRig rig;
    auto& title = rig.frame.header.title;
    // The 120-character name is wider than the 312-pixel title, so it tests the clip.
    for (const juce::String& name : { juce::String ("Slow Pour"), juce::String::repeatedString ("Long name ", 12) })
    {
        SCOPED_TRACE (name);
        title.name = name;
        title.hover = true;
        const auto image = paintComponent (title);
        // Row 18 is the one-pixel row where the hover underline is drawn.
        const auto underline = columnsOf (image, { 0, 18, title.getWidth(), 1 }, vesk::theme::textMid, 60);
        const float nameWidth = vesk::ui::type::regular (16.0f).getStringWidthFloat (name);
        EXPECT_EQ (underline.getStart(), 0);
        // The underline ends within a pixel of the smaller of the name's width and 312. So a long
        // name's underline stops at the title's width.
        EXPECT_LE (underline.getEnd(), (int) std::ceil (std::min (nameWidth, 312.0f)));
        EXPECT_GE (underline.getEnd(), (int) std::floor (std::min (nameWidth, 312.0f)) - 1);
        title.hover = false;
        // With hover off, row 18 has no textMid pixels, so the start stays -1.
        EXPECT_EQ (columnsOf (paintComponent (title), { 0, 18, 312, 1 }, vesk::theme::textMid, 60).getStart(), -1);
    }
}

TEST_F (Header, TitleClickInsideOpensTheLibrary)
{
    FrameRig rig;
    auto& title = rig.frame.header.title;
    int clicks = 0;
    title.onClick = [&] { ++clicks; };
    const auto release = [&] (juce::Point<float> at)
    { title.mouseUp (mouseEvent (title, at, {}, juce::Time (1000), 1)); };
    release ({ 10.0f, 10.0f });
    // The hit area is half-open: x 312 equals the width and lies outside, as does -1. Only the
    // first release counts.
    release ({ 312.0f, 10.0f }); // the right edge is outside
    release ({ -1.0f, 10.0f });
    EXPECT_EQ (clicks, 1);
}

TEST_F (Header, GlyphColoursAndAGlyphWithoutOutline)
{
    vesk::ui::frame::ChromeGlyph glyph ("g", juce::String::charToString (0x203a), 16.0f);
    // The two flags choose dim, high or furnace. Setting atLimit lowers each case a step, to faint
    // or dim.
    EXPECT_EQ (glyph.glyphColour (false, false), vesk::theme::textDim);
    EXPECT_EQ (glyph.glyphColour (true, false), vesk::theme::textHi);
    EXPECT_EQ (glyph.glyphColour (true, true), vesk::theme::furnace);
    glyph.atLimit = true;
    EXPECT_EQ (glyph.glyphColour (false, false), vesk::theme::textFaint);
    EXPECT_EQ (glyph.glyphColour (false, true), vesk::theme::textDim);

    glyph.setSize (24, 28);
    glyph.glyphCentre = { 12.0f, 14.0f };
    // More than five inked pixels show that the glyph is drawn. A space leaves none, so nothing
    // but the glyph is painted.
    EXPECT_GT (inkedPixels (paintComponent (glyph), { 0, 0, 24, 28 }), 5);
    glyph.glyph = " ";
    EXPECT_EQ (inkedPixels (paintComponent (glyph), { 0, 0, 24, 28 }), 0);
}

TEST_F (Header, LitLibraryKeyIsDrawnInFurnace)
{
    FrameRig rig;
    auto& key = rig.frame.header.libraryKey;
    // An unlit key has no furnace pixels (start -1); once lit, some appear.
    EXPECT_EQ (columnsOf (paintComponent (key), key.getLocalBounds(), vesk::theme::furnace).getStart(), -1);
    key.lit = true;
    EXPECT_GE (columnsOf (paintComponent (key), key.getLocalBounds(), vesk::theme::furnace).getStart(), 0);
    // The options key draws its three dots.
    EXPECT_GT (inkedPixels (paintComponent (rig.frame.header.optionsKey), { 0, 0, 32, 32 }), 6);
}

TEST_F (Header, NoticeShowsANewerVersionUntilItIsPutOff)
{
    FrameRig rig;
    auto& notice = rig.frame.header.notice;
    UpdateNotice::State state;
    // The source captures state by reference, and the notice reads it only on refresh. So each
    // refresh below sees the latest edit.
    notice.setSource ([&] { return state; });
    notice.refresh();
    EXPECT_FALSE (notice.isVisible());

    // The fields are, in order, the available flag, the dismissed flag and the version.
    state = { true, false, "1.2.0" };
    notice.refresh();
    EXPECT_TRUE (notice.isVisible());
    EXPECT_EQ (notice.text, "Update " + juce::String::charToString (0xb7) + " 1.2.0");
    EXPECT_TRUE (notice.getTooltip().startsWith ("Update\nVesk 1.2.0 is out. "));

    state.dismissed = true; // still available, but put off
    notice.refresh();
    EXPECT_FALSE (notice.isVisible());
    EXPECT_TRUE (notice.text.isEmpty() && notice.getTooltip().isEmpty());

    // With dismissed false again, the notice shows once more.
    state = { true, false, "1.2.1" };
    notice.refresh();
    EXPECT_TRUE (notice.isVisible());
    // An empty version hides the notice even when the available flag is set, and a null source
    // hides it too.
    state = { true, false, "" };
    notice.refresh();
    EXPECT_FALSE (notice.isVisible());
    notice.setSource (nullptr);
    notice.refresh();
    EXPECT_FALSE (notice.isVisible());
}

TEST_F (Header, NoticeOpensOnAClickOrReturnOrSpace)
{
    FrameRig rig;
    auto& notice = rig.frame.header.notice;
    int opens = 0;
    notice.onOpen = [&] { ++opens; };
    // Return and space each open the notice and report the key as handled. Shift+return and 'a' do
    // neither, which leaves two opens.
    EXPECT_TRUE (notice.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (notice.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (notice.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (notice.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (opens, 2);
}

TEST_F (Header, NoticeDotFromArtOrPlaceholder)
{
    // The same state feeds both rigs, without the art and then with it.
    const UpdateNotice::State newer { true, false, "1.2.0" };
    {
        FrameRig rig;
        auto& notice = rig.frame.header.notice;
        notice.setSource ([&] { return newer; });
        notice.refresh();
        const auto image = paintComponent (notice);
        // The placeholder: a dark disc whose inner part carries the lamp colour at 0x4C.
        const auto centre = image.getPixelAt (4, 16);
        EXPECT_TRUE (near (centre, vesk::theme::seamDark.interpolatedWith (vesk::theme::furnace, 76.0f / 255.0f), 3));
        // The label starts 14 pixels into the slot.
        EXPECT_EQ (inkedPixels (image, { 8, 9, 6, 16 }), 0);
        EXPECT_GT (inkedPixels (image, { 14, 9, 90, 16 }), 20);
    }
    // The art affects only rigs built after this call, so a second rig is made.
    useFrameArt();
    {
        FrameRig rig;
        auto& notice = rig.frame.header.notice;
        notice.setSource ([&] { return newer; });
        notice.refresh();
        // With the art the notice also covers the dot's frame, which reaches 2 design pixels beyond it.
        EXPECT_EQ (notice.getBounds(), juce::Rectangle<int> (1110, 8, 106, 32));
        // The whole frame is painted so that the chassis shows behind the pin at (1116, 24).
        const auto image = paintComponent (rig.frame, 1.0f);
        // The pin drawn over the chassis, lit by its light at 12/40.
        const auto dot = image.getPixelAt (1116, 24);
        EXPECT_FALSE (near (dot, fixture::chassis, 10));
        EXPECT_GT (dot.getRed(), fixture::pin.getRed());
        // The right end of the header is saved as a picture for a person to check.
        savePng (image.getClippedImage ({ 900, 0, 380, 48 }), "header-right-art");
    }
}
} // namespace
