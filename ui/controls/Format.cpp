// Value formatting: one rule set for every number the editor shows.
#include "ui/controls/Format.h"

#include <cmath>
#include <cstdio>

namespace vesk::ui
{
namespace format
{
namespace
{
// Half to even, the rule of every rounded value text.
double roundHalfEven (double x) { return std::nearbyint (x); }

// Magnitudes below 1e15 fit an int64 exactly and convert directly; larger ones could overflow the
// cast, so they are printed from the double with no decimals.
juce::String integerText (double rounded)
{
    if (std::abs (rounded) < 1.0e15)
        return juce::String ((juce::int64) rounded);
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.0f", rounded);
    return buffer;
}
} // namespace

juce::String minusSign() { return juce::String::charToString ((juce::juce_wchar) 0x2212); }

// Walks the text one code point at a time. A "-" becomes the minus sign only when a digit follows
// and the character before it is neither letter nor digit, so "-24" and "(-3" change while "a-1"
// and "5-3" keep the hyphen; at the start, previous is 0 and counts as neither.
juce::String minusBeforeNumbers (const juce::String& text)
{
    juce::String result;
    // Each replaced hyphen grows from one UTF-8 byte to three, so the extra 8 bytes hold four
    // replacements before the string regrows.
    result.preallocateBytes (text.getNumBytesAsUTF8() + 8);
    juce::juce_wchar previous = 0;
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        const bool startsNumber = c == '-' && juce::CharacterFunctions::isDigit (*t) &&
                                  ! juce::CharacterFunctions::isLetterOrDigit (previous);
        if (startsNumber)
            result << minusSign();
        else
            result << juce::String::charToString (c);
        previous = c;
    }
    return result;
}

juce::String Shown::text() const
{
    if (unit.isEmpty())
        return value;
    // These two units attach directly: "90°", "4.0:1".
    if (unit == juce::String::charToString ((juce::juce_wchar) 0x00b0) || unit == ":1")
        return value + unit;
    return value + " " + unit;
}

juce::String num (float value, int decimals)
{
    // A negative count of decimals is treated as zero.
    decimals = std::max (0, decimals);
    if (std::isnan (value))
        return "NaN";
    if (std::isinf (value))
        return (value < 0.0f ? minusSign() : juce::String()) + juce::String::charToString ((juce::juce_wchar) 0x221e);

    double v = value;
    // With 1 decimal the threshold is 0.05, so −0.04 shows "0.0" rather than a signed zero.
    if (std::abs (v) < 0.5 * std::pow (10.0, -decimals))
        v = 0.0; // a value that would round to zero never shows a sign
    const auto text = decimals == 0 ? integerText (roundHalfEven (v)) : juce::String (v, decimals);
    return text.replace ("-", minusSign());
}

// Example: 9.996 Hz fails the first test and reads "10.0 Hz"; 999.6 Hz becomes 0.9996 kHz and
// reads "1.00 kHz".
Shown hz (float f)
{
    // Each threshold sits half a last digit below a change of form, so no text reads "10.00 Hz" or
    // "1000 Hz". The comparisons are in single precision, as the values arrive.
    const float magnitude = std::abs (f);
    if (magnitude < 9.995f)
        return { num (f, 2), "Hz" };
    if (magnitude < 99.95f)
        return { num (f, 1), "Hz" };
    if (magnitude < 999.5f)
        return { num (f, 0), "Hz" };
    const float k = f / 1000.0f;
    // Two decimals below 9.995 kHz, then one: 12345 Hz reads "12.3 kHz".
    return { num (k, std::abs (k) < 9.995f ? 2 : 1), "kHz" };
}

Shown seconds (float s)
{
    const float ms = s * 1000.0f;
    const float magnitude = std::abs (ms);
    // Below 0.05 ms the text is a bare "0" with no decimal and no sign.
    if (magnitude < 0.05f)
        return { "0", "ms" };
    if (magnitude < 9.95f)
        return { num (ms, 1), "ms" };
    if (magnitude < 999.5f)
        return { num (ms, 0), "ms" };
    return { num (s, std::abs (s) < 9.995f ? 2 : 1), "s" };
}

Shown ratio (float r) { return { num (r, 1), ":1" }; }

// Example: 0.25 of a turn reads "90°".
Shown degrees (float turns)
{
    return { num (turns * 360.0f, 0), juce::String::charToString ((juce::juce_wchar) 0x00b0) };
}

// Bypasses num: the product is rounded half to even, so 0.125 gives 12.5 and then "12 %".
Shown pct (float amount) { return { integerText (roundHalfEven (amount * 100.0f)).replace ("-", minusSign()), "%" }; }

// The magnitude is rounded first, so a tilt of ±0.004 gives 0 and "Flat" with no unit; −0.3 gives
// "Dark 30 %".
Shown tone (float tilt)
{
    const auto n = roundHalfEven (std::abs (tilt) * 100.0f);
    if (n == 0.0)
        return { "Flat", {} };
    return { (tilt < 0.0f ? "Dark " : "Bright ") + integerText (n), "%" };
}
} // namespace format

