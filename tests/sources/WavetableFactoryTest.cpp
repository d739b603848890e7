// The wavetable catalogue: names, frame counts, DC removal, fallback, and every renderer against its formula.
//
// The fingerprint table below pins every recipe's table. After a deliberate change to a recipe (which
// changes stored sounds), regenerate it with
//   vesk_tests_sources --gtest_also_run_disabled_tests --gtest_filter=WavetableFactory.DISABLED_PrintFingerprints
// and paste the printed rows over the table.
#include "sources/WavetableFactory.h"
#include "sources/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>
#include <thread>

namespace
{
using vesk::Wavetable;
using vesk::WavetableFactory;
using vesk::test::frameSize;
using vesk::test::pi;

// The 36 hand-made recipes in catalogue order; the generated recipes follow them from index 36.
const char* const handMadeNames[] = {
    "Init Saw",   "Warm Saw",   "Bright Saw", "Square Law", "Hollow",   "Even Keel", "Fifth Stack", "Organ Flue",
    "Comb Teeth", "Tine",       "Bend Low",   "Bend High",  "S-Fold",   "Knee",      "FM Glass",    "FM Bell",
    "FM Reed",    "FM Growl",   "FM Chime",   "FM Wire",    "Vowel Ah", "Vowel Oh",  "Vowel Eh",    "Vowel Ee",
    "Shard 1",    "Shard 2",    "Shard 3",    "Shard 4",    "Grit 1",   "Grit 2",    "Grit 3",      "Grit 4",
    "PWM Sweep",  "Sync Sweep", "Saw Stack",  "Octave Pump"
};

// The six tables for which a request for DC removal is honoured.
const char* const dcListed[] = { "PWM Sweep", "Sync Sweep", "Bend Low", "Bend High", "S-Fold", "Knee" };

bool isDcListed (const juce::String& name)
{
    // Exact comparison, so case and spacing must match.
    return std::find (std::begin (dcListed), std::end (dcListed), name) != std::end (dcListed);
}

// Finds a recipe by exact name. An unknown name records a test failure and returns the first
// recipe, so the caller can still run.
const WavetableFactory::Recipe& recipeNamed (const juce::String& name)
{
    for (const auto& recipe : WavetableFactory::recipes())
        if (name == recipe.name)
            return recipe;
    ADD_FAILURE() << "no recipe " << name;
    return WavetableFactory::recipes().front();
}

// Renders every frame into one buffer, frame f at offset f·frameSize. Each call is given the frame
// count, from which position t = f/(F - 1) follows.
std::vector<float> renderAll (const WavetableFactory::Recipe& recipe)
{
    std::vector<float> samples ((size_t) recipe.frames * frameSize, 0.0f);
    for (int frame = 0; frame < recipe.frames; ++frame)
        recipe.render (samples.data() + (size_t) frame * frameSize, frame, recipe.frames);
    return samples;
}

bool sameLevels (const Wavetable& a, const Wavetable& b)
{
    // Exact comparison of frame count, DC flag and every level's samples with no tolerance; the
    // names are not compared.
    return a.frameCount == b.frameCount && a.dcRemoved == b.dcRemoved && a.levels == b.levels;
}

//======================================================================================================
// The formulas, written out plainly: phase θ = 2π i / 2048, x = i / 2048, position t = f / (F - 1).

double theta (int i) { return 2.0 * pi * i / frameSize; }
double cycles (int i) { return (double) i / frameSize; }
// 0 at the first frame and 1 at the last, for example frame 3 of 8 gives 3/7.
double position (int frame, int frameCount) { return (double) frame / (frameCount - 1); }

using Reference = std::function<std::vector<double> (int frame, int frameCount)>;

// Turns a per-sample formula into a Reference that fills one frame of frameSize samples.
Reference perSample (std::function<double (int frame, int frameCount, int i)> formula)
{
    return [formula] (int frame, int frameCount)
    {
        std::vector<double> samples (frameSize);
        for (int i = 0; i < frameSize; ++i)
            samples[(size_t) i] = formula (frame, frameCount, i);
        return samples;
    };
}

// Sums sine harmonics 1 to 96, each weighted by law(n)·tilt^(0.12(n - 1)). Tilt falls from 1 at
// the first frame to 0.25 at the last, so upper harmonics fade across the table: at the last
// frame, harmonic 11 keeps 0.25^1.2 ≈ 0.189 of its law.
Reference additive (std::function<double (int)> law)
{
    return [law] (int frame, int frameCount)
    {
        const double tilt = 1.0 - 0.75 * position (frame, frameCount);
        std::vector<double> samples (frameSize);
        for (int n = 1; n <= 96; ++n)
        {
            const double gain = law (n) * std::pow (tilt, 0.12 * (n - 1));
            // A harmonic whose gain is zero is skipped entirely.
            for (int i = 0; i < frameSize && gain != 0.0; ++i)
                samples[(size_t) i] += std::sin (n * theta (i)) * gain;
        }
        return samples;
    };
}

// A sine of the warped phase x^e, where the exponent moves linearly from 1 (a plain sine) at the
// first frame to lastExponent at the last. With 2.4 over 8 frames, frame 1 gets 1.2 and frame 7
// gets 2.4.
Reference bend (double lastExponent)
{
    return perSample (
        [lastExponent] (int frame, int frameCount, int i)
        {
            const double exponent = 1.0 + frame * (lastExponent - 1.0) / (frameCount - 1);
            return std::sin (2.0 * pi * std::pow (cycles (i), exponent));
        });
}

// A carrier sine whose phase is moved by a modulator at ratio·θ. The index grows as (frame +
// 1)·index/F, so with FM Glass over 8 frames it runs from 2.2/8 = 0.275 up to the full 2.2.
Reference phaseModulation (double ratio, double index)
{
    return perSample (
        [ratio, index] (int frame, int frameCount, int i)
        { return std::sin (theta (i) + (frame + 1) * index / frameCount * std::sin (ratio * theta (i))); });
}

// 48 harmonics with 1/h rolloff, each weighted by two Gaussian bumps centred on h1·shift and
// h2·shift, plus a floor of 0.03. The shift divides by F, not F - 1, so over 8 frames it rises
// from 1 to 1 + 0.6·7/8 = 1.525.
Reference vowel (double h1, double h2)
{
    return [h1, h2] (int frame, int frameCount)
    {
        const double shift = 1.0 + 0.6 * frame / frameCount;
        std::vector<double> samples (frameSize);
        for (int h = 1; h <= 48; ++h)
        {
            const double d1 = h - h1 * shift, d2 = h - h2 * shift;
            const double gain = std::exp (-0.18 * d1 * d1) + 0.7 * std::exp (-0.1 * d2 * d2) + 0.03;
            for (int i = 0; i < frameSize; ++i)
                samples[(size_t) i] += std::sin (theta (i) * h) * gain / h;
        }
        return samples;
    };
}

// The seeds continue FNV-1a from the two fixed states the generators start from.
Reference randomPartials (int k)
{
    return [k] (int frame, int)
    {
        // The stream is seeded from the recipe number k and the frame, so each frame's draws do
        // not depend on the frames rendered before it.
        vesk::test::ReferenceStream stream{ vesk::test::fnvContinue (0xFF894C79CEC4A027ull,
                                                                     { (std::uint64_t) k, (std::uint64_t) frame }) };
        // The first four recipes (the Shards) keep about 35% of harmonics, and the later ones
        // about 60%.
        const float density = k < 4 ? 0.35f : 0.6f;
        std::array<double, 65> amplitude{}, phase{};
        for (int n = 1; n <= 64; ++n)
        {
            // Each harmonic always draws a keep test, then an amplitude only if kept, then a
            // phase. Which number lands where depends on this order, so it must follow the
            // renderer's.
            if (stream.uniform() < density)
                amplitude[(size_t) n] = std::pow ((double) stream.uniform(), 1.5) / n;
            phase[(size_t) n] = stream.uniform() * 2.0 * pi;
        }
        std::vector<double> samples (frameSize);
        for (int i = 0; i < frameSize; ++i)
            for (int n = 1; n <= 64; ++n)
                samples[(size_t) i] += std::sin (n * theta (i) + phase[(size_t) n]) * amplitude[(size_t) n];
        return samples;
    };
}

Reference generated (int j)
{
    return [j] (int frame, int frameCount)
    {
        const int family = j % 4;
        // The family cycles with j, and the harmonic count is (7j) % 52 + 12. For example j = 15
        // (Tolmar 4) gives 105 % 52 + 12 = 13, and j = 37 (Anneal 10) gives 51 + 12 = 63.
        const int harmonics = (7 * j) % 52 + 12;
        const double t = position (frame, frameCount);
        vesk::test::ReferenceStream stream{ vesk::test::fnvContinue (0x252FA0C9DC509294ull,
                                                                     { (std::uint64_t) j, (std::uint64_t) frame }) };
        std::vector<double> samples (frameSize);
        for (int i = 0; i < frameSize; ++i)
            for (int n = 1; n <= harmonics; ++n)
            {
                // The family steepens the rolloff: exponents 0.8, 0.925, 1.05 and 1.175 for
                // families 0 to 3.
                double a = 1.0 / std::pow (n, 0.8 + 0.125 * family);
                if (family == 1 && n % 3 == 0)
                    a *= 0.2;
                if (family == 2 && n % 2 == 0)
                    a *= 0.5 * t + 0.35;
                if (family == 3)
                    a *= 0.5 * std::sin ((0.4 + t) * n) + 0.5;
                // A phase is drawn for every sample and harmonic outside family 0, scaled by
                // 0.4·t. At the first frame t is 0 and every phase is 0, which the harmonic-count
                // test relies on; the draws still advance the stream there.
                const double phase = family == 0 ? 0.0 : stream.uniform() * 0.4 * t;
                samples[(size_t) i] += std::sin (theta (i) * n + phase) * a;
            }
        return samples;
    };
}

// A ramp from -1 to 1 over each unit of y; y is never negative here, so y - trunc(y) is its
// fractional part. For example saw(0.25) = -0.5.
double saw (double y) { return 2.0 * (y - std::trunc (y)) - 1.0; }

int generatedIndex (const char* name)
{
    // The name's catalogue index minus 36, so Ember 1 gives 0 and Tolmar 11 gives 43.
    return (int) (std::find (WavetableFactory::names().begin(), WavetableFactory::names().end(), juce::String (name)) -
                  WavetableFactory::names().begin()) -
           36;
}

//======================================================================================================
// A fingerprint of a table that any real change moves and float rounding does not: the mean square of
// level 0, and projections of levels 0 and 6 onto fixed random signs.
struct Fingerprint
{
    const char* name;
    int frameCount;
    // Level 0's mean square, and the signed sums of levels 0 and 6 against one fixed sign
    // sequence.
    double meanSquare, projection0, projection6;
};

Fingerprint fingerprintOf (const char* name, const Wavetable& table)
{
    Fingerprint print{ name, table.frameCount, 0.0, 0.0, 0.0 };
    // A fixed seed restarted for each table, so every table is projected on the same signs and the
    // pinned values stay comparable.
    vesk::test::ReferenceStream signs{ 2024 };
    const auto& zero = table.levels[0];
    const auto& six = table.levels[6];
    for (size_t j = 0; j < zero.size(); ++j)
    {
        // The lowest bit of each draw picks +1 or -1.
        const double sign = (signs.next() & 1) != 0 ? 1.0 : -1.0;
        // The mean runs over every sample of level 0, all frames together.
        print.meanSquare += (double) zero[j] * zero[j] / (double) zero.size();
        print.projection0 += sign * zero[j];
        print.projection6 += sign * six[j];
    }
    return print;
}

// Made with DC removal asked for, as the engine does: the six listed tables are pinned without their offset.
// Hollow, Knee, Grit 3 and Tolmar 4 were recomputed from the formulas outside this code base and agree.
const Fingerprint pinnedFingerprints[] = {
    { "Init Saw", 8, 0.214950019, 49.87258051, 45.32573038 },
    { "Warm Saw", 8, 0.3904499861, 49.82754141, 47.37959582 },
    { "Bright Saw", 8, 0.09665485269, 39.40400946, 34.61278997 },
    { "Square Law", 8, 0.666808097, 29.84177854, 18.5188089 },
    { "Hollow", 8, 0.5774926914, -19.18602921, -19.54173124 },
    { "Even Keel", 8, 0.5066979254, 16.32471078, 17.90361387 },
    { "Fifth Stack", 8, 0.2522169036, 33.54301809, 33.54302328 },
    { "Organ Flue", 8, 0.2470904049, 58.49609067, 58.49610001 },
    { "Comb Teeth", 8, 0.03659439027, -2.003723944, -7.427462895 },
    { "Tine", 8, 0.2252134682, 1.869233932, 1.869232601 },
    { "Bend Low", 8, 0.4203825363, -111.0616008, -110.5853587 },
    { "Bend High", 8, 0.4572537418, -57.33540554, -60.18248617 },
    { "S-Fold", 8, 0.374592237, -104.3174478, -103.6683458 },
    { "Knee", 8, 0.4614122497, -85.1175208, -84.78278556 },
    { "FM Glass", 8, 0.4978318026, -144.1265975, -147.3048129 },
    { "FM Bell", 8, 0.5490621916, -96.63218266, -96.62414311 },
    { "FM Reed", 8, 0.3484361484, -61.95230136, -61.95230194 },
    { "FM Growl", 8, 0.4505388119, -49.56036436, -50.29364122 },
    { "FM Chime", 8, 0.5025611448, -62.98926334, -62.04667906 },
    { "FM Wire", 8, 0.5000008955, -21.87403051, -12.6403848 },
    { "Vowel Ah", 8, 0.04722710487, 43.11113681, 42.19309534 },
    { "Vowel Oh", 8, 0.06652787644, 54.84815534, 54.32423225 },
    { "Vowel Eh", 8, 0.06719920239, 72.07961454, 62.83419323 },
    { "Vowel Ee", 8, 0.1087957361, 40.86777577, 38.16872386 },
    { "Shard 1", 4, 0.112535377, 20.85088245, 14.78507795 },
    { "Shard 2", 4, 0.1212117558, 19.95729934, 18.28358412 },
    { "Shard 3", 4, 0.1303599231, 32.8671221, 33.19076781 },
    { "Shard 4", 4, 0.1166213851, 21.84498334, 19.2964254 },
    { "Grit 1", 4, 0.101454609, 13.61412361, 13.28372369 },
    { "Grit 2", 4, 0.199366754, -9.788051416, -10.46283833 },
    { "Grit 3", 4, 0.1252596059, 6.061659148, 1.261551732 },
    { "Grit 4", 4, 0.1286376477, -6.438799302, -1.428181532 },
    { "PWM Sweep", 8, 0.7112789154, -5.09375, -52.74260684 },
    { "Sync Sweep", 8, 0.1734589616, 1.382459414, 0.2958058156 },
    { "Saw Stack", 8, 0.3228533687, -68.52504454, -66.52380967 },
    { "Octave Pump", 8, 0.2857146604, -53.85993562, -40.09597037 },
    { "Ember 1", 4, 0.1821616871, -0.9984986638, -0.9984887019 },
    { "Anneal 1", 4, 0.1700581345, -20.81104729, -19.65200012 },
    { "Crucible 1", 4, 0.1564058056, -25.22342027, -22.5178067 },
    { "Tolmar 1", 4, 0.2098676885, -37.97602455, -37.63384511 },
    { "Ember 2", 4, 0.1186927363, -2.065430729, 1.51310055 },
    { "Anneal 2", 4, 0.1573890609, -19.45215619, -17.41041691 },
    { "Crucible 2", 4, 0.1524599609, -20.65394802, -22.22269938 },
    { "Tolmar 2", 4, 0.1979152045, -40.93254566, -36.08093497 },
    { "Ember 3", 4, 0.1646656688, 1.839495743, 1.839493804 },
    { "Anneal 3", 4, 0.1791487034, -14.88687727, -19.3002897 },
    { "Crucible 3", 4, 0.1613215624, -26.84159527, -23.1369212 },
    { "Tolmar 3", 4, 0.2071744201, -38.88697143, -37.59870503 },
    { "Ember 4", 4, 0.1146538165, 0.2041056671, 1.483638223 },
    { "Anneal 4", 4, 0.1434214727, -14.3607786, -16.97584922 },
    { "Crucible 4", 4, 0.1578462319, -21.45663343, -22.7013788 },
    { "Tolmar 4", 4, 0.2446749077, -36.82090536, -38.71054777 },
    { "Ember 5", 4, 0.1521774872, 7.449533497, 1.75166969 },
    { "Anneal 5", 4, 0.1502098184, -13.66599418, -18.55499032 },
    { "Crucible 5", 4, 0.1335270874, -19.60863137, -20.80079262 },
    { "Tolmar 5", 4, 0.2067554606, -39.37872001, -37.75183384 },
    { "Ember 6", 4, 0.1110518947, 2.698273908, 1.45718709 },
    { "Anneal 6", 4, 0.1589040419, -11.77904851, -18.17738089 },
    { "Crucible 6", 4, 0.1373621094, -17.47564688, -20.89943559 },
    { "Tolmar 6", 4, 0.241531163, -42.14305051, -40.17543306 },
    { "Ember 7", 4, 0.1426570917, 6.629319758, 1.684496917 },
    { "Anneal 7", 4, 0.1559169995, -14.79675394, -18.11687279 },
    { "Crucible 7", 4, 0.141225823, -26.39870238, -21.29746583 },
    { "Tolmar 7", 4, 0.1998069097, -38.23606061, -36.87275481 },
    { "Ember 8", 4, 0.107917423, 5.01343324, 1.43392577 },
    { "Anneal 8", 4, 0.1363993459, -16.4724096, -16.59419147 },
    { "Crucible 8", 4, 0.1569733032, -20.92625091, -23.64873916 },
    { "Tolmar 8", 4, 0.2237236265, -33.44375638, -38.80815901 },
    { "Ember 9", 4, 0.135026009, 1.78238261, 1.63037651 },
    { "Anneal 9", 4, 0.1701582378, -20.07450907, -18.650994 },
    { "Crucible 9", 4, 0.145893567, -23.07451938, -21.24907436 },
    { "Tolmar 9", 4, 0.2008095983, -36.91393173, -36.5204206 },
    { "Ember 10", 4, 0.1050574093, 7.398489034, 1.412585162 },
    { "Anneal 10", 4, 0.1401120132, -12.26663139, -17.00505049 },
    { "Crucible 10", 4, 0.1657304916, -20.55457292, -23.70523386 },
    { "Tolmar 10", 4, 0.220121986, -35.95655303, -37.98551578 },
    { "Ember 11", 4, 0.1287216183, 0.3082471551, 1.585370123 },
    { "Anneal 11", 4, 0.1610437407, -21.11065342, -18.53251869 },
    { "Crucible 11", 4, 0.1446029877, -15.27700211, -21.65239118 },
    { "Tolmar 11", 4, 0.2017221878, -46.39577481, -36.80248553 },
};
} // namespace

