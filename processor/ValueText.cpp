// Value texts of the continuous parameters.
#include "processor/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vesk
{
namespace
{
// Case-insensitive substring test, true on the first word found in the id; an empty list gives
// false.
bool containsAny (const juce::String& id, std::initializer_list<const char*> words)
{
    for (auto* word : words)
        if (id.containsIgnoreCase (word))
            return true;
    return false;
}

// Fixed-point text with the given number of decimals, rounded by printf: fixed (1234.567, 2) gives
// "1234.57".
juce::String fixed (double value, int decimals)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, value);
    return buffer;
}

// Shortest decimal form with at most six significant digits, no trailing zeros or point.
juce::String general (double value)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%g", value);
    return buffer;
}

struct LeadingNumber
{
    double value = 0.0;
    juce::String rest;
};

// Splits text into a leading number and the trimmed text after it: "1.50 kHz" gives 1.5 and "kHz".
// One leading '+' is dropped first because from_chars does not accept it. Text with no leading
// number gives 0 and an empty rest.
LeadingNumber readLeadingNumber (const juce::String& text)
{
    auto trimmed = text.trim();
    // The editor and some hosts write the typographic minus; read it as a sign.
    trimmed = trimmed.replace (juce::String::charToString (juce::juce_wchar (0x2212)), "-");
    const auto utf8 = trimmed.toStdString();
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    if (begin != end && *begin == '+')
        ++begin;

    LeadingNumber result;
    const auto parsed = std::from_chars (begin, end, result.value, std::chars_format::general);
    if (parsed.ec != std::errc())
    {
        result.value = 0.0;
        return result;
    }
    // An infinite or NaN number reads as 0, but the unit after it is still kept.
    if (! std::isfinite (result.value))
        result.value = 0.0;
    result.rest = juce::String (juce::CharPointer_UTF8 (parsed.ptr)).trim();
    return result;
}
} // namespace

// The first rule that matches wins, so the order matters: "cmpAttack" and "revPreDelay" become
// milliseconds before the time rule's "Attack" or "Delay" can claim them.
UnitKind unitKindForId (const juce::String& id)
{
    if (containsAny (id, { "Cutoff", "FiltFreq", "MidFreq" }))
        return UnitKind::frequency;
    if (id == "dlyHp" || id == "dlyLp" || id.containsIgnoreCase ("RateHz"))
        return UnitKind::frequency;
    if (id.containsIgnoreCase ("Gain") || id == "cmpThreshold" || id.containsIgnoreCase ("Drive"))
        return UnitKind::level;
    if (containsAny (id, { "Fine", "Detune" }) || id == "masterTune")
        return UnitKind::cents;
    if (id.startsWith ("dlyTime") || id == "revPreDelay" || id == "cmpAttack" || id == "cmpRelease")
        return UnitKind::milliseconds;
    if (containsAny (id, { "Attack", "Decay", "Release", "Hold", "Delay" }) || id == "glideTime")
        return UnitKind::time;
    return UnitKind::plain;
}

juce::String valueText (UnitKind kind, float value)
{
    switch (kind)
    {
    case UnitKind::frequency:
        // From 1000 upwards the value is shown in kHz with two decimals: 1500 gives "1.50 kHz",
        // while 440 gives "440.0 Hz".
        if (value >= 1000.0f)
            return fixed ((double) (value / 1000.0f), 2) + " kHz";
        return fixed ((double) value, 1) + " Hz";
    case UnitKind::level:
        return fixed ((double) value, 1) + " dB";
    case UnitKind::cents:
        return fixed ((double) value, 1) + " ct";
    case UnitKind::time:
        // Times are stored in seconds; below one second they are shown in ms: 0.005 gives "5.0
        // ms", and 1.5 gives "1.50 s".
        if (value < 1.0f)
            return fixed ((double) (value * 1000.0f), 1) + " ms";
        return fixed ((double) value, 2) + " s";
    case UnitKind::milliseconds:
        // %g drops trailing zeros: 250 gives "250 ms" and 12.5 gives "12.5 ms".
        return general ((double) value) + " ms";
    case UnitKind::plain:
        break;
    }
    return fixed ((double) value, 2);
}

float valueFromText (UnitKind kind, const juce::String& text)
{
    const auto number = readLeadingNumber (text);
    auto value = number.value;
    const auto unit = number.rest;

    switch (kind)
    {
    case UnitKind::frequency:
        // Only "k" alone or a unit starting with "khz" scales the number; "1.5 Hz" and a bare
        // "1.5" both stay 1.5.
        if (unit.startsWithIgnoreCase ("khz") || unit.equalsIgnoreCase ("k"))
            value *= 1000.0;
        break;
    case UnitKind::time:
        if (unit.startsWithIgnoreCase ("ms"))
            value /= 1000.0;
        break;
    case UnitKind::milliseconds:
        // Any unit starting with 's', such as "2 s" or "2 sec", reads as seconds and becomes 2000.
        // "ms" is excluded because it starts with 'm'.
        if (unit.startsWithIgnoreCase ("s") && ! unit.startsWithIgnoreCase ("ms"))
            value *= 1000.0;
        break;
    case UnitKind::level:
    case UnitKind::cents:
    case UnitKind::plain:
        break;
    }
    return (float) value;
}
} // namespace vesk
