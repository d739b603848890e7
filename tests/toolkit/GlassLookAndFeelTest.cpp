// The glass look-and-feel: colour ids, fonts, the slider text box, and buttons, combo boxes and slider labels
// painted into images at scale 1 and 2 and probed.
#include "toolkit/GlassLookAndFeel.h"
#include "ToolkitTestSupport.h"
#include "toolkit/Palettes.h"

#include <gtest/gtest.h>

using tessel2::glass::GlassLookAndFeel;

namespace
{
const juce::Colour productAccent { 0xffe8402c };
const juce::Colour productAccentCore { 0xffffede9 };
// Every painting test runs at both scales, so drawing that only lines up at one device scale
// fails. The probe helper is handed the scale along with logical coordinates.
constexpr float testScales[] = { 1.0f, 2.0f };

// A look whose accent is overwritten in its constructor body, after the base constructor has
// finished. The colour-id test relies on this order; the slider text box test relies on
// productAccent being in place before createSliderTextBox is called.
struct ProductLook : GlassLookAndFeel
{
    ProductLook()
    {
        accent = productAccent;
        accentCore = productAccentCore;
    }
};

// The smallest rectangle (in physical pixels) holding every pixel where two images differ noticeably.
juce::Rectangle<int> differenceBounds (const juce::Image& a, const juce::Image& b)
{
    // Stays empty when the images match; the combo test relies on that through isEmpty. The loops
    // use a's size, so b must be at least as large as a.
    juce::Rectangle<int> bounds;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // Sum of the absolute channel differences, 0 to 1020. A pixel counts only above 24.
            // For example, red and green each off by 12 give exactly 24 and are ignored, so faint
            // edge noise does not widen the bounds.
            const auto distance = std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                                  std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
            if (distance > 24)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
        }
    return bounds;
}

// Paints the background, not highlighted and not down, with an empty background colour, at the
// button's size and the given scale. Painting with and without text and taking differenceBounds
// isolates the pixels the text adds.
juce::Image paintButton (GlassLookAndFeel& look, juce::TextButton& button, float scale, bool withText)
{
    return vesk::test::paintAt (scale, button.getWidth(), button.getHeight(),
                                [&] (juce::Graphics& g)
                                {
                                    look.drawButtonBackground (g, button, {}, false, false);
                                    if (withText)
                                        look.drawButtonText (g, button, false, false);
                                });
}
} // namespace

TEST (GlassLookAndFeel, ColourIdsComeFromTheGlassPaletteAndTheInitialAccent)
{
    // The menu highlight, editor highlight and caret entries in this table share their low 24 bits
    // with the plain accent value checked at the end of the test, not with productAccent. That is
    // why the table shows the ids are set before ProductLook's constructor body overwrites the
    // accent.
    ProductLook look; // the accent written after construction does not reach the ids
    namespace glass = tessel2::glass;
    // EXPECT_EQ compares all four channels, so an id set to any other transparent colour would
    // still fail.
    const juce::Colour clear (0x00000000);
    const struct
    {
        const char* name;
        int id;
        juce::Colour colour;
    } ids[] = {
        { "window background", juce::ResizableWindow::backgroundColourId, glass::field },
        { "label text", juce::Label::textColourId, glass::textMid },
        { "label editing text", juce::Label::textWhenEditingColourId, glass::textHi },
        { "slider box background", juce::Slider::textBoxBackgroundColourId, clear },
        { "slider box outline", juce::Slider::textBoxOutlineColourId, clear },
        { "slider box text", juce::Slider::textBoxTextColourId, glass::textHi },
        { "editor background", juce::TextEditor::backgroundColourId, glass::chip },
        { "editor outline", juce::TextEditor::outlineColourId, clear },
        { "editor focused outline", juce::TextEditor::focusedOutlineColourId, clear },
        { "editor text", juce::TextEditor::textColourId, glass::textHi },
        { "combo background", juce::ComboBox::backgroundColourId, glass::chip },
        { "combo outline", juce::ComboBox::outlineColourId, clear },
        { "combo text", juce::ComboBox::textColourId, glass::textMid },
        { "combo arrow", juce::ComboBox::arrowColourId, glass::textDim },
        { "menu background", juce::PopupMenu::backgroundColourId, glass::chip },
        { "menu text", juce::PopupMenu::textColourId, glass::textMid },
        { "menu highlight", juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xe6ff4a2b) },
        { "menu highlighted text", juce::PopupMenu::highlightedTextColourId, glass::textOnLight },
        { "editor highlight", juce::TextEditor::highlightColourId, juce::Colour (0x59ff4a2b) },
        { "caret", juce::CaretComponent::caretColourId, juce::Colour (0xffff4a2b) },
    };
    for (const auto& item : ids)
    {
        // Every entry goes through the same EXPECT_EQ, so the trace is what names the failing id.
        SCOPED_TRACE (item.name);
        EXPECT_EQ (look.findColour (item.id), item.colour);
    }
    // ProductLook has overwritten its own accent, so a default look is needed to see the initial
    // accent and accentCore.
    GlassLookAndFeel plain;
    EXPECT_EQ (plain.accent, juce::Colour (0xffff4a2b));
    EXPECT_EQ (plain.accentCore, juce::Colour (0xffff7861));
}

