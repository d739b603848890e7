// Where the host check clicks the editor, in the pixels of its 1280 × 860 design: the page rail's stations (the
// rail spans 48 to 96 from the top, eight stations 156 wide from 16) and the header's Library key.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vesk::hostcheck
{
constexpr int editorWidth = 1280;
constexpr int editorHeight = 860;
constexpr int pageCount = 8;
constexpr const char* pageNames[pageCount] = { "Play",  "Voice",   "Source", "Filter",
                                               "Drive", "Effects", "Output", "Motion" };

inline juce::Point<int> railStation (int page) { return { 94 + 156 * page, 72 }; }
inline const juce::Point<int> libraryKey { 1048, 24 };
} // namespace vesk::hostcheck
