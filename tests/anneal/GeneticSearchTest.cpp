// The genetic search without rendering: its draws against a stream written out here from the formulas, the
// population it starts from, selection, crossover and mutation, the cost and match formulas, elitism, progress,
// stopping and reproducibility (with a cost function standing in for the renders).
#include "anneal/GeneticSearch.h"
#include "sources/SeedHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace
{
using namespace vesk::anneal;
using vesk::analysis::Features;

// The search stream, written out byte by byte: FNV-1a 64 over the seed's 8 bytes (lowest first), then the bytes
// A1 2E A2 and thirteen zero bytes; each draw one SplitMix64 step.
struct CheckStream
{
    explicit CheckStream (std::uint64_t seed)
    {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 8; ++i)
            bytes.push_back ((std::uint8_t) (seed >> (8 * i)));
        for (std::uint8_t b : { std::uint8_t { 0xA1 }, std::uint8_t { 0x2E }, std::uint8_t { 0xA2 } })
            bytes.push_back (b);
        bytes.resize (24, 0);
        state = 0xCBF29CE484222325ull;
        for (auto b : bytes)
            state = (state ^ b) * 0x100000001B3ull;
    }

    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        auto z = (state ^ (state >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uniform() { return (float) (next() >> 40) / 16777216.0f; }

    std::uint64_t state;
};

// Each SearchRandom call is expected to consume exactly one step of the stream. Cycling through
// the four kinds of call checks each kind at many stream positions. index keeps the low 5 bits, 0
// .. 31, and bit keeps the lowest bit.
TEST (GeneticSearch, DrawsFollowTheSeedHashAndSplitMix)
{
    for (std::uint64_t seed : { 0ull, 1ull, 20260811ull, 0xFFFFFFFFFFFFFFFFull })
    {
        SCOPED_TRACE (seed);
        CheckStream check (seed);
        SearchRandom random (seed);
        for (int i = 0; i < 200; ++i)
        {
            const auto z = check.next();
            switch (i % 4)
            {
            case 0:
                ASSERT_EQ (random.draw(), z) << i;
                break;
            case 1:
                ASSERT_EQ (random.uniform(), (float) (z >> 40) / 16777216.0f) << i;
                break;
            case 2:
                ASSERT_EQ (random.index(), (int) (z & 31)) << i;
                break;
            default:
                ASSERT_EQ (random.bit(), (z & 1) == 1) << i;
                break;
            }
        }
    }
    // The seed's hash: a known FNV-1a value, so a change of byte order would show.
    EXPECT_EQ (CheckStream (0).state, vesk::hashSeed (0, 0xA22EA1, 0));
    // The top 24 bits at most give 16777215 / 16777216, which a float holds exactly, so uniform
    // never reaches 1.
    EXPECT_LT (SearchRandom (3).uniform(), 1.0f);
}

// Each genome consumes 33 uniform draws in population order, including the three hand-seeded ones.
// Their draws are still taken from the check stream, but only genomes 3 and up are compared with
// them. Every genome starts at cost 1e9, the value used for an unevaluated or failed genome.
TEST (GeneticSearch, InitialPopulationIsDrawnInOrderThenHandSeeded)
{
    const std::uint64_t seed = 20260811;
    CheckStream check (seed);
    SearchRandom random (seed);
    const auto population = initialPopulation (random);
    ASSERT_EQ (population.size(), 32u);
    for (size_t g = 0; g < population.size(); ++g)
    {
        ASSERT_EQ (population[g].genes.size(), 33u);
        EXPECT_EQ (population[g].cost, 1.0e9f);
        for (size_t i = 0; i < 33; ++i)
        {
            const auto drawn = check.uniform();
            if (g >= 3)
            {
                ASSERT_EQ (population[g].genes[i], drawn) << g << " " << i;
            }
        }
    }
    // The draws of the first three are used up: the generator continues after all 32 × 33.
    EXPECT_EQ (random.draw(), check.next());

    // Checks a hand-seeded genome: every gene holds one base value except the named ones, looked
    // up by their position in geneIds.
    const auto expectSeed = [&] (size_t g, float everyGene, std::map<juce::String, float> special)
    {
        for (size_t i = 0; i < 33; ++i)
        {
            const auto& id = geneIds()[i];
            const auto expected = special.count (id) > 0 ? special[id] : everyGene;
            EXPECT_EQ (population[g].genes[i], expected) << g << " " << id;
        }
    };
    expectSeed (0, 0.3f,
                { { "osc1Engine", 0.0f },
                  { "osc1Level", 0.8f },
                  { "flt1Cutoff", 0.9f },
                  { "env1Attack", 0.35f },
                  { "env1Sustain", 0.9f } });
    expectSeed (1, 0.25f,
                { { "flt1Cutoff", 0.45f },
                  { "env1Attack", 0.0f },
                  { "env1Decay", 0.3f },
                  { "env1Sustain", 0.0f },
                  { "env1Release", 0.25f } });
    expectSeed (2, 0.3f,
                { { "flt1Model", 1.0f }, { "env1Attack", 0.0f }, { "env1Decay", 0.4f }, { "env1Sustain", 0.0f } });
}

// A population with costs that tie in places, as real searches have at 1e9.
std::vector<Genome> mixedPopulation (std::uint64_t seed)
{
    // Every fifth genome (0, 5, 10, …) gets 1e9, and the rest get ((i × 7) mod 11) / 10, so costs
    // tie. For example, i = 1 and i = 12 both give 0.7, since 84 mod 11 = 7.
    SearchRandom random (seed);
    auto population = initialPopulation (random);
    for (size_t i = 0; i < population.size(); ++i)
        population[i].cost = i % 5 == 0 ? 1.0e9f : (float) ((i * 7) % 11) / 10.0f;
    return population;
}

// The check stream and the SearchRandom share a seed, so makeChild must draw in exactly this
// order: three indices per parent, then for each gene one crossover bit and one mutation chance,
// plus two more uniforms only when that gene mutates.
TEST (GeneticSearch, ChildrenFollowTournamentCrossoverAndMutation)
{
    for (std::uint64_t seed : { 1ull, 20260811ull, 99ull })
    {
        SCOPED_TRACE (seed);
        const auto population = mixedPopulation (seed);
        CheckStream check (seed ^ 0x5555);
        SearchRandom random (seed ^ 0x5555);
        int mutations = 0;
        for (int child = 0; child < 200; ++child)
        {
            // Written out from the description: three picks each, the first kept unless a later one is strictly
            // cheaper than the one kept so far.
            const auto pick = [&]
            {
                const int first = (int) (check.next() & 31), second = (int) (check.next() & 31),
                          third = (int) (check.next() & 31);
                int kept = first;
                // Strict < keeps the earlier pick on a tie, so among three genomes at 1e9 the
                // first one picked wins.
                if (population[(size_t) second].cost < population[(size_t) kept].cost)
                    kept = second;
                if (population[(size_t) third].cost < population[(size_t) kept].cost)
                    kept = third;
                return kept;
            };
            const auto a = pick();
            const auto b = pick();
            std::vector<float> expected (33);
            for (size_t g = 0; g < 33; ++g)
            {
                expected[g] =
                    (check.next() & 1) == 1 ? population[(size_t) a].genes[g] : population[(size_t) b].genes[g];
                // This draw is the mutation chance. u3 and u4 are drawn only when it falls below
                // 0.15, which shifts every later draw.
                if (check.uniform() < 0.15f)
                {
                    const auto u3 = check.uniform();
                    const auto u4 = check.uniform();
                    // u3 sets the direction in [-0.5, 0.5) and u4 scales it by 0.4, so a step
                    // stays under 0.2. For example, u3 = 0.75 and u4 = 0.5 give 0.4 × 0.5 × 0.25 =
                    // +0.05 before clamping.
                    expected[g] = std::clamp (expected[g] + 0.4f * u4 * (0.5f * (2.0f * u3 - 1.0f)), 0.0f, 1.0f);
                    ++mutations;
                }
            }
            const auto made = makeChild (population, random);
            ASSERT_EQ (made.genes, expected) << child;
            EXPECT_EQ (made.cost, 1.0e9f);
        }
        // About 15 % of 6,600 genes mutate.
        EXPECT_NEAR (mutations, 990, 150);
    }
}

// Parents alternate all-0 and all-1 genes, so crossover alone yields only 0 or 1. A mutated gene
// moves by less than 0.2 and is clamped, so any other value must lie in (0, 0.2) or (0.8, 1).
TEST (GeneticSearch, MutationStepsStayWithinAFifthAndTheRange)
{
    SearchRandom random (4);
    std::vector<Genome> population (32);
    for (size_t i = 0; i < population.size(); ++i)
        population[i].genes.assign (33, i % 2 == 0 ? 0.0f : 1.0f);
    // Every child gene starts at 0 or 1, so a mutated one shows its step (clamped into the range).
    for (int child = 0; child < 500; ++child)
        for (auto gene : makeChild (population, random).genes)
            EXPECT_TRUE (gene == 0.0f || gene == 1.0f || (gene > 0.0f && gene < 0.2f) || (gene > 0.8f && gene < 1.0f))
                << gene;
}

TEST (GeneticSearch, CostIsASymmetricWeightedDistanceOfTheFeatures)
{
    const auto features = [] (std::initializer_list<std::pair<int, float>> values)
    {
        Features f;
        f.valid = true;
        for (auto [i, v] : values)
            f.values[(size_t) i] = v;
        return f;
    };
    Features allBands;
    allBands.valid = true;
    std::fill (allBands.values.begin(), allBands.values.begin() + 48, 0.5f);
    const Features zero = features ({});

    struct Case
    {
        const char* name;
        Features target;
        float expected;
    } cases[] = {
        { "same", zero, 0.0f },
        { "every band 0.5 apart", allBands, std::sqrt (1.4f * 0.25f) },
        { "one band 1 apart", features ({ { 17, 1.0f } }), std::sqrt (1.4f / 48.0f) },
        { "centroid", features ({ { 48, 1.0f } }), std::sqrt (1.2f) },
        { "flux", features ({ { 49, 1.0f } }), std::sqrt (0.5f) },
        { "periodicity", features ({ { 50, 1.0f } }), std::sqrt (0.8f) },
        { "attack", features ({ { 51, 1.0f } }), 1.0f },
        { "sustain", features ({ { 52, 0.5f } }), std::sqrt (0.8f * 0.25f) },
        { "pitch", features ({ { 53, 1.0f } }), std::sqrt (0.15f) },
        { "everything",
          features ({ { 48, 1.0f }, { 49, 1.0f }, { 50, 1.0f }, { 51, 1.0f }, { 52, 1.0f }, { 53, 1.0f } }),
          std::sqrt (1.2f + 0.5f + 0.8f + 1.0f + 0.8f + 0.15f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (featureCost (c.target, zero), c.expected, 1.0e-6f);
        // Swapping target and candidate must give the same cost, bit for bit.
        EXPECT_EQ (featureCost (c.target, zero), featureCost (zero, c.target));
    }

    Features invalid;
    // An invalid side or a NaN value gives 1e9, the same cost as an unevaluated genome, so such
    // renders lose every tournament against real costs.
    EXPECT_EQ (featureCost (invalid, zero), 1.0e9f);
    EXPECT_EQ (featureCost (zero, invalid), 1.0e9f);
    auto broken = zero;
    broken.values[3] = std::nanf ("");
    EXPECT_EQ (featureCost (broken, zero), 1.0e9f);
}

// The match is exp(−2.8 × cost), capped at 0.99. For example, cost 0.25 gives exp(−0.7) ≈ 0.497,
// which shows as 49 %. Cost 0 would give 1, but the cap makes it 0.99, and 1e9 decays to 0.
TEST (GeneticSearch, MatchIsTheDecayedCostCappedBelowOne)
{
    struct Case
    {
        float cost, match;
        int percent;
    } cases[] = { { 0.0f, 0.99f, 99 },
                  { 0.25f, std::exp (-0.7f), 49 },
                  { 0.1f, std::exp (-0.28f), 75 },
                  { 1.0f, std::exp (-2.8f), 6 },
                  { 1.0e9f, 0.0f, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cost);
        EXPECT_FLOAT_EQ (matchForCost (c.cost), c.match);
        EXPECT_EQ ((int) std::floor (matchForCost (c.cost) * 100.0f), c.percent);
    }
}

// Stands in for the renders: the cost is the distance of the genes to a hidden sound; every evaluation is logged.
struct StandIn
{
    std::vector<float> hidden = std::vector<float> (33, 0.62f);
    // Holds a copy of the whole population after each completed call, so a later call can be
    // compared with the one before.
    std::vector<std::vector<Genome>> evaluations; // the population as each call saw it, with costs set
    // The start index passed to each completed call.
    std::vector<int> froms;
    // The call index at which evaluation reports a stop; -1 never stops.
    int stopAtCall = -1;

    Evaluate evaluate()
    {
        return [this] (std::vector<Genome>& population, int from)
        {
            // Returns before logging, so froms counts only the calls that completed.
            if ((int) froms.size() == stopAtCall)
                return false;
            froms.push_back (from);
            // Genomes before from keep the cost they already had; only the rest are costed.
            for (size_t i = (size_t) from; i < population.size(); ++i)
            {
                float sum = 0.0f;
                for (size_t g = 0; g < hidden.size(); ++g)
                    sum += (population[i].genes[g] - hidden[g]) * (population[i].genes[g] - hidden[g]);
                population[i].cost = std::sqrt (sum);
            }
            evaluations.push_back (population);
            return true;
        };
    }
};

TEST (GeneticSearch, ElitesCarryOverWithoutBeingEvaluatedAgain)
{
    StandIn standIn;
    std::vector<int> progress;
    const auto result = runSearch (20260811, standIn.evaluate(), [&] (int done) { progress.push_back (done); });
    ASSERT_TRUE (result.has_value());

    // 41 calls: one for the initial 32 genomes, then one per generation for 40 generations.
    ASSERT_EQ (standIn.froms.size(), 41u);
    EXPECT_EQ (standIn.froms.front(), 0);
    int evaluated = 0;
    for (auto from : standIn.froms)
        evaluated += 32 - from;
    // The first call evaluates 32 genomes and each of the 40 later calls evaluates 28 (32 − 4
    // elites): 32 + 40 × 28 = 1,152.
    EXPECT_EQ (evaluated, 1152);

    for (size_t call = 1; call < standIn.evaluations.size(); ++call)
    {
        SCOPED_TRACE (call);
        auto previous = standIn.evaluations[call - 1];
        // stable_sort orders equal costs as a stable sort by cost does, so the four cheapest of
        // the previous call can be compared slot by slot with the first four of the next.
        std::stable_sort (previous.begin(), previous.end(), [] (auto& a, auto& b) { return a.cost < b.cost; });
        const auto& next = standIn.evaluations[call];
        ASSERT_EQ (standIn.froms[call], 4);
        for (size_t e = 0; e < 4; ++e)
        {
            EXPECT_EQ (next[e].genes, previous[e].genes);
            EXPECT_EQ (next[e].cost, previous[e].cost);
        }
        // The best cost never gets worse.
        EXPECT_LE (std::min_element (next.begin(), next.end(), [] (auto& a, auto& b) { return a.cost < b.cost; })->cost,
                   previous.front().cost);
    }

    // Progress reports 1 .. 40, once per generation; the initial evaluation reports nothing.
    std::vector<int> expectedProgress (40);
    for (int g = 0; g < 40; ++g)
        expectedProgress[(size_t) g] = g + 1;
    EXPECT_EQ (progress, expectedProgress);

    // The search gets near the hidden sound (a random guess lies about 1.9 away).
    const auto best =
        std::min_element (result->begin(), result->end(), [] (auto& a, auto& b) { return a.cost < b.cost; });
    EXPECT_LT (best->cost, 0.6f);
}

// All genomes are alike, so every child copies an elite's genes. The check that each genome from
// `from` on arrives at cost 1e9 shows that children are reset rather than inheriting the elite's
// cost.
TEST (GeneticSearch, ChildEqualToAnEliteIsEvaluatedAnew)
{
    // With every genome alike, children equal the elites, and each is evaluated again all the same.
    StandIn standIn;
    int calls = 0;
    const Evaluate sameEverywhere = [&] (std::vector<Genome>& population, int from)
    {
        ++calls;
        for (size_t i = (size_t) from; i < population.size(); ++i)
        {
            EXPECT_EQ (population[i].cost, 1.0e9f);
            population[i].cost = 0.5f;
        }
        return true;
    };
    EXPECT_TRUE (runSearch (1, sameEverywhere, {}).has_value());
    EXPECT_EQ (calls, 41);
}

// With stopAt k, exactly k calls complete and progress fires k − 1 times, because the first call
// scores the initial population. std::max covers k = 0, where no call completes.
TEST (GeneticSearch, StopsAtAnyEvaluation)
{
    for (int stopAt : { 0, 1, 20, 40 })
    {
        SCOPED_TRACE (stopAt);
        StandIn standIn;
        standIn.stopAtCall = stopAt;
        int generations = 0;
        EXPECT_FALSE (runSearch (5, standIn.evaluate(), [&] (int) { ++generations; }).has_value());
        EXPECT_EQ ((int) standIn.froms.size(), stopAt);
        EXPECT_EQ (generations, std::max (0, stopAt - 1));
    }
}

// The whole run depends only on the seed: equal seeds give identical genes and costs, and a seed
// one apart already changes genome 10.
TEST (GeneticSearch, SameSeedRepeatsOtherSeedsDiffer)
{
    StandIn first, second, other;
    const auto a = runSearch (20260811, first.evaluate(), {});
    const auto b = runSearch (20260811, second.evaluate(), {});
    const auto c = runSearch (20260812, other.evaluate(), {});
    ASSERT_TRUE (a && b && c);
    for (size_t i = 0; i < a->size(); ++i)
    {
        EXPECT_EQ ((*a)[i].genes, (*b)[i].genes);
        EXPECT_EQ ((*a)[i].cost, (*b)[i].cost);
    }
    EXPECT_NE ((*a)[10].genes, (*c)[10].genes);
}

// sortByCost must be stable: the genomes at 1e9 keep their relative order after sorting.
TEST (GeneticSearch, SortKeepsTheOrderOfEqualCosts)
{
    auto population = mixedPopulation (8);
    std::vector<std::vector<float>> invalidInOrder;
    for (const auto& genome : population)
        if (genome.cost == 1.0e9f)
            invalidInOrder.push_back (genome.genes);
    sortByCost (population);
    EXPECT_TRUE (
        std::is_sorted (population.begin(), population.end(), [] (auto& a, auto& b) { return a.cost < b.cost; }));
    std::vector<std::vector<float>> invalidAfter;
    for (const auto& genome : population)
        if (genome.cost == 1.0e9f)
            invalidAfter.push_back (genome.genes);
    EXPECT_EQ (invalidAfter, invalidInOrder);
}
} // namespace