TEST (GlassLookAndFeel, FontsAreTheBrandFontAtTheirSizesAndKerning)
{
    GlassLookAndFeel look;
    juce::TextButton button ("OK");
    juce::ComboBox box;
    const struct
    {
        const char* name;
        juce::Font font;
        float height;
        bool bold;
        float kerning;
    } fonts[] = {
        { "text button (height argument ignored)", look.getTextButtonFont (button, 40), 10.5f, true, 0.08f },
        { "combo box", look.getComboBoxFont (box), 10.5f, true, 0.06f },
        { "popup menu", look.getPopupMenuFont(), 13.0f, false, 0.0f },
    };
    for (const auto& item : fonts)
    {
        SCOPED_TRACE (item.name);
        // Each entry is also checked for height, boldness and extra kerning. Floats are compared
        // with EXPECT_FLOAT_EQ, which allows rounding but not a different size.
        EXPECT_EQ (item.font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_FLOAT_EQ (item.font.getHeight(), item.height);
        EXPECT_EQ (item.font.isBold(), item.bold);
        EXPECT_FLOAT_EQ (item.font.getExtraKerningFactor(), item.kerning);
    }

    // A label's font depends on its parent. Inside a slider it gets the value type: 13.5 bold, or
    // 10.5 when the slider has the "t2TightValue" property. A label outside a slider keeps the
    // font it was given.
    juce::Slider slider;
    juce::Label inside, outside;
    outside.setFont (juce::Font (21.0f, juce::Font::italic));
    slider.addChildComponent (inside);
    EXPECT_FLOAT_EQ (look.getLabelFont (inside).getHeight(), 13.5f);
    EXPECT_TRUE (look.getLabelFont (inside).isBold());
    // The property is set after the label became a child and still changes the next getLabelFont
    // call. The parent's properties are therefore read on every call, not fixed when the label is
    // added.
    slider.getProperties().set ("t2TightValue", true);
    EXPECT_FLOAT_EQ (look.getLabelFont (inside).getHeight(), 10.5f);
    // valueTypeFor still returns the 13.5 value size for a label with no slider parent.
    // getLabelFont, not valueTypeFor, is what decides that such a label keeps its own font.
    EXPECT_FLOAT_EQ (GlassLookAndFeel::valueTypeFor (outside), 13.5f);
    EXPECT_EQ (look.getLabelFont (outside), outside.getFont());
}

TEST (GlassLookAndFeel, SliderTextBoxIsCentredAndClearUntilEdited)
{
    ProductLook look;
    juce::Slider slider;
    // The test owns the returned label and deletes it through unique_ptr. No slider takes it here.
    std::unique_ptr<juce::Label> label (look.createSliderTextBox (slider));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), tessel2::glass::textHi);
    // Background and outline have zero alpha while the label is not editing, so only the text
    // shows on the slider. The chip colour and an accent outline appear only in the editing
    // colours.
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (label->findColour (juce::Label::outlineColourId).getAlpha(), 0);
    EXPECT_EQ (label->findColour (juce::Label::backgroundWhenEditingColourId), tessel2::glass::chip);
    // The outline uses productAccent at alpha 0x99, so the text box reads the accent as it is when
    // the box is created. That is unlike the colour ids, which keep the initial accent.
    EXPECT_EQ (label->findColour (juce::Label::outlineWhenEditingColourId),
               productAccent.withAlpha ((juce::uint8) 0x99));
}

