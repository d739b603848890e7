// The brand font draws in whatever typeface is installed as the default sans-serif face, the system's when none
// is, and a typeface with a fallback takes the characters its primary face lacks from the fallback.
#include "toolkit/BrandFont.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image drawnText (juce::Typeface::Ptr face, const juce::String& text, float height, int width)
{
    juce::Image image (juce::Image::ARGB, width, (int) std::ceil (height * 1.5f), true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (face).withHeight (height));
    g.drawSingleLineText (text, 2, (int) height);
    return image;
}

juce::Path outlineOf (juce::Typeface& face, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    juce::Path path;
    if (! glyphs.isEmpty())
        face.getOutlineForGlyph (glyphs.getFirst(), path);
    return path;
}
} // namespace

TEST (BrandFont, NamesNoTypefaceAndCarriesStyleAndHeight)
{
    for (const bool bold : { false, true })
    {
        SCOPED_TRACE (bold);
        const auto font = tessel2::brandFont (13.0f, bold);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (font.getTypefaceStyle(), bold ? "Bold" : "Regular");
        EXPECT_EQ (font.isBold(), bold);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    }
}

TEST (BrandFont, DrawsInTheInstalledTypefaceAndInTheSystemFaceWithoutOne)
{
    const auto face = vesk::test::testTypeface();
    // Both styles resolve to the one installed face.
    EXPECT_EQ (tessel2::brandFont (10.5f, true).getTypefacePtr(), face);
    EXPECT_EQ (tessel2::brandFont (13.0f, false).getTypefacePtr(), face);

    // No product face (no font files): the system's default sans-serif face, which still draws text.
    juce::Typeface::Ptr systemFace;
    {
        vesk::test::ScopedSystemTypeface noProductFace;
        systemFace = tessel2::brandFont (13.0f, false).getTypefacePtr();
    }
    ASSERT_NE (systemFace, nullptr);
    EXPECT_NE (systemFace, face);
    EXPECT_GT (vesk::test::inkedPixels (drawnText (systemFace, "Abc", 13.0f, 40), { 0, 0, 40, 20 }), 20);
    EXPECT_EQ (tessel2::brandFont (13.0f, false).getTypefacePtr(), face);
}

TEST (BrandFont, BytesThatAreNoFontGiveNoTypeface)
{
    const char garbage[] = "this is not a font file, whatever its name says";
    EXPECT_EQ (tessel2::typefaceFromFontData (garbage, sizeof (garbage)), nullptr);
    EXPECT_EQ (tessel2::typefaceFromFontData (nullptr, 0), nullptr);
    ASSERT_NE (vesk::test::testTypeface(), nullptr);
    EXPECT_EQ (vesk::test::testTypeface()->getName(), "DejaVu Sans");
}

TEST (GlyphFallback, TakesOnlyTheMissingCharactersFromTheFallback)
{
    // DejaVu Serif has no U+2304 (down arrowhead); DejaVu Sans has.
    const auto serif = vesk::test::loadTestTypeface ("DejaVuSerif.ttf");
    const auto sans = vesk::test::testTypeface();
    ASSERT_NE (serif, nullptr);
    ASSERT_NE (sans, nullptr);
    const auto combined = tessel2::withGlyphFallback (serif, sans);
    ASSERT_NE (combined, nullptr);

    const juce::juce_wchar arrowhead = 0x2304;
    EXPECT_EQ (outlineOf (*combined, arrowhead), outlineOf (*sans, arrowhead));
    EXPECT_NE (outlineOf (*combined, arrowhead), outlineOf (*serif, arrowhead));
    for (const juce::juce_wchar present :
         { (juce::juce_wchar) 'A', (juce::juce_wchar) 0x2212, (juce::juce_wchar) 0x2026 })
    {
        SCOPED_TRACE ((int) present);
        EXPECT_EQ (outlineOf (*combined, present), outlineOf (*serif, present));
    }

    // Advances add up across the switch of faces, and the serif's own pairs stay kerned.
    const auto text = juce::String ("AV") + juce::String::charToString (arrowhead) + "AV";
    const auto expected =
        2.0f * serif->getStringWidth ("AV") + sans->getStringWidth (juce::String::charToString (arrowhead));
    EXPECT_NEAR (combined->getStringWidth (text), expected, 1.0e-5f);
    EXPECT_FLOAT_EQ (combined->getAscent(), serif->getAscent());
}

TEST (GlyphFallback, DrawsTheFallbackGlyphWhereThePrimaryFaceDrawsABox)
{
    const auto serif = vesk::test::loadTestTypeface ("DejaVuSerif.ttf");
    const auto sans = vesk::test::testTypeface();
    ASSERT_NE (serif, nullptr);
    ASSERT_NE (sans, nullptr);
    const auto text = juce::String::charToString (0x2304);
    const auto boxed = drawnText (serif, text, 40.0f, 48);
    const auto mended = drawnText (tessel2::withGlyphFallback (serif, sans), text, 40.0f, 48);
    vesk::test::savePngIfAsked (boxed, "glyph-fallback-primary-alone", 4);
    vesk::test::savePngIfAsked (mended, "glyph-fallback-mended", 4);

    // The box reaches from the cap height down to the baseline (40); the arrowhead is a small chevron just above
    // the baseline.
    const auto inkInRows = [] (const juce::Image& image, int top, int bottom) {
        return vesk::test::inkedPixels (image, { 0, top, image.getWidth(), bottom - top }, 128);
    };
    EXPECT_GT (inkInRows (boxed, 16, 28), 20);
    EXPECT_EQ (inkInRows (mended, 0, 28), 0);
    EXPECT_GT (inkInRows (mended, 30, 41), 30);
}
