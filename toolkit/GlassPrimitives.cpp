// The wet pill, the glass chip and the tactile knob cap.
#include "toolkit/GlassPrimitives.h"
#include "toolkit/Palettes.h"

#include <cmath>

namespace tessel2::glass
{
namespace
{
juce::Colour alpha (juce::Colour c, int byte) { return c.withAlpha ((juce::uint8) byte); }

const juce::Colour white { 0xffffffff };
const juce::Colour black { 0xff000000 };

// A gradient from the top centre to the bottom centre of `r`, with stops in between.
juce::ColourGradient vertical (juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
{
    return { top, r.getCentreX(), r.getY(), bottom, r.getCentreX(), r.getBottom(), false };
}

juce::Rectangle<float> clampedRect (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour c)
{
    g.setColour (c);
    g.fillRoundedRectangle (r, juce::jmax (0.0f, corner));
}

void fillWithGradient (juce::Graphics& g, juce::Rectangle<float> r, const juce::ColourGradient& gradient)
{
    g.setGradientFill (gradient);
    g.fillRect (r);
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width, juce::Colour c)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.setColour (c);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

int alphaByte (float fraction) { return (int) std::round (fraction * 255.0f); }
} // namespace

void drawWetPill (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, juce::Colour core, float radius,
                  bool pressed)
{
    // The corner radius is capped at half the height, so the ends are at most semicircles: with a
    // height of 20 and a radius of 14, k is 10.
    const auto k = juce::jmin (r.getHeight() * 0.5f, radius);
    if (! pressed)
        fillRounded (g, r.translated (0.0f, 1.1f), k, alpha (black, 0x38));
    // This halo reaches 1.8 px past the body on every side, and its corner grows by the same 1.8,
    // so it stays concentric with the body.
    fillRounded (g, r.expanded (1.8f), k + 1.8f, alpha (base, 0x38));

    juce::Path body;
    body.addRoundedRectangle (r, juce::jmax (0.0f, k));
    g.setGradientFill (pressed ? vertical (r, core.darker (0.08f), base.darker (0.25f))
                               : vertical (r, core.brighter (0.18f), base.darker (0.15f)));
    g.fillPath (body);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The gloss, bounce and edge fills below are plain rectangles. Clipping to the body gives
        // them the capsule outline, and the saved state drops the clip again before the rim is
        // stroked.
        g.reduceClipRegion (body);

        // The gloss covers the top 55% and fades from white to clear. The extra stop at 0.38 holds
        // part of the brightness lower down before the fade ends.
        const auto gloss = clampedRect (r.getX(), r.getY(), r.getWidth(), 0.55f * r.getHeight());
        auto glossFill = vertical (gloss, alpha (white, pressed ? 0x2e : 0x6b), alpha (white, 0));
        glossFill.addColour (0.38, alpha (white, pressed ? 0x1a : 0x38));
        fillWithGradient (g, gloss, glossFill);

        const auto bounce =
            clampedRect (r.getX(), r.getY() + 0.76f * r.getHeight(), r.getWidth(), 0.24f * r.getHeight());
        fillWithGradient (g, bounce, vertical (bounce, alpha (white, 0), alpha (white, 0x2e)));

        g.setColour (alpha (base.darker (0.55f), 0x73));
        // This 1.4 px dark band along the bottom edge is drawn inside the clip, so its ends follow
        // the rounded corners.
        g.fillRect (clampedRect (r.getX(), r.getBottom() - 1.4f, r.getWidth(), 1.4f));

        if (pressed)
        {
            // Only while pressed, a dark shade over the top 48% fades downward, with a softer stop
            // at 0.45.
            const auto shade = clampedRect (r.getX(), r.getY(), r.getWidth(), 0.48f * r.getHeight());
            const auto dark = base.darker (0.62f);
            auto shadeFill = vertical (shade, alpha (dark, 0x6b), alpha (dark, 0));
            shadeFill.addColour (0.45, alpha (dark, 0x29));
            fillWithGradient (g, shade, shadeFill);
        }
    }