TEST (GlassLookAndFeel, ButtonsAreGlassChipsOffAndWetPillsOn)
{
    ProductLook look;
    juce::TextButton button ("PLAY");
    button.setSize (80, 28);
    for (const auto scale : testScales)
    {
        SCOPED_TRACE (scale);
        // Off, the centre of the 80 x 28 button must be an opaque chip: alpha 255, brightness
        // under 0.2, and not accent-like.
        button.setToggleState (false, juce::dontSendNotification);
        const auto off = paintButton (look, button, scale, false);
        const auto chipCentre = vesk::test::probe (off, scale, 40.0f, 20.0f);
        EXPECT_EQ (chipCentre.getAlpha(), 255);
        EXPECT_LT (chipCentre.getBrightness(), 0.2f);
        EXPECT_FALSE (vesk::test::isAccentLike (chipCentre));

        button.setToggleState (true, juce::dontSendNotification);
        const auto on = paintButton (look, button, scale, false);
        vesk::test::savePngIfAsked (on, "button-on-at-" + juce::String (scale), 4);
        vesk::test::savePngIfAsked (off, "button-off-at-" + juce::String (scale), 4);
        // On, the same centre point turns accent-like. The two probes below, at y 6 and y 22,
        // compare the top and bottom of the pill.
        EXPECT_TRUE (vesk::test::isAccentLike (vesk::test::probe (on, scale, 40.0f, 20.0f)));
        // The glossy top is lighter than the bottom.
        EXPECT_GT (vesk::test::probe (on, scale, 40.0f, 6.0f).getBrightness(),
                   vesk::test::probe (on, scale, 40.0f, 22.0f).getBrightness());
    }
}

TEST (GlassLookAndFeel, AToggledButtonDrawsItsTextTwiceWithAShadowOnePixelLower)
{
    ProductLook look;
    juce::TextButton button ("PLAY");
    button.setSize (80, 28);
    for (const auto scale : testScales)
    {
        SCOPED_TRACE (scale);
        button.setToggleState (false, juce::dontSendNotification);
        // The bounds of the pixels the text adds while the button is off. This is the single,
        // unshadowed text run.
        const auto offText =
            differenceBounds (paintButton (look, button, scale, true), paintButton (look, button, scale, false));
        button.setToggleState (true, juce::dontSendNotification);
        const auto onWithText = paintButton (look, button, scale, true);
        vesk::test::savePngIfAsked (onWithText, "button-on-text-at-" + juce::String (scale), 4);
        const auto onText = differenceBounds (onWithText, paintButton (look, button, scale, false));
        // An empty bounds would make the edge comparisons below meaningless, so the loop stops
        // here if the off text drew nothing.
        ASSERT_FALSE (offText.isEmpty());
        EXPECT_EQ (onText.getY(), offText.getY());
        // The top stays put while the bottom moves down by one logical pixel, which is scale
        // device pixels. At scale 2 the bottom is 2 pixels lower. The cast is exact only because
        // the test scales are whole numbers.
        EXPECT_EQ (onText.getBottom(), offText.getBottom() + (int) scale);

        // The text on the pill is the dark text colour.
        bool foundDarkText = false;
        // Only the area the text covers when on is searched, for any pixel darker than 0.15
        // brightness. Finding one is enough.
        for (int x = onText.getX(); x < onText.getRight(); ++x)
            for (int y = onText.getY(); y < onText.getBottom(); ++y)
                foundDarkText = foundDarkText || onWithText.getPixelAt (x, y).getBrightness() < 0.15f;
        EXPECT_TRUE (foundDarkText);
    }
}

