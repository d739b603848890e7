// Host-visible value texts of the continuous parameters: the unit kind each id implies, the text a
// value shows as, and the reading of typed text back into a plain value.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk
{
enum class UnitKind
{
    frequency,
    level,
    cents,
    time,
    milliseconds,
    plain
};

/** The unit kind of a float parameter, derived from its id alone. */
UnitKind unitKindForId (const juce::String& parameterId);

/** The text of a plain value in the given unit kind, with an ASCII hyphen-minus for negatives. */
juce::String valueText (UnitKind kind, float value);

/** Reads typed or host text as a plain value of the given unit kind. The sign and any exponent are
    kept ("-1" is below zero, "1e3" is 1000); a unit written the way valueText writes it is honoured
    ("1.50 kHz" reads as 1500, "5.0 ms" for a time in seconds as 0.005). Text without a leading number
    reads as 0, as the framework's own reader does. */
float valueFromText (UnitKind kind, const juce::String& text);
} // namespace vesk