TEST (WavetableFactory, ListsTheCatalogueInOrder)
{
    juce::StringArray expected;
    for (const char* name : handMadeNames)
        expected.add (name);
    // The generated names come number by number, with the four families in turn: Ember 1, Anneal
    // 1, Crucible 1, Tolmar 1, Ember 2, and so on.
    for (int n = 1; n <= 11; ++n)
        for (const char* family : { "Ember", "Anneal", "Crucible", "Tolmar" })
            expected.add (juce::String (family) + " " + juce::String (n));

    ASSERT_EQ (expected.size(), 80);
    EXPECT_EQ (WavetableFactory::names(), expected);
    ASSERT_EQ (WavetableFactory::recipes().size(), 80u);
    for (int index = 0; index < 80; ++index)
    {
        const auto& recipe = WavetableFactory::recipes()[(size_t) index];
        SCOPED_TRACE (recipe.name);
        EXPECT_EQ (juce::String (recipe.name), expected[index]);
        // Indices 24 to 31 (Shards and Grits) and 36 to 79 (the generated tables) have four
        // frames, and all others have eight.
        const bool isFourFrames = index >= 24 && (index < 32 || index >= 36);
        EXPECT_EQ (recipe.frames, isFourFrames ? 4 : 8);
    }
}

TEST (WavetableFactory, KnowsOnlyExactNames)
{
    for (const auto& name : WavetableFactory::names())
        EXPECT_TRUE (WavetableFactory::has (name)) << name;

    // Names match only exactly: other case, extra spaces, numbers outside 1 to 11, and family
    // names without a number are all unknown.
    for (const char* name :
         { "init saw", "INIT SAW", "Init Saw ", " Init Saw", "Ember 0", "Ember 12", "Tolmar 12", "Anneal", "", "Init" })
        EXPECT_FALSE (WavetableFactory::has (name)) << '"' << name << '"';
}

