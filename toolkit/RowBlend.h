// Rows of pixels copied or blended onto ARGB pixels at full opacity, with the widest vector instructions the
// processor has. These carry most of a full window repaint's memory traffic.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel2::detail
{
/** The instruction sets a row can be blended with; every one gives the same pixels. */
enum class RowKernel
{
    portable,
    sse2,
    avx2
};

/** Whether this processor (and build) can run `kernel`. */
bool canRun (RowKernel kernel) noexcept;

/** The widest kernel this processor runs; what the plain `blendRow` uses. */
RowKernel widestRowKernel() noexcept;

/** One row of premultiplied ARGB pixels blended over ARGB pixels at full opacity: the framework's per-pixel
    blend, `dest = src + dest * (256 - srcAlpha) / 256` per channel, saturated. */
void blendRow (juce::PixelARGB* dest, const juce::PixelARGB* src, int width) noexcept;

/** One row of RGB pixels written over ARGB pixels: the colour with full alpha. */
void blendRow (juce::PixelARGB* dest, const juce::PixelRGB* src, int width) noexcept;

/** The same with a chosen kernel, which `canRun` must allow (tests). */
void blendRow (RowKernel kernel, juce::PixelARGB* dest, const juce::PixelARGB* src, int width) noexcept;
void blendRow (RowKernel kernel, juce::PixelARGB* dest, const juce::PixelRGB* src, int width) noexcept;
} // namespace tessel2::detail
