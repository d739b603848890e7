// The geometry contract of one art piece, read from the contract files of the artwork folder.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>
#include <map>
#include <optional>

namespace vesk::ui::art
{
struct ArtSize
{
    float width = 0.0f;
    float height = 0.0f;
};

/** Lengths are in design pixels (one pixel of the 1280 × 860 design). Every number is finite: a key whose
    value converts to a NaN or an infinity is treated as a key of the wrong form. */
struct Contract
{
    juce::String kind;
    std::optional<ArtSize> size1x;                     // the whole piece
    juce::Point<float> anchor { 0.5f, 0.5f };          // fractions of the size a filmstrip places on its centre
    float contentFrac = 1.0f;                          // share of the width the visible content spans
    std::optional<juce::Rectangle<float>> rect1x;      // kept, not used for drawing
    int frames = 0;                                    // filmstrip frame count
    juce::Point<float> angleRange { -135.0f, 135.0f }; // degrees; kept, not used for drawing
    std::optional<std::array<float, 4>> slice1x;       // kept, not used for drawing
    std::optional<juce::Rectangle<float>> innerRect1x; // the content rectangle inside the piece
    float margin1x = 0.0f;                             // uniform margin around the content
};

/** The contract a JSON value describes; anything but an object gives all defaults. */
Contract parseContract (const juce::var& value);

/** Adds the pieces of one contract file (UTF-8 JSON text) to `contracts`, each replacing an earlier record of
    the same name whole. A file that is not a bounded, valid JSON object adds nothing. */
void addContractFile (const void* data, size_t size, std::map<juce::String, Contract>& contracts);
} // namespace vesk::ui::art
