// The genetic search of the sound matching, apart from rendering: random draws, population, selection,
// crossover, mutation and the cost and match of a candidate's features.
#pragma once

#include "anneal/Features.h"
#include "anneal/Genome.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vesk::anneal
{
inline constexpr int populationSize = 32;
inline constexpr int eliteCount = 4; // the cheapest genomes carried into the next generation unchanged
inline constexpr int generationCount = 40;
inline constexpr float mutationChance = 0.15f;
inline constexpr float mutationScale = 0.4f; // a mutation moves a gene by less than half of this either way
inline constexpr int totalRenders = populationSize + generationCount * (populationSize - eliteCount); // 1,152
inline constexpr int publishedCount = 4;

/** The search's random draws: SplitMix64 started at hashSeed (seed, 0xA22EA1, 0). The same seed always gives the
    same draws, so a search whose renders repeat repeats itself exactly. */
class SearchRandom
{
public:
    explicit SearchRandom (std::uint64_t seed) noexcept;

    std::uint64_t draw() noexcept;
    float uniform() noexcept; // the top 24 bits of a draw, in [0, 1)
    int index() noexcept;     // a draw's low 5 bits: a member of the population
    bool bit() noexcept;      // a draw's lowest bit

private:
    std::uint64_t state;
};

/** The distance between the target's features and a candidate's: a weighted root mean square that gives the 48
    band levels together about as much weight as the centroid, and the envelope more than the pitch. 1e9 when
    either is invalid or the sum is not a number. */
float featureCost (const analysis::Features& target, const analysis::Features& candidate);

/** The match shown for a cost: e^(-2.8 × cost), at most 0.99 (a perfect copy is not claimed). */
float matchForCost (float cost);

/** 32 genomes of uniform draws, the first three then replaced by hand-made starting sounds (a sustained
    wavetable pad, a plucked decay and a ladder-filtered pluck); their draws stay consumed. */
std::vector<Genome> initialPopulation (SearchRandom& random);

/** Sorts by ascending cost. Genomes of equal cost keep their order. */
void sortByCost (std::vector<Genome>& population);

/** One child of a sorted population: two tournaments of three, a uniform crossover and mutation. */
Genome makeChild (const std::vector<Genome>& population, SearchRandom& random);

/** The next population from a sorted one: copies of the elites with their costs, then children to fill it. */
std::vector<Genome> nextGeneration (const std::vector<Genome>& sortedPopulation, SearchRandom& random);

/** Sets the costs of population[from...] in order; false when the search must stop. */
using Evaluate = std::function<bool (std::vector<Genome>& population, int from)>;

/** The whole search: the initial population evaluated, then 40 generations, each evaluating its children and
    then calling `afterGeneration` with the number of generations done. The final population, unsorted, or
    nothing when an evaluation asked to stop. */
std::optional<std::vector<Genome>> runSearch (std::uint64_t seed, const Evaluate& evaluate,
                                              const std::function<void (int)>& afterGeneration);
} // namespace vesk::anneal
