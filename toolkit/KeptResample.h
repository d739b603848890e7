// A picture drawn scaled (resampled) at the same place paint after paint, such as a logo in a header, kept as the
// device pixels the framework's resampling gives and afterwards only blended.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel2
{
/** `g.drawImageTransformed (image, transform)` for a picture whose place on the target rarely changes. On a
    software-rendered target that is upright at display scale 1 or 2, clipped to a list of rectangles, drawn at full
    opacity and near the target's device origin, the resampled pixels are rendered once into a picture that starts
    at the device origin, with the very device transform the framework would use, and blended from there while the
    picture, the transform and the resampling quality stay the same. Where a clip cuts through the picture (a
    window's repaint of part of it) the framework resamples each cut run from its own ends and lands some pixels a
    level apart from the whole drawing, so it draws those passes itself; anything else is drawn by the framework
    too. The pixels are always the framework's. Message thread, as all painting. */
class KeptResample
{
public:
    void draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform);

    /** Whether the last `draw` blended the kept picture; false when it was drawn by the framework (tests). */
    bool lastWasKept() const noexcept { return kept; }
    /** How many times the picture was rendered (tests). */
    int renders() const noexcept { return renderCount; }

private:
    juce::Image picture;
    juce::Image source;
    juce::AffineTransform deviceTransform;
    int quality = -1;
    int renderCount = 0;
    bool kept = false;
};
} // namespace tessel2
