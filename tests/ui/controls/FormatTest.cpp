// Value texts: every formatter and unit rule, the minus sign, the spacing before units, the
// thresholds between forms, and no "−0" anywhere.
#include "ui/controls/Format.h"
#include "ui/controls/ParseLoose.h"

#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace vesk::ui;
using vesk::test::parameterOf;

// Pairs the expression as written, used as the label of a failure, with the text it produced and
// the text the user should read.
struct TextRow
{
    const char* call;
    // The text is computed when the row is built, so every formatter in a list runs before any
    // comparison is made.
    juce::String text;
    const char* expected; // UTF-8, as the user reads it
};

// Checks every row rather than stopping at the first mismatch, so one run reports each wrong text
// in the list.
void expectTexts (const std::vector<TextRow>& rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.call);
        // Both sides are compared as UTF-8 bytes, so the minus sign, degree sign and infinity sign
        // must match byte for byte, not just look alike.
        EXPECT_EQ (row.text.toStdString(), row.expected);
    }
}

TEST (ValueFormat, FormattersWriteDecimalsThresholdsSignsAndUnitSpacing)
{
    using namespace format;
    expectTexts ({
        { "num(-0.004, 2)", num (-0.004f, 2), "0.00" },
        { "num(-0.006, 2)", num (-0.006f, 2), "−0.01" },
        { "num(-0.04, 1)", num (-0.04f, 1), "0.0" },
        { "num(-0.4, 0)", num (-0.4f, 0), "0" },
        { "num(-0.5, 0) rounds to an even zero", num (-0.5f, 0), "0" },
        { "num(2.5, 0)", num (2.5f, 0), "2" },
        { "num(3.5, 0)", num (3.5f, 0), "4" },
        { "num(-3, 0)", num (-3.0f, 0), "−3" },
        { "num(1234.5678, 3)", num (1234.5678f, 3), "1234.568" },
        { "hz(9.99)", hz (9.99f).text(), "9.99 Hz" },
        { "hz(9.995)", hz (9.995f).text(), "10.0 Hz" },
        { "hz(99.95)", hz (99.95f).text(), "100 Hz" },
        { "hz(999.4)", hz (999.4f).text(), "999 Hz" },
        { "hz(999.5)", hz (999.5f).text(), "1.00 kHz" },
        { "hz(1500)", hz (1500.0f).text(), "1.50 kHz" },
        { "hz(9995)", hz (9995.0f).text(), "10.0 kHz" },
        { "hz(12000)", hz (12000.0f).text(), "12.0 kHz" },
        { "hz(-50)", hz (-50.0f).text(), "−50.0 Hz" },
        { "hz(-0.001)", hz (-0.001f).text(), "0.00 Hz" },
        { "seconds(0.00004)", seconds (0.00004f).text(), "0 ms" },
        { "seconds(-0.00004)", seconds (-0.00004f).text(), "0 ms" },
        { "seconds(0.005)", seconds (0.005f).text(), "5.0 ms" },
        { "seconds(0.00995)", seconds (0.00995f).text(), "10 ms" },
        { "seconds(0.25)", seconds (0.25f).text(), "250 ms" },
        { "seconds(0.9995)", seconds (0.9995f).text(), "1.00 s" },
        { "seconds(1.5)", seconds (1.5f).text(), "1.50 s" },
        { "seconds(12)", seconds (12.0f).text(), "12.0 s" },
        { "pct(0.5)", pct (0.5f).text(), "50 %" },
        { "pct(-0.25)", pct (-0.25f).text(), "−25 %" },
        { "pct(-0.004)", pct (-0.004f).text(), "0 %" },
        { "pct(0.125) rounds half to even", pct (0.125f).text(), "12 %" },
        { "tone(0.004)", tone (0.004f).text(), "Flat" },
        { "tone(-0.35)", tone (-0.35f).text(), "Dark 35 %" },
        { "tone(0.2)", tone (0.2f).text(), "Bright 20 %" },
        { "degrees(0.25)", degrees (0.25f).text(), "90°" },
        { "degrees(-0.25)", degrees (-0.25f).text(), "−90°" },
        { "ratio(4)", ratio (4.0f).text(), "4.0:1" },
        { "num(NaN, 1)", num (std::numeric_limits<float>::quiet_NaN(), 1), "NaN" },
        { "num(-inf, 1)", num (-std::numeric_limits<float>::infinity(), 1), "−∞" },
    });
}

