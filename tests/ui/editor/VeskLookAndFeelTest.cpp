// The product look-and-feel: button states, title-cased button texts, scroll bars, the invisible corner
// resizer, rotary slider geometry and value arcs painted into images, and the bounded knob body cache.
#include "ui/editor/VeskLookAndFeel.h"
#include "ui/editor/KnobBodySprite.h"
#include "ui/editor/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vesk::ui::VeskLookAndFeel;

// Clears an ARGB image, fills it with `ground` and then runs `painter` over it. The tests detect
// whether anything was drawn by comparing pixels with the ground colour. The slider tests pass
// black so that a red arc stands out.
juce::Image paintInto (int w, int h, const std::function<void (juce::Graphics&)>& painter,
                       juce::Colour ground = juce::Colours::white)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (ground);
    painter (g);
    return image;
}

// Red clearly above green and blue: the lamp colour, whatever alpha it was drawn with over black.
bool looksLit (juce::Colour c)
{
    // A red of 200 with green 40 and blue 30 passes, while a mid grey of 128 on every channel
    // fails because 128 is not more than twice 128.
    return c.getRed() > 60 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue();
}

TEST (VeskLookAndFeel, ButtonStateFollowsMouseToggleAndForcedProperty)
{
    struct Case
    {
        int forced;
        bool on, highlighted, down;
        int expected;
    };
    // Each row reads forced, toggle, highlighted, down, then the expected state. The last two rows
    // show the forced property overriding the mouse: forced 0 gives 0 though the button is
    // highlighted and down, and forced 1 gives 1 though it is down.
    const Case cases[] = {
        { -1, false, false, false, 0 }, { -1, false, true, false, 1 }, { -1, false, true, true, 2 },
        { -1, true, false, false, 3 },  { -1, true, false, true, 4 },  { 1, true, false, false, 3 },
        { 2, true, false, false, 4 },   { 1, false, false, true, 1 },  { 0, false, true, true, 0 },
    };
    VeskLookAndFeel lf;
    // One button is reused by every case, so the property is removed whenever `forced` is
    // negative; otherwise the previous case's forced value would carry over.
    juce::TextButton button;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.forced) + " " + juce::String ((int) c.on) + juce::String ((int) c.highlighted) +
                      juce::String ((int) c.down));
        if (c.forced >= 0)
            button.getProperties().set ("t2ForceState", c.forced);
        else
            button.getProperties().remove ("t2ForceState");
        button.setToggleState (c.on, juce::dontSendNotification);
        EXPECT_EQ (lf.buttonState (button, c.highlighted, c.down), c.expected);
    }
}

TEST (VeskLookAndFeel, ShoutingButtonTextsAreTitleCased)
{
    // All-capital words lose their capitals except the two-letter "OK". Mixed-case text and the
    // empty string come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        { "LFO", "Lfo" }, { "HOLD ALL", "Hold All" }, { "OK", "OK" }, { "Mixed Case", "Mixed Case" }, { "", "" },
    };
    for (const auto& [text, shown] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (vesk::ui::titleCaseIfShouting (text), juce::String (shown));
    }
}

TEST (VeskLookAndFeel, AccentIsTheLampColour)
{
    VeskLookAndFeel lf;
    EXPECT_EQ (lf.accent, vesk::theme::light);
    EXPECT_EQ (lf.accentCore, vesk::theme::lightCore);
    // The popup menu highlight is the lamp colour at alpha 0xe6.
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               vesk::theme::light.withAlpha ((juce::uint8) 0xe6));
}

TEST (VeskLookAndFeel, ScrollbarWithoutThumbDrawsOnlyItsTrack)
{
    VeskLookAndFeel lf;
    juce::ScrollBar bar (true);
    auto withThumb = paintInto (
        11, 100, [&] (juce::Graphics& g) { lf.drawScrollbar (g, bar, 0, 0, 11, 100, true, 20, 30, false, false); });
    auto withoutThumb = paintInto (
        11, 100, [&] (juce::Graphics& g) { lf.drawScrollbar (g, bar, 0, 0, 11, 100, true, 20, 0, false, false); });
    // Column 3 lies beside the 3-pixel track (columns 4..6) and inside the 5-pixel thumb (3..7).
    EXPECT_NE (withThumb.getPixelAt (3, 35), juce::Colours::white);
    EXPECT_EQ (withoutThumb.getPixelAt (3, 35), juce::Colours::white);
    EXPECT_NE (withoutThumb.getPixelAt (5, 35), juce::Colours::white);
}

