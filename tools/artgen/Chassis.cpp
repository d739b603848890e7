// The chassis behind the whole window ("chassis_static", 1280 × 860): a satin deck with a raised header, the
// recessed page rail, the key band with the mouth the keys sit in, the cheeks and a few screws. It carries
// nothing that belongs to one page, since every page stands on the same picture.
#include "tools/artgen/Pieces.h"

namespace vesk::artgen
{
namespace
{
struct ChassisStyle
{
    const Material *satin, *screw, *mouth, *railGlass;
    const Light* light;
    Vec3 seamDark, seamCatch;
    float headerLift = 1.12f; // the header's brightness against the deck
    float railDepth = 0.72f;  // the rail's brightness against the deck
    float bandDepth = 0.86f;  // the key band's
    std::vector<Vec2> screws;
};

// A shadow that fades over `scale` below an edge at 0 (nothing above it).
float fadeBelow (float y, float scale) { return y < 0 ? 0.0f : std::exp (-y / scale); }

// Coverage of the horizontal band y0..y1.
float band (float y, float y0, float y1, float aa) { return coverage (std::max (y0 - y, y - y1), aa); }
float box (Vec2 p, float x0, float y0, float x1, float y1, float aa)
{
    return coverage (std::max (std::max (x0 - p.x, p.x - x1), std::max (y0 - p.y, p.y - y1)), aa);
}

Vec3 screwHead (const ChassisStyle& s, Vec2 q, float aa, float& cover)
{
    const auto r = length (q);
    constexpr float radius = 4.2f;
    cover = coverage (r - radius, aa);
    const Vec2 radial = r > 1.0e-4f ? q * (1.0f / r) : Vec2 {};
    const auto dome = clamp01 (r / radius) * 0.55f;
    auto c = shade (*s.screw, *s.light, { radial.x * std::sin (dome), radial.y * std::sin (dome), std::cos (dome) });
    // A hexagonal socket, its walls dark.
    const auto a = std::atan2 (q.y, q.x);
    const auto sector = std::fmod (a + pi * 2 + pi / 6, pi / 3) - pi / 6;
    const auto hexDistance = r * std::cos (sector) - 1.6f;
    c = mix (c, s.seamDark, coverage (hexDistance, aa));
    return c;
}
} // namespace

void addChassis (Catalogue& catalogue)
{
    const auto& source = catalogue.source;
    const auto section = source.section ("chassis");
    auto s = std::make_shared<ChassisStyle>();
    s->satin = &source.material (section["material"].toString());
    s->screw = &source.material (section["screwMaterial"].toString());
    s->mouth = &source.material (section["mouthMaterial"].toString());
    s->railGlass = &source.material (section["railMaterial"].toString());
    s->light = &source.light;
    s->seamDark = source.colour ("seamDark");
    s->seamCatch = source.colour ("seamCatch");
    s->headerLift = number (section, "headerLift", s->headerLift);
    s->railDepth = number (section, "railDepth", s->railDepth);
    s->bandDepth = number (section, "bandDepth", s->bandDepth);
    if (const auto* screws = section["screws"].getArray())
        for (const auto& screw : *screws)
            s->screws.push_back ({ (float) (double) screw[0], (float) (double) screw[1] });

    Piece piece { "chassis_static", { 1280, 860 }, Encoding::jpeg };
    piece.group = "chassis";
    piece.shader = [s] (Vec2 p, float aa)
    {
        const auto& satin = *s->satin;
        // Brushed along the width: long faint streaks, finer across.
        const auto streak = noise (p.x / satin.grainLength, p.y * 1.7f, 3u) +
                            0.5f * noise (p.x / (satin.grainLength * 0.3f), p.y * 4.1f, 5u);
        auto c = shade (satin, *s->light, { 0, 0, 1 }, { 1, 0, 0 }) * (1 + satin.grain * (streak - 0.75f));
        // The room's light falls off towards the bottom and the sides.
        const auto fall = 1.04f - 0.1f * (p.y / 860.0f) - 0.1f * std::pow (std::abs (p.x / 640.0f - 1), 3.0f);
        c = c * fall;

        // Header: raised, with a catch line along its top.
        c = c * mix (1.0f, s->headerLift, band (p.y, 0, 47, aa));
        c = mix (c, s->seamCatch, 0.5f * band (p.y, 0, 1, aa));
        // Page rail: recessed, shadowed under the header's edge.
        const auto inRail = band (p.y, 49, 95, aa);
        c = c * mix (1.0f, s->railDepth * (1 - 0.35f * fadeBelow (p.y - 49, 3.0f)), inRail);
        // Key band: darker, shadowed under the deck's edge.
        const auto inBand = band (p.y, 721, 860, aa);
        c = c * mix (1.0f, s->bandDepth * (1 - 0.3f * fadeBelow (p.y - 721, 4.0f)), inBand);

        // The mouth the keys sit in, between the cheeks: deep, with the glass rail of the lit tiles at its top.
        const auto inMouth = box (p, 136, 721, 1144, 860, aa);
        if (inMouth > 0)
        {
            const auto depth = shade (*s->mouth, *s->light, { 0, 0, 1 }, {}, 0.6f) * 0.55f;
            auto m = depth * (1 - 0.5f * fadeBelow (p.y - 721, 6.0f));
            // The cheek walls either side: the left one faces the light a little.
            m = mix (m, depth * 2.2f, 0.5f * box (p, 136, 721, 138, 860, aa));
            m = mix (m, depth * 0.6f, 0.5f * box (p, 1142, 721, 1144, 860, aa));
            const auto rail = shade (*s->railGlass, *s->light, { 0, 0, 1 });
            m = mix (m, rail, band (p.y, 722, 730, aa));
            m = mix (m, s->seamCatch, 0.6f * band (p.y, 730, 731, aa));
            // The front lip under the keys, where the typing range is marked.
            m = mix (m, c * 0.9f, band (p.y, 845, 860, aa));
            m = mix (m, s->seamCatch, 0.5f * band (p.y, 845, 846, aa));
            c = mix (c, m, inMouth);
        }

        // The output meter's slot and the well of the output knob.
        const auto meter = coverage (roundedBoxDistance (p, { 1235, 784 }, { 9, 47 }, 3), aa);
        c = mix (c, s->seamDark, 0.85f * meter);
        c = mix (c, s->seamCatch,
                 0.7f * (coverage (roundedBoxDistance (p, { 1235, 784.8f }, { 9, 47 }, 3), aa) - meter));
        const auto well = length (p - Vec2 { 1184, 772 });
        c = c * (1 - 0.22f * (1 - smoothstep (26, 31, well)));
        const auto rimLight = dot ((p - Vec2 { 1184, 772 }) * (1 / std::max (well, 0.001f)),
                                   { -s->light->direction.x, -s->light->direction.y });
        c = c * (1 + 0.35f * rimLight * bell (well - 30.5f, 0.7f));

        // Seams: dark above, catching the light below (header/rail, rail/body, body/key band).
        for (const auto row : { 48.0f, 96.0f, 720.0f })
        {
            c = mix (c, s->seamDark, band (p.y, row - 1, row, aa));
            c = mix (c, s->seamCatch, band (p.y, row, row + 1, aa));
        }

        for (const auto& at : s->screws)
            if (length (p - at) < 6)
            {
                float cover = 0;
                const auto head = screwHead (*s, p - at, aa, cover);
                const auto shadow = 1 - 0.5f * (1 - smoothstep (4.0f, 5.6f, length (p - at - Vec2 { 0.3f, 0.8f })));
                c = mix (c * shadow, head, cover);
            }
        return opaque (c);
    };
    catalogue.add (std::move (piece));
    catalogue.contract ("chassis_static", ContractRecord ("chassis").size ({ 1280, 860 }).record());
}
} // namespace vesk::artgen
