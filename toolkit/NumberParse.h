// Reads a typed number, independent of the user's locale.
#pragma once

#include <optional>

#include <juce_core/juce_core.h>

namespace tessel2::ui
{
// Trims the text, cuts the suffix off when the text ends with it (any letter case), and reads the
// whole rest as one number with a full stop as decimal point. No value for empty text, trailing
// characters, overflow or underflow, non-finite numbers and magnitudes beyond the largest float.
std::optional<float> parseNumberWithSuffix (const juce::String& text, const juce::String& suffix);
} // namespace tessel2::ui
