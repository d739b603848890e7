// The Effects page's nine panels: each effect's on switch, description, knobs, extra controls and notes, and the
// value kinds that give a knob its text and its reading of typed values.
#include "processor/VeskAudioProcessor.h"
#include "ui/controls/ParseLoose.h"
#include "ui/pages/EffectsPage.h"

#include <cmath>
#include <limits>

namespace vesk::ui::pages
{
namespace
{
using Kind = EffectsPage::Kind;
using Size = obj::KnobA::Size;
using Parser = std::function<std::optional<float> (const juce::String&)>;

// This is the off value handed to parseLoose where a knob has no off setting. NaN compares unequal
// to every number.
constexpr float noOffValue = std::numeric_limits<float>::quiet_NaN();
// This is the largest finite float, so ±anyNumber puts no range of its own on typedNumber.
constexpr float anyNumber = std::numeric_limits<float>::max();

// Only numbers take the minus sign: the tooltips also hold hyphenated words.

// Halves to the even neighbour, on the single-precision value.
int roundHalfEven (float value) { return (int) std::nearbyint (value); }

// A number as typed, sign and exponent kept; nothing when there is no digit.
std::optional<float> typedNumber (const juce::String& text)
{
    return obj::fmt::parseLoose (text, -anyNumber, anyNumber, false, noOffValue);
}

// Milliseconds and seconds: the unit typed (or, without one, the parameter's own) scales the number; a value
// within the tolerance outside the range is clamped in, one further out refused.
Parser timeParser (float lo, float hi, bool parameterInMs)
{
    // lo, hi and the unit flag are captured by value, so the parser outlives this call.
    return [=] (const juce::String& typed) -> std::optional<float>
    {
        auto text = typed.trim().toLowerCase();
        float factor = 1.0f;
        // "ms" is tested before "s" because "ms" also ends in "s". For example, "1.5s" on a
        // millisecond parameter takes factor 1000 and gives 1500.
        if (text.endsWith ("ms"))
        {
            factor = parameterInMs ? 1.0f : 0.001f;
            text = text.dropLastCharacters (2);
        }
        else if (text.endsWith ("s"))
        {
            factor = parameterInMs ? 1000.0f : 1.0f;
            text = text.dropLastCharacters (1);
        }
        const auto number = typedNumber (text);
        if (! number.has_value())
            return std::nullopt;
        const float value = *number * factor;
        // The tolerance is in the parameter's own unit. On a 0.1..200 ms knob, "200.0005" is
        // clamped to 200, while "200.01" is refused.
        const float tolerance = parameterInMs ? 0.001f : 0.0001f;
        // isfinite also refuses a product that overflows, such as a huge typed number times 1000.
        if (! std::isfinite (value) || value < lo - tolerance || value > hi + tolerance)
            return std::nullopt;
        return juce::jlimit (lo, hi, value);
    };
}

format::Shown panText (float value)
{
    // The magnitude is counted in hundredths, rounded half to even. For example, 0.004 rounds to 0
    // and shows "Centre", and −0.25 shows "Left 25" with unit "%".
    const int a = roundHalfEven (std::abs (value) * 100.0f);
    if (a == 0)
        return { "Centre", {} };
    // The side comes from the sign of the unrounded value, so it only shows once the rounded
    // magnitude is non-zero.
    return { (value < 0.0f ? "Left " : "Right ") + juce::String (a), "%" };
}

std::optional<float> parsePan (const juce::String& typed)
{
    auto text = typed.trim().toLowerCase();
    // Any text starting with "c" means centre, for example "c", "centre" or "center".
    if (text.startsWith ("c"))
        return 0.0f;
    float sign = 1.0f;
    if (text.startsWith ("l"))
    {
        sign = -1.0f;
        // trimCharactersAtStart strips any leading run of the characters l, e, f, t and space, not
        // the word itself. Both "left 30" and "l30" leave "30".
        text = text.trimCharactersAtStart ("left ");
    }
    else if (text.startsWith ("r"))
    {
        // Likewise, this strips any leading run of the characters in "right ".
        text = text.trimCharactersAtStart ("right ");
    }
    // The sign from the side word is applied after parsing, and the product is clamped back into
    // −1..1.
    const auto value = obj::fmt::parseLoose (text, -1.0f, 1.0f, true, noOffValue);
    if (! value.has_value())
        return std::nullopt;
    return juce::jlimit (-1.0f, 1.0f, *value * sign);
}

// The caption rectangle defaults to empty. The fields are given in the order of the Spec
// aggregate.
obj::SwitchKey::Spec keySpec (const char* id, const char* label, const char* tooltip, juce::Rectangle<int> face,
                              juce::Rectangle<int> caption = {})
{
    return { id, label, tooltip, face, caption };
}

obj::SlideSelector::Spec selectorSpec (const char* id, juce::StringArray words, juce::Rectangle<int> area,
                                       const char* tooltip)
{
    // The same area fills both rectangle fields of the selector's spec.
    return { id, tooltip, std::move (words), area, area };
}
} // namespace

// Builds a knob spec in three steps: geometry from `size`, centred on x with y as the top; text
// and parsing from the parameter's range and `kind`; then detents.
obj::KnobA::Spec EffectsPage::spec (const juce::String& id, const juce::String& label, Kind kind, Size size, int x,
                                    int y, const juce::String& tooltip, bool bipolar) const
{
    obj::KnobA::Spec s;
    s.paramId = id;
    s.label = label;
    s.tooltip = tooltip;
    s.bipolar = bipolar;
    s.labelHeight = 11.0f;
    s.labelColour = theme::textDim;
    switch (size)
    {
    case Size::hero:
        s.size = Size::hero;
        // Each rectangle is centred on x. The hero knob spans x−72..x+72, and its dial is inset 16
        // pixels on every side.
        s.knobRect = { x - 72, y, 144, 144 };
        s.dialRect = { x - 56, y + 16, 112, 112 };
        s.valueRect = { x - 96, y + 152, 192, 32 };
        s.labelRect = { x - 96, y + 186, 192, 14 };
        s.dragPixels = 300.0f;
        s.bigValue = true;
        s.markRadius = 86.0f;
        break;
    case Size::macro:
        s.size = Size::macro;
        s.knobRect = { x - 48, y, 96, 96 };
        s.dialRect = { x - 40, y + 8, 80, 80 };
        s.valueRect = { x - 60, y + 98, 120, 16 };
        s.labelRect = { x - 60, y + 116, 120, 14 };
        s.dragPixels = 220.0f;
        break;
    case Size::secondary:
    // The small size falls through and is stored as secondary, so it gets the secondary geometry.
    case Size::small:
        s.size = Size::secondary;
        s.knobRect = { x - 36, y, 72, 72 };
        s.dialRect = { x - 28, y + 8, 56, 56 };
        s.valueRect = { x - 48, y + 74, 96, 16 };
        s.labelRect = { x - 48, y + 92, 96, 14 };
        s.dragPixels = 200.0f;
        break;
    }

    // These defaults apply only when the parameter is not found. The jassert flags that case in
    // debug builds.
    float lo = 0.0f, hi = 1.0f;
    juce::StringArray choices;
    const auto* parameter = tree().getParameter (id);
    jassert (parameter != nullptr);
    if (parameter != nullptr)
    {
        const auto& range = parameter->getNormalisableRange();
        lo = range.start;
        hi = range.end;
        // The choice names are copied so the format and parse lambdas below own their own list.
        if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameter))
            choices = choice->choices;
    }

    // loose makes a parseLoose-based parser that captures this knob's range by value.
    const auto loose = [lo, hi] (bool percent, float offValue) -> Parser
    { return [=] (const juce::String& t) { return obj::fmt::parseLoose (t, lo, hi, percent, offValue); }; };

    switch (kind)
    {
    case Kind::pct:
        s.format = [] (float v) { return format::pct (v); };
        s.parse = loose (true, noOffValue);
        break;
    case Kind::db:
    case Kind::dbSigned:
        // The "+" is added only above 0.05, so 0 and tiny positive values get no sign. Negative
        // values carry their own sign.
        s.format = [kind] (float v) -> format::Shown {
            return { (kind == Kind::dbSigned && v > 0.05f ? "+" : "") + format::num (v, 1), "dB" };
        };
        s.parse = loose (false, noOffValue);
        break;
    case Kind::hz:
        s.format = [] (float v) { return format::hz (v); };
        s.parse = loose (false, noOffValue);
        break;
    case Kind::ms:
        // The stored milliseconds are turned into seconds first, so one formatter serves both the
        // ms and seconds kinds.
        s.format = [] (float v) { return format::seconds (v * 0.001f); };
        s.parse = timeParser (lo, hi, true);
        break;
    case Kind::seconds:
        s.format = [] (float v) { return format::seconds (v); };
        s.parse = timeParser (lo, hi, false);
        break;
    case Kind::ratio:
        s.format = [] (float v) -> format::Shown { return { format::num (v, 1), ":1" }; };
        // Only the text before the first ":" is parsed, so "4:1" reads as 4. Without a colon the
        // whole text is parsed.
        s.parse = [lo, hi] (const juce::String& t)
        { return obj::fmt::parseLoose (t.upToFirstOccurrenceOf (":", false, false), lo, hi, false, noOffValue); };
        break;
    case Kind::count:
        // Rounding is half to even, so 2.5 shows "2" and 3.5 shows "4".
        s.format = [] (float v) -> format::Shown { return { juce::String (roundHalfEven (v)), {} }; };
        s.parse = loose (false, noOffValue);
        break;
    case Kind::tone:
        s.format = [] (float v) { return format::tone (v); };
        // Tone is parsed as a percentage, and 0 is passed as the off value.
        s.parse = loose (true, 0.0f);
        break;
    case Kind::pan:
        s.format = panText;
        s.parse = parsePan;
        break;
    case Kind::choice:
        s.format = [choices] (float v) -> format::Shown
        {
            // With no choice names the knob shows empty text.
            if (choices.isEmpty())
                return {};
            // The value is rounded, then clamped to the list, so a value past the end shows the
            // last name.
            return { choices[juce::jlimit (0, choices.size() - 1, roundHalfEven (v))], {} };
        };
        s.parse = [choices] (const juce::String& typed) -> std::optional<float>
        {
            // Spaces are removed and case is folded on both sides, so "A b" matches "ab". The
            // match gives back its index, and typed numbers are not accepted.
            const auto wanted = typed.trim().removeCharacters (" ").toLowerCase();
            for (int i = 0; i < choices.size(); ++i)
                if (choices[i].removeCharacters (" ").toLowerCase() == wanted)
                    return (float) i;
            return std::nullopt;
        };
        break;
    }

    // Tone and pan get a narrow detent at 0 (radius 0.03). Other bipolar knobs get a wide one
    // (0.3). A caller can replace either on the returned spec.
    if (kind == Kind::tone || kind == Kind::pan)
    {
        s.detents = { 0.0 };
        s.detentRadius = 0.03;
    }
    else if (bipolar)
    {
        s.detents = { 0.0 };
        s.detentRadius = 0.3;
    }
    return s;
}

