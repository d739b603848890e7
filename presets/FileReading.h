// Reading files from outside in one piece, without ever blocking on something that is not a regular file.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::ui
{
/** Reads `file` whole into `bytes`. False when it cannot be opened, is not a regular file (a pipe or a device
    behind a preset name would otherwise block or never end), holds more than `maxBytes`, or, with
    `expectedSize` of 0 or more, does not hold exactly that many bytes. */
bool readRegularFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes,
                      juce::int64 expectedSize = -1);

/** Reads at most `count` bytes from the start of `file` into `bytes`, under the same rules as readRegularFile
    but for any size. `isWhole` tells whether that was the whole file. */
bool readRegularFileStart (const juce::File& file, juce::MemoryBlock& bytes, size_t count, bool& isWhole);

/** The whole file as UTF-8 text (a leading byte-order mark skipped), or empty when it cannot be read or is
    not strict UTF-8 without NUL. */
juce::String readRegularFileAsText (const juce::File& file, juce::int64 maxBytes);
} // namespace vesk::ui