TEST (WavetableFactory, UnknownNamesGiveTheOneFrameDefaultSaw)
{
    const auto initSaw = Wavetable::createInitSaw();
    for (const char* name : { "init saw", "", "Ember 12", "Wobble" })
    {
        SCOPED_TRACE ('"' + std::string (name) + '"');
        for (bool removeDc : { false, true })
        {
            // Whatever is asked, an unknown name yields the one-frame default saw named Init Saw,
            // with the DC flag off.
            const auto table = WavetableFactory::make (name, removeDc);
            EXPECT_EQ (table.name, "Init Saw");
            EXPECT_FALSE (table.dcRemoved);
            EXPECT_TRUE (sameLevels (table, initSaw));
        }
    }
    // The catalogue's own "Init Saw" is a different, eight-frame table.
    EXPECT_EQ (WavetableFactory::make ("Init Saw", false).frameCount, 8);
}

TEST (WavetableFactory, RemovesDcOnlyFromTheListedTables)
{
    struct Case
    {
        const char* name;
        bool removeDc;
        bool isRemoved;
    };
    // Removal happens only when it is asked for and the name is listed; Tine, Octave Pump and Grit
    // 1 are not listed, so their flag stays off.
    const Case cases[] = { { "Knee", true, true },      { "Knee", false, false },     { "Tine", true, false },
                           { "PWM Sweep", true, true }, { "Sync Sweep", true, true }, { "Bend Low", true, true },
                           { "Bend High", true, true }, { "S-Fold", true, true },     { "Octave Pump", true, false },
                           { "Grit 1", true, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.name << (c.removeDc ? ", asked" : ", not asked"));
        const auto table = WavetableFactory::make (c.name, c.removeDc);
        EXPECT_EQ (table.dcRemoved, c.isRemoved);

        // The rendered frames of each listed shape carry an offset that only removal takes away.
        double largestMean = 0.0;
        for (int frame = 0; frame < table.frameCount; ++frame)
        {
            // Frames lie one after another in level 5, frameSize samples each.
            const auto* samples = table.levels[5].data() + (size_t) frame * frameSize;
            largestMean =
                std::max (largestMean, std::abs (std::accumulate (samples, samples + frameSize, 0.0)) / frameSize);
        }
        if (c.isRemoved)
        {
            EXPECT_LT (largestMean, 1e-6);
        }
        else if (isDcListed (c.name))
        {
            // A listed table left unremoved must show a clear offset, which proves the check above
            // can see one.
            EXPECT_GT (largestMean, 1e-3);
        }
    }
}

