// Tests of the retire rule: replaced samples live until every block that could read them has completed.
#include "sources/SampleStore.h"
#include "support/AllocationGuard.h"
#include "support/FakeBlockEngine.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using vesk::SampleStore;

using vesk::test::FakeEngine;

std::unique_ptr<vesk::SampleData> constantData (float value, int frames = 64)
{
    auto data = std::make_unique<vesk::SampleData>();
    data->buffer.setSize (1, frames);
    juce::FloatVectorOperations::fill (data->buffer.getWritePointer (0), value, frames);
    return data;
}

TEST (SampleStoreRetire, FreesAReplacedSampleOnlyAfterItsLastBlockCompleted)
{
    FakeEngine engine;
    SampleStore store;
    store.counters = engine.counters();

    store.install (0, constantData (1.0f), {}, {}, 0);
    const auto block = engine.beginBlock();
    const auto* playing = store.sample (0);

    // Replaced while the block plays it: retired, not freed, and still intact.
    store.install (0, constantData (2.0f), {}, {}, 0);
    EXPECT_EQ (store.retiredCount(), 1u);
    EXPECT_EQ (playing->channel (0)[63], 1.0f);
    store.install (1, constantData (3.0f), {}, {}, 0); // a later change sweeps, but the block is still running
    EXPECT_EQ (store.retiredCount(), 1u);

    engine.endBlock (block);
    store.clear (2); // the next change of any slot frees it
    EXPECT_EQ (store.retiredCount(), 0u);
}

TEST (SampleStoreRetire, BlocksStartedAfterTheSwapDoNotHoldTheOldSample)
{
    FakeEngine engine;
    SampleStore store;
    store.counters = engine.counters();
    store.install (0, constantData (1.0f), {}, {}, 0);
    engine.endBlock (engine.beginBlock());

    store.install (0, constantData (2.0f), {}, {}, 0); // tagged with the one block started so far
    const auto next = engine.beginBlock();
    EXPECT_EQ (store.sample (0)->channel (0)[0], 2.0f);
    store.install (1, constantData (3.0f), {}, {}, 0);
    EXPECT_EQ (store.retiredCount(), 0u) << "only blocks started before the swap may hold the old sample";
    engine.endBlock (next);
}

TEST (SampleStoreRetire, KeepsEverythingWhileTheCountersAreUnset)
{
    SampleStore store;
    for (int i = 0; i < 4; ++i)
        store.install (0, constantData ((float) i), {}, {}, 0);
    EXPECT_EQ (store.retiredCount(), 3u);
}

TEST (SampleStoreRetire, TheAudioThreadReadsWithoutAllocatingOrFreeing)
{
    FakeEngine engine;
    SampleStore store;
    store.counters = engine.counters();
    store.install (0, constantData (0.5f), {}, {}, 0);

    vesk::test::AllocationGuard guard;
    float sum = 0.0f;
    const auto block = engine.beginBlock();
    for (int slot = 0; slot < 3; ++slot)
        if (const auto* data = store.sample (slot))
            sum += data->channel (0)[data->lengthFrames() - 1];
    engine.endBlock (block);
    EXPECT_TRUE (guard.clean());
    EXPECT_EQ (sum, 0.5f);
}

// An audio thread plays every slot for whole blocks while the message thread keeps replacing them.
// Each sample is filled with one value; a block that met a changed or freed sample sees a mix (and
// the address and thread sanitizers report the use itself).
TEST (SampleStoreRetire, SurvivesReplacementsDuringPlayback)
{
    FakeEngine engine;
    SampleStore store;
    store.counters = engine.counters();

    std::atomic<bool> stop { false };
    std::atomic<int> torn { 0 };
    std::atomic<std::uint64_t> blocks { 0 };
    std::thread audio (
        [&]
        {
            while (! stop.load())
            {
                const auto block = engine.beginBlock();
                std::array<const vesk::SampleData*, 3> snapshot {};
                for (int slot = 0; slot < 3; ++slot)
                    snapshot[(size_t) slot] = store.sample (slot);
                for (const auto* data : snapshot)
                {
                    if (data == nullptr)
                        continue;
                    const float* samples = data->channel (0);
                    for (int i = 0; i < data->lengthFrames(); ++i)
                        if (samples[i] != samples[0])
                            torn.fetch_add (1);
                }
                engine.endBlock (block);
                blocks.fetch_add (1);
            }
        });

    for (int i = 0; i < 1500; ++i)
    {
        const int slot = i % 3;
        if (i % 7 == 6)
            store.clear (slot);
        else
            store.install (slot, constantData ((float) i, 256 + 16 * (i % 5)), {}, {}, 0);
        // Let the audio thread make progress so retired samples are swept as the test goes on.
        const auto seen = blocks.load();
        while (blocks.load() == seen && i % 50 == 0)
            std::this_thread::yield();
    }
    stop.store (true);
    audio.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (blocks.load(), 0u);
    store.clear (0); // with the audio thread gone, every retired sample can go
    EXPECT_EQ (store.retiredCount(), 0u);
}
} // namespace
