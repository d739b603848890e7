// The product's value texts: numbers with their decimals and minus sign, hertz, times, ratios,
// phases, percentages and tilts, the unit of a parameter by its id, and a parameter value's text.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vesk::ui
{
namespace format
{
// A formatted value: the number (with "−", U+2212, for a minus) or a word, and its unit.
struct Shown
{
    juce::String value;
    juce::String unit;

    // Value, one space and the unit; no space before "°" and ":1"; the value alone without a unit.
    juce::String text() const;
};

// The value with a fixed number of decimals (0 rounds half to even). A value that would round to
// zero shows no sign.
juce::String num (float value, int decimals);
Shown hz (float hertz);
Shown seconds (float seconds);
Shown ratio (float ratio);
// A phase given as a fraction of a full turn.
Shown degrees (float turns);
// An amount, 1.0 = 100 %.
Shown pct (float amount);
// A tilt in −1..1: "Flat", or "Dark" or "Bright" with its percentage.
Shown tone (float tilt);

// The minus sign of every value text.
juce::String minusSign();
// A text with the minus sign for each "-" that starts a number ("-24 to +12 dB"); a hyphen inside a word
// ("double-click") stays a hyphen.
juce::String minusBeforeNumbers (const juce::String& text);
} // namespace format

// The unit of a parameter, derived from pieces of its id: "Hz", "dB", "ct", "ms", "s", "oct", "st",
// "°", ":1" or empty.
juce::String unitFor (const juce::RangedAudioParameter& parameter);
juce::String unitForId (const juce::String& parameterId);

// A continuous unitless parameter on a 0..1 or −1..1 scale, shown as a percentage.
bool isAmount (const juce::RangedAudioParameter& parameter);

// The display text of a plain value of the parameter.
juce::String formatValue (const juce::RangedAudioParameter& parameter, float plainValue);
} // namespace vesk::ui