TEST (VeskLookAndFeel, CornerResizerDrawsNothing)
{
    VeskLookAndFeel lf;
    // Every pixel must remain the white ground, whatever the mouse flags say.
    auto image = paintInto (16, 16, [&] (juce::Graphics& g) { lf.drawCornerResizer (g, 16, 16, true, true); });
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colours::white);
}

TEST (VeskLookAndFeel, RotaryGeometryAtTheDesignSizes)
{
    // At the 100-pixel size the track radius lies between the body radius and the outer radius.
    // The last two lines pin down points at 0.3 and 0.86 of the body radius.
    const auto g100 = vesk::ui::rotaryGeometry (100.0f);
    EXPECT_FLOAT_EQ (g100.tickBand, 10.0f);
    EXPECT_FLOAT_EQ (g100.gap, 4.0f);
    EXPECT_NEAR (g100.track, 5.4f, 1e-5f);
    EXPECT_FLOAT_EQ (g100.outer, 39.0f);
    EXPECT_NEAR (g100.trackRadius, 36.3f, 1e-5f);
    EXPECT_NEAR (g100.bodyRadius, 29.6f, 1e-5f);
    EXPECT_NEAR (g100.pointerWidth, 2.812f, 1e-4f);
    EXPECT_NEAR (0.3f * g100.bodyRadius, 8.88f, 1e-4f);
    EXPECT_NEAR (0.86f * g100.bodyRadius, 25.456f, 1e-4f);

    // At 40 pixels there is no tick band and the geometry is not the large variant.
    const auto g40 = vesk::ui::rotaryGeometry (40.0f);
    EXPECT_FLOAT_EQ (g40.tickBand, 0.0f);
    EXPECT_NEAR (g40.gap, 2.2f, 1e-5f);
    EXPECT_NEAR (g40.track, 3.6f, 1e-5f);
    EXPECT_FLOAT_EQ (g40.outer, 19.0f);
    EXPECT_NEAR (g40.bodyRadius, 13.2f, 1e-5f);
    EXPECT_NEAR (0.7f * g40.track, 2.52f, 1e-5f);
    EXPECT_FALSE (g40.large);

    EXPECT_NEAR (vesk::ui::rotaryGeometry (300.0f).bodyRadius, 84.8f, 1e-4f);
}

struct SliderPicture
{
    VeskLookAndFeel lf;
    // There is no text box, so the whole square is given to the knob.
    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };

    juce::Image paint (double low, double high, double value, int size = 100)
    {
        // The range is set before the value because the slider clamps a value to its current
        // range. Setting the value first could clip it against the previous call's range.
        slider.setRange (low, high);
        slider.setValue (value, juce::dontSendNotification);
        slider.setSize (size, size);
        const auto params = slider.getRotaryParameters();
        // The proportion and the angles come from the slider itself, matching what the framework
        // would pass when it paints.
        const auto pos = (float) slider.valueToProportionOfLength (value);
        return paintInto (
            size, size,
            [&] (juce::Graphics& g) {
                lf.drawRotarySlider (g, 0, 0, size, size, pos, params.startAngleRadians, params.endAngleRadians,
                                     slider);
            },
            juce::Colours::black);
    }

    // The pixel on the track radius at an angle (framework convention: 0 up, clockwise).
    juce::Colour trackPixel (const juce::Image& image, float angle) const
    {
        // For a 100-pixel image at angle 0 this gives x = floor(50) = 50 and y = floor(50 - 36.3)
        // = 13.
        const auto r = vesk::ui::rotaryGeometry ((float) image.getWidth()).trackRadius;
        const auto c = (float) image.getWidth() / 2.0f;
        return image.getPixelAt ((int) std::floor (c + r * std::sin (angle)),
                                 (int) std::floor (c - r * std::cos (angle)));
    }
};