// Rules are tried in order and the first match wins. Only the contains test ignores case; the
// exact-name, prefix and suffix tests are case-sensitive.
juce::String unitForId (const juce::String& id)
{
    const auto contains = [&] (std::initializer_list<const char*> pieces)
    {
        for (auto* piece : pieces)
            if (id.containsIgnoreCase (piece))
                return true;
        return false;
    };
    const auto is = [&] (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            if (id == name)
                return true;
        return false;
    };
    const auto endsWithAny = [&] (std::initializer_list<const char*> ends)
    {
        for (auto* end : ends)
            if (id.endsWith (end))
                return true;
        return false;
    };

    if (contains ({ "Cutoff", "FiltFreq", "MidFreq", "RateHz" }))
        return "Hz";
    if (is ({ "dlyHp", "dlyLp", "choRate", "phsRate", "flgRate", "bassMonoHz", "drvLowKeep" }))
        return "Hz";
    if (contains ({ "Gain", "Drive" }) || is ({ "cmpThreshold" }))
        return "dB";
    if (contains ({ "Fine", "Detune" }) || is ({ "masterTune" }))
        return "ct";
    // "cmpAttack" and "cmpRelease" are matched here, before the seconds rule, so they read in
    // milliseconds.
    if (id.startsWith ("dlyTime") || is ({ "revPreDelay", "cmpAttack", "cmpRelease" }))
        return "ms";
    if ((id.startsWith ("env") && endsWithAny ({ "Attack", "Delay", "Hold", "Decay", "Release" })) ||
        is ({ "revDecay", "glideTime", "pEnvDecay" }) || (id.startsWith ("lfo") && id.endsWith ("Fade")))
        return "s";
    if (id.endsWith ("Oct"))
        return "oct";
    if (id.endsWith ("Semi") || is ({ "bendRange", "pEnvAmt" }) || id.endsWith ("AnaSync"))
        return "st";
    if (id.endsWith ("Phase"))
        return juce::String::charToString ((juce::juce_wchar) 0x00b0);
    if (is ({ "cmpRatio" }))
        return ":1";
    return {};
}

juce::String unitFor (const juce::RangedAudioParameter& parameter) { return unitForId (parameter.getParameterID()); }

// Unitless, continuous (a step below 1) and within −1..2.
bool isAmount (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return unitFor (parameter).isEmpty() && range.interval < 1.0f && range.start >= -1.0f && range.end <= 2.0f;
}

juce::String formatValue (const juce::RangedAudioParameter& parameter, float value)
{
    using namespace format;
    // Choice parameters use their own choice text, at most 64 characters.
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return parameter.getText (parameter.convertTo0to1 (value), 64);

    const auto id = parameter.getParameterID();
    // Fade ids fall under "s", so this is a fade below half a millisecond.
    if (id.startsWith ("lfo") && id.endsWith ("Fade") && value < 0.0005f)
        return "Off";

    const auto unit = unitFor (parameter);
    Shown shown;
    if (unit == "Hz")
    {
        // These two read "Off" below 20 Hz and whole hertz above.
        if (id == "bassMonoHz" || id == "drvLowKeep")
        {
            if (value < 20.0f)
                return "Off";
            shown = { num (value, 0), "Hz" };
        }
        else
        {
            shown = hz (value);
        }
    }
    else if (unit == "dB")
    {
        shown = { num (value, 1), unit };
    }
    else if (unit == "ct" || unit == "st" || unit == "oct")
    {
        // Within 0.005 of a whole number shows no decimals: 12.003 st reads "12 st", 12.3 st reads
        // "12.3 st".
        const bool whole = std::abs (value - std::round (value)) <= 0.005f;
        shown = { num (value, whole ? 0 : 1), unit };
    }
    else if (unit == "s")
    {
        shown = seconds (value);
    }
    else if (unit == "ms")
    {
        // Converted to seconds so that seconds() picks the form: 1500 ms reads "1.50 s".
        shown = seconds (value * 0.001f);
    }
    else if (unit == ":1")
    {
        shown = ratio (value);
    }
    else if (unit == juce::String::charToString ((juce::juce_wchar) 0x00b0))
    {
        shown = degrees (value);
    }
    else if (isAmount (parameter))
    {
        shown = pct (value);
    }
    else
    {
        // Integer-stepped ranges show no decimals; others show two.
        shown = { num (value, parameter.getNormalisableRange().interval >= 1.0f ? 0 : 2), {} };
    }
    return shown.text();
}
} // namespace vesk::ui
