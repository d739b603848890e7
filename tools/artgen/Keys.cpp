// The key bed: white keys in four shapes (where black keys stand over them) and black keys, each up and
// down, their glow maps, the lit tile of the mouth rail and the dark rail shown without key art.
#include "tools/artgen/Pieces.h"

namespace vesk::artgen
{
namespace
{
struct KeyStyle
{
    const Material *white, *black, *railGlass;
    const Light* light;
    float width = 28, height = 112; // one white key; black keys are 16/28 as wide, 17/28 as long
};

struct WhiteShape
{
    const char* name;
    bool blackLeft, blackRight;
};
const WhiteShape whiteShapes[] = {
    { "cf", false, true }, { "eb", true, false }, { "dga", true, true }, { "topc", false, false }
};

// The fallback key drawing's proportions: a lip under the key, a front face, the top.
struct WhiteGeometry
{
    float lip, front, top;
    WhiteGeometry (float h, bool down)
    {
        lip = std::max (0.07f * h, 6.0f);
        front = std::max (0.13f * h, 10.0f) * (down ? 0.7f : 1.0f);
        top = h - lip - front;
    }
};

// How much a black key standing at the left or right edge shades the white key's top.
float blackKeyShadow (const KeyStyle& s, const WhiteShape& shape, Vec2 p)
{
    const auto blackLength = s.height * 17.0f / 28.0f, blackHalf = s.width * 8.0f / 28.0f;
    float shadow = 0;
    for (const auto right : { false, true })
    {
        if (right ? ! shape.blackRight : ! shape.blackLeft)
            continue;
        const auto edge = right ? s.width : 0.0f;
        // The black key's footprint, pushed away from the light and blurred.
        const auto d =
            roundedBoxDistance (p, { edge + 0.6f, blackLength / 2 + 1.8f }, { blackHalf, blackLength / 2 }, 2);
        shadow = std::max (shadow, 1 - smoothstep (-1.0f, 3.5f, d));
    }
    return shadow;
}

Rgba whiteKey (const KeyStyle& s, const WhiteShape& shape, bool down, Vec2 p, float aa)
{
    const WhiteGeometry g (s.height, down);
    const auto yF = g.top, yL = g.top + g.front;
    // The gap between keys: half a pixel each side shows the mouth.
    const auto sides = std::max (0.5f - p.x, p.x - (s.width - 0.5f));
    const auto cover = coverage (sides, aa);
    if (p.y >= yL)
    {
        // Under the key: its shadow on the mouth's floor.
        return { 0, 0, 0, 0.8f * cover * (1 - smoothstep (yL, s.height, p.y) * 0.5f) };
    }
    Vec3 c;
    const auto edgeLean = 0.9f * (1 - clamp01 (std::min (p.x - 0.5f, s.width - 0.5f - p.x) / 1.2f));
    const auto side = p.x < s.width / 2 ? -1.0f : 1.0f;
    if (p.y < yF)
    {
        // The top: pressed, it tips towards the player.
        const auto tip = down ? 0.06f : 0.0f;
        const Vec3 n = normalised ({ side * std::sin (edgeLean), std::sin (tip), std::cos (edgeLean) });
        const auto underRail = 1 - 0.35f * std::exp (-p.y / 5.0f);
        const auto shadow = blackKeyShadow (s, shape, p);
        c = shade (*s.white, *s.light, n, {}, underRail * (1 - 0.5f * shadow)) * (1 - 0.45f * shadow);
        if (down)
            c = c * 0.9f;
        // The front edge of the top catches the light.
        c = mix (c, c * 1.18f, coverage (std::abs (p.y - (yF - 0.8f)) - 0.5f, aa));
    }
    else
    {
        // The front face looks down the desk, away from the light.
        const Vec3 n = normalised ({ side * std::sin (edgeLean) * 0.5f, 0.85f, 0.5f });
        c = shade (*s.white, *s.light, n, {}, 0.8f) * (1 - 0.25f * smoothstep (yF, yL, p.y));
    }
    return withAlpha (c, cover);
}

float whiteGlow (const KeyStyle& s, bool down, Vec2 p)
{
    const WhiteGeometry g (s.height, down);
    const auto yF = g.top, yL = g.top + g.front;
    const auto nearSide = std::min (p.x, s.width - p.x);
    const auto seam = 0.3f * bell (nearSide, 1.2f);
    if (p.y >= yL)
        return 0.25f * bell (p.y - yL, 2.0f) * (1 - smoothstep (0, 3, std::abs (p.x - s.width / 2) - s.width / 2 + 3));
    if (p.y >= yF)
        return 0.38f + seam;
    return 0.06f + 0.22f * smoothstep (yF - 40, yF, p.y) + seam * smoothstep (0, yF, p.y);
}

struct BlackGeometry
{
    float hb, front, top;
    BlackGeometry (float h, bool down)
    {
        hb = h - std::min (h, 2.0f);
        front = hb * (down ? 0.13f : 0.18f);
        top = hb - front;
    }
};

Rgba blackKey (const KeyStyle& s, bool down, Vec2 p, float aa, float w, float h)
{
    const BlackGeometry g (h, down);
    const auto d = roundedBoxDistance (p, { w / 2, g.hb / 2 - 2 }, { w / 2 - 0.5f, g.hb / 2 + 2 }, 2);
    const auto cover = coverage (d, aa);
    if (cover <= 0)
        return {};
    const auto side = 0.2f * (w - 1);
    const auto fromEdge = std::min (p.x - 0.5f, w - 0.5f - p.x);
    Vec3 c;
    if (p.y < g.top)
    {
        // The top with bevelled sides: the left bevel faces the light a little.
        const auto lean = fromEdge < side ? 0.7f * (1 - fromEdge / side) : 0.0f;
        const auto dir = p.x < w / 2 ? -1.0f : 1.0f;
        c = shade (*s.black, *s.light, normalised ({ dir * std::sin (lean), -0.08f, std::cos (lean) }), {},
                   down ? 0.8f : 1.0f);
        c = mix (c, c * 1.8f + Vec3 { 0.01f, 0.01f, 0.012f }, coverage (std::abs (p.y - 0.8f) - 0.4f, aa) * 0.6f);
    }
    else
    {
        c = shade (*s.black, *s.light, normalised ({ 0, 0.6f, 0.8f }), {}, 0.9f) * 1.4f;
        c = mix (c, c * 1.6f, coverage (std::abs (p.y - g.top - 0.5f) - 0.4f, aa)); // the break between the faces
    }
    return withAlpha (c, cover);
}

float blackGlow (bool down, Vec2 p, float w, float h)
{
    const BlackGeometry g (h, down);
    if (std::abs (p.x - w / 2) > w / 2 - 0.5f || p.y > g.hb)
        return 0;
    return p.y < g.top ? 0.02f + 0.06f * smoothstep (g.top - 30, g.top, p.y) : 0.11f;
}
} // namespace

void addKeys (Catalogue& catalogue)
{
    const auto& source = catalogue.source;
    const auto section = source.section ("keys");
    auto s = std::make_shared<KeyStyle>();
    s->white = &source.material (section["whiteMaterial"].toString());
    s->black = &source.material (section["blackMaterial"].toString());
    s->railGlass = &source.material (section["railMaterial"].toString());
    s->light = &source.light;
    s->width = number (section, "whiteWidth", s->width);
    s->height = number (section, "height", s->height);
    const auto blackWidth = s->width * 16.0f / 28.0f, blackHeight = s->height * 17.0f / 28.0f;

    for (const auto& shape : whiteShapes)
        for (const auto down : { false, true })
        {
            const auto pose = juce::String (down ? "_down" : "_up");
            Piece key { juce::String ("key_white_") + shape.name + pose, { s->width, s->height } };
            key.group = "keys";
            key.shader = [s, shape, down] (Vec2 p, float aa) { return whiteKey (*s, shape, down, p, aa); };
            catalogue.contract (key.name, ContractRecord ("key").size (key.size1x).record());
            catalogue.add (std::move (key));
            Piece glow { juce::String ("key_glow_white_") + shape.name + pose,
                         { s->width, s->height },
                         Encoding::grey };

            glow.group = "key glows";
            glow.shader = [s, down] (Vec2 p, float)
            {
                const auto v = whiteGlow (*s, down, p);
                return Rgba { v, v, v, 1 };
            };
            catalogue.contract (glow.name, ContractRecord ("light").size (glow.size1x).record());
            catalogue.add (std::move (glow));
        }
    for (const auto down : { false, true })
    {
        const auto pose = juce::String (down ? "_down" : "_up");
        Piece key { "key_black" + pose, { blackWidth, blackHeight } };
        key.group = "keys";
        key.shader = [s, down, blackWidth, blackHeight] (Vec2 p, float aa)
        { return blackKey (*s, down, p, aa, blackWidth, blackHeight); };
        catalogue.contract (key.name, ContractRecord ("key").size (key.size1x).record());
        catalogue.add (std::move (key));
        Piece glow { "key_glow_black" + pose, { blackWidth, blackHeight }, Encoding::grey };

        glow.group = "key glows";
        glow.shader = [down, blackWidth, blackHeight] (Vec2 p, float)
        {
            const auto v = blackGlow (down, p, blackWidth, blackHeight);
            return Rgba { v, v, v, 1 };
        };
        catalogue.contract (glow.name, ContractRecord ("light").size (glow.size1x).record());
        catalogue.add (std::move (glow));
    }

    // The tile of light under a sounding voice: drawn over 64 × 48 with the rail's 8 rows at 14..22.
    Piece tile { "mouth_tile_lit", { 64, 48 }, Encoding::grey };

    tile.group = "key glows";
    tile.shader = [] (Vec2 p, float aa)
    {
        const auto inRail = coverage (std::max (14.3f - p.y, p.y - 21.7f), aa);
        const auto v = inRail * (0.95f * bell (p.x - 32, 7.0f) + 0.25f * bell (p.x - 32, 16.0f)) +
                       0.07f * bell (p.x - 32, 12.0f) * bell (p.y - 18, 7.0f);
        return Rgba { v, v, v, 1 };
    };
    catalogue.contract ("mouth_tile_lit", ContractRecord ("light").size ({ 64, 48 }).record());
    catalogue.add (std::move (tile));

    Piece rail { "mouth_rail_dark", { 1008, 8 }, Encoding::rgb };

    rail.group = "mouth rail";
    rail.shader = [s] (Vec2 p, float aa)
    {
        auto c = shade (*s->railGlass, *s->light, { 0, 0, 1 });
        c = mix (c, c * 2.5f, coverage (std::abs (p.y - 7.5f) - 0.5f, aa)); // its lower edge catches the light
        return opaque (c * (1 - 0.4f * std::exp (-p.y / 2.0f)));
    };
    catalogue.contract ("mouth_rail_dark", ContractRecord ("rail").size ({ 1008, 8 }).record());
    catalogue.add (std::move (rail));
}
} // namespace vesk::artgen
