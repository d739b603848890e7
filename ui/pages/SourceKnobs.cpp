// The Source page's knob templates and the value kinds: how each knob writes its value and reads a typed one.
#include "ui/pages/KnobFrames.h"
#include "ui/pages/SourcePage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/controls/ParseLoose.h"

#include <cmath>
#include <limits>

namespace vesk::ui::pages
{
namespace
{
// NaN marks a parser with no off value.
constexpr float noOffValue = std::numeric_limits<float>::quiet_NaN();

// Whole numbers with halves to the even neighbour (the default rounding mode).
int nearestEven (float value) { return (int) std::nearbyint (value); }

// Examples: -3 gives the minus sign then "3"; 2 with plus gives "+2"; 0 always gives "0".
juce::String signedWhole (int value, bool plus)
{
    const auto text = juce::String (std::abs (value));
    return value < 0 ? format::minusSign() + text : (plus && value > 0 ? "+" + text : text);
}
} // namespace

obj::KnobA::Spec SourcePage::knob (int osc, const char* suffix, const char* label, obj::KnobA::Size size, int x, int y,
                                   Kind kind, const char* tooltip) const
{
    obj::KnobA::Spec spec;
    // Oscillator indices start at 0, but ids count from 1: osc 0 gives "osc1" followed by the
    // suffix.
    spec.paramId = "osc" + juce::String (osc + 1) + suffix;
    spec.label = juce::String::fromUTF8 (label);
    spec.tooltip = juce::String::fromUTF8 (tooltip);
    spec.size = size;
    // Hero placement ignores x and y.
    if (size == obj::KnobA::Size::hero)
        placeHero (spec);
    else
        placeSecondary (spec, x, y);

    auto* parameter = tree().getParameter (spec.paramId);
    // A missing parameter falls back to a default NormalisableRange, whose bounds then feed every
    // parser and sign choice below.
    const auto range = parameter != nullptr ? parameter->getNormalisableRange() : juce::NormalisableRange<float>();
    const auto lo = range.start, hi = range.end;
    // Builds a loose parser over the parameter's own bounds, as percent or plain.
    const auto loose = [lo, hi] (bool percent)
    { return [=] (const juce::String& typed) { return obj::fmt::parseLoose (typed, lo, hi, percent, noOffValue); }; };

    switch (kind)
    {
    case Kind::pct:
        spec.format = [] (float v) { return format::pct (v); };
        spec.parse = loose (true);
        break;
    case Kind::count:
        // A plus sign appears only when the range reaches below zero. Halves round to even, so 2.5
        // shows as "2".
        spec.format = [lo] (float v) -> format::Shown { return { signedWhole (nearestEven (v), lo < 0.0f), {} }; };
        spec.parse = loose (false);
        break;
    case Kind::choice:
    {
        juce::StringArray names;
        // When the parameter is not a choice, names stay empty: the format shows nothing and the
        // parser never matches.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            names = choice->choices;
        spec.format = [names] (float v) -> format::Shown
        {
            if (names.isEmpty())
                return {};
            // The index is clamped, so a value past the last choice shows the last name.
            return { names[juce::jlimit (0, names.size() - 1, nearestEven (v))], {} };
        };
        spec.parse = [names] (const juce::String& typed) -> std::optional<float>
        {
            const auto wanted = typed.trim().toLowerCase();
            // Matching is case-blind on the whole trimmed word, and the result is the choice's
            // index as a plain value.
            for (int i = 0; i < names.size(); ++i)
                if (names[i].toLowerCase() == wanted)
                    return (float) i;
            return std::nullopt;
        };
        break;
    }
    case Kind::semitones:
    case Kind::cents:
    {
        const juce::String unit = kind == Kind::semitones ? "st" : "ct";
        spec.format = [lo, unit] (float v) -> format::Shown
        {
            // Whole values within 0.005 show no decimals: 7.003 shows "7", but 7.25 shows "7.3" or
            // "7.2" by num's rounding.
            const auto decimals = std::abs (v - std::round (v)) < 0.005f ? 0 : 1;
            return { (v > 0.005f && lo < 0.0f ? "+" : "") + format::num (v, decimals), unit };
        };
        spec.parse = loose (false);
        break;
    }
    case Kind::pan:
        spec.format = [] (float v) -> format::Shown
        {
            // The magnitude is shown as a whole percent: -0.42 gives "Left 42", and anything under
            // 0.005 reads "Centre".
            const auto p = nearestEven (std::abs (v) * 100.0f);
            if (p == 0)
                return { "Centre", {} };
            return { (v < 0.0f ? "Left " : "Right ") + juce::String (p), "%" };
        };
        spec.parse = [] (const juce::String& typed) -> std::optional<float>
        {
            auto text = typed.trim().toLowerCase();
            auto sign = 1.0f;
            // Any text beginning with "c" means centre.
            if (text.startsWith ("c"))
                return 0.0f;
            if (text.startsWith ("l"))
            {
                // trimCharactersAtStart strips any run of these letters and spaces, not the word
                // itself, so both "left 30" and "l30" leave "30".
                text = text.trimCharactersAtStart ("left ");
                sign = -1.0f;
            }
            else if (text.startsWith ("r"))
            {
                text = text.trimCharactersAtStart ("right ");
            }
            const auto value = obj::fmt::parseLoose (text, -1.0f, 1.0f, true, noOffValue);
            if (! value)
                return std::nullopt;
            // The sign is applied after the loose parse, then the result is clamped to -1..1.
            return juce::jlimit (-1.0f, 1.0f, *value * sign);
        };
        break;
    case Kind::degrees:
        spec.format = [] (float v) -> format::Shown {
            // The stored value runs 0..1 as a fraction of a turn: 0.25 shows 90.
            return { format::num (v * 360.0f, 0), juce::String::fromUTF8 ("\xc2\xb0") };
        };
        spec.parse = [] (const juce::String& typed) -> std::optional<float>
        {
            // Sign and exponent count: "-90" lies below the range, "1e2" is 100 degrees.
            const auto typedDegrees = obj::fmt::parseLoose (typed, 0.0f, 360.0f, false, noOffValue);
            if (! typedDegrees)
                return std::nullopt;
            // Typed degrees go back to a fraction of a turn: "90" gives 0.25.
            return *typedDegrees / 360.0f;
        };
        break;
    }

    // Pan is always bipolar. Counts and pitch knobs are bipolar only when their range goes below
    // zero. Pan's detent radius is 0.03 of its -1..1 range, and the other kinds use 0.3 in their
    // own units.
    const auto pan = kind == Kind::pan;
    const auto signedKind = kind == Kind::count || kind == Kind::semitones || kind == Kind::cents;
    if (pan || (signedKind && lo < 0.0f))
    {
        spec.bipolar = true;
        spec.detents = { 0.0 };
        spec.detentRadius = pan ? 0.03 : 0.3;
    }
    return spec;
}
} // namespace vesk::ui::pages
