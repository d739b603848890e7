// Lenient parsing of typed values.
#include "ui/controls/ParseLoose.h"

#include "toolkit/NumberParse.h"

#include <cmath>

namespace vesk::ui::obj::fmt
{
namespace
{
bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// The characters of a number, in their order: digits, points and signs, and an exponent mark that
// stands between a digit and exponent digits. Everything else drops out, so digits on both sides of
// a dropped character join up ("1 000" is 1000).
juce::String numberCharacters (const juce::String& text)
{
    juce::String kept;
    const int length = text.length();
    for (int i = 0; i < length; ++i)
    {
        const auto c = text[i];
        if (isDigit (c) || c == '.' || c == '-' || c == '+')
        {
            kept += juce::String::charToString (c);
            continue;
        }
        if (c == 'e' && i > 0 && (isDigit (text[i - 1]) || text[i - 1] == '.'))
        {
            int next = i + 1;
            if (next < length && (text[next] == '-' || text[next] == '+'))
                ++next;
            if (next < length && isDigit (text[next]))
                kept += "e";
        }
    }
    return kept;
}

// The longest number at the start: a sign, digits with at most one point, and an exponent.
juce::String leadingNumber (const juce::String& s)
{
    const int length = s.length();
    int i = 0;
    if (i < length && (s[i] == '-' || s[i] == '+'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < length; ++i)
    {
        if (isDigit (s[i]))
            ++digits;
        else if (s[i] == '.' && ! point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return {};
    if (i < length && s[i] == 'e')
    {
        int j = i + 1;
        if (j < length && (s[j] == '-' || s[j] == '+'))
            ++j;
        if (j < length && isDigit (s[j]))
        {
            while (j < length && isDigit (s[j]))
                ++j;
            i = j;
        }
    }
    return s.substring (0, i);
}
} // namespace

std::optional<float> parseLoose (const juce::String& typed, float lowest, float highest, bool percent, float offValue)
{
    auto text = typed.trim().toLowerCase().replace (juce::String::charToString ((juce::juce_wchar) 0x2212), "-");
    if (text.isEmpty())
        return std::nullopt;

    if (! std::isnan (offValue) && (text == "off" || text == "flat" || text == "0 off"))
        return offValue;

    float sign = 1.0f;
    if (text.startsWith ("dark"))
    {
        text = text.substring (4).trim();
        sign = -1.0f;
    }
    if (text.startsWith ("bright"))
        text = text.substring (6).trim();

    const bool typedPercent = text.endsWith ("%");
    float multiplier = text.endsWith ("khz") || text.endsWith ("k") ? 1000.0f : 1.0f;
    if (text.endsWith ("ms"))
        multiplier = 0.001f;

    const auto number = tessel2::ui::parseNumberWithSuffix (leadingNumber (numberCharacters (text)), {});
    if (! number.has_value())
        return std::nullopt;

    float v = sign * multiplier * *number;
    if (percent && (typedPercent || std::abs (v) > 1.0f))
        v *= 0.01f;

    if (! std::isfinite (v) || v > highest + 0.0001f || v < lowest - 0.0001f)
        return std::nullopt;
    return juce::jlimit (lowest, highest, v);
}
} // namespace vesk::ui::obj::fmt
