// Product fonts and the value-with-unit painter.
#include "ui/editor/Type.h"

#include "toolkit/BrandFont.h"
#include "ui/art/ArtFolder.h"

#include <cmath>

namespace vesk::ui::type
{
JUCE_IMPLEMENT_SINGLETON (Faces)

Faces::Faces()
{
    regularFace = load ("type_archivo_regular.ttf", regularBytes);
    lightFace = load ("type_archivo_light.ttf", lightBytes);
}

Faces::~Faces()
{
    clearSingletonInstance();
    regularFace = nullptr;
    lightFace = nullptr;
}

juce::Typeface::Ptr Faces::load (const char* fileName, juce::MemoryBlock& bytes)
{
    bytes = art::readArtFile (fileName);
    if (bytes.isEmpty())
        return nullptr;
    return tessel2::typefaceFromFontData (bytes.getData(), bytes.getSize());
}

namespace
{
juce::Font fontOf (const juce::Typeface::Ptr& face, float pixelHeight)
{
    return juce::Font (face).withHeight (pixelHeight);
}

float roundHalfAway (float x) { return std::round (x); }
} // namespace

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
    const float y = area.getCentreY() + 0.5f * valueFont.getAscent() - 0.25f * valueFont.getDescent();

    const float left = roundHalfAway (x);
    const float baseline = roundHalfAway (y);
    g.setColour (valueColour);
    g.setFont (valueFont);
    g.drawSingleLineText (value, (int) left, (int) baseline, juce::Justification::left);
    if (unit.isNotEmpty())
    {
        g.setColour (unitColour);
        g.setFont (unitFont);
        g.drawSingleLineText (unit, (int) roundHalfAway (left + valueWidth + 3.0f), (int) baseline,
                              juce::Justification::left);
    }
    return total;
}
} // namespace vesk::ui::type
