// Typed and shown values of the glide time, the macros and the output level.
#include "ui/editor/PerformanceText.h"
#include "EditorRig.h"
#include "ui/controls/KnobA.h"

#include <gtest/gtest.h>

namespace
{
namespace perf = vesk::ui::performance;

TEST (PerformanceText, GlideTimesAreReadAsPeopleTypeThem)
{
    // The Unicode minus sign U+2212, built from its code point so that it differs from the ASCII
    // hyphen.
    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    // In these cases a bare number up to 5 reads as seconds and a larger one as milliseconds:
    // "5.5" gives 0.0055 s and "1e3" gives 1000 ms, that is 1 s. "6 s" lies beyond the range and
    // gives nothing, as does either kind of minus.
    const std::pair<juce::String, std::optional<float>> cases[] = {
        { "250", 0.25f },        { "3", 3.0f },
        { "5", 5.0f },           { "5.5", 0.0055f },
        { "120ms", 0.12f },      { "2 s", 2.0f },
        { "6 s", std::nullopt }, { "Off", 0.0f },
        { "  off ", 0.0f },      { minus + "2", std::nullopt },
        { "-2", std::nullopt },  { "abc", std::nullopt },
        { "", std::nullopt },    { "1e3", 1.0f },
        { "2e3 ms", 2.0f },
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        const auto value = perf::parseGlide (text);
        // Presence is asserted first, so that a missing value is never dereferenced.
        ASSERT_EQ (value.has_value(), expected.has_value());
        if (expected)
        {
            EXPECT_NEAR (*value, *expected, 1e-6f);
        }
    }
}

TEST (PerformanceText, TypedGlideKeepsItsSignAndExponent)
{
    vesk::test::EditorRig rig;
    auto& line = *rig.ed().glideKnob->valueText;
    auto* glide = rig.processor().parameterTree.getParameter ("glideTime");
    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    const std::pair<juce::String, std::optional<float>> cases[] = {
        { minus + "2", std::nullopt }, { "-2", std::nullopt }, { "1e3", 1.0f }, { "2", 2.0f }, { "120ms", 0.12f },
    };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        // Reset to 0.3 s before each case, so a rejected text shows up as the value left at 0.3.
        glide->setValueNotifyingHost (glide->convertTo0to1 (0.3f));
        line.beginEdit();
        line.editor.setText (text);
        // The commit reports whether the text was accepted, and the parameter must then hold the
        // parsed value, or still 0.3.
        EXPECT_EQ (line.commitEdit(), expected.has_value());
        EXPECT_NEAR (glide->convertFrom0to1 (glide->getValue()), expected.value_or (0.3f), 1e-4f);
    }
}

TEST (PerformanceText, GlideShowsOffUpToHalfAMillisecond)
{
    EXPECT_EQ (perf::glideText (0.0f).value, "Off");
    // Half a millisecond still reads "Off", and with no unit beside it.
    EXPECT_EQ (perf::glideText (0.0005f).value, "Off");
    EXPECT_TRUE (perf::glideText (0.0005f).unit.isEmpty());
    EXPECT_EQ (perf::glideText (0.25f).text(), vesk::ui::format::seconds (0.25f).text());
}

TEST (PerformanceText, UnroutedMacrosSayNotAssigned)
{
    // An unrouted macro says "Not assigned" whatever its value.
    EXPECT_EQ (perf::macroText (0.7f, false).text(), "Not assigned");
    EXPECT_EQ (perf::macroText (0.5f, true).text(), vesk::ui::format::pct (0.5f).text());
    EXPECT_NEAR (*perf::parseMacro ("50"), 0.5f, 1e-6f);
}

TEST (PerformanceText, OutputLevelStaysWithinItsRange)
{
    EXPECT_NEAR (*perf::parseOutput ("-6"), -6.0f, 1e-6f);
    // 13 dB lies above the output range, so it is rejected and not clamped.
    EXPECT_FALSE (perf::parseOutput ("13").has_value());
    EXPECT_EQ (perf::outputText (-6.0f).unit, "dB");
}
} // namespace
