// The genetic search of the sound matching, apart from rendering.
#include "anneal/GeneticSearch.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk::anneal
{
namespace
{
// The stream argument to hashSeed for the search's draws; changing it changes every search that a
// given seed reproduces.
constexpr std::uint64_t searchStream = 0xA22EA1;

// A starting sound: every gene is first set to everyGene, then each named gene is overwritten with
// its value.
struct HandSeed
{
    float everyGene;
    std::vector<std::pair<const char*, float>> genes;
};

// Built once on first use and shared; initialPopulation copies these into the first genomes in
// this order.
const std::vector<HandSeed>& handSeeds()
{
    static const std::vector<HandSeed> seeds {
        { 0.3f,
          { { "osc1Engine", 0.0f },
            { "osc1Level", 0.8f },
            { "flt1Cutoff", 0.9f },
            { "env1Attack", 0.35f },
            { "env1Sustain", 0.9f } } },
        { 0.25f,
          { { "flt1Cutoff", 0.45f },
            { "env1Attack", 0.0f },
            { "env1Decay", 0.3f },
            { "env1Sustain", 0.0f },
            { "env1Release", 0.25f } } },
        { 0.3f, { { "flt1Model", 1.0f }, { "env1Attack", 0.0f }, { "env1Decay", 0.4f }, { "env1Sustain", 0.0f } } },
    };
    return seeds;
}

// Three picks with replacement, so the same genome can be drawn more than once. On equal cost the
// earlier pick stays, which keeps the result fixed for a given seed.
int tournament (const std::vector<Genome>& population, SearchRandom& random)
{
    // The first pick wins unless a later one is strictly cheaper.
    auto winner = random.index();
    // Picks 1 and 2 challenge pick 0.
    for (int pick = 1; pick < 3; ++pick)
    {
        const auto challenger = random.index();
        if (population[(size_t) challenger].cost < population[(size_t) winner].cost)
            winner = challenger;
    }
    return winner;
}
} // namespace

SearchRandom::SearchRandom (std::uint64_t seed) noexcept
    : state (hashSeed (seed, searchStream, 0))
{
}

// SplitMix64 works on a copy of the state, and its advanced state is written back so that the next
// draw continues the sequence.
std::uint64_t SearchRandom::draw() noexcept
{
    SplitMix64 stream { state };
    const auto z = stream.next();
    state = stream.state;
    return z;
}

float SearchRandom::uniform() noexcept { return SplitMix64::toUniform (draw()); }
// Five bits give 0..31, which covers exactly populationSize = 32 members.
int SearchRandom::index() noexcept { return (int) (draw() & 31u); }
bool SearchRandom::bit() noexcept { return (draw() & 1u) != 0; }

float featureCost (const analysis::Features& target, const analysis::Features& candidate)
{
    if (! target.valid || ! candidate.valid)
        return unevaluatedCost;
    const auto squared = [&] (int i)
    {
        const auto delta = target.values[(size_t) i] - candidate.values[(size_t) i];
        return delta * delta;
    };
    // The bands share one weight among 48 so that the whole spectrum counts about as much as its centroid.
    float sum = 0.0f;
    // Each band weighs 1.4/48. If all 48 bands are off by d, they add 1.4·d², close to the
    // centroid's 1.2.
    for (int i = 0; i < analysis::segmentCount * analysis::bandCount; ++i)
        sum += 1.4f * squared (i) / 48.0f;
    sum += 1.2f * squared (analysis::centroid);
    sum += 0.5f * squared (analysis::flux);
    sum += 0.8f * squared (analysis::periodicity);
    sum += 1.0f * squared (analysis::attack);
    sum += 0.8f * squared (analysis::sustain);
    sum += 0.15f * squared (analysis::pitch);
    // Worked example: if only the centroid is off by 0.5, sum = 1.2·0.25 = 0.3, cost ≈ 0.548, and
    // matchForCost gives e^(−1.53) ≈ 0.22.
    const auto cost = std::sqrt (sum);
    return std::isfinite (cost) ? cost : unevaluatedCost;
}

// A cost of 0 would give 1, so the result is capped at 0.99.
float matchForCost (float cost) { return std::min (std::exp (-2.8f * cost), 0.99f); }

std::vector<Genome> initialPopulation (SearchRandom& random)
{
    const auto geneCount = geneIds().size();
    std::vector<Genome> population ((size_t) populationSize);
    // Every genome draws its genes before any seed is applied, so the hand seeds do not shift the
    // random sequence used later.
    for (auto& genome : population)
    {
        genome.genes.resize (geneCount);
        for (auto& gene : genome.genes)
            gene = random.uniform();
    }
    for (size_t s = 0; s < handSeeds().size(); ++s)
    {
        const auto& seed = handSeeds()[s];
        // Genomes 0..2 are overwritten.
        auto& genes = population[s].genes;
        std::fill (genes.begin(), genes.end(), seed.everyGene);
        for (const auto& [id, value] : seed.genes)
            genes[(size_t) geneIndex (id)] = value;
    }
    return population;
}

void sortByCost (std::vector<Genome>& population)
{
    // Stable, so equal costs keep their order and a repeated search sorts the same way.
    std::stable_sort (population.begin(), population.end(),
                      [] (const Genome& a, const Genome& b) { return a.cost < b.cost; });
}

Genome makeChild (const std::vector<Genome>& population, SearchRandom& random)
{
    const auto& a = population[(size_t) tournament (population, random)];
    const auto& b = population[(size_t) tournament (population, random)];
    Genome child;
    child.genes.resize (a.genes.size());
    for (size_t g = 0; g < child.genes.size(); ++g)
    {
        // Uniform crossover: one bit per gene picks parent a or parent b.
        auto gene = random.bit() ? a.genes[g] : b.genes[g];
        if (random.uniform() < mutationChance)
        {
            const auto direction = random.uniform();
            const auto size = random.uniform();
            // Worked example: with direction 0.75 and size 0.5, the step is 0.4·0.5·0.25 = 0.05.
            // Steps always lie within ±0.2, and the result is clamped to 0..1.
            gene = std::clamp (gene + mutationScale * size * (0.5f * (2.0f * direction - 1.0f)), 0.0f, 1.0f);
        }
        child.genes[g] = gene;
    }
    return child;
}

std::vector<Genome> nextGeneration (const std::vector<Genome>& sortedPopulation, SearchRandom& random)
{
    // Elites keep their costs, so evaluation can start at eliteCount. The input must be sorted.
    std::vector<Genome> next (sortedPopulation.begin(), sortedPopulation.begin() + eliteCount);
    next.reserve ((size_t) populationSize);
    while ((int) next.size() < populationSize)
        next.push_back (makeChild (sortedPopulation, random));
    return next;
}

std::optional<std::vector<Genome>> runSearch (std::uint64_t seed, const Evaluate& evaluate,
                                              const std::function<void (int)>& afterGeneration)
{
    SearchRandom random (seed);
    auto population = initialPopulation (random);
    // The first evaluation costs all 32 genomes; each later one costs only the 28 children.
    if (! evaluate (population, 0))
        return std::nullopt;
    for (int generation = 0; generation < generationCount; ++generation)
    {
        sortByCost (population);
        population = nextGeneration (population, random);
        if (! evaluate (population, eliteCount))
            return std::nullopt;
        if (afterGeneration)
            afterGeneration (generation + 1);
    }
    // Returned unsorted: the last children were evaluated but never sorted.
    return population;
}
} // namespace vesk::anneal
