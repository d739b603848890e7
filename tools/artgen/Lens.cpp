// The lens: "lens_static", the glass in its titanium bezel drawn behind the scope, and "lens_reflect", the
// faint reflection of the room drawn over whatever the lens shows. Both span the lens's 528-pixel square; the
// glass has a radius of 240.
#include "tools/artgen/Pieces.h"

namespace vesk::artgen
{
namespace
{
struct LensStyle
{
    const Material *bezel, *glass;
    const Light* light;
    float size = 528, glassRadius = 240, bezelWidth = 16, graticule = 0.035f, reflection = 0.07f;
};

Vec3 tilted (Vec2 radial, float angle)
{
    return { radial.x * std::sin (angle), radial.y * std::sin (angle), std::cos (angle) };
}

Rgba lensStatic (const LensStyle& s, Vec2 p, float aa)
{
    const Vec2 q = p - Vec2 { s.size / 2, s.size / 2 };
    const auto r = length (q);
    const Vec2 radial = r > 1.0e-4f ? q * (1.0f / r) : Vec2 {};
    const auto outer = s.glassRadius + s.bezelWidth;
    const Vec2 towards { s.light->direction.x, s.light->direction.y };

    // The shadow the bezel throws on the deck.
    const auto shadow = 0.55f * (1 - smoothstep (-2.0f, 9.0f, length (q + towards * 3.0f) - outer));
    Rgba result { 0, 0, 0, shadow };
    const auto bezelCover = coverage (r - outer, aa);
    if (bezelCover > 0)
    {
        Vec3 c;
        const Vec3 grain { -radial.y, radial.x, 0 };
        const auto t = (r - s.glassRadius) / s.bezelWidth; // 0 at the glass .. 1 at the outer edge
        if (t > 0.78f)
            c = shade (*s.bezel, *s.light, tilted (radial, (t - 0.78f) / 0.22f * 1.2f), grain, 0.8f);
        else if (t > 0.32f)
            c = shade (*s.bezel, *s.light, { 0, 0, 1 }, grain);
        else
            c = shade (*s.bezel, *s.light, tilted (radial, -0.9f), grain, 0.7f); // falls into the glass
        c = c * (1 + s.bezel->grain * (noise (r * 2.1f, 0.5f, 23u) - 0.5f));
        result = over (withAlpha (c, bezelCover), result);
    }
    const auto glassCover = coverage (r - s.glassRadius, aa);
    if (glassCover > 0)
    {
        // Deep glass: the room's light catches it near the top, it darkens into the bezel's shadow at the rim.
        const auto u = r / s.glassRadius;
        auto c = shade (*s.glass, *s.light, tilted (radial, 0.25f * u));
        const auto sky = clamp01 (0.5f + 0.5f * dot (q * (1 / s.glassRadius), towards));
        c = c * (0.75f + 0.5f * sky) * (1 - 0.55f * smoothstep (0.86f, 1.0f, u));
        // The engraved graticule: two rings and a cross, barely there.
        const auto line = [aa] (float d) { return coverage (std::abs (d) - 0.35f, aa); };
        auto g = std::max ({ line (r - s.glassRadius * 0.5f), line (q.x), line (q.y) });
        g *= 1 - smoothstep (0.8f, 0.95f, u);
        c = c + Vec3 { 1, 1, 1 } * (s.graticule * g);
        result = over (withAlpha (c, glassCover), result);
    }
    return result;
}

Rgba lensReflect (const LensStyle& s, Vec2 p, float aa)
{
    const Vec2 q = p - Vec2 { s.size / 2, s.size / 2 };
    const auto r = length (q);
    const auto inside = coverage (r - (s.glassRadius - 0.5f), aa);
    if (inside <= 0)
        return {};
    const Vec2 towards { s.light->direction.x, s.light->direction.y };
    // A window's broad reflection: a crescent on the light's side.
    const auto crescent = coverage (length (q - towards * (s.glassRadius * 0.2f)) - s.glassRadius * 0.92f, 6.0f) *
                          (1 - coverage (length (q + towards * (s.glassRadius * 0.12f)) - s.glassRadius * 0.9f, 40.0f));
    const auto lightSide = clamp01 (dot (q * (1 / s.glassRadius), towards));
    auto a = s.reflection * crescent * lightSide;
    // The rim catching the light.
    a += 0.22f * bell (r - (s.glassRadius - 1.2f), 0.9f) * std::pow (lightSide, 2.0f);
    return withAlpha ({ 1, 1, 1 }, clamp01 (a) * inside);
}
} // namespace

void addLens (Catalogue& catalogue)
{
    const auto& source = catalogue.source;
    const auto section = source.section ("lens");
    auto s = std::make_shared<LensStyle>();
    s->bezel = &source.material (section["bezelMaterial"].toString());
    s->glass = &source.material (section["glassMaterial"].toString());
    s->light = &source.light;
    s->size = number (section, "size", s->size);
    s->glassRadius = number (section, "glassRadius", s->glassRadius);
    s->bezelWidth = number (section, "bezelWidth", s->bezelWidth);
    s->graticule = number (section, "graticule", s->graticule);
    s->reflection = number (section, "reflection", s->reflection);

    Piece glass { "lens_static", { s->size, s->size } };
    glass.group = "lens";
    glass.shader = [s] (Vec2 p, float aa) { return lensStatic (*s, p, aa); };
    catalogue.add (std::move (glass));
    Piece reflect { "lens_reflect", { s->size, s->size } };
    reflect.group = "lens";
    reflect.shader = [s] (Vec2 p, float aa) { return lensReflect (*s, p, aa); };
    catalogue.add (std::move (reflect));
    for (const auto* name : { "lens_static", "lens_reflect" })
        catalogue.contract (name, ContractRecord ("lens").size ({ s->size, s->size }).record());
}
} // namespace vesk::artgen
