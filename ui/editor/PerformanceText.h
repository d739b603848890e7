// Value texts of the performance controls in the window frame: the glide time, the four macros and the
// output level, shown and typed.
#pragma once

#include "ui/controls/Format.h"

#include <optional>

namespace vesk::ui::performance
{
// Glide times at or below half a millisecond count as no glide.
bool glideIsOff (float seconds) noexcept;
// "Off" for no glide, else the time in the product's seconds text.
format::Shown glideText (float seconds);
// "off", "250" (a bare number above 5 is milliseconds), "120ms", "2 s", "1e3"; stray characters are dropped, a
// sign is kept. Nothing outside 0..5 s.
std::optional<float> parseGlide (const juce::String& text);

// The percentage of a routed macro; "Not assigned" while nothing is routed to it.
format::Shown macroText (float amount, bool routed);
std::optional<float> parseMacro (const juce::String& text);

// The output level in dB with one decimal.
format::Shown outputText (float db);
std::optional<float> parseOutput (const juce::String& text);
} // namespace vesk::ui::performance
