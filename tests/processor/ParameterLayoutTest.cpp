// The 381 parameters against the independently extracted parameter table, and their value texts.
#include "processor/ValueText.h"
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace
{
// One line of the parameter table: eleven tab-separated columns in this order.
struct Row
{
    int index = 0;
    std::string id, name, kind;
    double minimum = 0, maximum = 0;
    std::string choices;
    double defaultValue = 0;
    std::string skewCentre, textKind;
    int versionHint = 0;
};

// Reads the table from the source tree, skips the header and splits each line on tabs. resize(11)
// pads lines whose trailing cells are empty, because getline drops them. The numeric columns must
// still hold numbers, since stoi and stod throw on empty or non-numeric text.
std::vector<Row> readTable()
{
    std::ifstream file (VESK_SOURCE_DIR "/tests/data/parameters.tsv");
    std::vector<Row> rows;
    std::string line;
    std::getline (file, line); // header
    while (std::getline (file, line))
    {
        std::vector<std::string> cells;
        std::stringstream stream (line);
        std::string cell;
        while (std::getline (stream, cell, '\t'))
            cells.push_back (cell);
        cells.resize (11);
        Row row;
        row.index = std::stoi (cells[0]);
        row.id = cells[1];
        row.name = cells[2];
        row.kind = cells[3];
        row.minimum = std::stod (cells[4]);
        row.maximum = std::stod (cells[5]);
        row.choices = cells[6];
        row.defaultValue = std::stod (cells[7]);
        row.skewCentre = cells[8];
        row.textKind = cells[9];
        row.versionHint = std::stoi (cells[10]);
        rows.push_back (row);
    }
    return rows;
}

// Maps a parameter to the table's kind names; any other class gives "unknown", which matches no
// row.
std::string kindOf (juce::AudioProcessorParameter* parameter)
{
    if (dynamic_cast<juce::AudioParameterBool*> (parameter))
        return "bool";
    if (dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return "choice";
    if (dynamic_cast<juce::AudioParameterInt*> (parameter))
        return "int";
    if (dynamic_cast<juce::AudioParameterFloat*> (parameter))
        return "float";
    return "unknown";
}

// The unit a float parameter's host text ends with, by the table's text kind.
juce::String expectedSuffix (const std::string& textKind, float value)
{
    // The frequency unit switches at 1000 (999 gives " Hz", 1000 gives " kHz"), and time switches
    // below 1 s to " ms". An unknown kind gives an empty suffix, which endsWith accepts for any
    // text.
    if (textKind == "frequency")
        return value >= 1000.0f ? " kHz" : " Hz";
    if (textKind == "level")
        return " dB";
    if (textKind == "cents")
        return " ct";
    if (textKind == "time")
        return value < 1.0f ? " ms" : " s";
    if (textKind == "milliseconds")
        return " ms";
    return {};
}
} // namespace

TEST (ParameterLayout, MatchesTheParameterTableRowByRow)
{
    const auto rows = readTable();
    // Both counts must be 381, and each row's index picks the parameter at that position, so
    // indices must lie in 0..380.
    ASSERT_EQ (rows.size(), 381u);

    VeskAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 381);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[row.index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID().toStdString(), row.id);
        EXPECT_EQ (parameter->getName (1024).toStdString(), row.name);
        EXPECT_EQ (kindOf (parameter), row.kind);
        EXPECT_EQ (parameter->getVersionHint(), row.versionHint);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, (float) row.minimum);
        EXPECT_FLOAT_EQ (range.end, (float) row.maximum);
        // The raw value a fresh processor publishes is the default in plain units (through the
        // framework's normalised round trip, so within float precision).
        EXPECT_NEAR (processor.parameterTree.getRawParameterValue (row.id)->load(), row.defaultValue,
                     1.0e-6 * std::max (1.0, std::abs (row.defaultValue)));

        if (row.kind == "choice")
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
            // Choice names joined with "|" are compared against the table cell written the same
            // way.
            EXPECT_EQ (choice->choices.joinIntoString ("|").toStdString(), row.choices);
        }
        if (row.kind == "float")
        {
            if (row.skewCentre.empty())
                EXPECT_FLOAT_EQ (range.skew, 1.0f);
            else
            {
                // The skew centre sits at the middle of the normalised range.
                const auto centre = std::stod (row.skewCentre);
                // A skewed range must map its centre to normalised 0.5.
                EXPECT_NEAR (range.convertTo0to1 ((float) centre), 0.5f, 1.0e-5);
            }
            // The unit is checked at the minimum, the maximum and the default. The plain value is
            // also passed to expectedSuffix, so the Hz/kHz and ms/s choice follows it.
            for (auto value : { (float) row.minimum, (float) row.maximum, (float) row.defaultValue })
                EXPECT_TRUE (parameter->getText (parameter->convertTo0to1 (value), 1024)
                                 .endsWith (expectedSuffix (row.textKind, value)))
                    << parameter->getText (parameter->convertTo0to1 (value), 1024);
        }
    }
}

TEST (ParameterLayout, IdsAreUniqueAndKindsAreCounted)
{
    VeskAudioProcessor processor;
    std::set<juce::String> ids;
    std::map<std::string, int> kinds;
    for (auto* parameter : processor.getParameters())
    {
        // A set of IDs sized 381 means none repeat. The four kind counts add up to 252 + 56 + 58 +
        // 15 = 381, so every parameter is one of the four kinds.
        ids.insert (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());
        ++kinds[kindOf (parameter)];
    }
    EXPECT_EQ (ids.size(), 381u);
    EXPECT_EQ (kinds["float"], 252);
    EXPECT_EQ (kinds["bool"], 56);
    EXPECT_EQ (kinds["choice"], 58);
    EXPECT_EQ (kinds["int"], 15);
}

