// Writing canvases as the art store reads them: PNG (with transparency, opaque or grey) or JPEG, in sRGB.
#pragma once

#include "tools/artgen/Pieces.h"

#include <juce_graphics/juce_graphics.h>

namespace vesk::artgen
{
/** Encodes a canvas; empty on failure. Transparency is written straight (not premultiplied), as PNG wants. */
juce::MemoryBlock encode (const Canvas& canvas, Encoding encoding);

/** The canvas as a framework image (ARGB), for the contact sheets and the logo. */
juce::Image toImage (const Canvas& canvas);
} // namespace vesk::artgen
