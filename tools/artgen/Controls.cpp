// The small hardware of the frame: the sill's switch keys (three-slices with a lamp slit, up and down), the
// voice-mode slot with its detents and thumb, the header's jewel pin and the drive's heat meter housing, each
// with the light maps the controls add.
#include "tools/artgen/Pieces.h"

namespace vesk::artgen
{
namespace
{
// The material and light pointers refer into catalogue.source, shared by every shader closure
// through one shared_ptr.
struct ControlStyle
{
    const Material *cap, *well, *glass, *metal, *bezel;
    const Light* light;
    Vec3 seamDark;
};

// Tilts the flat normal (0, 0, 1) by `lean` radians towards the gradient. A negative lean tilts it
// inwards, for sunk walls. A unit gradient gives a unit normal, and a zero gradient gives the flat
// normal.
Vec3 bevelNormal (Vec2 gradient, float lean) // leaning `lean` radians along the outward gradient
{
    return { gradient.x * std::sin (lean), gradient.y * std::sin (lean), std::cos (lean) };
}

// The outward direction of a rounded box at p (the gradient of its distance), by central differences.
Vec2 boxGradient (Vec2 p, Vec2 centre, Vec2 half, float radius)
{
    // Steps 0.05 pixel either side. The difference is normalised afterwards, so the missing
    // division by 2e does not matter.
    constexpr float e = 0.05f;
    const auto dx = roundedBoxDistance (p + Vec2 { e, 0 }, centre, half, radius) -
                    roundedBoxDistance (p - Vec2 { e, 0 }, centre, half, radius);
    const auto dy = roundedBoxDistance (p + Vec2 { 0, e }, centre, half, radius) -
                    roundedBoxDistance (p - Vec2 { 0, e }, centre, half, radius);
    const auto l = length ({ dx, dy });
    // Returns the zero vector where both differences vanish, which bevelNormal turns into a flat
    // face.
    return l > 0 ? Vec2 { dx / l, dy / l } : Vec2 {};
}

// ---- switch keys --------------------------------------------------------------------------------------------

struct KeyShape
{
    float faceHeight, margin, width; // the whole key, margins included, as the sill stretches it
    // slitX is measured from the face's left edge (after the margin). The slit is a 2-wide rounded
    // box of height slitHeight.
    float slitX = 8, slitHeight = 16;
};

/** The key body at p (the key's outer coordinates), up or pressed down. */
Rgba switchKey (const ControlStyle& s, const KeyShape& k, Vec2 p, bool down, float aa)
{
    // With the defaults, 32 + 2 × 6 = 44 pixels tall.
    const auto outerH = k.faceHeight + 2 * k.margin;
    // A pressed key's face moves 0.6 pixel down. The slit and its light follow it through
    // centre.y.
    const Vec2 centre { k.width / 2, outerH / 2 + (down ? 0.6f : 0.0f) };
    const Vec2 half { k.width / 2 - k.margin, k.faceHeight / 2 };
    const auto corner = 4.0f;
    const auto d = roundedBoxDistance (p, centre, half, corner);
    // The shadow under the key, shorter when it is pressed into the deck.
    const auto drop = down ? 0.8f : 2.2f;
    // The shadow is the same box moved down by `drop`, fading over 4.5 pixels when up and 2.5 when
    // pressed.
    const auto shadowD = roundedBoxDistance (p, centre + Vec2 { 0, drop }, half, corner);
    // Starts as the shadow alone: black, with alpha up to 0.6. The cap is laid over it below.
    Rgba result { 0, 0, 0, 0.6f * (1 - smoothstep (-1.0f, down ? 2.5f : 4.5f, shadowD)) };
    const auto cover = coverage (d, aa);
    if (cover > 0)
    {
        // A ramp from 0 two pixels inside the outline to 1 at it. For example, d = -1 gives 0.5,
        // tilting the normal by up to 1.1 radians at the rim.
        const auto edge = clamp01 (1 + d / 2.0f); // 0 inside .. 1 at the outline, over a 2-pixel round-over
        // A pressed cap passes 0.75 as shade's last argument and is then scaled by 0.82.
        auto c = shade (*s.cap, *s.light, bevelNormal (boxGradient (p, centre, half, corner), edge * 1.1f), { 1, 0, 0 },
                        down ? 0.75f : 1.0f);
        if (down)
            c = c * 0.82f;
        // The lamp slit: dark glass sunk into the cap.
        const auto slitCentre = Vec2 { k.margin + k.slitX + 1, centre.y };
        const auto slit = roundedBoxDistance (p, slitCentre, { 1.0f, k.slitHeight / 2 }, 1.0f);
        const auto glass = shade (*s.glass, *s.light, { 0, 0, 1 });
        c = mix (c, glass, coverage (slit, aa));
        // A thin ring around distance -0.3, just inside the slit outline, darkened to 0.6
        // strength.
        c = mix (c, s.seamDark, 0.6f * coverage (std::abs (slit + 0.3f) - 0.35f, aa)); // its cut edge
        // Composites the cap, with its coverage as alpha, over the shadow.
        result = over (withAlpha (c, cover), result);
    }
    return result;
}

// Uses the same slit box and the same pressed offset as switchKey, so the grey map lines up with
// the art. The two glows take max(0, slit), so they spread only outside the slit.
float switchLight (const KeyShape& k, Vec2 p, bool down)
{
    const auto outerH = k.faceHeight + 2 * k.margin;
    const Vec2 centre { k.margin + k.slitX + 1, outerH / 2 + (down ? 0.6f : 0.0f) };
    const auto slit = roundedBoxDistance (p, centre, { 1.0f, k.slitHeight / 2 }, 1.0f);
    return coverage (slit, 0.7f) + 0.3f * bell (std::max (0.0f, slit), 1.6f) +
           0.08f * bell (std::max (0.0f, slit), 5.0f);
}

void addSwitch (Catalogue& catalogue, const std::shared_ptr<ControlStyle>& s, const juce::var& spec)
{
    const auto name = spec["name"].toString();
    // Defaults are face height 32, margin 6 and width 156, all in 1x design pixels.
    KeyShape k { number (spec, "faceHeight", 32), number (spec, "margin", 6), number (spec, "width", 156) };
    k.slitHeight = number (spec, "slitHeight", 16);
    // Slice widths default to 22, 4 and 14. The switch's contract records their sum, 40, as its
    // width.
    const auto left = number (spec, "leftWidth", 22), right = number (spec, "rightWidth", 14);
    const auto mid = number (spec, "midWidth", 4);
    const auto outerH = k.faceHeight + 2 * k.margin;
    catalogue.contract (
        name, ContractRecord ("switch").size ({ left + mid + right, outerH }).set ("margin1xPx", k.margin).record());
    for (const auto down : { false, true })
    {
        const auto state = juce::String (down ? "_down" : "_up");
        const struct
        {
            const char* part;
            float width, from; // where the part's first column lies on the whole key
            bool stretched;
        } parts[] = { { "left", left, 0, false },
                      { "mid", mid, k.width / 2, true },
                      { "right", right, k.width - right, false } };
        // One copy of the shape is shared by this state's three slices and its light.
        const auto shape = std::make_shared<KeyShape> (k);
        for (const auto& part : parts)
        {
            Piece piece { name + "_" + part.part + state, { part.width, outerH } };
            piece.group = "switch keys";
            const auto from = part.from;
            const auto stretched = part.stretched;
            piece.shader = [s, shape, from, stretched, down] (Vec2 p, float aa)
            {
                // The middle is one column of the key's middle repeated, so it stretches without change.
                return switchKey (*s, *shape, { stretched ? from : from + p.x, p.y }, down, aa);
            };
            catalogue.add (std::move (piece));
            catalogue.contract (name + "_" + part.part + state,
                                ContractRecord ("switch").size ({ part.width, outerH }).record());
        }
        // The lit slit, over the left part only (the cap the sill lights).
        Piece light { name + (down ? "_slit_lit" : "_slit_lit_up"), { left, outerH }, Encoding::grey };

        light.group = "switch lights";
        light.shader = [shape, down] (Vec2 p, float)
        {
            const auto v = switchLight (*shape, p, down);
            return Rgba { v, v, v, 1 };
        };
        catalogue.contract (light.name, ContractRecord ("light").size ({ left, outerH }).record());
        catalogue.add (std::move (light));
    }
}

// ---- the voice-mode slot ------------------------------------------------------------------------------------

Rgba slot (const ControlStyle& s, float x, float width, Vec2 p, float aa)
{
    // A channel 6 high milled into the deck, round at both ends; its upper wall in shadow, its lower lip lit.
    const Vec2 centre { width / 2, 8 };
    // A channel 6 high (half 3) centred on row 8 of the 16-high slice, rounded with radius 3 so
    // its ends are round.
    const Vec2 half { width / 2 - 1, 3 };
    const auto d = roundedBoxDistance ({ x, p.y }, centre, half, 3);
    // Coverage reaches 0.8 pixel past the channel's outline. That band is the lit lip.
    const auto cover = coverage (d - 0.8f, aa);
    if (cover <= 0)
        return {};
    const auto inside = coverage (d, aa);
    // Darkens the well floor by up to half near its upper wall, at row 5 (8 - 3), fading out over
    // the next 3 rows.
    auto c = shade (*s.well, *s.light, { 0, 0, 1 }, {}, 0.5f) * (1 - 0.5f * smoothstep (3, 0, p.y - 5));
    const auto lip = shade (*s.metal, *s.light, bevelNormal (boxGradient ({ x, p.y }, centre, half, 3), -0.7f));
    // Inside the outline the well colour shows. In the 0.8-pixel band outside it, the
    // inward-leaning metal lip shows.
    c = mix (lip, c, inside);
    return withAlpha (c, cover);
}

Rgba dimple (const ControlStyle& s, Vec2 q, float aa)
{
    // A 1.6-radius cup in the 4 × 4 piece. Its lean grows to -0.8 at the rim, and its alpha is at
    // most 0.9.
    const auto r = length (q);
    const auto cover = coverage (r - 1.6f, aa);
    const Vec2 radial = r > 1.0e-4f ? q * (1.0f / r) : Vec2 {};
    const auto c = shade (*s.well, *s.light, bevelNormal (radial, -0.8f * clamp01 (r / 1.6f)), {}, 0.7f);
    return withAlpha (c, cover * 0.9f);
}

Rgba thumb (const ControlStyle& s, Vec2 p, float margin, float aa)
{
    // The 14 × 22 body is offset by the margin, so a margin of 3 fits it and its shadow in 20 ×
    // 28.
    const Vec2 centre { 7 + margin, 11 + margin };
    const Vec2 half { 7, 11 };
    const auto d = roundedBoxDistance (p, centre, half, 3);
    Rgba result { 0, 0, 0,
                  0.6f * (1 - smoothstep (-1.0f, 3.5f, roundedBoxDistance (p, centre + Vec2 { 0, 1.6f }, half, 3))) };
    const auto cover = coverage (d, aa);
    if (cover > 0)
    {
        const auto edge = clamp01 (1 + d / 1.6f);
        auto c = shade (*s.metal, *s.light, bevelNormal (boxGradient (p, centre, half, 3), edge * 1.1f), { 1, 0, 0 });
        // A grip line across the middle.
        const auto line = std::abs (p.y - centre.y);
        // The grip line is 1 pixel tall and 9 wide (0.5 either side of the centre row, 4.5 either
        // side of the centre column).
        c = mix (c, s.seamDark, coverage (std::max (line - 0.5f, std::abs (p.x - centre.x) - 4.5f), aa));
        result = over (withAlpha (c, cover), result);
    }
    return result;
}

// ---- the header's jewel pin ---------------------------------------------------------------------------------

Rgba pin (const ControlStyle& s, Vec2 q, float aa)
{
    const auto r = length (q);
    const Vec2 radial = r > 1.0e-4f ? q * (1.0f / r) : Vec2 {};
    // The shadow is centred 0.8 pixel below the pin and fades between radii 3.5 and 6.
    Rgba result { 0, 0, 0, 0.5f * (1 - smoothstep (3.5f, 6.0f, length (q - Vec2 { 0, 0.8f }))) };
    const auto bezel = coverage (r - 4.6f, aa);
    if (bezel > 0)
    {
        // The lean is (r - 3.8) × 1.3: it tilts inwards inside radius 3.8 and outwards beyond it,
        // reaching about 1.04 radians at the 4.6 rim.
        auto c = shade (*s.bezel, *s.light, bevelNormal (radial, (r - 3.8f) * 1.3f));
        const auto glass = shade (*s.glass, *s.light, bevelNormal (radial, 0.5f * r / 3.2f));
        // The glass fills radius 3.2, domed with a lean that grows to 0.5 at its edge.
        c = mix (c, glass, coverage (r - 3.2f, aa));
        result = over (withAlpha (c, bezel), result);
    }
    return result;
}

// ---- the heat meter's housing -------------------------------------------------------------------------------

struct Housing
{
    float width = 490, height = 42, frame = 5, slitHeight = 8, slitInset = 9;
    // The two slit centres lie 8 above and below row 21, the middle of the 42-high housing.
    float slitCentre (int i) const { return i == 0 ? 13.0f : 29.0f; } // each side of the row at 21
};

Rgba housing (const ControlStyle& s, const Housing& h, Vec2 p, float aa)
{
    const Vec2 centre { h.width / 2, h.height / 2 };
    const auto outer = roundedBoxDistance (p, centre, { h.width / 2 - 0.5f, h.height / 2 - 0.5f }, 6);
    const auto cover = coverage (outer, aa);
    if (cover <= 0)
        return {};
    // The frame insets the window by 5 on each side, leaving 480 × 32.
    const auto window = roundedBoxDistance (p, centre, { h.width / 2 - h.frame, h.height / 2 - h.frame }, 3);
    // The bezel: a bright round-over outside, falling into the window inside.
    const auto edge = clamp01 (1 + outer / 1.6f);
    auto c = shade (*s.bezel, *s.light,
                    bevelNormal (boxGradient (p, centre, { h.width / 2, h.height / 2 }, 6), edge * 1.0f), { 1, 0, 0 });
    // Inside the bezel, a band up to 1.5 pixels wide against the window leans inwards. 1 -
    // coverage(window) keeps it off the window itself.
    const auto fall = clamp01 (1 - window / 1.5f);
    c = mix (c,
             shade (*s.bezel, *s.light, bevelNormal (boxGradient (p, centre, { h.width / 2, h.height / 2 }, 6), -0.8f),
                    {}, 0.6f),
             fall * (1 - coverage (window, aa)));
    // The window: black glass with the two slits.
    auto inside =
        shade (*s.glass, *s.light, { 0, 0, 1 }) * (1 - 0.4f * std::exp (-std::max (0.0f, p.y - h.frame) / 3.0f));
    for (int i = 0; i < 2; ++i)
    {
        // Each slit is 490 - 2 × 9 = 472 wide and 8 high, with radius 2.
        const auto slit = roundedBoxDistance (p, { h.width / 2, h.slitCentre (i) },
                                              { h.width / 2 - h.slitInset, h.slitHeight / 2 }, 2);
        inside = mix (inside, shade (*s.well, *s.light, { 0, 0, 1 }, {}, 0.3f), coverage (slit, aa));
        inside = mix (inside, s.seamDark, 0.7f * coverage (std::abs (slit) - 0.3f, aa));
    }
    c = mix (c, inside, coverage (window, aa));
    return withAlpha (c, cover);
}

// Uses slightly smaller slits (half height 3.5, radius 1.5) than the art, so the light sits inside
// their cut edges. The rows combine by max, not by sum.
float housingLight (const Housing& h, Vec2 p)
{
    float v = 0;
    for (int i = 0; i < 2; ++i)
    {
        const auto slit = roundedBoxDistance (p, { h.width / 2, h.slitCentre (i) },
                                              { h.width / 2 - h.slitInset, h.slitHeight / 2 - 0.5f }, 1.5f);
        v = std::max (v, coverage (slit, 0.6f) + 0.12f * bell (std::max (0.0f, slit), 1.5f));
    }
    return v;
}

// Slices any whole shader into left, mid and right pieces, passing whole-object coordinates to it.
// All three pieces and their contracts share `group` as their name.
void addThreeSlice (Catalogue& catalogue, const juce::String& pattern, float height, float left, float mid, float right,
                    float total, Encoding encoding, const juce::String& group, std::function<Rgba (Vec2, float)> whole)
{
    const struct
    {
        const char* part;
        float width, from;
        bool stretched;
    } parts[] = { { "left", left, 0, false },
                  { "mid", mid, total / 2, true },
                  { "right", right, total - right, false } };
    for (const auto& part : parts)
    {
        const auto name = pattern.replace ("{part}", part.part);
        Piece piece { name, { part.width, height }, encoding };
        piece.group = group;
        const auto from = part.from;
        const auto stretched = part.stretched;
        piece.shader = [whole, from, stretched] (Vec2 p, float aa) {
            return whole ({ stretched ? from : from + p.x, p.y }, aa);
        };
        catalogue.add (std::move (piece));
        catalogue.contract (name, ContractRecord (group).size ({ part.width, height }).record());
    }
}
} // namespace

void addControls (Catalogue& catalogue)
{
    const auto& source = catalogue.source;
    const auto section = source.section ("controls");
    auto s = std::make_shared<ControlStyle>();
    s->cap = &source.material (section["capMaterial"].toString());
    s->well = &source.material (section["wellMaterial"].toString());
    s->glass = &source.material (section["glassMaterial"].toString());
    s->metal = &source.material (section["metalMaterial"].toString());
    s->bezel = &source.material (section["bezelMaterial"].toString());
    s->light = &source.light;
    s->seamDark = source.colour ("seamDark");

    if (const auto* switches = section["switches"].getArray())
        for (const auto& spec : *switches)
            addSwitch (catalogue, s, spec);

    // The slot: its margin lets the round ends reach past the selector's track.
    const auto slotMargin = number (section, "slotMargin", 4);
    catalogue.contract ("slot", ContractRecord ("slot").set ("margin1xPx", slotMargin).record());
    const auto slotWidth = 200.0f;
    // The whole slot is 200 wide and 16 high, sliced into 8-, 4- and 8-wide pieces.
    addThreeSlice (catalogue, "slot_{part}", 16, 8, 4, 8, slotWidth, Encoding::rgba, "slot",
                   [s, slotWidth] (Vec2 p, float aa) { return slot (*s, p.x, slotWidth, p, aa); });

    Piece dimplePiece { "slot_dimple", { 4, 4 } };
    dimplePiece.group = "slot";
    // Centres the dimple in its 4 × 4 piece.
    dimplePiece.shader = [s] (Vec2 p, float aa) { return dimple (*s, p - Vec2 { 2, 2 }, aa); };
    catalogue.add (std::move (dimplePiece));
    catalogue.contract ("slot_dimple", ContractRecord ("dimple").size ({ 4, 4 }).record());

    const auto thumbMargin = 3.0f;
    Piece thumbPiece { "thumb_14x22", { 14 + 2 * thumbMargin, 22 + 2 * thumbMargin } };
    thumbPiece.group = "slot";
    thumbPiece.shader = [s, thumbMargin] (Vec2 p, float aa) { return thumb (*s, p, thumbMargin, aa); };
    catalogue.add (std::move (thumbPiece));
    catalogue.contract ("thumb_14x22", ContractRecord ("thumb")
                                           .size ({ 14 + 2 * thumbMargin, 22 + 2 * thumbMargin })
                                           .set ("margin1xPx", thumbMargin)
                                           .record());

    // The pin: an 8-pixel dot whose art reaches 4 pixels further for its bezel's shadow and glow.
    Piece pinPiece { "pin8", { 16, 16 } };
    pinPiece.group = "pin";
    // Moves the origin to the piece's centre (8, 8), so the bezel's 4.6 radius plus shadow fits in
    // 16.
    pinPiece.shader = [s] (Vec2 p, float aa) { return pin (*s, p - Vec2 { 8, 8 }, aa); };
    catalogue.add (std::move (pinPiece));
    catalogue.contract ("pin8", ContractRecord ("pin").size ({ 16, 16 }).set ("margin1xPx", 4).record());
    Piece pinLight { "pin8_lit", { 16, 16 }, Encoding::grey };

    pinLight.group = "pin";
    pinLight.shader = [] (Vec2 p, float aa)
    {
        const auto r = length (p - Vec2 { 8, 8 });
        // A 0.9 core inside radius 3, a peak at the centre, and a glow outside the core.
        const auto v =
            0.9f * coverage (r - 3.0f, aa) + 0.6f * bell (r, 1.4f) + 0.25f * bell (std::max (0.0f, r - 3.0f), 1.6f);
        return Rgba { v, v, v, 1 };
    };
    catalogue.add (std::move (pinLight));
    catalogue.contract ("pin8_lit", ContractRecord ("light").size ({ 16, 16 }).set ("margin1xPx", 4).record());

    // One housing is shared by the art slices and the light slices, so both use the same 490 × 42
    // geometry and 16, 8, 16 slice widths and line up.
    auto h = std::make_shared<Housing>();
    addThreeSlice (catalogue, "heat_housing_{part}", h->height, 16, 8, 16, h->width, Encoding::rgba, "heat meter",
                   [s, h] (Vec2 p, float aa) { return housing (*s, *h, p, aa); });
    addThreeSlice (catalogue, "heat_slit_lit_{part}", h->height, 16, 8, 16, h->width, Encoding::grey, "heat meter",
                   [h] (Vec2 p, float)
                   {
                       const auto v = housingLight (*h, p);
                       return Rgba { v, v, v, 1 };
                   });
}
} // namespace vesk::artgen
