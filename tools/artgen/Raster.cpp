// The drawing core: sampling shaders into canvases, colour transfer functions, distances and noise.
#include "tools/artgen/Raster.h"

#include <cstdlib>
#include <cstring>

namespace vesk::artgen
{
// The standard sRGB decoding curve: a linear toe below 0.04045, then a 2.4 power.
float srgbToLinear (float v) { return v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); }

float linearToSrgb (float v)
{
    // Clamps first, so light summed above 1 saturates instead of growing past white.
    v = clamp01 (v);
    return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow (v, 1.0f / 2.4f) - 0.055f;
}

Vec3 colourFromHex (const char* hex)
{
    if (*hex == '#')
        ++hex;
    // Parses every hex digit. In an ARGB string the alpha lands in bits 24 to 31, which the shifts
    // of 16, 8 and 0 skip; a six-digit string works the same way.
    const auto value = (std::uint32_t) std::strtoul (hex, nullptr, 16);
    const auto channel = [value] (int shift) { return srgbToLinear ((float) ((value >> shift) & 0xff) / 255.0f); };
    return { channel (16), channel (8), channel (0) };
}

Canvas render (int width, int height, float density, int samples, const Shader& shader)
{
    Canvas canvas (width, height);
    // A sample count below 1 is treated as 1.
    const auto n = std::max (1, samples);
    const auto weight = 1.0f / (float) (n * n);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            Rgba sum;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                {
                    // Sub-samples sit at the centres of an n × n grid inside the pixel, scaled
                    // into design units. With n 4 and density 2, pixel 10 first samples at (10 +
                    // 0.125) / 2 = 5.0625.
                    const Vec2 p { ((float) x + ((float) sx + 0.5f) / (float) n) / density,
                                   ((float) y + ((float) sy + 0.5f) / (float) n) / density };
                    const auto c = shader (p, 1.0f / density);
                    sum = { sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a };
                }
            canvas.at (x, y) = { sum.r * weight, sum.g * weight, sum.b * weight, sum.a * weight };
        }
    return canvas;
}

float roundedBoxDistance (Vec2 p, Vec2 centre, Vec2 halfSize, float radius)
{
    // Shrinks the box by the corner radius, measures to that, then takes the radius off again,
    // which rounds the corners.
    const auto qx = std::abs (p.x - centre.x) - halfSize.x + radius;
    const auto qy = std::abs (p.y - centre.y) - halfSize.y + radius;
    const auto outside = length ({ std::max (qx, 0.0f), std::max (qy, 0.0f) });
    return outside + std::min (std::max (qx, qy), 0.0f) - radius;
}

float segmentDistance (Vec2 p, Vec2 a, Vec2 b)
{
    const auto ab = b - a;
    // The projection is clamped to the segment. The floor on its squared length keeps a segment
    // with a == b finite, giving the distance to a.
    const auto t = clamp01 (dot (p - a, ab) / std::max (dot (ab, ab), 1.0e-12f));
    return length (p - (a + ab * t));
}

float hash01 (std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    auto h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Takes the low 24 bits over 2²⁴ − 1, so 0 and 1 can both occur.
    return (float) (h & 0xffffffu) / 16777215.0f;
}

float noise (float x, float y, std::uint32_t seed)
{
    const auto fx = std::floor (x), fy = std::floor (y);
    // Casting through int32 gives negative cells distinct, wrapped hash inputs.
    const auto ix = (std::uint32_t) (std::int32_t) fx, iy = (std::uint32_t) (std::int32_t) fy;
    const auto tx = x - fx, ty = y - fy;
    // The smoothstep weights flatten the slope at cell edges, so the field has no creases.
    const auto sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const auto a = hash01 (ix, iy, seed), b = hash01 (ix + 1, iy, seed);
    const auto c = hash01 (ix, iy + 1, seed), d = hash01 (ix + 1, iy + 1, seed);
    return mix (mix (a, b, sx), mix (c, d, sx), sy);
}
} // namespace vesk::artgen
