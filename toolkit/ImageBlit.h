// Pictures drawn one-to-one onto the target's pixels with whole rows copied or blended at once, a region copied
// between pictures of one pixel format, and the software renderer's transform that decides where any drawing lands.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace tessel2
{
/** Draws `image` with `transform` exactly as `g.drawImageTransformed (image, transform)` does, pixel for pixel.
    Where the picture (RGB or ARGB) lands on whole pixels of a software-rendered RGB or ARGB target, it walks the
    same clip as the framework, but each fully covered run of pixels is copied (an RGB picture) or blended
    (an ARGB picture) a whole row at a time with vector instructions instead of one pixel at a time; the
    partly covered pixels at the clip's edges and any draw at partial opacity take the framework's own blends.
    A cached background or control picture drawn this way costs little more than a memory copy. Any other case
    (a scaled or rotated picture, a picture between pixels, another renderer) is drawn by the framework.

    `mayLeaveOut` (in the coordinates of `g`) is what the caller knows will be painted over with fully opaque
    pixels later in the same paint: where the rows are walked through a clip of rectangles at full opacity, the
    device pixels wholly inside it are left out, which saves their memory traffic and changes no final pixel.
    Elsewhere it is drawn as usual. Message thread, as all painting. */
void drawImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform,
                const juce::RectangleList<int>& mayLeaveOut = {});

/** Copies `area` of `from` into `to` with its top left at `at`, row by row; the two pictures have the same pixel
    format. What lies outside either picture is left out. */
void copyPixels (const juce::Image& from, juce::Rectangle<int> area, juce::Image& to, juce::Point<int> at);

/** The software renderer's current transform for `g`; null for any other renderer. Where a paint puts each
    pixel or glyph depends on it to the last bit of a float, so pictures made to be copied must be made for it. */
const juce::RenderingHelpers::TranslationOrTransform* softwareRendererTransform (juce::Graphics& g);

/** Where a software renderer's drawing lands when it is upright at scale 1 or 2 with its origin on a whole device
    pixel: pictures made in device pixels are copied there one-to-one, and positions computed for them are exact. */
struct WholePixelFrame
{
    float scale;
    juce::Point<int> origin; // the device pixel of the logical origin
};
/** The frame of a renderer's transform, or nothing for any other transform (or none). */
std::optional<WholePixelFrame> wholePixelFrame (const juce::RenderingHelpers::TranslationOrTransform* transform);

/** Whether an edge of the software renderer's current clip for `g` may run through `deviceArea` (device pixels of
    its target): the framework draws a glyph or a resampled picture a level apart on either side of where a clip
    cuts it, so a picture kept from a drawing under another clip is only exact where none does. False where the clip
    is a list of rectangles each holding all of the area or none of it; true under any other clip that reaches the
    area, and for any other renderer. */
bool clipCutsThrough (juce::Graphics& g, juce::Rectangle<int> deviceArea);

/** Whether the last `drawImage` on this thread drew the rows itself rather than handing the picture to the
    framework (tests). */
bool lastImageDrawWasRowWise() noexcept;

namespace detail
{
/** The software renderer's current state for `g` (its target, clip, transform and fill, kept on a protected stack);
    null for any other renderer. What a draw does pixel for pixel can only be learnt, or done the same way, there. */
juce::RenderingHelpers::SoftwareRendererSavedState* softwareRendererState (juce::Graphics& g);
} // namespace detail
} // namespace tessel2
