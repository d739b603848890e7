// Auditioning a set of presets: renders in parallel, then the checks every preset of a sound type must pass.
#pragma once

#include "tools/audition/Audition.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vesk::audition
{
struct Item
{
    juce::String name, type;
    const juce::XmlElement* element = nullptr;
};

struct Result
{
    Item item;
    Measures measures;
    std::array<double, 4> macroDistance {}; // distance of each macro at 1 from the render with all macros at 0
    juce::String nearest;                   // the closest other preset of the same type
    double nearestDistance = 1e9;
};

/** The limits a preset must keep. */
struct Limits
{
    double silentBelowLufs = -55.0;
    float peakCeiling = 1.0f;      // the master soft clip may round a peak off, but nothing reaches full scale
    double loudnessWindowDb = 5.0; // around the median of the preset's type
    double minDistanceDb = 1.0;    // between two presets of one type
    double minMacroDistanceDb = 1.0;
};

/** Renders every item (and, with `withMacros`, each macro at 1) on `threads` threads. Each render starts a
    fresh instrument, so results do not depend on the thread count or the order. */
std::vector<Result> auditionAll (const std::vector<Item>& items, int threads, bool withMacros);

struct TypeSummary
{
    juce::String type;
    int count = 0;
    double medianLufs = 0, minLufs = 0, maxLufs = 0;
    double smallestDistance = 1e9;
    juce::String closestPair;
};

/** Fills in each result's nearest neighbour within its type and returns the per-type figures. */
std::vector<TypeSummary> summarise (std::vector<Result>& results);

/** Every broken limit, one line per preset and limit. */
juce::StringArray failures (const std::vector<Result>& results, const std::vector<TypeSummary>& summaries,
                            const Limits& limits, bool withMacros);
} // namespace vesk::audition
