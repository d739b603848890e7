// The wells the knobs stand in ("groove_" + width, "_bi" for the knobs that light from the top), with a glass
// light channel round the travel, and the grey ring maps whose light the knobs mask to their value.
#include "tools/artgen/Pieces.h"

namespace vesk::artgen
{
namespace
{
struct GrooveStyle
{
    const Material *lip, *floor, *channel;
    const Light* light;
    Vec3 mark;
    float lipWidth = 0.035f;     // of the width
    float channelWidth = 0.021f; // of the width
    float channelAt = 0.5f;      // where the channel runs between the knob's face and the lip
};

// Angles in degrees clockwise from up; the travel runs from −135 to +135.
float angleOf (Vec2 q) { return std::atan2 (q.x, -q.y) * 180.0f / pi; }

struct GrooveGeometry
{
    float outer, face, lip, channelRadius, channelHalf;
    GrooveGeometry (const GrooveStyle& s, float width, float faceWidth)
    {
        outer = width * 0.5f;
        face = faceWidth * 0.5f;
        lip = std::max (1.5f, s.lipWidth * width);
        channelRadius = face + (outer - lip - face) * s.channelAt;
        channelHalf = std::max (0.8f, 0.5f * s.channelWidth * width);
    }
    /** Distance to the channel, an arc over the travel with round ends. */
    float channelDistance (Vec2 q) const
    {
        const auto a = angleOf (q);
        if (std::abs (a) <= 135.0f)
            return std::abs (length (q) - channelRadius) - channelHalf;
        const auto end = (a > 0 ? 135.0f : -135.0f) * pi / 180.0f;
        const Vec2 tip { std::sin (end) * channelRadius, -std::cos (end) * channelRadius };
        return length (q - tip) - channelHalf;
    }
};

Rgba groove (const GrooveStyle& s, const GrooveGeometry& g, Vec2 q, bool bipolar, float aa)
{
    const auto r = length (q);
    const auto cover = coverage (r - g.outer, aa);
    if (cover <= 0)
        return {};
    const Vec2 radial = r > 1.0e-4f ? q * (1.0f / r) : Vec2 {};
    const Vec2 towardsLight { s.light->direction.x, s.light->direction.y };
    Vec3 colour;
    if (r > g.outer - g.lip)
    {
        // The countersunk lip: it falls towards the centre, so the side away from the light catches it.
        const auto t = (r - (g.outer - g.lip)) / g.lip;
        const auto lean = -0.85f * (1 - t * 0.4f);
        colour = shade (*s.lip, *s.light, { radial.x * std::sin (lean), radial.y * std::sin (lean), std::cos (lean) });
    }
    else
    {
        // The floor, shaded by the wall on the light's side and darker under the knob.
        const auto fromWall = (g.outer - g.lip) - r;
        const auto wallShadow =
            std::max (0.0f, dot (radial, towardsLight)) * (1 - smoothstep (0.0f, g.lip * 2.5f, fromWall));
        const auto underKnob = smoothstep (g.face + 2.0f, g.face - 2.0f, r);
        colour = shade (*s.floor, *s.light, { 0, 0, 1 }, {}, 1 - 0.6f * wallShadow - 0.5f * underKnob) *
                 (1 - 0.45f * wallShadow);
        // The light channel: a slot of dark glass with its far wall lit.
        const auto d = g.channelDistance (q);
        if (d < aa)
        {
            const auto across = (r - g.channelRadius) / g.channelHalf; // −1 inner edge .. 1 outer edge
            const auto wall = std::clamp (across, -1.0f, 1.0f);
            const auto glass = shade (*s.channel, *s.light, { radial.x * wall * 0.6f, radial.y * wall * 0.6f, 1 });
            colour = mix (colour, glass, coverage (d, aa));
        }
        // Marks at the ends of the travel, and at the top for a knob that lights from there.
        const auto markRadius = g.channelRadius + g.channelHalf + std::max (1.4f, 0.9f * g.channelHalf);
        const auto dotSize = std::max (0.55f, 0.45f * g.channelHalf);
        for (const auto angle : { -135.0f, 135.0f, 0.0f })
        {
            if (angle == 0.0f && ! bipolar)
                continue;
            const auto rad = angle * pi / 180.0f;
            const Vec2 at { std::sin (rad) * markRadius, -std::cos (rad) * markRadius };
            colour = mix (colour, s.mark, 0.8f * coverage (length (q - at) - dotSize, aa));
        }
    }
    return withAlpha (colour, cover);
}

float ringLight (const GrooveGeometry& g, Vec2 q)
{
    const auto r = length (q);
    const auto a = std::abs (angleOf (q));
    const auto along = 1 - smoothstep (135.0f, 139.0f, a);
    const auto across = r - g.channelRadius;
    return along * (0.85f * bell (across, g.channelHalf * 0.55f) + 0.2f * bell (across, g.channelHalf * 1.6f));
}
} // namespace

void addGrooves (Catalogue& catalogue)
{
    const auto& source = catalogue.source;
    const auto section = source.section ("grooves");
    auto style = std::make_shared<GrooveStyle>();
    style->lip = &source.material (section["lipMaterial"].toString());
    style->floor = &source.material (section["floorMaterial"].toString());
    style->channel = &source.material (section["channelMaterial"].toString());
    style->light = &source.light;
    style->mark = source.colour (section["markColour"].toString());
    style->lipWidth = number (section, "lipWidth", style->lipWidth);
    style->channelWidth = number (section, "channelWidth", style->channelWidth);
    style->channelAt = number (section, "channelAt", style->channelAt);
    if (const auto* sizes = section["sizes"].getArray())
        for (const auto& size : *sizes)
        {
            const auto width = number (size, "width", 72);
            const auto geometry = std::make_shared<GrooveGeometry> (*style, width, number (size, "face", 56));
            const Vec2 centre { width * 0.5f, width * 0.5f };
            for (const auto bipolar : { false, true })
            {
                const auto name = "groove_" + juce::String ((int) width) + (bipolar ? "_bi" : "");
                Piece piece { name, { width, width } };
                piece.group = "grooves";
                piece.shader = [style, geometry, centre, bipolar] (Vec2 p, float aa)
                { return groove (*style, *geometry, p - centre, bipolar, aa); };
                catalogue.add (std::move (piece));
                catalogue.contract (name, ContractRecord ("groove").size ({ width, width }).record());

                Piece ring { name + "_ring", { width, width }, Encoding::grey };

                ring.group = "ring lights";
                ring.shader = [geometry, centre] (Vec2 p, float)
                {
                    const auto v = ringLight (*geometry, p - centre);
                    return Rgba { v, v, v, 1 };
                };
                catalogue.add (std::move (ring));
                catalogue.contract (name + "_ring", ContractRecord ("light").size ({ width, width }).record());
            }
        }
}
} // namespace vesk::artgen
