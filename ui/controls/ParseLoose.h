// Lenient reading of a typed value: words, units, percentages and stray characters are forgiven.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vesk::ui::obj::fmt
{
// Reads a typed text into a value within lowest..highest (a hair of 0.0001 outside is clamped in).
// With `percent`, "50", "50 %" and "0.5" all read as 0.5. With an off value (not NaN), "off", "flat"
// and "0 off" read as that value. "dark" makes the number negative; "k" and "kHz" multiply by 1000,
// "ms" by 0.001. Signs and exponents are kept ("−1" is below 0, "1e3" is 1000).
std::optional<float> parseLoose (const juce::String& text, float lowest, float highest, bool percent, float offValue);
} // namespace vesk::ui::obj::fmt
