// Modulation routes: the vocabulary, the tree form, packing and the hand-over to the audio thread.
#include "processor/ModKeys.h"
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// Loads the index the engine last published and returns that table, the same load-then-index a
// reader on the audio thread does.
const vesk::RouteTable& published (VeskAudioProcessor& processor)
{
    return processor.engine.routeTables[(size_t) processor.engine.publishedRouteIndex.load()];
}

// The MODROUTES child of the state tree; it is invalid until the first route is written.
juce::ValueTree routes (VeskAudioProcessor& processor)
{
    return processor.parameterTree.state.getChildWithName ("MODROUTES");
}
} // namespace

TEST (ModKeys, NamesEverySourceAndTarget)
{
    EXPECT_EQ (vesk::modkeys::sourceKey (vesk::ModSource::none), "none");
    EXPECT_EQ (vesk::modkeys::sourceKey (vesk::ModSource::lfo1), "lfo1");
    EXPECT_EQ (vesk::modkeys::sourceKey (vesk::ModSource::gateCount), "gateCount");
    // Enum values outside the named sources, such as 25 and -1, map to "none" rather than to an
    // out-of-range name.
    EXPECT_EQ (vesk::modkeys::sourceKey (static_cast<vesk::ModSource> (25)), "none");
    EXPECT_EQ (vesk::modkeys::sourceKey (static_cast<vesk::ModSource> (-1)), "none");

    // Pairs of target index and key. Indices 81..128 are mod1Depth..mod48Depth, and 129 and -1
    // fall outside and give "none".
    const std::pair<int, const char*> targets[] = {
        { 0, "osc1Level" },   { 1, "osc1Pan" },      { 11, "osc1SmpStart" },     { 12, "osc2Level" },
        { 24, "osc3Level" },  { 36, "flt1Cutoff" },  { 44, "flt1GlassShimmer" }, { 45, "flt2Cutoff" },
        { 54, "env1Attack" }, { 61, "env2Release" }, { 70, "lfo1Rate" },         { 73, "lfo4Rate" },
        { 74, "subLevel" },   { 80, "pEnvAmt" },     { 81, "mod1Depth" },        { 128, "mod48Depth" },
        { 129, "none" },      { -1, "none" },
    };
    for (const auto& [index, key] : targets)
        EXPECT_EQ (vesk::modkeys::targetKey (index), key) << index;

    // Gathering every target's key once each gives 129 distinct names, so no two targets share a
    // key.
    juce::StringArray all;
    for (int i = 0; i < vesk::numModTargets; ++i)
        all.addIfNotAlreadyThere (vesk::modkeys::targetKey (i));
    EXPECT_EQ (all.size(), 129);
    // A name that is not a target gives -1. For sources, "none" and the wrongly cased "LFO1" both
    // give 0, which is the none source, so source lookup is case-sensitive.
    EXPECT_EQ (vesk::modkeys::targetIndex ("none"), -1);
    EXPECT_EQ (vesk::modkeys::sourceIndex ("none"), 0);
    EXPECT_EQ (vesk::modkeys::sourceIndex ("LFO1"), 0);
}