TEST (ValueText, WritesEachUnitKind)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Frequencies of 1000 and up print in kHz with two decimals. 999.99 prints as "1000.0 Hz"
    // because the unit is chosen from the value before rounding. glideTime 0.3 s prints as 300.0
    // ms, millisecond-only IDs print whole numbers, and unitless values print two decimals.
    const Case cases[] = {
        { "flt1Cutoff", 440.0f, "440.0 Hz" },
        { "flt1Cutoff", 1500.0f, "1.50 kHz" },
        { "flt1Cutoff", 20000.0f, "20.00 kHz" },
        { "flt1Cutoff", 999.99f, "1000.0 Hz" },
        { "env1Delay", 0.005f, "5.0 ms" },
        { "env1Release", 2.2f, "2.20 s" },
        { "cmpThreshold", -18.0f, "-18.0 dB" },
        { "revPreDelay", 12.0f, "12 ms" },
        { "dlyTimeL", 350.0f, "350 ms" },
        { "osc1Fine", -12.5f, "-12.5 ct" },
        { "masterTune", 3.0f, "3.0 ct" },
        { "osc1Level", 0.75f, "0.75" },
        { "bassMonoHz", 100.0f, "100.00" },
        { "drvLowKeep", 90.0f, "90.00" },
        { "choRate", 0.4f, "0.40" },
        { "lfo4Fade", 0.8f, "0.80" },
        { "flt2Drive", 3.0f, "3.0 dB" },
        { "satDrive", 6.0f, "6.0 dB" },
        { "clipDrive", 0.0f, "0.0 dB" },
        { "lfo1RateHz", 2.0f, "2.0 Hz" },
        { "dlyHp", 120.0f, "120.0 Hz" },
        { "noiseFiltFreq", 20000.0f, "20.00 kHz" },
        { "eqMidFreq", 900.0f, "900.0 Hz" },
        { "glideTime", 0.3f, "300.0 ms" },
        { "cmpAttack", 12.0f, "12 ms" },
        { "cmpRelease", 140.0f, "140 ms" },
        { "outGain", -60.0f, "-60.0 dB" },
        { "osc1UniDetune", 12.0f, "12.0 ct" },
    };
    VeskAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor.parameterTree.getParameter (c.id);
        ASSERT_NE (parameter, nullptr);
        // Text is produced from the normalised value, so the plain value goes through
        // convertTo0to1 first.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 1024), c.text);
    }
}

TEST (ValueText, ReadsTypedTextInTheUnitItIsWrittenIn)
{
    struct Case
    {
        const char* id;
        const char* text;
        float plain;
    };
    // Typed text is read in the unit it names: kHz is multiplied by 1000, and ms on a seconds
    // parameter is divided by 1000. Bare numbers are base units, a Unicode minus sign counts as
    // minus, exponent form works, and "abc" reads as 0.
    const Case cases[] = {
        { "flt1Cutoff", "1.50 kHz", 1500.0f },
        { "flt1Cutoff", "440.0 Hz", 440.0f },
        { "flt1Cutoff", "440", 440.0f },
        { "env1Attack", "5.0 ms", 0.005f },
        { "env1Attack", "2.20 s", 2.2f },
        { "revPreDelay", "12 ms", 12.0f },
        { "osc1Pan", "-1", -1.0f },
        { "osc1Pan",
          "\xe2\x88\x92"
          "0.5",
          -0.5f },
        { "flt1Cutoff", "1e3", 1000.0f },
        { "osc1Level", "abc", 0.0f },
        { "outGain", "-6.0 dB", -6.0f },
    };
    VeskAudioProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String::fromUTF8 (c.text));
        auto* parameter = processor.parameterTree.getParameter (c.id);
        const auto normalised = parameter->getValueForText (juce::String::fromUTF8 (c.text));
        // The expected value is clamped into the range, since a typed value outside it comes back
        // clamped. The tolerance is relative plus a small absolute term, for example 1500 allows
        // 0.015.
        EXPECT_NEAR (
            parameter->convertFrom0to1 (normalised),
            juce::jlimit (parameter->getNormalisableRange().start, parameter->getNormalisableRange().end, c.plain),
            std::abs (c.plain) * 1.0e-5f + 1.0e-6f);
    }
}

TEST (ParameterLayout, OutGainIsLinearAndDefaultsFormTheBlankSound)
{
    VeskAudioProcessor processor;
    const auto& range = processor.parameterTree.getParameter ("outGain")->getNormalisableRange();
    // outGain is linear over -60..12 dB.
    EXPECT_FLOAT_EQ (range.skew, 1.0f);
    EXPECT_FLOAT_EQ (range.start, -60.0f);
    EXPECT_FLOAT_EQ (range.end, 12.0f);

    const auto value = [&] (const char* id) { return processor.parameterTree.getRawParameterValue (id)->load(); };
    // Defaults that make up the blank sound: only oscillator 1 on, flt1Slope 1, env1Vel 0.35,
    // arpRateSync 11, soft clip on, quality 1.
    EXPECT_EQ (value ("osc1On"), 1.0f);
    EXPECT_EQ (value ("osc2On"), 0.0f);
    EXPECT_EQ (value ("flt1Slope"), 1.0f);
    EXPECT_EQ (value ("env1Vel"), 0.35f);
    EXPECT_EQ (value ("env2Vel"), 0.0f);
    EXPECT_EQ (value ("arpRateSync"), 11.0f);
    EXPECT_EQ (value ("softClipOn"), 1.0f);
    EXPECT_EQ (value ("quality"), 1.0f);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (processor.parameterTree.getParameter ("subOct"))->choices,
               juce::StringArray ({ "-1", "-2" }));
}