// Creates the nine on switches first, then each panel's knobs, extras and notes. Every rectangle
// is in design coordinates, which resized maps through local().
void EffectsPage::build()
{
    static const char* const names[] = { "EQ",      "Compressor", "Saturation", "Chorus", "Phaser",
                                         "Flanger", "Delay",      "Reverb",     "Utility" };
    static const char* const onIds[] = { "fxEqOn",  "fxCmpOn", "fxSatOn", "fxChoOn", "fxPhsOn",
                                         "fxFlgOn", "fxDlyOn", "fxRevOn", "fxUtlOn" };
    static const char* const onTips[] = {
        "EQ\nTurns the EQ on or off. It shapes the whole sound after the voices.",
        "Compressor\nTurns the compressor on or off.",
        "Saturation\nTurns saturation on or off.",
        "Chorus\nTurns the chorus on or off.",
        "Phaser\nTurns the phaser on or off.",
        "Flanger\nTurns the flanger on or off.",
        "Delay\nTurns the delay on or off.",
        "Reverb\nTurns the reverb on or off.",
        "Utility\nTurns the utility on or off: width, pan and level at the end of the rack.",
    };
    // The on-switch index i walks effects in step with names, onIds and onTips. All switches share
    // one face rectangle because show() makes only the current panel's controls visible.
    for (size_t i = 0; i < effects.size(); ++i)
    {
        auto key =
            std::make_unique<obj::SwitchKey> (tree(), keySpec (onIds[i], names[i], onTips[i], { 648, 146, 112, 32 }));
        // Toggling a switch must re-light or unlight that panel's knobs and dials, and refresh the
        // strip's bright/dim word.
        key->onChange = [this] { refreshStates(); };
        addChildComponent (*key);
        // animated holds raw pointers to controls that tick() and finishWakeNow() drive. The
        // owning unique_ptrs live in effects.
        animated.push_back (key.get());
        effects[i].on = std::move (key);
    }

    // The knob helper builds the spec and adds the knob to the panel in one call, returning the
    // new knob.
    const auto knob = [this] (Effect& e, const char* id, const char* label, Kind kind, Size size, int x, int y,
                              const juce::String& tooltip, bool bipolar = false) -> obj::KnobA&
    { return addKnob (e, spec (id, label, kind, size, x, y, tooltip, bipolar)); };
    // A note with no `when` is always drawn. Otherwise paint and refreshStates ask `when` each
    // time. fromUTF8 makes multi-byte UTF-8 sequences in the text show as single characters.
    const auto note = [] (Effect& e, const char* text, juce::Rectangle<int> rect,
                          juce::Justification justification = juce::Justification::centred,
                          std::function<bool()> when = {}) {
        e.notes.push_back ({ juce::String::fromUTF8 (text), rect, justification, std::move (when) });
    };
    const auto left = juce::Justification::centredLeft;

    // EQ.
    auto& eq = effects[0];
    eq.line = "Shapes the tone. Drag the points in the glass, or turn the knobs.";
    eq.lineWidth = 480;
    knob (eq, "eqLowGain", "Low", Kind::dbSigned, Size::secondary, 724, 196,
          format::minusBeforeNumbers ("Low\nThe low shelf's gain at 120 Hz, -15 to +15 dB. Double-click for 0 dB."),
          true);
    knob (eq, "eqMidFreq", "Mid freq", Kind::hz, Size::secondary, 876, 196,
          "Mid freq\nWhere the mid band sits, 100 Hz to 8 kHz.");
    knob (eq, "eqMidGain", "Mid gain", Kind::dbSigned, Size::secondary, 1028, 196,
          format::minusBeforeNumbers ("Mid gain\nThe mid band's boost or cut, -15 to +15 dB. Double-click for 0 dB."),
          true);
    knob (eq, "eqHighGain", "High", Kind::dbSigned, Size::secondary, 1180, 196,
          format::minusBeforeNumbers ("High\nThe high shelf's gain at 6 kHz, -15 to +15 dB. Double-click for 0 dB."),
          true);
    knob (eq, "eqTilt", "Tilt", Kind::tone, Size::secondary, 724, 336,
          "Tilt\nLeans the whole sound: darker to the left, brighter to the right. Flat in the centre.", true);
    note (eq, "Tilt lifts one end and lowers the other, by up to 3 dB.", { 800, 357, 456, 14 }, left);
    note (eq, "Low: a 120 Hz shelf  \xc2\xb7  Mid: a bell  \xc2\xb7  High: a 6 kHz shelf", { 800, 375, 456, 14 }, left);

    // Compressor.
    auto& cmp = effects[1];
    cmp.line = "Evens out the level.";
    cmp.lineWidth = 280;
    // The spec is built separately so its marks and detents can be set before addKnob.
    auto threshold =
        spec ("cmpThreshold", "Threshold", Kind::db, Size::hero, 744, 200,
              format::minusBeforeNumbers ("Threshold\nWhere compression starts, -60 to 0 dB. Lower squeezes more."));
    threshold.marks = { { -60.0, format::minusBeforeNumbers ("-60") },
                        { -40.0, format::minusBeforeNumbers ("-40") },
                        { -20.0, format::minusBeforeNumbers ("-20") },
                        { 0.0, "0" } };
    // Detents sit every 10 dB from −40 to −10, each catching within 0.35 dB.
    threshold.detents = { -40.0, -30.0, -20.0, -10.0 };
    threshold.detentRadius = 0.35;
    addKnob (cmp, std::move (threshold));
    knob (cmp, "cmpRatio", "Ratio", Kind::ratio, Size::secondary, 920, 196,
          "Ratio\nHow hard it squeezes above the threshold, 1:1 to 20:1. Compressor mode only.");
    knob (cmp, "cmpAttack", "Attack", Kind::ms, Size::secondary, 1048, 196,
          "Attack\nHow fast it grabs, 0.1 to 200 ms. Slower lets the front of each note through.");
    knob (cmp, "cmpRelease", "Release", Kind::ms, Size::secondary, 1176, 196,
          "Release\nHow fast it lets go, 5 ms to 2 s.");
    knob (cmp, "cmpUpAmt", "Upward", Kind::pct, Size::secondary, 920, 336,
          "Upward\nOTT only: lifts the quiet parts of each band.");
    knob (cmp, "cmpDownAmt", "Downward", Kind::pct, Size::secondary, 1048, 336,
          "Downward\nOTT only: squeezes the loud parts of each band.");
    knob (cmp, "cmpMix", "Mix", Kind::pct, Size::secondary, 1176, 336,
          "Mix\nBlend of the dry sound and the compressed one, 0 to 100 %.");
    auto& mode = addExtra<obj::SlideSelector> (
        cmp, tree(),
        selectorSpec ("cmpMode", { "Clean", "OTT" }, { 1064, 150, 192, 16 },
                      "Mode\nClean: one compressor on the whole sound. OTT: three bands, each squeezed from above "
                      "and lifted from below."));
    // The mode decides which compressor knobs are dimmed and which notes show, so both the states
    // and the whole page are refreshed.
    mode.onChange = [this]
    {
        refreshStates();
        repaint();
    };
    animated.push_back (&mode);
    // This note sits under Ratio (centre 920) and shows in OTT mode. The two notes below sit under
    // Upward (920) and Downward (1048) and show in Clean mode.
    note (cmp, "Not used by OTT", { 856, 304, 128, 14 }, juce::Justification::centred, [this] { return cmpOtt(); });
    note (cmp, "OTT only", { 856, 444, 128, 14 }, juce::Justification::centred, [this] { return ! cmpOtt(); });
    note (cmp, "OTT only", { 984, 444, 128, 14 }, juce::Justification::centred, [this] { return ! cmpOtt(); });

    // Saturation.
    auto& sat = effects[2];
    sat.line = "Adds harmonics to the whole sound.";
    sat.lineWidth = 280;
    auto satDrive = spec ("satDrive", "Drive", Kind::db, Size::hero, 744, 200,
                          "Drive\nHow hard the sound is pushed into the saturator, 0 to 36 dB.");
    satDrive.marks = { { 0.0, "0" }, { 6.0, "6" }, { 12.0, "12" }, { 24.0, "24" }, { 36.0, "36" } };
    satDrive.detents = { 0.0, 6.0, 12.0, 24.0 };
    satDrive.detentRadius = 0.35;
    addKnob (sat, std::move (satDrive));
    obj::IndexDial::Spec satType;
    satType.paramId = "satType";
    satType.label = "Type";
    satType.tooltip = "Type\nTape, Tube, Fold or Crush. Click a word, or turn the dial.";
    satType.dial = { 884, 240, 56, 56 };
    // At 45° to 135° from twelve o'clock: the point 58 pixels out from the centre (912, 268), moved by (+8, −8).
    satType.wordRects = { { 961, 219, 60, 16 }, { 976, 245, 60, 16 }, { 976, 275, 60, 16 }, { 961, 301, 60, 16 } };
    // The angles pair with wordRects in order, one per type word.
    satType.angles = { 45.0f, 75.0f, 105.0f, 135.0f };
    satType.labelRect = { 884, 302, 56, 14 };
    satType.tickInner = 33.0f;
    satType.tickOuter = 42.0f;
    // There is one note per type, in the same order as the words.
    satType.notes = { "Console tape warmth", "Tube glow, rounder peaks", "Folds the wave over itself",
                      "Steps the wave, lo-fi bite" };
    satType.noteRect = { 856, 336, 192, 14 };
    addExtra<obj::IndexDial> (sat, tree(), std::move (satType));
    knob (sat, "satTone", "Tone", Kind::tone, Size::secondary, 1160, 196,
          "Tone\nDarker to the left, brighter to the right, after the saturator. Flat in the centre.", true);
    knob (sat, "satMix", "Mix", Kind::pct, Size::secondary, 1160, 336,
          "Mix\nBlend of the clean sound and the saturated one, 0 to 100 %.");
    // This reads a property of the state tree rather than a parameter. refreshStates dims the Mix
    // knob on the same property.
    note (sat, "Not used by this older sound", { 1064, 444, 192, 14 }, juce::Justification::centred,
          [this] { return (bool) tree().state.getProperty ("satMixLegacy", false); });

    // Chorus.
    auto& cho = effects[3];
    cho.line = "Thickens the sound with drifting copies of itself.";
    knob (cho, "choRate", "Rate", Kind::hz, Size::macro, 724, 262, "Rate\nHow fast the copies drift, 0.01 to 8 Hz.");
    knob (cho, "choDepth", "Depth", Kind::pct, Size::macro, 876, 262, "Depth\nHow far they drift.");
    knob (cho, "choVoices", "Voices", Kind::count, Size::macro, 1028, 262, "Voices\nHow many copies, 2 to 4.");
    knob (cho, "choMix", "Mix", Kind::pct, Size::macro, 1180, 262, "Mix\nBlend of the dry sound and the chorus.");

    // Phaser.
    auto& phs = effects[4];
    phs.line = "Sweeps notches up and down the sound.";
    knob (phs, "phsRate", "Rate", Kind::hz, Size::macro, 712, 262, "Rate\nHow fast the sweep moves, 0.01 to 8 Hz.");
    knob (phs, "phsDepth", "Depth", Kind::pct, Size::macro, 832, 262, "Depth\nHow wide the sweep is.");
    knob (phs, "phsStages", "Stages", Kind::count, Size::macro, 952, 262, "Stages\n2 to 8: more stages, more notches.");
    knob (phs, "phsFeedback", "Feedback", Kind::pct, Size::macro, 1072, 262,
          "Feedback\nSharpens the notches into a resonant whistle.");
    knob (phs, "phsMix", "Mix", Kind::pct, Size::macro, 1192, 262, "Mix\nBlend of the dry sound and the phaser.");

    // Flanger.
    auto& flg = effects[5];
    flg.line = "A short sweeping echo, from jet to metallic.";
    knob (flg, "flgRate", "Rate", Kind::hz, Size::macro, 724, 262, "Rate\nHow fast the sweep moves, 0.01 to 8 Hz.");
    knob (flg, "flgDepth", "Depth", Kind::pct, Size::macro, 876, 262, "Depth\nHow wide the sweep is.");
    knob (flg, "flgFeedback", "Feedback", Kind::pct, Size::macro, 1028, 262, "Feedback\nMore feedback, more metal.");
    knob (flg, "flgMix", "Mix", Kind::pct, Size::macro, 1180, 262, "Mix\nBlend of the dry sound and the flanger.");

    // Delay.
    auto& dly = effects[6];
    dly.line = "Echoes, in time with the song or in milliseconds.";
    dly.lineWidth = 352;
    auto& sync = addExtra<obj::SwitchKey> (
        dly, tree(),
        keySpec ("dlySync", "Sync",
                 "Sync\nOn: Left and Right are note values in time with the song. Off: they are milliseconds.",
                 { 1144, 146, 112, 32 }));
    sync.onChange = [this] { refreshStates(); };
    animated.push_back (&sync);
    // Left/Right time knobs and note-value knobs share the positions 712 and 832. refreshStates
    // shows only the pair that matches the sync switch.
    knob (dly, "dlyTimeL", "Left", Kind::ms, Size::secondary, 712, 196, "Left\nThe left echo's time, 1 ms to 2 s.");
    knob (dly, "dlyTimeR", "Right", Kind::ms, Size::secondary, 832, 196, "Right\nThe right echo's time, 1 ms to 2 s.");
    knob (dly, "dlyDivL", "Left", Kind::choice, Size::secondary, 712, 196,
          "Left\nThe left echo's note value, in time with the song.");
    knob (dly, "dlyDivR", "Right", Kind::choice, Size::secondary, 832, 196,
          "Right\nThe right echo's note value, in time with the song.");
    knob (dly, "dlyFeedback", "Feedback", Kind::pct, Size::secondary, 952, 196,
          "Feedback\nHow many repeats: more feedback, a longer trail.");
    knob (dly, "dlyPingPong", "Ping-pong", Kind::pct, Size::secondary, 1072, 196,
          "Ping-pong\nBounces the repeats between left and right.");
    knob (dly, "dlyMix", "Mix", Kind::pct, Size::secondary, 1192, 196, "Mix\nBlend of the dry sound and the echoes.");
    knob (dly, "dlyWow", "Wow", Kind::pct, Size::secondary, 772, 336,
          "Wow\nA tape-style wander in the repeats' pitch.");
    knob (dly, "dlyDiffuse", "Diffuse", Kind::pct, Size::secondary, 892, 336,
          "Diffuse\nSmears each repeat; they stay on the grid.");
    knob (dly, "dlyHp", "Low cut", Kind::hz, Size::secondary, 1012, 336,
          "Low cut\nThins the repeats below this frequency, 20 Hz to 2 kHz.");
    knob (dly, "dlyLp", "High cut", Kind::hz, Size::secondary, 1132, 336,
          "High cut\nDarkens the repeats above this frequency, 500 Hz to 20 kHz.");

    // Reverb.
    auto& rev = effects[7];
    rev.line = "A hall around the sound, with an optional shimmer.";
    knob (rev, "revSize", "Size", Kind::pct, Size::secondary, 712, 196, "Size\nHow big the space is.");
    knob (rev, "revDecay", "Decay", Kind::seconds, Size::secondary, 832, 196,
          "Decay\nHow long the tail lasts, 0.1 to 20 s.");
    knob (rev, "revPreDelay", "Pre-delay", Kind::ms, Size::secondary, 952, 196,
          "Pre-delay\nA gap before the tail starts, 0 to 200 ms.");
    knob (rev, "revDamp", "Damping", Kind::pct, Size::secondary, 1072, 196,
          "Damping\nHow fast the highs die away in the tail.");
    knob (rev, "revMix", "Mix", Kind::pct, Size::secondary, 1192, 196, "Mix\nBlend of the dry sound and the reverb.");
    knob (rev, "revShimmer", "Shimmer", Kind::pct, Size::secondary, 712, 336,
          "Shimmer\nFeeds a pitched copy back into the tail.");
    auto& interval = addExtra<obj::SlideSelector> (
        rev, tree(),
        selectorSpec ("revShimmerInt", { "Octave", "Fifth", "Detune" }, { 772, 366, 360, 16 },
                      "Shimmer interval\nWhat the shimmer adds: an octave up, a fifth up, or a slight detune."));
    animated.push_back (&interval);
    knob (rev, "revWidth", "Width", Kind::pct, Size::secondary, 1192, 336,
          "Width\nHow wide the tail spreads, 0 to 150 %.");
    note (rev, "Shimmer interval", { 772, 396, 360, 14 });

    // Utility.
    auto& utl = effects[8];
    utl.line = "Width, pan and level at the end of the rack.";
    knob (utl, "utlWidth", "Width", Kind::pct, Size::macro, 724, 262,
          "Width\nStereo width: 0 % is mono, 100 % as it is, 200 % wider.");
    knob (utl, "utlPan", "Pan", Kind::pan, Size::macro, 876, 262, "Pan\nLeft to right. Double-click for the centre.",
          true);
    // utlGain is bipolar, so spec gives it a single detent at 0. The detents set below replace it.
    auto gain = spec (
        "utlGain", "Gain", Kind::dbSigned, Size::macro, 1028, 262,
        format::minusBeforeNumbers ("Gain\nLevel at the end of the rack, -24 to +24 dB. Double-click for 0 dB."), true);
    gain.detents = { -12.0, -6.0, 0.0, 6.0, 12.0 };
    gain.detentRadius = 0.3;
    addKnob (utl, std::move (gain));
    auto& dc = addExtra<obj::SwitchKey> (
        utl, tree(),
        keySpec ("utlDc", "DC block", "DC block\nRemoves any DC offset, so the sound stays centred on zero.",
                 { 1124, 294, 112, 32 }, { 1120, 330, 120, 14 }));
    dc.onChange = [this] { refreshStates(); };
    // dcSwitch is kept so refreshStates can set its On/Off caption.
    dcSwitch = &dc;
    animated.push_back (&dc);
}
} // namespace vesk::ui::pages