    // The rim is drawn after the clip is restored. Insetting by 0.9 and shrinking the corner by
    // the same amount keeps the 1.1 px stroke inside r and concentric with the body.
    g.setColour (alpha (core.brighter (0.35f), pressed ? 0x4c : 0x99));
    g.drawRoundedRectangle (r.reduced (0.9f), juce::jmax (0.0f, k - 0.9f), 1.1f);
}

void drawGlassChip (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool highlighted, bool down)
{
    const auto k = juce::jmin (r.getHeight() * 0.5f, radius);
    juce::Path body;
    body.addRoundedRectangle (r, juce::jmax (0.0f, k));

    // When not down, the chip gets two shadows: a tight one 1.1 px lower, and a wider, fainter one
    // grown 0.6 px per side and shifted 1.4 px down.
    if (! down)
    {
        fillRounded (g, r.translated (0.0f, 1.1f), k, alpha (black, 0x42));
        fillRounded (g, clampedRect (r.getX() - 0.6f, r.getY() + 1.4f, r.getWidth() + 1.2f, r.getHeight() + 1.2f),
                     k + 0.6f, alpha (black, 0x1a));
    }

    // Exactly one of three vertical fills is chosen. Down takes precedence over highlighted, so a
    // highlighted chip that is down uses the darker pressed fill.
    if (down)
        g.setGradientFill (vertical (r, chip.darker (0.1f), chip.darker (0.02f)));
    else if (highlighted)
        g.setGradientFill (vertical (r, chipHi.brighter (0.07f), chip.darker (0.1f)));
    else
        g.setGradientFill (vertical (r, chipHi, chip.darker (0.1f)));
    g.fillPath (body);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (body);
        if (! down)
        {
            g.setColour (alpha (white, highlighted ? 0x29 : 0x1c));
            // A 1 px highlight line sits 0.8 px below the top, inset 1 px at each end, and is
            // brighter while highlighted.
            g.fillRect (clampedRect (r.getX() + 1.0f, r.getY() + 0.8f, r.getWidth() - 2.0f, 1.0f));
            const auto sheen = clampedRect (r.getX(), r.getY(), r.getWidth(), 0.38f * r.getHeight());
            fillWithGradient (g, sheen, vertical (sheen, alpha (white, highlighted ? 0x12 : 0x0d), alpha (white, 0)));
        }
        else
        {
            // When down, a dark shade over the top 45% and a faint light line at the bottom edge
            // invert the lighting.
            const auto shade = clampedRect (r.getX(), r.getY(), r.getWidth(), 0.45f * r.getHeight());
            auto shadeFill = vertical (shade, alpha (black, 0x4c), alpha (black, 0));
            shadeFill.addColour (0.45, alpha (black, 0x1f));
            fillWithGradient (g, shade, shadeFill);
            g.setColour (alpha (white, 0x0d));
            g.fillRect (clampedRect (r.getX(), r.getBottom() - 1.2f, r.getWidth(), 1.2f));
        }
    }

    g.setColour (alpha (line, 0xf2));
    // The outline is inset 0.4 px and its corner shrinks by 0.4, which keeps the 1 px stroke
    // inside r.
    g.drawRoundedRectangle (clampedRect (r.getX() + 0.4f, r.getY() + 0.4f, r.getWidth() - 0.8f, r.getHeight() - 0.8f),
                            juce::jmax (0.0f, k - 0.4f), 1.0f);
}