TEST (ValueFormat, ParameterTextsFollowTheUnitOfTheirIdOnTheRealParameters)
{
    VeskAudioProcessor processor;
    // Formats a value through the processor's own parameter with that id; parameterOf throws for
    // an id the processor lacks, which fails the test.
    const auto text = [&] (const char* id, float v) { return formatValue (parameterOf (processor, id), v); };
    expectTexts ({
        // Hz: cutoffs, rates, the named hertz ids, and the two with an off position.
        { "flt1Cutoff", text ("flt1Cutoff", 440.0f), "440 Hz" },
        { "noiseFiltFreq", text ("noiseFiltFreq", 12000.0f), "12.0 kHz" },
        { "eqMidFreq", text ("eqMidFreq", 999.5f), "1.00 kHz" },
        { "lfo1RateHz", text ("lfo1RateHz", 0.5f), "0.50 Hz" },
        { "choRate", text ("choRate", 2.0f), "2.00 Hz" },
        { "dlyLp", text ("dlyLp", 5000.0f), "5.00 kHz" },
        { "bassMonoHz below 20", text ("bassMonoHz", 19.9f), "Off" },
        { "bassMonoHz", text ("bassMonoHz", 119.6f), "120 Hz" },
        { "drvLowKeep at 120.5", text ("drvLowKeep", 120.5f), "120 Hz" },
        // dB: every id with Gain or Drive, and the threshold.
        { "outGain", text ("outGain", -6.915f), "−6.9 dB" },
        { "outGain near zero", text ("outGain", -0.04f), "0.0 dB" },
        { "satDrive", text ("satDrive", 12.0f), "12.0 dB" },
        { "cmpThreshold", text ("cmpThreshold", -20.0f), "−20.0 dB" },
        // ct, st, oct: whole values without decimals.
        { "osc1Fine", text ("osc1Fine", -7.0f), "−7 ct" },
        { "osc1UniDetune", text ("osc1UniDetune", 12.5f), "12.5 ct" },
        { "masterTune", text ("masterTune", 0.004f), "0 ct" },
        { "osc2Semi", text ("osc2Semi", -12.0f), "−12 st" },
        { "osc2Semi half", text ("osc2Semi", 7.5f), "7.5 st" },
        { "osc1AnaSync", text ("osc1AnaSync", 24.0f), "24 st" },
        { "pEnvAmt", text ("pEnvAmt", -48.0f), "−48 st" },
        { "bendRange", text ("bendRange", 2.0f), "2 st" },
        { "osc1Oct", text ("osc1Oct", -2.0f), "−2 oct" },
        // ms parameters switch to seconds from 999.5 ms on.
        { "revPreDelay", text ("revPreDelay", 20.0f), "20 ms" },
        { "cmpAttack", text ("cmpAttack", 0.5f), "0.5 ms" },
        { "dlyTimeL", text ("dlyTimeL", 1500.0f), "1.50 s" },
        // s parameters.
        { "env1Attack", text ("env1Attack", 0.005f), "5.0 ms" },
        { "env1Release", text ("env1Release", 12.0f), "12.0 s" },
        { "revDecay", text ("revDecay", 2.5f), "2.50 s" },
        { "glideTime", text ("glideTime", 0.0f), "0 ms" },
        { "pEnvDecay", text ("pEnvDecay", 0.25f), "250 ms" },
        { "lfo1Fade off", text ("lfo1Fade", 0.0004f), "Off" },
        { "lfo1Fade", text ("lfo1Fade", 0.5f), "500 ms" },
        // Phase and ratio: no space before the unit.
        { "osc1Phase", text ("osc1Phase", 0.25f), "90°" },
        { "lfo2StereoPhase", text ("lfo2StereoPhase", 0.5f), "180°" },
        { "cmpRatio", text ("cmpRatio", 4.0f), "4.0:1" },
        // Unitless: amounts as percentages, whole-number ranges as integers, the rest with two decimals.
        { "macro1 amount", text ("macro1", 0.37f), "37 %" },
        { "osc1Pan amount", text ("osc1Pan", -0.25f), "−25 %" },
        { "utlWidth amount to 2", text ("utlWidth", 1.5f), "150 %" },
        { "polyMax integer", text ("polyMax", 16.0f), "16" },
        { "flt1GlassModes integer", text ("flt1GlassModes", 12.0f), "12" },
        // Choices show their own text.
        { "voiceMode", text ("voiceMode", 1.0f), "Mono" },
    });

    // The unitless rule's two-decimal branch and the amount rule's limits, on parameters made here.
    juce::AudioParameterFloat wide (juce::ParameterID { "wideScale", 1 }, "Wide", { 0.0f, 5.0f }, 1.0f);
    // Ranges of 0 to 5 and −2 to 1 fall outside the amount rule, so their values are written as
    // plain numbers with two decimals rather than percentages.
    juce::AudioParameterFloat below (juce::ParameterID { "belowScale", 1 }, "Below", { -2.0f, 1.0f }, 0.0f);
    EXPECT_FALSE (isAmount (wide));
    EXPECT_FALSE (isAmount (below));
    // The two-decimal branch: 2.345 is expected to appear as "2.35".
    EXPECT_EQ (formatValue (wide, 2.345f).toStdString(), "2.35");
    // Even on the plain-number branch, −0.004 rounds to a zero with no sign.
    EXPECT_EQ (formatValue (below, -0.004f).toStdString(), "0.00");
}

