// The drawing pieces of the glass style: the wet pill (a control that is on), the glass chip (a control that is
// off) and the tactile knob cap, rendered into an image.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel2::glass
{
/** A glossy capsule in the accent pair: `base` at the bottom, `core` at the top. No drop shadow while pressed. */
void drawWetPill (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour base, juce::Colour core, float radius,
                  bool pressed);

/** The neutral dark capsule of buttons that are off and of combo boxes. No shadows while down. */
void drawGlassChip (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool highlighted, bool down);

/** One knob cap of `size` logical pixels (at least 8 are drawn) with room for its shadow around it, rendered at
    `scale` physical pixels per logical pixel and tinted from `colour`. The image is square; draw it at 1/scale
    with its centre where the cap belongs. */
juce::Image renderTactileCap (int size, juce::Colour colour, float scale);

/** The cap colour for an accent: hue in 24 steps, saturation and brightness in 16, opaque. Accents within one
    step share one cap image. */
juce::Colour quantisedCapColour (juce::Colour accent);
} // namespace tessel2::glass