juce::Image renderTactileCap (int size, juce::Colour colour, float scale)
{
    // No display has a scale at or below 0 or beyond 8; such a value would size the image from nonsense.
    scale = std::isfinite (scale) && scale > 0.0f ? juce::jmin (scale, 8.0f) : 1.0f;
    // Worked case: size 30 at scale 2 gives s 30, pad 9, side 48 and a 96 by 96 image. The cap is
    // centred at m 24 with radius 15. Any size below 8 is drawn as 8.
    const auto s = (float) juce::jmax (size, 8);
    const auto pad = std::ceil (0.3f * s);
    const auto side = s + 2.0f * pad;
    // At least one pixel, so a tiny side at a small scale never makes an empty image.
    const auto pixels = juce::jmax (1, (int) std::ceil (scale * side));
    juce::Image image (juce::Image::ARGB, pixels, pixels, true);
    juce::Graphics g (image);
    // Everything after this point is drawn in logical units; the scale transform maps them onto
    // the physical pixels.
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto m = side * 0.5f;
    const auto r = s * 0.5f;
    const juce::Rectangle<float> bodyRect (m - r, m - r, s, s);

    // The shadow spreads 90% of the pad beyond the cap (23.1 in the size-30 case), so it stays
    // inside the image.
    const auto shadowRadius = 0.9f * pad + r;
    const auto shadowY = m + 0.11f * r;
    // A radial gradient, centred 0.11 r below the cap centre, so the shadow falls slightly
    // downward.
    juce::ColourGradient shadow (alpha (black, 0x7a), m, shadowY, alpha (black, 0), m + shadowRadius, shadowY, true);
    shadow.addColour (0.6, alpha (black, 0x52));
    shadow.addColour (0.78, alpha (black, 0x21));
    shadow.addColour (0.91, alpha (black, 0x0a));
    g.setGradientFill (shadow);
    g.fillEllipse (m - shadowRadius, shadowY - shadowRadius, 2.0f * shadowRadius, 2.0f * shadowRadius);

    auto bodyFill = vertical (bodyRect, chipHi.brighter (0.1f), chip.darker (0.16f));
    bodyFill.addColour (0.52, chipHi.darker (0.03f));
    g.setGradientFill (bodyFill);
    g.fillEllipse (bodyRect);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path body;
        body.addEllipse (bodyRect);
        g.reduceClipRegion (body);
        // The sheen covers the top 42% of the cap and is clipped to the ellipse.
        const juce::Rectangle<float> sheen (m - r, m - r, s, 0.42f * s);
        fillWithGradient (g, sheen, vertical (sheen, alpha (white, 0x11), alpha (white, 0)));
    }

    g.setColour (alpha (black, 0x1a));
    g.drawEllipse (bodyRect.reduced (0.055f * r), juce::jmax (1.0f, 0.11f * r));
    g.setColour (alpha (line, 0xf2));
    g.drawEllipse (bodyRect.reduced (0.5f), 1.1f);

    const auto pi = juce::MathConstants<float>::pi;
    // JUCE measures arc angles clockwise from twelve o'clock, so pi ± 1.15 is a dark lip centred
    // at the bottom.
    strokeArc (g, m, m, r - 0.8f, pi - 1.15f, pi + 1.15f, 1.2f, alpha (black, 0x57));

    // The highlight keeps the tint's hue, cuts its saturation to 16%, and lifts brightness to 0.55
    // + 0.4 × brightness, limited to 0 to 1.
    const auto highlight =
        juce::Colour::fromHSV (colour.getHue(), 0.16f * colour.getSaturation(),
                               juce::jlimit (0.0f, 1.0f, 0.55f + 0.4f * colour.getBrightness()), 1.0f);
    const struct
    {
        float halfAngle, width, opacity;
    } arcs[] = { { 1.45f, 1.6f, 0.12f }, { 1.15f, 1.3f, 0.30f }, { 0.8f, 1.0f, 0.60f } };
    for (const auto& arc : arcs)
        strokeArc (g, m, m, r - 1.0f, -arc.halfAngle, arc.halfAngle, arc.width,
                   alpha (highlight, alphaByte (arc.opacity)));
    return image;
}

juce::Colour quantisedCapColour (juce::Colour accent)
{
    // std::round takes halves away from zero.
    auto hue = std::round (accent.getHue() * 24.0f) / 24.0f;
    // A hue that rounds up to the full circle wraps to 0. For example, 0.99 becomes round(23.76) =
    // 24, which is 1.0 and so becomes 0.
    if (hue >= 1.0f)
        hue = 0.0f;
    const auto saturation = std::round (accent.getSaturation() * 16.0f) / 16.0f;
    const auto brightness = std::round (accent.getBrightness() * 16.0f) / 16.0f;
    return juce::Colour::fromHSV (hue, saturation, brightness, 1.0f);
}
} // namespace tessel2::glass