TEST (ModRoutes, WritingASlotCreatesOneRouteAndPublishesIt)
{
    VeskAudioProcessor processor;
    // A fresh processor has no route tree and publishes an empty table.
    EXPECT_FALSE (routes (processor).isValid());
    EXPECT_EQ (published (processor).count, 0);

    // Arguments are slot, source key, target key, curve and bipolar. The call writes one ROUTE
    // child and publishes a packed table.
    processor.setModRoute (3, "lfo1", "flt1Cutoff", 0.5f, true);
    const auto tree = routes (processor);
    ASSERT_EQ (tree.getNumChildren(), 1);
    const auto route = tree.getChild (0);
    EXPECT_EQ ((int) route["slot"], 3);
    EXPECT_EQ (route["src"].toString(), "lfo1");
    EXPECT_EQ (route["dst"].toString(), "flt1Cutoff");
    EXPECT_EQ ((double) route["curve"], 0.5);
    EXPECT_TRUE ((bool) route["bipolar"]);
    EXPECT_FALSE ((bool) route["mute"]);

    const auto& table = published (processor);
    ASSERT_EQ (table.count, 1);
    // The keys are packed as indices: lfo1 as source 5, and flt1Cutoff as target 36 as listed
    // above.
    EXPECT_EQ (table.routes[0].source, 5);
    EXPECT_EQ (table.routes[0].target, 36);
    EXPECT_EQ (table.routes[0].slot, 3);
    EXPECT_EQ (table.routes[0].curve, 0.5f);
    EXPECT_EQ (table.routes[0].bipolar, 1);
    EXPECT_EQ (table.routes[0].mute, 0);
    // Unused entries past count carry target -1.
    EXPECT_EQ (table.routes[1].target, -1); // the rest stay empty entries

    // Writing the same slot again replaces that child rather than adding one, and a curve of 2.5
    // is stored clamped to 1.0.
    processor.setModRoute (3, "env2", "mod1Depth", 2.5f, false);
    EXPECT_EQ (routes (processor).getNumChildren(), 1);
    EXPECT_EQ ((double) routes (processor).getChild (0)["curve"], 1.0);
    EXPECT_EQ (published (processor).routes[0].target, 81);
    EXPECT_EQ (published (processor).routes[0].bipolar, 0);
    // A new slot adds a second packed entry, and a curve of -7 is clamped to -1.
    processor.setModRoute (4, "env2", "osc1Pan", -7.0f, true);
    EXPECT_EQ (published (processor).routes[1].curve, -1.0f);
    // Route edits do not go through the undo manager.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (ModRoutes, RefusesUnusableRoutesWithoutAnyChange)
{
    VeskAudioProcessor processor;
    // A valid route first, so the snapshot compared against below already holds content.
    processor.setModRoute (0, "macro1", "flt1Cutoff", 0.0f, true);
    const auto before = processor.parameterTree.state.createCopy();
    const auto index = processor.engine.publishedRouteIndex.load();

    struct Case
    {
        int slot;
        const char* source;
        const char* target;
        float curve;
    };
    // Refusals cover the none source, a wrongly cased source, an unknown source, the none target,
    // a wrongly cased target, slots 48 and -1 outside 0..47, and a NaN or infinite curve.
    const Case refused[] = {
        { 1, "none", "flt1Cutoff", 0.0f },     { 1, "LFO1", "flt1Cutoff", 0.0f },
        { 1, "wobble", "flt1Cutoff", 0.0f },   { 1, "lfo1", "none", 0.0f },
        { 1, "lfo1", "FLT1CUTOFF", 0.0f },     { 48, "lfo1", "flt1Cutoff", 0.0f },
        { -1, "lfo1", "flt1Cutoff", 0.0f },    { 1, "lfo1", "flt1Cutoff", std::nanf ("") },
        { 1, "lfo1", "flt1Cutoff", INFINITY },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (juce::String (c.source) + " " + c.target + " " + juce::String (c.slot));
        processor.setModRoute (c.slot, c.source, c.target, c.curve, true);
        // A refused write must leave the tree unchanged and must not republish: the published
        // index stays the same.
        EXPECT_TRUE (processor.parameterTree.state.isEquivalentTo (before));
        EXPECT_EQ (processor.engine.publishedRouteIndex.load(), index);
    }
}

TEST (ModRoutes, PackingSkipsUnusableAndMutedRoutesAndKeepsThemInTheTree)
{
    VeskAudioProcessor processor;
    // A route tree built by hand, as a restored state would hold it, then synced with
    // syncRoutesFromState.
    juce::ValueTree tree ("MODROUTES");
    const auto add = [&] (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        juce::ValueTree route ("ROUTE");
        for (const auto& [name, value] : properties)
            route.setProperty (name, value, nullptr);
        tree.appendChild (route, nullptr);
    };
    // String values such as "0" and "0.25" are parsed as numbers during packing.
    add ({ { "slot", "0" }, { "src", "lfo2" }, { "dst", "osc1Pitch" }, { "curve", "0.25" } }); // text, as restored
    add ({ { "slot", 1 }, { "src", "lfo2" }, { "dst", "osc1Pitch" }, { "mute", "1" } });
    add ({ { "src", "lfo2" }, { "dst", "osc1Pitch" } }); // no slot
    add ({ { "slot", 2 }, { "src", "none" }, { "dst", "osc1Pitch" } });
    add ({ { "slot", 3 }, { "src", "lfo2" }, { "dst", "osc1Nothing" } });
    add ({ { "slot", 4 }, { "src", "lfo2" }, { "dst", "osc1Pitch" }, { "curve", "inf" } });
    add ({ { "slot", 5 }, { "src", "velocity" }, { "dst", "drvMix" }, { "bipolar", "0" } });
    add ({ { "slot", 5 }, { "src", "note" }, { "dst", "drvDrive" } }); // same slot twice: both packed
    juce::ValueTree other ("OTHER");
    other.setProperty ("slot", 6, nullptr);
    tree.appendChild (other, nullptr);
    processor.parameterTree.state.appendChild (tree, nullptr);
    processor.syncRoutesFromState();

    const auto& table = published (processor);
    // Of nine children, three pack: slot 0 and both slot-5 routes. The muted route, the slot-less
    // one, the none source, the unknown target, the infinite curve and the OTHER node are skipped.
    // bipolar defaults to 1 when absent; velocity packs as source 15 and note as 17.
    ASSERT_EQ (table.count, 3);
    EXPECT_EQ (table.routes[0].slot, 0);
    EXPECT_EQ (table.routes[0].curve, 0.25f);
    EXPECT_EQ (table.routes[0].bipolar, 1);
    EXPECT_EQ (table.routes[1].source, 15);
    EXPECT_EQ (table.routes[1].bipolar, 0);
    EXPECT_EQ (table.routes[2].source, 17);
    // Skipped children are only left out of the table; the tree keeps all nine.
    EXPECT_EQ (routes (processor).getNumChildren(), 9);
}

TEST (ModRoutes, MoreThanFortyEightRoutesKeepTheFirstInOrderAndEmptyTreesPublishNothing)
{
    VeskAudioProcessor processor;
    juce::ValueTree tree ("MODROUTES");
    // Fifty routes with slots i % 48, so routes 48 and 49 reuse slots 0 and 1, each aimed at
    // target i.
    for (int i = 0; i < 50; ++i)
    {
        juce::ValueTree route ("ROUTE");
        route.setProperty ("slot", i % 48, nullptr);
        route.setProperty ("src", "random", nullptr);
        route.setProperty ("dst", vesk::modkeys::targetKey (i), nullptr);
        tree.appendChild (route, nullptr);
    }
    processor.parameterTree.state.appendChild (tree, nullptr);
    processor.syncRoutesFromState();
    // The count stops at 48, and entry 47 targets 47, so the first 48 in tree order are kept and
    // the last two are dropped.
    EXPECT_EQ (published (processor).count, 48);
    EXPECT_EQ (published (processor).routes[47].target, 47);

    // An empty MODROUTES child and a missing one both publish count 0.
    tree.removeAllChildren (nullptr);
    processor.syncRoutesFromState();
    EXPECT_EQ (published (processor).count, 0);
    processor.parameterTree.state.removeChild (tree, nullptr);
    processor.syncRoutesFromState();
    EXPECT_EQ (published (processor).count, 0);
}

TEST (ModRoutes, MutedRoutesStayInTheTreeButLeaveTheTable)
{
    VeskAudioProcessor processor;
    // The sixth argument mutes the route: it is stored in the tree with mute set but left out of
    // the table. Rewriting it without mute packs it again.
    processor.setModRoute (7, "chaos", "noiseColor", 0.0f, true, true);
    EXPECT_EQ (routes (processor).getNumChildren(), 1);
    EXPECT_TRUE ((bool) routes (processor).getChild (0)["mute"]);
    EXPECT_EQ (published (processor).count, 0);
    processor.setModRoute (7, "chaos", "noiseColor", 0.0f, true);
    EXPECT_EQ (published (processor).count, 1);
}

// A writer publishing tables while an audio thread reads them: the reader must always see a
// complete table (all entries agree with the count) and the writer never refills the copy in use.
TEST (ModRoutes, PublishingWhileBlocksRunNeverShowsAHalfWrittenTable)
{
    VeskAudioProcessor processor;
    auto& engine = processor.engine;
    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    std::atomic<int> blocks { 0 };

    std::thread audio (
        [&]
        {
            while (! stop.load())
            {
                // The reader brackets each read the way a block does, bumping blocksStarted before
                // it loads the published index and storing blocksCompleted after.
                const auto index = engine.blocksStarted.fetch_add (1);
                const auto& table = engine.routeTables[(size_t) engine.publishedRouteIndex.load()];
                const auto count = table.count;
                for (int i = 0; i < count; ++i)
                    if (table.routes[(size_t) i].slot != count) // every entry of a table carries its count
                        torn.fetch_add (1);
                engine.blocksCompleted.store (index + 1);
                blocks.fetch_add (1);
            }
        });

    for (int round = 0; round < 2000; ++round)
    {
        vesk::RouteTable table;
        // Each table sets every entry's slot to its count, which cycles 1..48 (round 47 gives 48,
        // round 48 gives 1). A table mixing two publications would show an entry whose slot
        // differs from the count.
        table.count = 1 + round % 48;
        for (int i = 0; i < table.count; ++i)
            table.routes[(size_t) i].slot = table.count;
        engine.publishRoutes (table);
    }
    // Waits until the reader has finished at least 100 blocks before stopping it, so the torn
    // count reflects real reads.
    while (blocks.load() < 100)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_EQ (torn.load(), 0);
}
