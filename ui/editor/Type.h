// The product's two typefaces from the artwork folder, the font calls every painter uses, and the
// painter of a number with its unit.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vesk::ui::type
{
// The process-wide font set, made on first use on the message thread and deleted at shut-down. A face
// is null when its file is missing or holds no usable face.
class Faces : public juce::DeletedAtShutdown
{
public:
    Faces();
    ~Faces() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (Faces, false)

    static juce::Typeface::Ptr load (const char* fileName, juce::MemoryBlock& bytes);

    juce::MemoryBlock regularBytes, lightBytes;
    juce::Typeface::Ptr regularFace, lightFace;
};

// The regular face at a pixel height; the toolkit's brand font when the face is missing.
juce::Font regular (float pixelHeight);
// The light face at a pixel height; the regular one when the face is missing.
juce::Font light (float pixelHeight);

// Draws a value text and, 3 pixels after it on the same baseline, its unit text, placed in the area
// by the horizontal flags of the justification; returns the total width drawn.
float drawValueUnit (juce::Graphics& g, const juce::String& value, const juce::String& unit,
                     juce::Rectangle<float> area, juce::Justification justification, juce::Colour valueColour,
                     juce::Colour unitColour, float valueHeight, float unitHeight);
} // namespace vesk::ui::type
