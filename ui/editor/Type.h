// The product's two typefaces from the artwork folder, the font calls every painter uses, and the
// painter of a number with its unit.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

namespace vesk::ui::type
{
// The process-wide font set, made on first use on the message thread and deleted at shut-down. A face
// is null when its file is missing or holds no usable face. A face that loaded draws the characters it
// lacks (minus, dashes, arrows, chevrons, the middle dot...) from DejaVu Sans when the system has it.
class Faces : public juce::DeletedAtShutdown
{
public:
    // Reads one font file by name; empty bytes when it is missing or unreadable.
    using Reader = std::function<juce::MemoryBlock (const char* fileName)>;

    // Reads the artwork folder.
    Faces();
    explicit Faces (const Reader& read);
    ~Faces() override;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (Faces, false)

    // Makes `replacement` the process's font set (null: none until the next font call makes one). For
    // tests and tools, which must not depend on the fonts of the machine they run on.
    static void replaceInstance (std::unique_ptr<Faces> replacement);

    // Reads the named file of the artwork folder into `bytes` and makes a face of it; null on any failure.
    static juce::Typeface::Ptr load (const char* fileName, juce::MemoryBlock& bytes);
    static juce::Typeface::Ptr load (const char* fileName, juce::MemoryBlock& bytes, const Reader& read);

    juce::MemoryBlock regularBytes, lightBytes;
    juce::Typeface::Ptr regularFace, lightFace;
};

// The regular face at a pixel height; the toolkit's brand font (style "Regular") when the face is missing.
juce::Font regular (float pixelHeight);
// The light face at a pixel height; the regular one when the face is missing.
juce::Font light (float pixelHeight);

// Draws a value text and, 3 pixels after it on the same baseline, its unit text, placed in the area
// by the horizontal flags of the justification (vertical flags are ignored: the value's cap height is
// centred); returns the total width drawn.
float drawValueUnit (juce::Graphics& g, const juce::String& value, const juce::String& unit,
                     juce::Rectangle<float> area, juce::Justification justification, juce::Colour valueColour,
                     juce::Colour unitColour, float valueHeight, float unitHeight);
} // namespace vesk::ui::type
