// The maker's logo: a small knob emblem with a lit pointer and the word TOLMAR in drawn strokes, no typeface.
#include "tools/artgen/Pieces.h"

namespace vesk::artgen
{
namespace
{
// One straight piece of a drawn letter, from `a` to `b`; a letter is a list of these, and the word
// is drawn by its distance to the nearest one.
struct Stroke
{
    Vec2 a, b;
};

// Letters as strokes in a box 1 wide and 1 high (top left 0, 0); the bowls are built from short strokes.
std::vector<Stroke> letter (char c, float width)
{
    const auto w = width;
    std::vector<Stroke> s;
    // Appends 14 straight chords that follow an elliptical arc from angle `from` to `to`. Because
    // y grows downwards, rising angles run clockwise on screen. The full turn of 'O' gives chords
    // of 2π/14 each.
    const auto arc = [&s] (Vec2 centre, float rx, float ry, float from, float to)
    {
        constexpr int steps = 14;
        for (int i = 0; i < steps; ++i)
        {
            const auto a0 = from + (to - from) * (float) i / steps, a1 = from + (to - from) * (float) (i + 1) / steps;
            s.push_back ({ { centre.x + rx * std::cos (a0), centre.y + ry * std::sin (a0) },
                           { centre.x + rx * std::cos (a1), centre.y + ry * std::sin (a1) } });
        }
    };
    switch (c)
    {
    case 'T':
        s = { { { 0, 0 }, { w, 0 } }, { { w / 2, 0 }, { w / 2, 1 } } };
        break;
    case 'O':
        arc ({ w / 2, 0.5f }, w / 2, 0.5f, 0, 2 * pi);
        break;
    case 'L':
        s = { { { 0, 0 }, { 0, 1 } }, { { 0, 1 }, { w, 1 } } };
        break;
    // The two diagonals meet 0.62 down, so the middle of the M stops short of the baseline.
    case 'M':
        s = { { { 0, 1 }, { 0, 0 } },
              { { 0, 0 }, { w / 2, 0.62f } },
              { { w / 2, 0.62f }, { w, 0 } },
              { { w, 0 }, { w, 1 } } };
        break;
    case 'A':
        s = { { { 0, 1 }, { w / 2, 0 } }, { { w / 2, 0 }, { w, 1 } }, { { w * 0.22f, 0.66f }, { w * 0.78f, 0.66f } } };
        break;
    case 'R':
        s = { { { 0, 1 }, { 0, 0 } },
              { { 0, 0 }, { w * 0.62f, 0 } },
              { { 0, 0.52f }, { w * 0.62f, 0.52f } },
              { { w * 0.5f, 0.52f }, { w, 1 } } };
        // The bowl of the R is a half ellipse centred at (0.62w, 0.26) with a vertical radius of
        // 0.26. At −π/2 it starts at y 0 and at π/2 it ends at y 0.52, both at x 0.62w, so it
        // joins the top bar and the middle bar. At angle 0 it bulges out to 0.96w.
        arc ({ w * 0.62f, 0.26f }, w * 0.34f, 0.26f, -pi / 2, pi / 2);
        break;
    // Any other character gets no strokes, yet the layout still moves on by its width, so it shows
    // as a blank space.
    default:
        break;
    }
    return s;
}
} // namespace

Canvas renderLogo (const ArtSource& source, int width, int height)
{
    const auto section = source.section ("logo");
    const auto word = section["word"].toString();
    const auto capHeight = number (section, "capHeight", 40);
    const auto strokeWidth = number (section, "stroke", 7.5f);
    const auto gap = number (section, "letterGap", 11);
    const auto ink = source.colour (section["inkColour"].toString());
    const auto lamp = source.colour ("lamp");
    const auto& metal = source.material (section["emblemMaterial"].toString());
    const auto& light = source.light;

    // Lay the word out from the emblem's right.
    std::vector<Stroke> strokes;
    // Centres the letters vertically. A height of 96 with a cap height of 40 gives a top of 28.
    const auto top = ((float) height - capHeight) / 2;
    float x = number (section, "wordX", 108);
    for (const auto ch : word)
    {
        const auto c = (char) ch;
        // Letter widths are in cap heights; a character missing from this list gets 0.94. An M at
        // cap height 40 spans 44 pixels, and x then moves on by 44 + 11 = 55.
        const auto w = c == 'M'   ? 1.1f
                       : c == 'L' ? 0.72f
                       : c == 'T' ? 0.86f
                       : c == 'O' ? 0.96f
                       : c == 'R' ? 0.82f
                                  : 0.94f;
        for (auto stroke : letter (c, w))
            strokes.push_back ({ { x + stroke.a.x * capHeight, top + stroke.a.y * capHeight },
                                 { x + stroke.b.x * capHeight, top + stroke.b.y * capHeight } });
        x += w * capHeight + gap;
    }

    // The emblem's centre is fixed 48 pixels in and halfway down, left of where the word starts by
    // default.
    const Vec2 centre { 48, (float) height / 2 };
    const auto radius = number (section, "emblemRadius", 34);
    // Renders at density 1 with 4 × 4 samples a pixel, so aa is one pixel. The shader holds
    // references to the local strokes and values, which is fine only because render calls it
    // before returning.
    return render (
        width, height, 1.0f, 4,
        [&] (Vec2 p, float aa) -> Rgba
        {
            Rgba result;
            // The emblem: a titanium ring round a dark cap with a lit pointer, turned to three quarters.
            const auto q = p - centre;
            const auto r = length (q);
            const Vec2 radial = r > 1.0e-4f ? q * (1.0f / r) : Vec2 {};
            // A band 0.24 radii wide centred on 0.88 radii. With radius 34 it runs from about 25.8
            // to 34.
            const auto ring = coverage (std::abs (r - radius * 0.88f) - radius * 0.12f, aa);
            if (ring > 0)
            {
                // The lean runs from −0.9 rad at the band's inner edge to +0.9 at its outer edge,
                // so the normal tips in and then out like a rounded bead.
                const auto lean = (r - radius * 0.88f) / (radius * 0.12f) * 0.9f;
                const auto c =
                    shade (metal, light, { radial.x * std::sin (lean), radial.y * std::sin (lean), std::cos (lean) },
                           { -radial.y, radial.x, 0 });
                result = over (withAlpha (c, ring), result);
            }
            const auto angle = 0.75f * pi; // pointing down to the right: a turned-up knob
            // Angles run clockwise from up with y downwards: at 0.75π this is (0.707, 0.707), down
            // and to the right.
            const Vec2 along { std::sin (angle), -std::cos (angle) };
            // A capsule from 0.18 to 0.55 radii with a half-width of 3.2 pixels.
            const auto pointer =
                coverage (segmentDistance (q, along * (radius * 0.18f), along * (radius * 0.55f)) - 3.2f, aa);
            result = over (withAlpha (lamp, pointer), result);
            result = over (withAlpha (lamp * 1.3f, coverage (r - radius * 0.1f, aa)), result);

            // Checks every stroke at every sample. The huge start value leaves an empty word with
            // no letters.
            float d = 1.0e9f;
            for (const auto& s : strokes)
                d = std::min (d, segmentDistance (p, s.a, s.b));
            const auto letters = coverage (d - strokeWidth / 2, aa);
            if (letters > 0)
            {
                // Brightens the ink from 1.08 at the letters' top down to 0.90 at the baseline.
                const auto sheen = 1.08f - 0.18f * clamp01 ((p.y - top) / capHeight);
                result = over (withAlpha (ink * sheen, letters), result);
            }
            return result;
        });
}
} // namespace vesk::artgen