// Checks the unit of a sample of ids, then checks the text at each end of every non-choice
// parameter's range and at its default.
TEST (ValueFormat, EveryParameterOfTheProcessorHasTheUnitItsIdGives)
{
    VeskAudioProcessor processor;
    const std::map<std::string, std::string> expected = {
        { "flt1Cutoff", "Hz" }, { "noiseFiltFreq", "Hz" }, { "eqMidFreq", "Hz" },  { "lfo3RateHz", "Hz" },
        { "dlyHp", "Hz" },      { "phsRate", "Hz" },       { "drvLowKeep", "Hz" }, { "eqHighGain", "dB" },
        { "flt2Drive", "dB" },  { "clipDrive", "dB" },     { "utlGain", "dB" },    { "osc3Fine", "ct" },
        { "dlyTimeR", "ms" },   { "cmpRelease", "ms" },    { "env4Hold", "s" },    { "env2Delay", "s" },
        { "lfo4Fade", "s" },    { "subOct", "oct" },       { "osc3Semi", "st" },   { "osc2AnaSync", "st" },
        { "lfo1Phase", "°" },   { "cmpRatio", ":1" },      { "env1Sustain", "" },  { "flt1Reso", "" },
        { "arpOctaves", "" },   { "arpRateSync", "" },     { "drift", "" },        { "voiceMode", "" },
    };
    // Counts how many ids from the expected map were met among the processor's parameters.
    int seen = 0;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        // Every parameter must be ranged, since its id, range and unit all come through that
        // interface.
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID().toStdString();
        const auto unit = unitFor (*ranged).toStdString();
        // Parameters missing from the map have their unit left unchecked here, but still go
        // through the sign checks below.
        if (const auto found = expected.find (id); found != expected.end())
        {
            SCOPED_TRACE (id);
            EXPECT_EQ (unit, found->second);
            ++seen;
        }
        // Every text of every parameter, at its ends and its default, uses the product's minus sign
        // (choices show the processor's own texts).
        if (dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        // The three values are the range start, the range end, and the default, which is stored
        // normalised and so is converted back to a plain value.
        for (float v : { range.start, range.end, ranged->convertFrom0to1 (ranged->getDefaultValue()) })
        {
            const auto text = formatValue (*ranged, v);
            SCOPED_TRACE (id + " " + text.toStdString());
            // An ASCII hyphen must never appear; negative values use the formatter's own minus
            // sign.
            EXPECT_FALSE (text.containsChar ('-'));
            if (text.startsWith (format::minusSign()))
            {
                // A text that starts with the minus sign must contain a nonzero digit, so "−0.00"
                // or "−0 ct" fails here.
                EXPECT_TRUE (text.containsAnyOf ("123456789")); // never a negative zero
            }
            EXPECT_TRUE (text.isNotEmpty());
        }
    }
    // Fails if any id in the map is not a parameter of the processor, for example after a rename.
    EXPECT_EQ (seen, (int) expected.size());
}

