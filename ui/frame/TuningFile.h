// Reading a Scala file (.scl or .kbm) chosen by the user: the checks it must pass before its text reaches
// the tuning, each with the reason the tuning tag shows when it fails.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::ui
{
struct TuningFileText
{
    juce::String text;   // the file's text; empty when refused
    juce::String reason; // empty when the file was read
};

// The most a tuning file may hold.
constexpr juce::int64 maxTuningFileBytes = 65536;

// Reads a tuning file within 64 KB as UTF-8 text. Refusals: "file not found", "not a regular file", "file is
// larger than 64 KB", "file could not be read within 64 KB", "empty file" (no bytes, or a first byte of 0), and
// for bytes that are not UTF-8 text (malformed sequences, a zero byte) what the tuning says of such a file,
// ".scl: not a text file" or ".kbm: not a text file". A leading byte-order mark is skipped.
TuningFileText readTuningFile (const juce::File& file);
} // namespace vesk::ui
