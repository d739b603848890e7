// The engine's side of the block-counter contract, for tests of what waits on completed blocks.
#pragma once

#include "sources/SampleStore.h"

#include <atomic>
#include <cstdint>

namespace vesk::test
{
/** Two counters and the per-block order of operations of the audio thread. */
struct FakeEngine
{
    std::atomic<std::uint64_t> started { 0 }, completed { 0 };

    BlockCounters counters() const { return { &started, &completed }; }

    std::uint64_t beginBlock() { return started.fetch_add (1, std::memory_order_seq_cst); }
    void endBlock (std::uint64_t index) { completed.store (index + 1, std::memory_order_seq_cst); }
};
} // namespace vesk::test