TEST (LenientParse, ReadsWordsUnitsPercentagesAndSignsWithinTheRange)
{
    using vesk::ui::obj::fmt::parseLoose;
    // NaN as the off value means no word maps to an off position: "off" is rejected in those rows
    // and accepted as 0 where off is 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        // The inclusive range a typed value must fall within, after any unit or percent scaling.
        float lowest, highest;
        bool percent;
        // The value that words such as "off" or "flat" read as.
        float off;
        const char* typed; // UTF-8
        std::optional<float> expected;
    };
    // With the percent flag, a bare number can be a percentage or a fraction: "50" reads as 0.5,
    // "1" as 1.0, "1%" as 0.01, and "150" is rejected as above 1. A slight overshoot snaps to the
    // range end ("19.99995" gives 20, "1.00005" gives 1), but "1.001" is rejected.
    const Row rows[] = {
        { 0, 1, true, nan, "50", 0.5f },
        { 0, 1, true, nan, "50 %", 0.5f },
        { 0, 1, true, nan, "50%", 0.5f },
        { 0, 1, true, nan, "0.5", 0.5f },
        { 0, 1, true, nan, "1", 1.0f },
        { 0, 1, true, nan, "1%", 0.01f },
        { 0, 1, true, nan, "150", std::nullopt },
        { 0, 1, true, nan, "", std::nullopt },
        { 0, 1, true, nan, "   ", std::nullopt },
        { 0, 1, true, nan, "abc", std::nullopt },
        { 0, 1, true, nan, "off", std::nullopt },
        { 0, 1, true, nan, "0 off", 0.0f },
        { 0, 1, true, nan, "−1", std::nullopt }, // the sign is kept: below the range, not 1
        { -1, 1, true, 0, "flat", 0.0f },
        { -1, 1, true, 0, "Off", 0.0f },
        { -1, 1, true, 0, "dark 30", -0.3f },
        { -1, 1, true, 0, "Dark 30 %", -0.3f },
        { -1, 1, true, 0, "Bright 30%", 0.3f },
        { -1, 1, true, 0, "−30", -0.3f },
        { -1, 1, true, 0, "- 30", -0.3f },
        { 20, 20000, false, nan, "2.5k", 2500.0f },
        { 20, 20000, false, nan, "2.5 kHz", 2500.0f },
        { 20, 20000, false, nan, "2.5 KHZ", 2500.0f },
        { 20, 20000, false, nan, "440 Hz", 440.0f },
        { 20, 20000, false, nan, "1 000", 1000.0f },
        { 20, 20000, false, nan, "20001", std::nullopt },
        { 20, 20000, false, nan, "19.99995", 20.0f },
        { 0, 100, false, nan, "1e3", std::nullopt }, // an exponent: 1000
        { 0, 10000, false, nan, "1e3", 1000.0f },
        { 0, 10000, false, nan, "2.5e-1", 0.25f },
        { 0, 10000, false, nan, "5 sec", 5.0f },
        { 0, 1, false, nan, "1.00005", 1.0f },
        { 0, 1, false, nan, "1.001", std::nullopt },
        { 0, 1, false, nan, "50 %", std::nullopt }, // "%" means nothing without the percent flag
        { 0, 10, false, nan, "250ms", 0.25f },
        { 0, 10, false, nan, "250 MS", 0.25f },
        { 0, 10, false, nan, "1.2.3", 1.2f },
        { 0, 10, false, nan, "--5", std::nullopt },
        { 0, 10, false, nan, "1e999", std::nullopt },
        { -10, 10, false, nan, "+3", 3.0f },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string ("typed \"") + row.typed + "\"");
        // Text is read as UTF-8, so "−" in a row reaches the parser as the minus character and not
        // as separate bytes.
        const auto result =
            parseLoose (juce::String::fromUTF8 (row.typed), row.lowest, row.highest, row.percent, row.off);
        // Stops the test at the first row whose accept-or-reject outcome is wrong, before the
        // value of a missing result could be read below.
        ASSERT_EQ (result.has_value(), row.expected.has_value());
        if (row.expected.has_value())
        {
            // The tolerance scales with the expected value: 1e-6 for 0.25, but 0.0025 for 2500.
            EXPECT_NEAR (*result, *row.expected, 1.0e-6f * std::max (1.0f, std::abs (*row.expected)));
        }
    }
}

