// The product palette's derived colours, the font set with and without its files, and the value-with-unit
// painter.
#include "ui/editor/Type.h"
#include "toolkit/ToolkitTestSupport.h"
#include "ui/editor/Theme.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using vesk::ui::type::Faces;

// Font files served from the system's DejaVu faces under the product's file names.
Faces::Reader readerOf (std::map<std::string, const char*> files)
{
    // The map is captured by value, so the reader outlives its argument. An unknown name gives an
    // empty block.
    return [files] (const char* name) -> juce::MemoryBlock
    {
        const auto found = files.find (name);
        juce::MemoryBlock bytes;
        if (found != files.end())
            vesk::test::dejaVuFile (found->second).loadFileAsData (bytes);
        return bytes;
    };
}

// Installs a font set for one test and leaves none behind, so the next font call starts afresh.
struct ScopedFaces
{
    // Takes the place of any font set already installed, and the destructor removes it, so each
    // test starts with no cached faces.
    explicit ScopedFaces (std::map<std::string, const char*> files)
    {
        Faces::replaceInstance (std::make_unique<Faces> (readerOf (std::move (files))));
    }
    ~ScopedFaces() { Faces::replaceInstance (nullptr); }
};

const std::map<std::string, const char*> bothFiles { { "type_archivo_regular.ttf", "DejaVuSans.ttf" },
                                                     { "type_archivo_light.ttf", "DejaVuSans-ExtraLight.ttf" } };

TEST (Theme, DerivedColoursFollowTheLamp)
{
    EXPECT_EQ (vesk::theme::lightDim.getARGB(), 0xff87251au);
    EXPECT_EQ (vesk::theme::furnace, vesk::theme::light);
}

TEST (Type, RegularAndLightAreTwoFacesOfOneFamily)
{
    ScopedFaces faces (bothFiles);
    const auto regular = vesk::ui::type::regular (13.5f);
    const auto light = vesk::ui::type::light (13.5f);
    ASSERT_NE (regular.getTypefacePtr(), nullptr);
    // Both fonts must come from one family, yet be separate typeface objects with different style
    // names.
    EXPECT_NE (regular.getTypefacePtr().get(), light.getTypefacePtr().get());
    EXPECT_TRUE (regular.getTypefaceName().startsWith ("DejaVu Sans"));
    EXPECT_TRUE (light.getTypefaceName().startsWith ("DejaVu Sans"));
    EXPECT_NE (regular.getTypefaceStyle(), light.getTypefaceStyle());
    EXPECT_FLOAT_EQ (regular.getHeight(), 13.5f);
    EXPECT_FLOAT_EQ (light.getHeight(), 13.5f);
    // The faces are made once: a second call hands out the same ones.
    EXPECT_EQ (vesk::ui::type::regular (20.0f).getTypefacePtr().get(), regular.getTypefacePtr().get());
}

TEST (Type, MissingLightFileGivesTheRegularFace)
{
    ScopedFaces faces (std::map<std::string, const char*> { { "type_archivo_regular.ttf", "DejaVuSans.ttf" } });
    // With the light file missing, no light face is made, and light() hands out the regular
    // typeface.
    EXPECT_EQ (Faces::getInstance()->lightFace, nullptr);
    EXPECT_EQ (vesk::ui::type::light (11.0f).getTypefacePtr().get(),
               vesk::ui::type::regular (11.0f).getTypefacePtr().get());
}

TEST (Type, NoFontFilesGiveTheLibrarysDefaultFace)
{
    // A broken file counts as a missing one.
    Faces::replaceInstance (
        std::make_unique<Faces> ([] (const char*) { return juce::MemoryBlock ("not a font", 10); }));
    const auto regular = vesk::ui::type::regular (13.0f);
    EXPECT_EQ (regular.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (regular.getTypefaceStyle(), "Regular");
    EXPECT_FLOAT_EQ (regular.getHeight(), 13.0f);
    EXPECT_EQ (vesk::ui::type::light (13.0f).getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    // Removed by hand here, because this test installs its font set without ScopedFaces.
    Faces::replaceInstance (nullptr);
}

TEST (Type, AProductFaceTakesMissingCharactersFromDejaVuSans)
{
    // DejaVu Serif has no U+2304 (down arrowhead): drawn through the font set it still shows the arrowhead.
    ScopedFaces faces (std::map<std::string, const char*> { { "type_archivo_regular.ttf", "DejaVuSerif.ttf" } });
    const auto font = vesk::ui::type::regular (40.0f);
    EXPECT_TRUE (font.getTypefaceName().contains ("DejaVu Sans"));
    juce::GlyphArrangement arrowhead, missing;
    arrowhead.addLineOfText (font, juce::String::charToString (0x2304), 0.0f, 0.0f);
    // U+FFFF is a noncharacter that no face draws. The arrowhead's path must be non-empty and
    // differ in bounds from it, so it is a real glyph and not the missing-glyph shape.
    missing.addLineOfText (font, juce::String::charToString (0xffff), 0.0f, 0.0f);
    juce::Path a, m;
    arrowhead.createPath (a);
    missing.createPath (m);
    EXPECT_FALSE (a.isEmpty());
    EXPECT_NE (a.getBounds(), m.getBounds());
}

// Columns of an image that carry a colour, from the left and from the right.
struct Ink
{
    // A value of -1 on either side means no pixel of the colour was found.
    int left = -1, right = -1;
};

// Scans column by column: left is fixed at the first matching column, and right moves to every
// later match. A pixel matches when its alpha is over 100 and each channel is within 29 of the
// colour.
Ink inkOf (const juce::Image& image, juce::Colour colour)
{
    Ink ink;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() > 100 && std::abs (p.getRed() - colour.getRed()) < 30 &&
                std::abs (p.getGreen() - colour.getGreen()) < 30 && std::abs (p.getBlue() - colour.getBlue()) < 30)
            {
                ink.left = ink.left < 0 ? x : ink.left;
                ink.right = x;
            }
        }
    return ink;
}

