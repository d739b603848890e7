// Product fonts and the value-with-unit painter.
#include "ui/editor/Type.h"

#include "toolkit/BrandFont.h"
#include "ui/art/ArtFolder.h"

#include <cmath>

namespace vesk::ui::type
{
JUCE_IMPLEMENT_SINGLETON (Faces)

namespace
{
// The face that draws what the product faces have no glyph for. Looked up by family through the system's
// font list, so a machine without it simply shows the product face's own missing-glyph shape.
juce::Typeface::Ptr glyphFallbackFace()
{
    auto found = juce::Typeface::createSystemTypefaceFor (juce::Font ("DejaVu Sans", "Book", 12.0f));
    // An unknown family gives a face without a name and without glyphs.
    return found != nullptr && found->getName() == "DejaVu Sans" ? found : juce::Typeface::Ptr();
}

juce::Font fontOf (const juce::Typeface::Ptr& face, float pixelHeight)
{
    return juce::Font (face).withHeight (pixelHeight);
}
} // namespace

Faces::Faces()
    : Faces ([] (const char* fileName) { return art::readArtFile (fileName); })
{
}

Faces::Faces (const Reader& read)
{
    regularFace = load ("type_archivo_regular.ttf", regularBytes, read);
    lightFace = load ("type_archivo_light.ttf", lightBytes, read);
}

Faces::~Faces()
{
    clearSingletonInstance();
    regularFace = nullptr;
    lightFace = nullptr;
}

void Faces::replaceInstance (std::unique_ptr<Faces> replacement)
{
    deleteInstance();
    singletonHolder.instance = replacement.release();
}

juce::Typeface::Ptr Faces::load (const char* fileName, juce::MemoryBlock& bytes)
{
    return load (fileName, bytes, [] (const char* name) { return art::readArtFile (name); });
}

juce::Typeface::Ptr Faces::load (const char* fileName, juce::MemoryBlock& bytes, const Reader& read)
{
    bytes = read != nullptr ? read (fileName) : juce::MemoryBlock();
    if (bytes.isEmpty())
        return nullptr;
    // The face is made from the kept bytes, which live as long as the font set.
    auto face = tessel2::typefaceFromFontData (bytes.getData(), bytes.getSize());
    if (face == nullptr)
        return nullptr;
    return tessel2::withGlyphFallback (face, glyphFallbackFace());
}

juce::Font regular (float pixelHeight)
{
    auto* faces = Faces::getInstance();
    if (faces == nullptr || faces->regularFace == nullptr)
        return tessel2::brandFont (pixelHeight, false);
    return fontOf (faces->regularFace, pixelHeight);
}

juce::Font light (float pixelHeight)
{
    auto* faces = Faces::getInstance();
    if (faces == nullptr || faces->lightFace == nullptr)
        return regular (pixelHeight);
    return fontOf (faces->lightFace, pixelHeight);
}

float drawValueUnit (juce::Graphics& g, const juce::String& value, const juce::String& unit,
                     juce::Rectangle<float> area, juce::Justification justification, juce::Colour valueColour,
                     juce::Colour unitColour, float valueHeight, float unitHeight)
{
    const auto valueFont = regular (valueHeight);
    const auto unitFont = regular (unitHeight);
    const float valueWidth = valueFont.getStringWidthFloat (value);
    const float unitWidth = unit.isEmpty() ? 0.0f : unitFont.getStringWidthFloat (unit) + 3.0f;
    const float total = valueWidth + unitWidth;

    float x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getCentreX() - total / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getRight() - total;
    // Half the ascent less a quarter of the descent: the value's figures sit centred on the area's middle.
    const float y = area.getCentreY() + 0.5f * valueFont.getAscent() - 0.25f * valueFont.getDescent();

    // Text positions round halves away from zero (std::round), unlike layout edges.
    const float left = std::round (x);
    const float baseline = std::round (y);
    g.setColour (valueColour);
    g.setFont (valueFont);
    g.drawSingleLineText (value, (int) left, (int) baseline, juce::Justification::left);
    if (unit.isNotEmpty())
    {
        g.setColour (unitColour);
        g.setFont (unitFont);
        g.drawSingleLineText (unit, (int) std::round (left + valueWidth + 3.0f), (int) baseline,
                              juce::Justification::left);
    }
    return total;
}
} // namespace vesk::ui::type
