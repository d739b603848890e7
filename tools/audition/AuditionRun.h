// Auditioning a set of presets: renders in parallel, then the checks every preset of a sound type must pass.
#pragma once

#include "presets/Catalog.h"
#include "presets/FactoryBank.h"
#include "tools/audition/Measures.h"
#include "tools/audition/Renderer.h"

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
    std::array<double, 4> macroMovement {}; // how far each macro at 1 moves the macro note from all macros at 0
    juce::String nearest;                   // the closest other preset of the same type
    double nearestDistance = 1e9;
};

/** Every preset of the main bank, then of the additions, with the sound type its catalogue record gives (a preset
    without one is heard as a lead). */
std::vector<Item> factoryItems (const ui::FactoryBank::Bank& main, const ui::FactoryBank::Bank& additions,
                                const ui::library::Catalog& catalog);

/** The limits a preset must keep. */
struct Limits
{
    double silentBelowLufs = -55.0;
    float peakCeiling = 1.0f;      // the master soft clip may round a peak off, but nothing reaches full scale
    double loudnessWindowDb = 5.0; // around the median of the preset's type
    // Moving a dark pad's low-pass a third of an octave measures 1.8 dB as a distance: two sounds of one type
    // differ by more than that. As a movement the same change measures 2.8 dB and a level change of 2 dB
    // measures 2 dB, twice what an ear just notices: every named macro moves its sound by more than that.
    double minDistanceDb = 2.0;      // between two presets of one type
    double minMacroMovementDb = 2.0; // each macro at 1 against all at 0
};

/** Renders every item (and, with `withMacros`, its macro note dry with all macros at 0 and with each at 1) on
    `threads` threads. Each render starts from a cleared instrument, so results depend neither on the thread count
    nor on the order. */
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