// Pure red for the value and pure blue for the unit, far enough apart that inkOf never mistakes
// one for the other.
const juce::Colour valueColour (0xffff0000), unitColour (0xff0000ff);

juce::Image paintValueUnit (const juce::String& value, const juce::String& unit, juce::Justification justification,
                            float& total)
{
    // A 200 by 40 image at scale 1, with the text box spanning x 20 to 180 and y 10 to 30. The
    // value is 16 high and the unit 12, and the width drawn is returned through total.
    return vesk::test::paintAt (1.0f, 200, 40,
                                [&] (juce::Graphics& g)
                                {
                                    total = vesk::ui::type::drawValueUnit (
                                        g, value, unit, { 20.0f, 10.0f, 160.0f, 20.0f }, justification, valueColour,
                                        unitColour, 16.0f, 12.0f);
                                });
}

TEST (Type, ValueWithoutUnitMeetsTheRightEdge)
{
    ScopedFaces faces (bothFiles);
    float total = 0.0f;
    const auto image = paintValueUnit ("12.5", {}, juce::Justification::right, total);
    // With no unit the total is the value's width alone, with no 3-pixel gap added.
    EXPECT_FLOAT_EQ (total, vesk::ui::type::regular (16.0f).getStringWidthFloat ("12.5"));
    const auto ink = inkOf (image, valueColour);
    // The last figure's right side bearing is a pixel or two.
    EXPECT_GE (ink.right, 176);
    // The box's right edge is at 180, so ink ends between 176 and 180.
    EXPECT_LE (ink.right, 180);
    EXPECT_EQ (inkOf (image, unitColour).left, -1);
}

TEST (Type, UnitFollowsTheValueAfterThreePixels)
{
    ScopedFaces faces (bothFiles);
    float total = 0.0f;
    const auto image = paintValueUnit ("250", "ms", juce::Justification::left, total);
    const float valueWidth = vesk::ui::type::regular (16.0f).getStringWidthFloat ("250");
    const float unitWidth = vesk::ui::type::regular (12.0f).getStringWidthFloat ("ms");
    EXPECT_FLOAT_EQ (total, valueWidth + unitWidth + 3.0f);
    const auto value = inkOf (image, valueColour);
    const auto unit = inkOf (image, unitColour);
    EXPECT_GE (value.left, 20);
    EXPECT_LE (value.left, 22);
    // Where the unit should start, 20 plus the value's width plus the gap, rounded. A value 27.4
    // wide, for example, puts it at 50.4, so 50, and unit ink is accepted from 50 to 52.
    const int unitStart = (int) std::round (20.0f + valueWidth + 3.0f);
    EXPECT_GE (unit.left, unitStart);
    EXPECT_LE (unit.left, unitStart + 2);
    vesk::test::savePngIfAsked (image, "type-value-unit", 4);
}

TEST (Type, CentredPairIsCentredAsAWhole)
{
    ScopedFaces faces (bothFiles);
    float total = 0.0f;
    // The value begins with a literal U+2212 minus sign, as the output level is shown.
    const auto image = paintValueUnit ("−6.0", "dB", juce::Justification::centred, total);
    const auto value = inkOf (image, valueColour);
    const auto unit = inkOf (image, unitColour);
    ASSERT_GE (value.left, 0);
    ASSERT_GE (unit.right, 0);
    // The middle of the ink from the value's left to the unit's right must lie within 2 pixels of
    // 100, the centre of the box. Ink from 70 to 129, for example, gives (70 + 129 + 1) / 2 = 100.
    EXPECT_NEAR ((float) (value.left + unit.right + 1) / 2.0f, 100.0f, 2.0f);
}
} // namespace
