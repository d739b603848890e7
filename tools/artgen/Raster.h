// The art generator's drawing core: small vector maths, a float canvas in linear light with premultiplied
// alpha, signed-distance shapes with analytic edge coverage, and deterministic noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace vesk::artgen
{
constexpr float pi = 3.14159265358979f;

struct Vec2
{
    float x = 0, y = 0;
};
inline Vec2 operator+ (Vec2 a, Vec2 b) { return { a.x + b.x, a.y + b.y }; }
inline Vec2 operator- (Vec2 a, Vec2 b) { return { a.x - b.x, a.y - b.y }; }
inline Vec2 operator* (Vec2 a, float k) { return { a.x * k, a.y * k }; }
inline float dot (Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length (Vec2 a) { return std::sqrt (dot (a, a)); }

struct Vec3
{
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+ (Vec3 a, Vec3 b) { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
inline Vec3 operator- (Vec3 a, Vec3 b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
inline Vec3 operator* (Vec3 a, float k) { return { a.x * k, a.y * k, a.z * k }; }
inline Vec3 operator* (Vec3 a, Vec3 b) { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
inline float dot (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 normalised (Vec3 a)
{
    const auto l = std::sqrt (dot (a, a));
    return l > 0 ? a * (1.0f / l) : Vec3 { 0, 0, 1 };
}
inline Vec3 mix (Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

inline float clamp01 (float v) { return std::clamp (v, 0.0f, 1.0f); }
inline float mix (float a, float b, float t) { return a + (b - a) * t; }
inline float smoothstep (float e0, float e1, float x)
{
    const auto t = clamp01 ((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

/** Coverage of a shape at signed distance `d` (negative inside) with an edge `aa` wide: one device pixel
    gives an edge as sharp as the device can show without stair steps. */
inline float coverage (float d, float aa) { return clamp01 (0.5f - d / aa); }

/** Linear-light colour with premultiplied alpha. */
struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;
};
inline Rgba opaque (Vec3 c) { return { c.x, c.y, c.z, 1 }; }
inline Rgba withAlpha (Vec3 c, float a) { return { c.x * a, c.y * a, c.z * a, a }; }
/** `top` composited over `under`. */
inline Rgba over (Rgba top, Rgba under)
{
    const auto k = 1 - top.a;
    return { top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k };
}
/** A layer shown through `cover`, 0..1. */
inline Rgba faded (Rgba c, float cover) { return { c.r * cover, c.g * cover, c.b * cover, c.a * cover }; }

float srgbToLinear (float v);
float linearToSrgb (float v);
/** An ARGB hexadecimal colour ("FFE8402C" or "#E8402C") as linear light; alpha dropped. */
Vec3 colourFromHex (const char* hex);

/** A float picture in linear light, premultiplied, one Rgba per pixel, rows from the top. */
struct Canvas
{
    int width = 0, height = 0;
    std::vector<Rgba> pixels;

    Canvas() = default;
    Canvas (int w, int h)
        : width (w)
        , height (h)
        , pixels ((size_t) w * (size_t) h)
    {
    }
    Rgba& at (int x, int y) { return pixels[(size_t) y * (size_t) width + (size_t) x]; }
    const Rgba& at (int x, int y) const { return pixels[(size_t) y * (size_t) width + (size_t) x]; }
};

/** Where a piece is drawn: design units (one pixel of the 1280 × 860 design) at `density` device pixels each. */
/** A piece's look: the colour at a point in design units, given the width of one device pixel there (the
    width over which its edges fade, so that they are as sharp as the device allows). */
using Shader = std::function<Rgba (Vec2, float)>;

/** Fills a canvas of the piece's pixel size by sampling `shader` at every pixel centre, given in design units,
    `samples` × `samples` times per pixel (1 for pieces whose shader draws its own smooth edges). */
Canvas render (int width, int height, float density, int samples, const Shader& shader);

// Signed distances in design units, negative inside.
inline float circleDistance (Vec2 p, Vec2 centre, float radius) { return length (p - centre) - radius; }
float roundedBoxDistance (Vec2 p, Vec2 centre, Vec2 halfSize, float radius);
float segmentDistance (Vec2 p, Vec2 a, Vec2 b);

/** Deterministic value noise in 0..1 with unit cells; `seed` picks an independent field. */
float noise (float x, float y, std::uint32_t seed);
/** Hash of integer coordinates in 0..1. */
float hash01 (std::uint32_t x, std::uint32_t y, std::uint32_t seed);
/** A Gaussian bell exp(−x² / (2σ²)). */
inline float bell (float x, float sigma) { return std::exp (-(x * x) / (2 * sigma * sigma)); }
} // namespace vesk::artgen
