// The catalogue of pieces the generator draws: each family of art adds its pieces (name, design size, how the
// file is encoded, a painter) and the contracts the art store reads for them.
#pragma once

#include "tools/artgen/ArtSource.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace vesk::artgen
{
enum class Encoding
{
    rgba,      // a picture with transparency
    greyAlpha, // a neutral picture with transparency: half the bytes of rgba (the knobs, whose colour is light)
    rgb,       // an opaque picture, or a coloured light map (black is no light)
    grey,      // a grey light map
    jpeg       // a large opaque picture
};

struct Piece
{
    Piece (juce::String pieceName, Vec2 size, Encoding how = Encoding::rgba)
        : name (std::move (pieceName))
        , size1x (size)
        , encoding (how)
    {
    }

    juce::String name;
    Vec2 size1x; // design pixels
    Encoding encoding = Encoding::rgba;
    int samples = 1;        // shader samples per pixel side
    Shader shader;          // design coordinates inside the piece
    juce::String plainFile; // set: one file of this name at `plainDensity`, no density variants
    float plainDensity = 2.0f;
    juce::String group;   // where the contact sheets show it
    bool isLight = false; // a coloured light map (grey maps always are one): its faintest values are dropped, so its
                          // dark majority is exactly black
};

/** Every piece and contract of one run. */
class Catalogue
{
public:
    explicit Catalogue (const ArtSource& artSource)
        : source (artSource)
    {
    }

    const ArtSource& source;
    std::vector<Piece> pieces;

    void add (Piece piece) { pieces.push_back (std::move (piece)); }
    /** Sets the contract of a piece, replacing an earlier one of the same name. */
    void contract (const juce::String& name, juce::var record);
    /** The contracts file's text. */
    juce::String contractsJson() const;

private:
    juce::StringArray contractNames;
    juce::Array<juce::var> contractRecords;
};

/** A contract record built key by key. */
class ContractRecord
{
public:
    explicit ContractRecord (const juce::String& kind);
    ContractRecord& size (Vec2 size1x);
    ContractRecord& set (const juce::String& key, const juce::var& value);
    ContractRecord& array (const juce::String& key, std::initializer_list<float> values);
    juce::var record() const { return juce::var (object.get()); }

private:
    juce::DynamicObject::Ptr object;
};

// The families of pieces, each reading its section of the source.
void addKnobs (Catalogue& catalogue);
void addGrooves (Catalogue& catalogue);
void addKeys (Catalogue& catalogue);
void addChassis (Catalogue& catalogue);
void addLens (Catalogue& catalogue);
void addControls (Catalogue& catalogue);

/** The maker's logo (394 × 96 pixels), drawn from the same light and materials. */
Canvas renderLogo (const ArtSource& source, int width, int height);
} // namespace vesk::artgen
