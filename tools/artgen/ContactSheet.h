// Contact sheets: the generated pieces laid out on the chassis colour, and knobs assembled with their groove
// and lights the way the controls compose them, for looking at the art.
#pragma once

#include "tools/artgen/Pieces.h"

#include <juce_graphics/juce_graphics.h>

namespace vesk::artgen
{
/** Reads the 2x files of `artDir` and writes one PNG per group of pieces into `sheetDir`. */
void writeContactSheets (const Catalogue& catalogue, const juce::File& artDir, const juce::File& sheetDir);
} // namespace vesk::artgen
