// Reading the artwork source file and shading surfaces with its light and materials.
#include "tools/artgen/ArtSource.h"

namespace vesk::artgen
{
Vec3 shade (const Material& m, const Light& light, Vec3 n, Vec3 grainDir, float occlusion)
{
    // Diffuse light is the cosine between normal and light, clamped at zero. The plain highlight
    // raises the normal's cosine with the halfway vector to the shininess power.
    const auto diffuse = std::max (0.0f, dot (n, light.direction));
    const auto plain = std::pow (std::max (0.0f, dot (n, light.halfway)), m.shininess);
    auto highlight = plain;
    if (m.anisotropy > 0 && dot (grainDir, grainDir) > 0)
    {
        // A brushed surface scatters along its grain: the highlight follows where the grain runs across the
        // halfway vector (the hair-fibre highlight of Kajiya and Kay).
        const auto along = dot (grainDir, light.halfway);
        // The sine of the angle between grain and halfway vector: along 0.6 gives across 0.8, and
        // with brushShininess 8 that is about 0.17.
        const auto across = std::sqrt (std::max (0.0f, 1 - along * along));
        // The +0.3 keeps the brushed highlight a little past the lit side: n·l of −0.2 still
        // weighs 0.1.
        const auto brushed = std::pow (across, m.brushShininess) * std::max (0.0f, dot (n, light.direction) + 0.3f);
        // Blends the two highlights by anisotropy: 0 keeps the plain one, 1 the brushed one.
        highlight = mix (plain, brushed, m.anisotropy);
    }
    const auto facing = std::max (0.0f, n.z);
    // Grows towards grazing normals: n.z of 0.5 gives rim × 0.125. It is added grey, not tinted by
    // the light.
    const auto rim = m.rim * std::pow (1 - facing, 3.0f);
    // Occlusion dims only the ambient term, never the light's diffuse part.
    const auto lit = m.albedo * (m.ambient * occlusion + m.diffuse * diffuse);
    return lit * light.colour + light.colour * (m.specular * highlight) + Vec3 { rim, rim, rim };
}

float number (const juce::var& object, const char* key, float fallback)
{
    const auto& v = object[key];
    // A missing key gives the fallback; a present value is read through double.
    return v.isVoid() ? fallback : (float) (double) v;
}

Vec2 pair (const juce::var& object, const char* key, Vec2 fallback)
{
    const auto& v = object[key];
    // Needs an array of at least two entries; any after the second are ignored.
    if (! v.isArray() || v.size() < 2)
        return fallback;
    return { (float) (double) v[0], (float) (double) v[1] };
}

Vec3 ArtSource::colour (const juce::String& name) const
{
    const auto it = palette.find (name);
    jassert (it != palette.end());
    // An unknown name asserts in debug builds and gives (1, 0, 1).
    return it != palette.end() ? it->second : Vec3 { 1, 0, 1 };
}

const Material& ArtSource::material (const juce::String& name) const
{
    // A static default, so the returned reference stays valid for an unknown name.
    static const Material missing;
    const auto it = materials.find (name);
    jassert (it != materials.end());
    return it != materials.end() ? it->second : missing;
}

namespace
{
Material readMaterial (const juce::var& v, const std::map<juce::String, Vec3>& palette)
{
    Material m;
    const auto albedo = v["albedo"].toString();
    // The albedo is looked up as a palette name first, then read as a hex colour; when empty it
    // keeps the default.
    if (const auto named = palette.find (albedo); named != palette.end())
        m.albedo = named->second;
    else if (albedo.isNotEmpty())
        m.albedo = colourFromHex (albedo.toRawUTF8());
    // Each field absent from the JSON keeps its default from Material.
    m.ambient = number (v, "ambient", m.ambient);
    m.diffuse = number (v, "diffuse", m.diffuse);
    m.specular = number (v, "specular", m.specular);
    m.shininess = number (v, "shininess", m.shininess);
    m.anisotropy = number (v, "anisotropy", m.anisotropy);
    m.brushShininess = number (v, "brushShininess", m.brushShininess);
    m.rim = number (v, "rim", m.rim);
    m.grain = number (v, "grain", m.grain);
    m.grainLength = number (v, "grainLength", m.grainLength);
    return m;
}
} // namespace

LoadResult loadArtSource (const juce::File& file)
{
    juce::var root;
    if (const auto parsed = juce::JSON::parse (file.loadFileAsString(), root); parsed.failed())
        return { std::nullopt, file.getFullPathName() + ": " + parsed.getErrorMessage() };
    if (! root.isObject())
        return { std::nullopt, file.getFullPathName() + ": the root is not an object" };

    ArtSource source;
    source.root = root;
    source.version = root["version"].toString();
    if (source.version.isEmpty())
        return { std::nullopt, "the source names no art version" };

    // Palette entries whose names start with "_" are skipped; materials follow the same rule.
    if (auto* palette = root["palette"].getDynamicObject())
        for (const auto& entry : palette->getProperties())
            if (! entry.name.toString().startsWith ("_"))
                source.palette[entry.name.toString()] = colourFromHex (entry.value.toString().toRawUTF8());

    const auto& light = root["light"];
    const auto towards = pair (light, "towards", { -0.17f, -0.985f });
    const auto elevation = number (light, "elevationDeg", 50.0f) * pi / 180.0f;
    // A zero "towards" vector falls back to straight up the picture, (0, −1).
    const auto flat = length (towards) > 0 ? towards * (1.0f / length (towards)) : Vec2 { 0, -1 };
    // The default 50° elevation gives cos ≈ 0.643 across the picture and z ≈ 0.766 towards the
    // viewer.
    source.light.direction =
        normalised ({ flat.x * std::cos (elevation), flat.y * std::cos (elevation), std::sin (elevation) });
    source.light.halfway = normalised (source.light.direction + Vec3 { 0, 0, 1 });

    // Materials are read after the palette, since an albedo may name a palette colour.
    if (auto* materials = root["materials"].getDynamicObject())
        for (const auto& entry : materials->getProperties())
            if (! entry.name.toString().startsWith ("_"))
                source.materials[entry.name.toString()] = readMaterial (entry.value, source.palette);

    if (const auto* densities = root["densities"].getArray())
        for (const auto& d : *densities)
            source.densities.push_back ((float) (double) d);
    // A missing or non-array "densities" leaves the list empty, and the source is refused.
    if (source.densities.empty())
        return { std::nullopt, "the source names no densities" };
    return { std::move (source), {} };
}
} // namespace vesk::artgen