TEST (WavetableFactory, MakeBandLimitsTheRenderedFramesScaledToAPeakOfOne)
{
    for (const auto& [name, removeDc] : { std::pair{ "Knee", true }, std::pair{ "Vowel Oh", false },
                                          std::pair{ "Grit 2", true }, std::pair{ "Crucible 3", true } })
    {
        SCOPED_TRACE (name);
        const auto& recipe = recipeNamed (name);
        // The reference divides every frame by one peak taken over the whole table, so the frames
        // keep their relative levels.
        auto samples = renderAll (recipe);
        float peak = 0.0f;
        for (float sample : samples)
            peak = std::max (peak, std::abs (sample));
        ASSERT_GT (peak, 0.0f);
        for (auto& sample : samples)
            sample /= peak;

        const auto made = WavetableFactory::make (name, removeDc);
        EXPECT_EQ (made.name, name);
        const bool isRemoved = removeDc && isDcListed (name);
        // The expected table is built from the scaled frames, with the DC flag set only when
        // removal was asked for and the name is listed.
        EXPECT_TRUE (sameLevels (made, Wavetable::fromFrames (samples.data(), recipe.frames, name, isRemoved)));

        const auto undamped = WavetableFactory::make (name, false);
        const auto [low, high] = std::minmax_element (undamped.levels[0].begin(), undamped.levels[0].end());
        // Level 0 of a table built without removal peaks at magnitude 1.
        EXPECT_NEAR (std::max (-*low, *high), 1.0f, 1e-6f);
    }
}