TEST (VeskLookAndFeel, BipolarSliderDrawsItsArcFromTheMiddle)
{
    SliderPicture picture;
    const auto params = picture.slider.getRotaryParameters();
    // On a range from -1 to 1, zero sits at this middle angle.
    const auto middle = (params.startAngleRadians + params.endAngleRadians) / 2.0f;

    auto atMiddle = picture.paint (-1.0, 1.0, 0.0);
    // With the value at the middle there is no arc, so a point 0.3 radians clockwise stays dark.
    EXPECT_FALSE (looksLit (picture.trackPixel (atMiddle, middle + 0.3f)));

    auto above = picture.paint (-1.0, 1.0, 0.8);
    EXPECT_TRUE (looksLit (picture.trackPixel (above, middle + 0.3f)));
    // The arc runs only from the middle towards the value, so the side counter-clockwise of the
    // middle stays dark.
    EXPECT_FALSE (looksLit (picture.trackPixel (above, middle - 0.3f)));
}

TEST (VeskLookAndFeel, UnipolarArcNeedsAVisiblePosition)
{
    SliderPicture picture;
    const auto params = picture.slider.getRotaryParameters();
    const auto start = params.startAngleRadians;

    auto nearlyZero = picture.paint (0.0, 1.0, 0.004);
    // A value of 0.004 would give an arc too short to see, and just past the start the track stays
    // dark.
    EXPECT_FALSE (looksLit (picture.trackPixel (nearlyZero, start + 0.02f)));
    auto half = picture.paint (0.0, 1.0, 0.5);
    EXPECT_TRUE (looksLit (picture.trackPixel (half, start + 0.5f)));
}

TEST (VeskLookAndFeel, PointerIsDrawnWithoutKnobArt)
{
    SliderPicture picture;
    auto image = picture.paint (0.0, 1.0, 0.5); // pointing straight up
    const auto r = vesk::ui::rotaryGeometry (100.0f).bodyRadius;
    // The probe sits 0.6 of the body radius above the centre: 50 - 0.6 × 29.6 = 32.24, which
    // floors to row 32.
    const auto pointer = image.getPixelAt (50, (int) std::floor (50.0f - 0.6f * r));
    EXPECT_GT (pointer.getBrightness(), 0.7f);
}

TEST (VeskLookAndFeel, TinySlidersDrawNothing)
{
    SliderPicture picture;
    // At 7 pixels every pixel must keep the black ground.
    auto image = picture.paint (0.0, 1.0, 0.5, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colours::black);
}

juce::MemoryBlock pngOf (int side)
{
    // Builds a grey square master and encodes it as a PNG in memory, standing for the knob body
    // file the sprite cache loads.
    juce::Image master (juce::Image::ARGB, side, side, true);
    juce::Graphics (master).fillAll (juce::Colours::grey);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (master, out);
    return out.getMemoryBlock();
}

TEST (KnobBodySprites, SpriteCacheStaysWithinItsBound)
{
    int reads = 0;
    vesk::obj::KnobBodySprites sprites (
        [&] (const juce::String& name)
        {
            // Counts loader calls so the test can check that the master is read only once however
            // many sprites are made.
            ++reads;
            EXPECT_EQ (name, "knob_body.png");
            return pngOf (64);
        });
    for (int i = 0; i < 80; ++i)
    {
        // Each pass asks for a new size from 20 to 99, alternating pixel scales 1 and 2. The cache
        // must evict so that its size never exceeds `capacity`.
        auto sprite = sprites.sprite (20.0f + (float) i, i % 2 == 0 ? 1.0f : 2.0f);
        ASSERT_TRUE (sprite.isValid());
        EXPECT_LE (sprites.size(), vesk::obj::KnobBodySprites::capacity);
    }
    // All 80 sprites came from a single read of the master.
    EXPECT_EQ (reads, 1);
    EXPECT_EQ (sprites.sprite (50.0f, 2.0f).getWidth(), 160);
    EXPECT_EQ (sprites.sprite (2.0f, 1.0f).getWidth(), 8); // never below 8 pixels
}

TEST (KnobBodySprites, MissingMasterIsTriedOnce)
{
    int reads = 0;
    vesk::obj::KnobBodySprites sprites (
        [&] (const juce::String&)
        {
            ++reads;
            // An empty block stands for a master that could not be loaded.
            return juce::MemoryBlock();
        });
    EXPECT_TRUE (sprites.sprite (40.0f, 1.0f).isNull());
    EXPECT_TRUE (sprites.sprite (41.0f, 1.0f).isNull());
    // The failure is remembered: the second request returns a null image without calling the
    // loader again, and `masterTried` reports that an attempt was made.
    EXPECT_EQ (reads, 1);
    EXPECT_TRUE (sprites.masterTried());
}
} // namespace
