// The readable source of the artwork: palette, the one light, the materials and the table of pieces, read from
// the generator's JSON file so that a designer changes a material or a size there and regenerates.
#pragma once

#include "tools/artgen/Raster.h"

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

namespace vesk::artgen
{
/** The one light every piece is lit by. */
struct Light
{
    Vec3 direction { 0, 0, 1 }; // towards the light; x right, y down, z towards the viewer
    Vec3 colour { 1, 1, 1 };
    Vec3 halfway { 0, 0, 1 }; // between the light and the viewer, who looks straight down the z axis
};

/** How a surface answers the light. Colours are linear light. */
struct Material
{
    Vec3 albedo { 0.1f, 0.1f, 0.1f };
    float ambient = 0.4f;      // light from the room, independent of the surface's tilt
    float diffuse = 0.6f;      // light from the one light, by the cosine of its angle
    float specular = 0.1f;     // strength of the highlight
    float shininess = 30.0f;   // tightness of the highlight
    float anisotropy = 0.0f;   // 0 a plain highlight, 1 a brushed one along the grain
    float brushShininess = 8;  // tightness across a brushed grain
    float rim = 0.0f;          // reflection of the room at grazing angles (glass, polished edges)
    float grain = 0.0f;        // amplitude of the fine surface grain, as a fraction of the albedo
    float grainLength = 40.0f; // length of the grain's streaks in design pixels
};

/** The surface colour of a material with normal `n` and, for brushed metal, grain direction `grainDir` (a unit
    vector in the surface's plane; zero for none). `occlusion` dims the room light in corners. */
Vec3 shade (const Material& m, const Light& light, Vec3 n, Vec3 grainDir = {}, float occlusion = 1.0f);

/** The readable source as loaded. */
struct ArtSource
{
    juce::var root;
    juce::String version;
    Light light;
    std::map<juce::String, Vec3> palette;
    std::map<juce::String, Material> materials;
    std::vector<float> densities; // file pixels per design pixel, e.g. 2 and 3.6

    Vec3 colour (const juce::String& name) const;
    const Material& material (const juce::String& name) const;
    /** The object of the named section ("knobs", "pieces"...), a void var when absent. */
    juce::var section (const juce::String& name) const { return root.getProperty (name, {}); }
};

/** Reads and checks the source; an error text on failure. */
struct LoadResult
{
    std::optional<ArtSource> source;
    juce::String error;
};
LoadResult loadArtSource (const juce::File& file);

/** A number of a JSON object, or the default when absent. */
float number (const juce::var& object, const char* key, float fallback);
/** An array of two numbers of a JSON object, or the default. */
Vec2 pair (const juce::var& object, const char* key, Vec2 fallback);
} // namespace vesk::artgen