TEST (WavetableFactory, RenderersFollowTheirFormulas)
{
    struct Case
    {
        const char* name;
        Reference reference;
    };
    const Case cases[] = {
        { "Init Saw", additive ([] (int n) { return 1.0 / n; }) },
        { "Warm Saw", additive ([] (int n) { return 1.0 / n / (1.0 + 0.06 * n); }) },
        { "Bright Saw", additive ([] (int n) { return n >= 9 ? 1.6 / n : 1.0 / n; }) },
        { "Square Law", additive ([] (int n) { return n % 2 == 1 ? 1.0 / n : 0.0; }) },
        { "Hollow", additive ([] (int n) { return n % 2 == 1 ? 8.0 / (n * n) : 0.0; }) },
        { "Even Keel", additive ([] (int n) { return n == 1       ? 1.0
                                                     : n % 2 == 0 ? 0.8 / n
                                                                  : 0.0; }) },
        { "Fifth Stack",
          additive ([] (int n) { return n == 1 || n == 3 || n == 6 || n == 12 ? 1.0 / std::sqrt (n) : 0.0; }) },
        { "Organ Flue", additive ([] (int n) { return n == 1 || n == 2 || n == 4 || n == 8 ? 1.0 : 0.0; }) },
        { "Comb Teeth", additive ([] (int n) { return n % 5 == 1 ? 1.2 / std::sqrt (n) : 0.05 / n; }) },
        { "Tine", additive ([] (int n) { return n == 1    ? 1.0
                                                : n == 4  ? 0.5
                                                : n == 10 ? 0.25
                                                          : 0.0; }) },
        { "Bend Low", bend (2.4) },
        { "Bend High", bend (0.42) },
        { "S-Fold", bend (3.4) },
        { "Knee", bend (1.7) },
        { "FM Glass", phaseModulation (3.51, 2.2) },
        { "FM Bell", phaseModulation (2.0, 3.4) },
        { "FM Reed", phaseModulation (1.0, 1.8) },
        { "FM Growl", phaseModulation (0.5, 4.6) },
        { "FM Chime", phaseModulation (5.19, 1.6) },
        { "FM Wire", phaseModulation (7.0, 2.8) },
        { "Vowel Ah", vowel (6, 9) },
        { "Vowel Oh", vowel (4, 7) },
        { "Vowel Eh", vowel (5, 13) },
        { "Vowel Ee", vowel (3, 17) },
        { "Shard 1", randomPartials (0) },
        { "Shard 4", randomPartials (3) },
        { "Grit 1", randomPartials (4) },
        { "Grit 3", randomPartials (6) },
        { "PWM Sweep", perSample ([] (int frame, int frameCount, int i)
                                  { return cycles (i) < 0.5 - 0.45 * position (frame, frameCount) ? 1.0 : -1.0; }) },
        { "Sync Sweep", perSample (
                            [] (int frame, int frameCount, int i) {
                                return (1.0 - cycles (i)) *
                                       std::sin (2.0 * pi * cycles (i) * (1.0 + 5.0 * position (frame, frameCount)));
                            }) },
        { "Saw Stack", perSample (
                           [] (int frame, int frameCount, int i)
                           {
                               const double detune = 0.01 * position (frame, frameCount) + 0.005;
                               const double x = cycles (i);
                               return (saw (x) + saw (x * (1.0 + detune)) + saw (x * (1.0 + 2.0 * detune))) / 3.0;
                           }) },
        { "Octave Pump", perSample (
                             [] (int frame, int frameCount, int i)
                             {
                                 const double t = position (frame, frameCount);
                                 return saw (cycles (i)) * (1.0 - t) + saw (2.0 * cycles (i)) * t;
                             }) },
        { "Ember 1", generated (generatedIndex ("Ember 1")) },
        { "Anneal 2", generated (generatedIndex ("Anneal 2")) },
        { "Crucible 7", generated (generatedIndex ("Crucible 7")) },
        { "Tolmar 11", generated (generatedIndex ("Tolmar 11")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto& recipe = recipeNamed (c.name);
        const auto rendered = renderAll (recipe);
        double worst = 0.0;
        for (int frame = 0; frame < recipe.frames; ++frame)
        {
            const auto expected = c.reference (frame, recipe.frames);
            for (int i = 0; i < frameSize; ++i)
                worst = std::max (worst, std::abs (rendered[(size_t) (frame * frameSize + i)] - expected[(size_t) i]) /
                                             std::max (1.0, std::abs (expected[(size_t) i])));
        }
        // Samples are stored as floats: half a unit in the last place is 6e-8 near 1.
        EXPECT_LT (worst, 1e-6);
    }
}

TEST (WavetableFactory, PwmSweepNarrowsFromASquareToAFivePercentPulse)
{
    const auto rendered = renderAll (recipeNamed ("PWM Sweep"));
    const auto countHigh = [&] (int frame)
    {
        const auto* samples = rendered.data() + (size_t) frame * frameSize;
        // Every sample of a pulse frame must be exactly +1 or -1.
        EXPECT_TRUE (std::all_of (samples, samples + frameSize, [] (float s) { return s == 1.0f || s == -1.0f; }));
        return std::count (samples, samples + frameSize, 1.0f);
    };
    // At the first frame the threshold is 0.5, so half of the 2048 samples are high. At the last
    // of 8 frames t is 1 and the threshold 0.05, so about 102 samples are high, within one sample.
    EXPECT_EQ (countHigh (0), frameSize / 2);
    EXPECT_NEAR ((double) countHigh (7), 0.05 * frameSize, 1.0);
}

TEST (WavetableFactory, GeneratedRecipesHaveTheirHarmonicCounts)
{
    // The first frame of a generated recipe has no phase jitter, so it is an exact harmonic series.
    for (const auto& [name, count] : { std::pair{ "Ember 1", 12 }, std::pair{ "Tolmar 4", 13 },
                                       std::pair{ "Anneal 10", 63 }, std::pair{ "Crucible 1", 26 } })
    {
        SCOPED_TRACE (name);
        const auto& recipe = recipeNamed (name);
        std::vector<float> frame (frameSize);
        recipe.render (frame.data(), 0, recipe.frames);
        const auto harmonics = vesk::test::harmonicsOf (frame.data());
        // The highest expected harmonic must be present, and every harmonic above it up to 1024
        // must be near zero.
        EXPECT_GT (std::abs (harmonics[(size_t) count]), 1e-3);
        for (int n = count + 1; n <= 1024; ++n)
            ASSERT_LT (std::abs (harmonics[(size_t) n]), 1e-6) << "harmonic " << n;
        for (int n = 1; n <= count; ++n)
            EXPECT_NEAR (std::arg (harmonics[(size_t) n]), -pi / 2, 1e-4) << "harmonic " << n << " in sine phase";
    }
}

TEST (WavetableFactory, RendersAFrameAloneAsInSequence)
{
    for (const char* name : { "Grit 3", "Tolmar 9", "Vowel Eh" })
    {
        SCOPED_TRACE (name);
        const auto& recipe = recipeNamed (name);
        const auto inOrder = renderAll (recipe);
        // Frames rendered alone and in reverse order must equal the in-order render bit for bit,
        // so a renderer can keep nothing between frames; the random ones reseed from the frame.
        for (int frame = recipe.frames - 1; frame >= 0; --frame)
        {
            std::vector<float> alone (frameSize, 0.0f);
            recipe.render (alone.data(), frame, recipe.frames);
            EXPECT_TRUE (std::equal (alone.begin(), alone.end(), inOrder.begin() + frame * frameSize)) << frame;
        }
    }
}

TEST (WavetableFactory, SameNameGivesTheSameTable)
{
    for (const char* name : { "Grit 4", "Anneal 7", "FM Chime", "S-Fold" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (sameLevels (WavetableFactory::make (name, true), WavetableFactory::make (name, true)));
    }
}

TEST (WavetableFactory, TablesBuiltOnSeveralThreadsAtOnceMatch)
{
    // Nothing mutable is shared while building: concurrent builds give the tables a lone build gives.
    const char* const names[] = { "Shard 3", "Tolmar 2", "Vowel Ah", "Bend High" };
    std::vector<Wavetable> alone;
    for (const char* name : names)
        alone.push_back (WavetableFactory::make (name, true));

    // The vector is sized before the threads start, and each thread writes only its own slot, so
    // no slot is shared or moved.
    std::vector<Wavetable> together (std::size (names));
    std::vector<std::thread> threads;
    for (size_t index = 0; index < std::size (names); ++index)
        threads.emplace_back ([&, index] { together[index] = WavetableFactory::make (names[index], true); });
    for (auto& thread : threads)
        thread.join();

    for (size_t index = 0; index < std::size (names); ++index)
        EXPECT_TRUE (sameLevels (alone[index], together[index])) << names[index];
}

TEST (WavetableFactory, EveryTableMatchesItsPinnedFingerprint)
{
    // The pinned table must cover all 80 tables in catalogue order, and the name at each index is
    // checked.
    ASSERT_EQ (std::size (pinnedFingerprints), 80u);
    for (size_t index = 0; index < 80; ++index)
    {
        const auto& pinned = pinnedFingerprints[index];
        SCOPED_TRACE (pinned.name);
        ASSERT_EQ (WavetableFactory::names()[(int) index], pinned.name);
        const auto table = WavetableFactory::make (pinned.name, true);
        EXPECT_EQ (table.dcRemoved, isDcListed (pinned.name));

        const auto print = fingerprintOf (pinned.name, table);
        EXPECT_EQ (print.frameCount, pinned.frameCount);
        // The mean square is checked to a relative 1e-6; the projections use absolute tolerances,
        // looser for level 6.
        EXPECT_NEAR (print.meanSquare, pinned.meanSquare, 1e-6 * pinned.meanSquare);
        EXPECT_NEAR (print.projection0, pinned.projection0, 1e-4);
        EXPECT_NEAR (print.projection6, pinned.projection6, 1e-3);
    }
}

// The DISABLED_ prefix keeps gtest from running this unless disabled tests are asked for.
TEST (WavetableFactory, DISABLED_PrintFingerprints)
{
    for (const auto& recipe : WavetableFactory::recipes())
    {
        const auto print = fingerprintOf (recipe.name, WavetableFactory::make (recipe.name, true));
        // Ten significant digits in the pinned table's own row format, so the output can be pasted
        // over the table as it is.
        std::printf ("    { \"%s\", %d, %.10g, %.10g, %.10g },\n", print.name, print.frameCount, print.meanSquare,
                     print.projection0, print.projection6);
    }
}
