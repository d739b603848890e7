// Row copies of pixels: an opaque picture drawn one-to-one onto the target's pixels, a region copied between
// pictures of one pixel format, and the software renderer's transform that decides where any drawing lands.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel2
{
/** Draws `image` with `transform` exactly as `g.drawImageTransformed (image, transform)` does at full opacity,
    but, where the picture is opaque RGB, lands on whole target pixels and the clip is a list of rectangles on a
    software-rendered target, copies its rows straight into the target instead of blending pixel by pixel. A
    cached background or control picture drawn this way costs a memory copy. Any other case is drawn by the
    framework. Message thread, as all painting. */
void drawOpaqueImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

/** Copies `area` of `from` into `to` with its top left at `at`, row by row; the two pictures have the same pixel
    format. What lies outside either picture is left out. */
void copyPixels (const juce::Image& from, juce::Rectangle<int> area, juce::Image& to, juce::Point<int> at);

/** The software renderer's current transform for `g`; null for any other renderer. Where a paint puts each
    pixel or glyph depends on it to the last bit of a float, so pictures made to be copied must be made for it. */
const juce::RenderingHelpers::TranslationOrTransform* softwareRendererTransform (juce::Graphics& g);

/** Whether the last `drawOpaqueImage` on this thread copied rows itself (tests). */
bool lastOpaqueDrawWasCopied() noexcept;
} // namespace tessel2
