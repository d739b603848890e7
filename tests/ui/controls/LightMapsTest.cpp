// Light maps: decoding by the green channel into linear light, and adding tinted light in linear
// light, clipped, without touching alpha, keeping premultiplied pixels valid.
#include "ui/controls/LightMaps.h"

#include "ui/art/Store.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace vesk::ui::obj::light;

// Builds a software-backed image of the given format filled with one colour; for ARGB the colour
// is stored premultiplied, so a half-transparent colour yields colour bytes no larger than its
// alpha byte.
juce::Image solid (juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
{
    juce::Image image (format, w, h, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

// The raw bytes of one pixel, so for ARGB images r, g and b are the premultiplied values, not the
// straight colour.
struct Rgb
{
    int r, g, b, a;
};

// Reads ARGB images as PixelARGB and any other format as PixelRGB with alpha reported as 255, so
// callers pass only ARGB or RGB images.
Rgb rgbAt (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    if (data.pixelFormat == juce::Image::ARGB)
    {
        const auto p = *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
        return { p.getRed(), p.getGreen(), p.getBlue(), p.getAlpha() };
    }
    const auto p = *reinterpret_cast<const juce::PixelRGB*> (data.getPixelPointer (x, y));
    return { p.getRed(), p.getGreen(), p.getBlue(), 255 };
}

// Each row lights a 3 × 3 solid image with a uniform map value s, a tint and a gain, then checks
// the centre pixel; light is added as s × gain × tint in linear light, so s 0.5 at gain 1 and s 1
// at gain 0.5 both add 0.5, which encodes back to byte 188.
TEST (LightMaps, AddLightInLinearLightSoHalfALightIsNotHalfTheByte)
{
    struct Row
    {
        const char* name;
        juce::Colour ground, tint;
        float s, gain;
        Rgb expected;
    };
    // "white stays white" shows the sum is clipped at 255 rather than wrapping; "too faint to
    // count" shows a map value of 0.00001 adds nothing even though times a gain of 1000 it would
    // be 0.01; zero and negative gain leave black untouched.
    const Row rows[] = {
        { "full white on black", juce::Colours::black, juce::Colours::white, 1.0f, 1.0f, { 255, 255, 255, 255 } },
        { "half white on black: sRGB of 0.5 linear",
          juce::Colours::black,
          juce::Colours::white,
          0.5f,
          1.0f,
          { 188, 188, 188, 255 } },
        { "gain halves the light too", juce::Colours::black, juce::Colours::white, 1.0f, 0.5f, { 188, 188, 188, 255 } },
        { "white stays white", juce::Colours::white, juce::Colour (0xffe8402c), 1.0f, 3.0f, { 255, 255, 255, 255 } },
        { "a tint adds its own channels",
          juce::Colours::black,
          juce::Colour (0xffff0000),
          1.0f,
          1.0f,
          { 255, 0, 0, 255 } },
        { "too faint to count", juce::Colours::black, juce::Colours::white, 0.00001f, 1000.0f, { 0, 0, 0, 255 } },
        { "no gain", juce::Colours::black, juce::Colours::white, 1.0f, 0.0f, { 0, 0, 0, 255 } },
        { "negative gain", juce::Colours::black, juce::Colours::white, 1.0f, -1.0f, { 0, 0, 0, 255 } },
    };
    // Alpha is left unchecked here because rgbAt reports 255 for every RGB pixel; the alpha rule
    // is checked on ARGB images below.
    for (auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            auto image = solid (format, 3, 3, row.ground);
            const std::vector<float> map (9, row.s);
            // Arguments run image, map origin on the image, map data, map width and height, tint,
            // gain.
            addMono (image, { 0, 0 }, map.data(), 3, 3, row.tint, row.gain);
            const auto got = rgbAt (image, 1, 1);
            EXPECT_EQ (got.r, row.expected.r);
            EXPECT_EQ (got.g, row.expected.g);
            EXPECT_EQ (got.b, row.expected.b);
        }
    }
}

// The ground 0x604020 has r > g > b; a small white light (s 0.05) must raise red and keep that
// order, so the same linear amount is added to each channel without a channel overtaking another.
TEST (LightMaps, BrighteningKeepsTheHueUntilAChannelSaturatesAndKeepsAlpha)
{
    auto image = solid (juce::Image::ARGB, 1, 1, juce::Colour (0xff604020));
    const float s = 0.05f;
    addMono (image, { 0, 0 }, &s, 1, 1, juce::Colours::white, 1.0f);
    const auto lit = rgbAt (image, 0, 0);
    EXPECT_GT (lit.r, 0x60);
    EXPECT_GT (lit.r, lit.g);
    EXPECT_GT (lit.g, lit.b);
    EXPECT_EQ (lit.a, 255);

    // A half-transparent pixel keeps its alpha byte and stays a valid premultiplied pixel.
    auto glass = solid (juce::Image::ARGB, 1, 1, juce::Colour (0x80204060));
    // The glass pixel is 0x80 alpha, so each colour byte must stay at most 0x80 after the light;
    // 0x7e allows two steps of rounding below that ceiling.
    const float full = 1.0f;
    addMono (glass, { 0, 0 }, &full, 1, 1, juce::Colours::white, 1.0f);
    const auto after = rgbAt (glass, 0, 0);
    EXPECT_EQ (after.a, 0x80);
    EXPECT_LE (after.r, after.a);
    EXPECT_LE (after.g, after.a);
    EXPECT_LE (after.b, after.a);
    EXPECT_GE (after.r, 0x7e); // white light on top saturates every channel
}

TEST (LightMaps, AMapPartlyOutsideWritesOnlyTheVisiblePartFromItsTrueOffsets)
{
    // A 4 × 4 map whose value names its own cell, placed at (−2, −1) on a 4 × 4 black image.
    std::vector<float> map (16);
    // Only cell (3, 2) holds 1.0 and cell (2, 1) holds 0.5; every other cell is zero, so any other
    // lit pixel would mean a wrong offset.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            map[(size_t) (y * 4 + x)] = (x == 3 && y == 2) ? 1.0f : (x == 2 && y == 1) ? 0.5f : 0.0f;
    auto image = solid (juce::Image::ARGB, 4, 4, juce::Colours::black);
    // With the origin at (−2, −1), map cell (x, y) lands on image pixel (x − 2, y − 1): cell (3,
    // 2) reaches (1, 1), cell (2, 1) reaches (0, 0), and map columns 0 and 1 and row 0 fall off
    // the image.
    addMono (image, { -2, -1 }, map.data(), 4, 4, juce::Colours::white, 1.0f);
    EXPECT_EQ (rgbAt (image, 1, 1).r, 255); // map cell (3, 2)
    EXPECT_EQ (rgbAt (image, 0, 0).r, 188); // map cell (2, 1)
    int lit = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            lit += rgbAt (image, x, y).r > 0 ? 1 : 0;
    // Exactly the two nonzero cells show up, so the clipped map is read from its true offsets
    // rather than from its top-left corner.
    EXPECT_EQ (lit, 2);

    // Entirely outside, a null map or a null image: nothing, and no crash.
    addMono (image, { 10, 10 }, map.data(), 4, 4, juce::Colours::white, 1.0f);
    addMono (image, { 0, 0 }, nullptr, 4, 4, juce::Colours::white, 1.0f);
    // A default-constructed juce::Image is a null image with no pixel data.
    juce::Image none;
    addMono (none, { 0, 0 }, map.data(), 4, 4, juce::Colours::white, 1.0f);
    EXPECT_EQ (rgbAt (image, 3, 3).r, 0);
}

// decodeMono yields one float per pixel, six for each 2 × 3 image, from the green byte looked up
// in the sRGB-to-linear table; red and blue bytes contribute nothing.
TEST (LightMaps, DecodeReadsTheGreenChannelIntoLinearLight)
{
    // The shared store's table maps a byte 0 to 255 to its linear value, so the expectations use
    // the same lookup the decoder uses.
    const auto& table = vesk::ui::art::Store::getInstance()->srgbToLinear;
    struct Row
    {
        const char* name;
        juce::Image image;
        float expected;
    };
    const Row rows[] = {
        { "pure green", solid (juce::Image::ARGB, 2, 3, juce::Colour (0xff00ff00)), 1.0f },
        { "pure red", solid (juce::Image::ARGB, 2, 3, juce::Colour (0xffff0000)), 0.0f },
        { "pure blue", solid (juce::Image::RGB, 2, 3, juce::Colour (0xff0000ff)), 0.0f },
        { "mid grey", solid (juce::Image::RGB, 2, 3, juce::Colour (0xff808080)), table[128] },
        { "single channel", solid (juce::Image::SingleChannel, 2, 3, juce::Colour (0x80000000)), table[128] },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto mono = decodeMono (row.image);
        ASSERT_EQ (mono.size(), 6u);
        for (float v : mono)
            EXPECT_FLOAT_EQ (v, row.expected);
    }
    // A null image decodes to an empty vector rather than to zeros.
    EXPECT_TRUE (decodeMono (juce::Image()).empty());
    // Ties the byte 188 expected for half light in the tests above to 0.5 in linear light, within
    // 0.003.
    EXPECT_NEAR (table[188], 0.5f, 0.003f);
}
} // namespace
