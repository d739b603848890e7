// The three per-oscillator sample slots, each published to the audio thread as one immutable object.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vesk
{
// The engine's two block counters, by which objects read on the audio thread are retired.
struct BlockCounters
{
    const std::atomic<std::uint64_t>* started = nullptr;
    const std::atomic<std::uint64_t>* completed = nullptr;
};

// The immutable audio of one slot.
struct SampleData
{
    int channelCount = 0;
    int lengthFrames = 0;
    std::vector<std::vector<float>> channels;
    double sampleRate = 48000.0;
    double rootHz = 0.0; // nothing plays when not positive
    int loopStart = 0;   // 0 or less: no loop
    int loopEnd = 0;
};

class SampleStore
{
public:
    BlockCounters counters; // set once by the engine at construction

    SampleStore();
    ~SampleStore();

    /** Audio thread: the current audio of slot 0..2, or null when the slot is empty. */
    const SampleData* sample (int slot) const noexcept
    {
        return slot >= 0 && slot < 3 ? published[(size_t) slot].load (std::memory_order_acquire) : nullptr;
    }

    /** Message thread: empties slot 0..2; any other index does nothing. */
    void clear (int slot);

private:
    std::array<std::atomic<const SampleData*>, 3> published {};
    std::mutex mutex;
};
} // namespace vesk
