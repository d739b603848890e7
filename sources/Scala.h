// Strict readers of Scala scale (".scl") and keyboard mapping (".kbm") texts.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace vesk::scala
{
// The mapping entry of a key that plays nothing ("x" in a mapping file).
inline constexpr int kUnmappedKey = std::numeric_limits<int>::min();

struct Scale
{
    juce::String description;  // trimmed, at most 256 characters, may be empty
    std::vector<double> cents; // degrees 1..n relative to the root (not stored: degree 0); the last is the period
};

struct KeyMap
{
    int mapSize = 0; // 0: linear, every key one degree above the key below it
    int firstNote = 0;
    int lastNote = 127;
    int middleNote = 60;    // the key that plays degree 0
    int referenceNote = 60; // the key whose frequency is given
    double referenceFrequency = 261.6255653;
    int octaveDegree = 0;     // the degree by which each repetition of the mapping is shifted
    std::vector<int> mapping; // mapSize entries: a degree, or kUnmappedKey
};

/** 12-tone equal temperament: "12-TET", degrees 100, 200, ..., 1200 cents. */
Scale defaultScale();

/** Reads a scale file. On failure returns false with one short phrase (no file prefix) in error. */
bool parseScl (const juce::String& text, Scale& scale, juce::String& error);

/** Reads a keyboard mapping file. On failure returns false with one short phrase in error. */
bool parseKbm (const juce::String& text, KeyMap& keyMap, juce::String& error);

namespace detail
{
    /** Checks the text and splits it into lines, dropping comment lines (a "!" as the very first character). */
    bool contentLines (const juce::String& text, juce::StringArray& lines, juce::String& error);

    /** The line trimmed, cut at the first space, tab and "!". */
    juce::String firstToken (const juce::String& line);

    /** An optional sign and 1 to 12 digits; out receives the value even when it lies outside minimum..maximum. */
    bool parseInt (const juce::String& text, std::int64_t minimum, std::int64_t maximum, std::int64_t& out);

    /** A decimal number of at most 40 characters (sign, digits, point, exponent) with a finite value. */
    bool parseDouble (const juce::String& text, double& out);
} // namespace detail
} // namespace vesk::scala
