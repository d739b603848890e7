// The titanium knobs: filmstrips of a turned cap with an engraved pointer and a glass lens, the lens lights of
// every frame (idle glints, lit ember), and the plain body the look-and-feel's rotary sliders draw.
#include "tools/artgen/Pieces.h"

namespace vesk::artgen
{
namespace
{
struct KnobStyle
{
    const Material* cap = nullptr;
    const Material* lensGlass = nullptr;
    const Material* slit = nullptr;
    const Light* light = nullptr;
    Vec3 lamp, lampCore;
    float bevel = 0.1f;       // edge round-over, fraction of the face radius
    float ringRadius = 0.64f; // the engraved ring on the top
    float ringWidth = 0.022f;
    float lensRadius = 0.2f;
    float lensBezel = 0.05f;
    float pointerFrom = 0.34f, pointerTo = 0.84f, pointerWidth = 0.07f;
    float shadow = 0.6f; // strength of the cast shadow
    Vec2 shadowOffset { 0.0f, 0.06f };
    float shadowBlur = 0.09f;
};

KnobStyle readStyle (const ArtSource& source)
{
    const auto s = source.section ("knobs");
    KnobStyle k;
    k.cap = &source.material (s["material"].toString());
    k.lensGlass = &source.material (s["lensMaterial"].toString());
    k.slit = &source.material (s["slitMaterial"].toString());
    k.light = &source.light;
    k.lamp = source.colour ("lamp");
    k.lampCore = source.colour ("lampCore");
    k.bevel = number (s, "bevel", k.bevel);
    k.ringRadius = number (s, "ringRadius", k.ringRadius);
    k.ringWidth = number (s, "ringWidth", k.ringWidth);
    k.lensRadius = number (s, "lensRadius", k.lensRadius);
    k.lensBezel = number (s, "lensBezel", k.lensBezel);
    const auto pointer = s["pointer"];
    k.pointerFrom = number (pointer, "from", k.pointerFrom);
    k.pointerTo = number (pointer, "to", k.pointerTo);
    k.pointerWidth = number (pointer, "width", k.pointerWidth);
    k.shadow = number (s, "shadow", k.shadow);
    // The shadow falls away from the light.
    const auto d = source.light.direction;
    const auto offset = number (s, "shadowOffset", 0.06f);
    k.shadowOffset = Vec2 { -d.x, -d.y } * (offset / std::max (0.001f, length ({ d.x, d.y })));
    k.shadowBlur = number (s, "shadowBlur", k.shadowBlur);
    return k;
}

Vec3 tilted (Vec2 radial, float angle) // a normal leaning `angle` radians towards `radial`
{
    return { radial.x * std::sin (angle), radial.y * std::sin (angle), std::cos (angle) };
}

/** The pointer slit of a cap turned to `angle` (radians clockwise from up), in face radii. */
struct Slit
{
    Vec2 a, b, along, side;
    float halfWidth;
    Slit (const KnobStyle& k, float radius, float angle)
    {
        along = { std::sin (angle), -std::cos (angle) };
        side = { -along.y, along.x };
        a = along * (k.pointerFrom * radius);
        b = along * (k.pointerTo * radius);
        halfWidth = std::max (0.5f * k.pointerWidth * radius, 0.6f);
    }
    float distance (Vec2 q) const { return segmentDistance (q, a, b) - halfWidth; }
};

/** The cap as seen from above, `q` relative to its centre, without its shadow. */
Rgba cap (const KnobStyle& k, Vec2 q, float radius, const Slit* slit, float aa)
{
    const auto r = length (q);
    const auto cover = coverage (r - radius, aa);
    if (cover <= 0)
        return {};
    const Vec2 radial = r > 1.0e-4f ? q * (1.0f / r) : Vec2 { 0, 0 };
    const Vec3 grain { -radial.y, radial.x, 0 }; // turned: the grain runs round the cap
    const auto bevel = k.bevel * radius;
    const auto lensR = k.lensRadius * radius, bezelR = lensR + k.lensBezel * radius;

    Vec3 colour;
    if (r > radius - bevel)
    {
        // The round-over of the edge: the surface turns from flat to nearly vertical.
        const auto t = clamp01 ((r - (radius - bevel)) / bevel);
        colour = shade (*k.cap, *k.light, tilted (radial, t * 1.25f), grain, 1.0f - 0.35f * t);
    }
    else if (r < lensR)
    {
        // The glass lens: a shallow dome of dark glass.
        const auto u = r / lensR;
        colour = shade (*k.lensGlass, *k.light, tilted (radial, 0.55f * u), {}, 1.0f);
        // Its seat: a dark ring where the glass meets the metal.
        colour = colour * (1.0f - 0.7f * smoothstep (0.8f, 1.0f, u));
    }
    else if (r < bezelR)
    {
        // The polished bezel round the lens, a bead that rises and falls.
        const auto t = (r - lensR) / (bezelR - lensR);
        colour = shade (*k.cap, *k.light, tilted (radial, (t - 0.5f) * 1.3f), grain, 0.9f);
    }
    else
    {
        colour = shade (*k.cap, *k.light, { 0, 0, 1 }, grain, 1.0f);
        // The engraved ring: a V cut whose inner wall faces out and outer wall faces in.
        const auto d = r - k.ringRadius * radius;
        const auto w = std::max (k.ringWidth * radius, 0.45f);
        if (std::abs (d) < w)
        {
            const auto wall = shade (*k.cap, *k.light, tilted (radial, d < 0 ? 0.7f : -0.7f), grain, 0.6f);
            colour = mix (colour, wall, clamp01 ((w - std::abs (d)) / aa));
        }
    }

    if (slit != nullptr)
    {
        const auto d = slit->distance (q);
        if (d < aa)
        {
            // Inside the cut: a dark floor, with the wall that faces the light catching it.
            const auto across = dot (q - slit->a, slit->side); // which wall is nearer
            const Vec2 wallFacing = slit->side * (across > 0 ? -1.0f : 1.0f);
            const auto nearWall = clamp01 (1.0f + d / std::max (slit->halfWidth * 0.7f, aa));
            const auto wall = shade (*k.cap, *k.light, tilted (wallFacing, 1.1f), {}, 0.5f);
            const auto floor = shade (*k.slit, *k.light, { 0, 0, 1 }, {}, 0.4f);
            const auto inside = mix (floor, wall, nearWall * nearWall);
            colour = mix (colour, inside, coverage (d, aa));
        }
    }
    return withAlpha (colour, cover);
}

Rgba shadowed (const KnobStyle& k, Vec2 q, float radius, Rgba top)
{
    if (top.a >= 1)
        return top;
    // A soft shadow cast away from the light, and a tight one where the cap stands on the deck.
    const auto cast = 1 - smoothstep (-k.shadowBlur * radius, 2.2f * k.shadowBlur * radius,
                                      length (q - k.shadowOffset * radius) - radius);
    const auto contact = 1 - smoothstep (0.0f, 0.06f * radius, length (q) - radius);
    const auto a = clamp01 (k.shadow * (0.65f * cast + 0.35f * contact));
    return over (top, { 0, 0, 0, a });
}

/** The light a lit lens adds: ember in the glass and the pointer, with a faint halo on the metal. */
Vec3 litLens (const KnobStyle& k, Vec2 q, float radius, const Slit& slit, float aa)
{
    const auto r = length (q);
    const auto lensR = k.lensRadius * radius;
    Vec3 light;
    const auto inGlass = coverage (r - lensR * 0.92f, aa);
    light = light + (k.lamp * 0.75f + k.lampCore * (0.9f * bell (r, 0.35f * lensR))) * inGlass;
    light = light + k.lamp * (0.3f * bell (std::max (0.0f, r - lensR), 0.06f * radius) * (1 - inGlass));
    const auto d = slit.distance (q);
    const auto inSlit = coverage (d + 0.15f * slit.halfWidth, aa);
    const auto core = bell (dot (q - slit.a, slit.side), slit.halfWidth * 0.45f);
    light = light + (k.lamp * 0.95f + k.lampCore * (0.35f * core)) * inSlit;
    light = light + k.lamp * (0.3f * bell (std::max (0.0f, d), 0.025f * radius) * (1 - inSlit));
    return light;
}

/** The light an idle lens adds: the window's glints on the glass dome and a sheen in the pointer's glass. */
Vec3 idleLens (const KnobStyle& k, Vec2 q, float radius, const Slit& slit, float aa)
{
    const auto lensR = k.lensRadius * radius;
    const Vec2 towards { k.light->direction.x, k.light->direction.y };
    const auto glint = bell (length (q - towards * (0.42f * lensR)), 0.13f * lensR);
    const auto sweep = bell (length (q + towards * (0.45f * lensR)), 0.3f * lensR) * 0.18f;
    const auto inGlass = coverage (length (q) - lensR * 0.9f, aa);
    const auto sheen = 0.1f * coverage (slit.distance (q) + 0.3f * slit.halfWidth, aa);
    const auto v = (0.85f * glint + sweep) * inGlass + sheen;
    return { v, v, v };
}

float angleOfFrame (int frame, int frames)
{
    const auto v = frames > 1 ? (float) frame / (float) (frames - 1) : 0.5f;
    return (v * 270.0f - 135.0f) * pi / 180.0f;
}
} // namespace

void addKnobs (Catalogue& catalogue)
{
    const auto& source = catalogue.source;
    const auto style = std::make_shared<KnobStyle> (readStyle (source));
    const auto section = source.section ("knobs");
    if (const auto* strips = section["strips"].getArray())
        for (const auto& strip : *strips)
        {
            const auto name = strip["name"].toString();
            const auto face = number (strip, "face", 56);
            const auto frameSize = number (strip, "frame", face * 1.15f);
            const auto frames = (int) number (strip, "frames", 64);
            const auto radius = face * 0.5f;
            const Vec2 centre { frameSize * 0.5f, frameSize * 0.5f };
            catalogue.contract (name, ContractRecord ("knob")
                                          .set ("frames", frames)
                                          .set ("frame1xPx", frameSize)
                                          .set ("knobPx", face)
                                          .array ("anchor", { 0.5f, 0.5f })
                                          .record());
            for (int i = 0; i < frames; ++i)
            {
                const auto slit = std::make_shared<Slit> (*style, radius, angleOfFrame (i, frames));
                const auto frameName = name + "_" + juce::String (i).paddedLeft ('0', 3);
                const auto indexName = juce::String (i).paddedLeft ('0', 3);
                Piece piece { frameName, { frameSize, frameSize }, Encoding::greyAlpha };
                piece.group = name;
                piece.shader = [style, slit, centre, radius] (Vec2 p, float aa)
                {
                    const auto q = p - centre;
                    return shadowed (*style, q, radius, cap (*style, q, radius, slit.get(), aa));
                };
                catalogue.add (std::move (piece));

                Piece idle { name + "_lensidle_" + indexName, { frameSize, frameSize }, Encoding::grey };

                idle.group = name + " lights";
                Piece lit { name + "_lens_" + indexName, { frameSize, frameSize }, Encoding::rgb };

                lit.group = name + " lights";
                lit.isLight = true;
                idle.shader = [style, slit, centre, radius] (Vec2 p, float aa)
                { return opaque (idleLens (*style, p - centre, radius, *slit, aa)); };
                lit.shader = [style, slit, centre, radius] (Vec2 p, float aa)
                { return opaque (litLens (*style, p - centre, radius, *slit, aa)); };
                catalogue.add (std::move (idle));
                catalogue.add (std::move (lit));
            }
        }

    // The body sprite of the look-and-feel's rotary sliders: a plain cap without pointer or lens (the slider
    // draws its own pointer), whose face spans 1 / 1.6 of the image.
    const auto body = section["body"];
    const auto pixels = number (body, "pixels", 400);
    Piece sprite { "knob_body", { pixels / 2, pixels / 2 } };
    sprite.plainFile = body["file"].toString();
    sprite.plainDensity = 2.0f;
    sprite.group = "knob_body";
    const auto radius = pixels / 2 / 1.6f / 2;
    const Vec2 centre { pixels / 4, pixels / 4 };
    auto plain = std::make_shared<KnobStyle> (*style);
    plain->lensRadius = 0;
    plain->lensBezel = 0;
    sprite.shader = [plain, centre, radius] (Vec2 p, float aa)
    {
        const auto q = p - centre;
        return shadowed (*plain, q, radius, cap (*plain, q, radius, nullptr, aa));
    };
    catalogue.add (std::move (sprite));
}
} // namespace vesk::artgen