// Text from each formatter must parse back, within the range and flags a control would pass, to
// the value it shows.
TEST (LenientParse, ReadsBackWhatTheFormattersWrite)
{
    using namespace format;
    using vesk::ui::obj::fmt::parseLoose;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Covers both the Hz and kHz forms, including the range ends 20 and 20000.
    for (float f : { 20.0f, 55.5f, 440.0f, 999.0f, 1500.0f, 12000.0f, 20000.0f })
    {
        const auto text = hz (f).text();
        SCOPED_TRACE (text.toStdString());
        const auto back = parseLoose (text, 20.0f, 20000.0f, false, nan);
        ASSERT_TRUE (back.has_value());
        // The frequency text is rounded, so the check formats the parsed value again and compares
        // texts: the round trip must reproduce the same text.
        EXPECT_EQ (hz (*back).text(), text);
    }
    // Covers both the millisecond and second forms within a 0 to 10 range.
    for (float s : { 0.005f, 0.25f, 1.5f, 9.0f })
    {
        const auto text = seconds (s).text();
        SCOPED_TRACE (text.toStdString());
        const auto back = parseLoose (text, 0.0f, 10.0f, false, nan);
        ASSERT_TRUE (back.has_value());
        EXPECT_NEAR (*back, s, 1.0e-6f);
    }
    for (float a : { -1.0f, -0.25f, 0.0f, 0.37f, 1.0f })
    {
        const auto text = pct (a).text();
        SCOPED_TRACE (text.toStdString());
        // Comparing optionals requires an exact float match: "37 %" must read back as exactly
        // 0.37f, and "0 %" as 0.
        EXPECT_EQ (parseLoose (text, -1.0f, 1.0f, true, nan), std::optional<float> (a));
    }
    for (float t : { -0.35f, 0.0f, 0.2f })
    {
        const auto text = tone (t).text();
        SCOPED_TRACE (text.toStdString());
        // The off value is 0 here, so "Flat" reads back as 0.
        const auto back = parseLoose (text, -1.0f, 1.0f, true, 0.0f);
        ASSERT_TRUE (back.has_value());
        EXPECT_NEAR (*back, t, 1.0e-6f);
    }
}
} // namespace
