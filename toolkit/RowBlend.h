// Rows of pixels copied or blended onto ARGB pixels at full opacity, with the widest vector instructions the
// processor has (these carry most of a full window repaint's memory traffic), and a colour blended over a row by a
// level per pixel.
#pragma once

#include <juce_graphics/juce_graphics.h>

// Whether this build has the x86 vector kernels at all; which of them a processor runs is `widestRowKernel`.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define TESSEL2_X86 1
#else
#define TESSEL2_X86 0
#endif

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

/** Blends `colour` over a row of ARGB pixels, pixel i with the factor `levels[i] + 1` (1 to 256): exactly
    `dest[i].blend (colour, levels[i] + 1)`, which is every blend the framework's solid fill of an edge table makes
    (a partly covered pixel at level a is factor a, a run at level l is factor l + 1, a full pixel 256), and a
    level of 0 leaves the pixel as it is. What a kept stroke's runs are filled with. */
void blendLevels (juce::PixelARGB* dest, const juce::uint8* levels, int width, juce::PixelARGB colour) noexcept;
/** The same with a chosen kernel, which `canRun` must allow (tests). */
void blendLevels (RowKernel kernel, juce::PixelARGB* dest, const juce::uint8* levels, int width,
                  juce::PixelARGB colour) noexcept;
} // namespace tessel2::detail
