// Pitch tuning of the voices: a local Scala scale and keyboard map, or a connected MTS-ESP master.
#pragma once

#include "sources/SampleStore.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace vesk
{
class Tuning
{
public:
    // The immutable local tuning table the audio thread reads.
    struct Published
    {
        std::array<double, 128> offsetSemitones {}; // relative to 12-tone equal temperament
        std::array<std::uint8_t, 128> mapped {};    // 1: the key is mapped by the keyboard map
    };

    Tuning();
    ~Tuning();

    BlockCounters counters; // handed over once by the engine binding

    /** Audio thread: the published local table, or null when none is active. */
    const Published* published() const noexcept { return table.load (std::memory_order_acquire); }

    /** Message thread: replaces the local tuning; both texts empty clears it. */
    bool setLocal (const juce::String& scaleText, const juce::String& scaleName, const juce::String& keyMapText,
                   const juce::String& keyMapName, juce::String& error);
    void clearLocal();

private:
    std::atomic<const Published*> table { nullptr };
    std::mutex mutex;
};
} // namespace vesk