TEST (GlassLookAndFeel, AButtonInADisabledParentIsDrawnAtThirtyEightPercent)
{
    ProductLook look;
    juce::Component parent;
    juce::TextButton button ("PLAY");
    button.setSize (80, 28);
    // The button must be a child of parent, so that disabling the parent disables the button
    // through its enabled state.
    parent.addAndMakeVisible (button);
    for (const auto scale : testScales)
    {
        SCOPED_TRACE (scale);
        parent.setEnabled (true);
        EXPECT_EQ (vesk::test::probe (paintButton (look, button, scale, true), scale, 40.0f, 20.0f).getAlpha(), 255);
        parent.setEnabled (false);
        const auto faded = paintButton (look, button, scale, true);
        // 0.38 x 255 is about 96.9, so the opaque chip centre must land within 2 of that. This
        // shows the whole drawing is faded at the centre, not only its text.
        EXPECT_NEAR (vesk::test::probe (faded, scale, 40.0f, 20.0f).getAlpha(), 0.38 * 255.0, 2.0);
    }
}

TEST (GlassLookAndFeel, ASliderLabelIsBoldTextHiAndFaintWhenDisabled)
{
    GlassLookAndFeel look;
    juce::Component parent;
    juce::Slider slider;
    juce::Label label ({}, "-12.0 dB");
    label.setSize (70, 20);
    // The label sits in the slider, which sits in parent. Disabling the parent reaches the label
    // through two levels, and the slider parent is what makes drawLabel treat the label as a
    // slider value.
    slider.addAndMakeVisible (label);
    parent.addAndMakeVisible (slider);
    // Despite its name, this returns the largest alpha in the image, not the largest brightness.
    const auto brightest = [] (const juce::Image& image)
    {
        int most = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                most = juce::jmax (most, (int) image.getPixelAt (x, y).getAlpha());
        return most;
    };
    for (const auto scale : testScales)
    {
        SCOPED_TRACE (scale);
        parent.setEnabled (true);
        const auto enabled =
            vesk::test::paintAt (scale, 70, 20, [&] (juce::Graphics& g) { look.drawLabel (g, label); });
        vesk::test::savePngIfAsked (enabled, "slider-label-at-" + juce::String (scale), 4);
        EXPECT_EQ (brightest (enabled), 255);
        parent.setEnabled (false);
        const auto disabled =
            vesk::test::paintAt (scale, 70, 20, [&] (juce::Graphics& g) { look.drawLabel (g, label); });
        // Disabled text may peak at 0x51 to 0x66 alpha, 81 to 102. That range holds 38 % of 255,
        // about 97.
        EXPECT_GT (brightest (disabled), 0x50);
        EXPECT_LE (brightest (disabled), 0x66);
        // Still more than 30 pixels must count as inked under inkedPixels, so the label is faint
        // rather than blank.
        EXPECT_GT (vesk::test::inkedPixels (disabled, disabled.getBounds(), 8), 30);
    }
}

TEST (GlassLookAndFeel, ComboArrowSitsFourteenPixelsInsideTheRightEdgeWhateverTheButtonRect)
{
    GlassLookAndFeel look;
    juce::ComboBox box;
    box.setSize (120, 24);
    for (const auto scale : testScales)
    {
        SCOPED_TRACE (scale);
        // Draws the same 120 x 24 box, with the same box component, and varies only the button
        // rectangle passed to drawComboBox.
        const auto paintWithButton = [&] (juce::Rectangle<int> button)
        {
            return vesk::test::paintAt (scale, 120, 24,
                                        [&] (juce::Graphics& g) {
                                            look.drawComboBox (g, 120, 24, false, button.getX(), button.getY(),
                                                               button.getWidth(), button.getHeight(), box);
                                        });
        };
        const auto one = paintWithButton ({ 100, 0, 20, 24 });
        const auto other = paintWithButton ({ 3, 5, 7, 9 });
        vesk::test::savePngIfAsked (one, "combo-at-" + juce::String (scale), 4);
        // A button rectangle at the right edge and a tiny one near the left give identical images.
        // The arrow is placed from the box's width alone.
        EXPECT_TRUE (differenceBounds (one, other).isEmpty());

        // The arrow's tip is at (R.right - 14, centre + 3): R.right = 119.2, centre row 12.5.
        const auto arrowTip = vesk::test::probe (one, scale, 105.2f, 14.6f);
        const auto body = vesk::test::probe (one, scale, 60.0f, 14.6f);
        EXPECT_GT (arrowTip.getBrightness(), body.getBrightness() + 0.2f);
        EXPECT_LT (vesk::test::probe (one, scale, 96.0f, 14.6f).getBrightness(), body.getBrightness() + 0.05f);
    }
}
