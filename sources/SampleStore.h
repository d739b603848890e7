// The three per-oscillator sample slots, each published to the audio thread as one immutable object.
#pragma once

#include "sources/SampleIo.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vesk
{
// The engine's two block counters, by which objects read on the audio thread are retired: an object
// unpublished while `started` read T is freed once `completed` has reached T.
struct BlockCounters
{
    const std::atomic<std::uint64_t>* started = nullptr;
    const std::atomic<std::uint64_t>* completed = nullptr;

    bool isSet() const noexcept { return started != nullptr && completed != nullptr; }
};

class SampleStore
{
public:
    static constexpr int slotCount = 3;
    static constexpr int overviewColumns = 512;
    static constexpr std::uint64_t embedBudgetBytes = 16777216; // all three slots' embedded FLAC together

    // What the editor shows of a slot and what the state save writes.
    struct SlotInfo
    {
        juce::String name;
        juce::String path;
        int root = 60;
        int loopStart = 0; // frames, end exclusive; 0 and 0: no loop
        int loopEnd = 0;
        double sampleRate = 0.0; // these three are copied from the data by install
        int length = 0;
        int channels = 0;
        bool embedded = false; // the audio travels in the state as FLAC
        bool missing = false;  // the state named a sample that could not be restored
        float gain = 1.0f;     // 1..64: the factor the embedded audio was divided by before encoding
        juce::String status;
        std::vector<float> overviewMin, overviewMax; // 512 columns with data, empty without; min <= 0 <= max
    };

    // One slot as the state save writes it.
    struct SavedSlot
    {
        SlotInfo info;
        juce::String embeddedText; // Base64 of the FLAC, empty when not embedded
        std::uint64_t embeddedBytes = 0;
    };

    struct ImportOutcome
    {
        bool loaded = false;   // the slot now plays the file
        bool embedded = false; // and carries it inside the state
        juce::String error;    // the decoder's sentence when the file was refused
    };

    // The engine's counters, set once when the engine is constructed. While unset, replaced samples
    // are tagged 0 and kept until destruction.
    BlockCounters counters;

    SampleStore();
    ~SampleStore();

    /** Audio thread: the current audio of slot 0..2, or null when the slot is empty. One atomic load;
        the object stays valid until the block that loaded it has completed. */
    const SampleData* sample (int slot) const noexcept
    {
        return slot >= 0 && slot < slotCount ? published[(size_t) slot].load (std::memory_order_seq_cst) : nullptr;
    }

    /** Message thread: replaces slot 0..2 (the caller guarantees the range) and publishes the data,
        which may be empty. Fills the info's rate, length, channels and overview from the data. */
    void install (int slot, std::unique_ptr<SampleData> data, SlotInfo info, juce::String embeddedText,
                  std::uint64_t embeddedBytes);

    /** Message or state-restore thread: rebuilds slot 0..2 from a state's "SAMPLE" element: the
        embedded FLAC, else the file it links, else a missing slot. Never fails outward. */
    void restoreSlot (int slot, const juce::XmlElement& sample);

    /** Message thread: empties slot 0..2; any other index does nothing. */
    void clear (int slot);

    /** A copy of the slot's description (the default one for a slot outside 0..2). */
    SlotInfo info (int slot) const;

    /** The slot's description with its embedded text and byte count, read in one hold of the lock. */
    SavedSlot saved (int slot) const;

    /** Message thread: decodes the file into slot 0..2, embedding it as 24-bit FLAC while all slots'
        embedded bytes stay within 16 MiB, else linking it. A refused file changes only the slot's
        status text, which then shows the refusal. */
    ImportOutcome importFile (int slot, const juce::File& file);

    /** Replaces only the status text of slot 0..2 and counts it as a change. */
    void setStatus (int slot, const juce::String& status);

    /** Incremented after every change of a slot; views redraw when it moved. */
    std::uint32_t revision() const noexcept { return revisionCounter.load(); }

    /** Replaced samples still waiting for the blocks that may read them to complete. */
    std::size_t retiredCount() const;

    /** The store's recursive lock, for readers that take several copies at once (never the audio thread). */
    const juce::CriticalSection& mutex() const noexcept { return lock; }

    /** Reads an attribute (name compared exactly) that is, after trimming, an optional "-" and 1 to 12
        decimal digits with a value in minimum..maximum; otherwise false and out unchanged. */
    static bool intAttr (const juce::XmlElement& element, const juce::String& name, std::int64_t minimum,
                         std::int64_t maximum, std::int64_t& out);

private:
    struct Retired
    {
        std::unique_ptr<SampleData> data;
        std::uint64_t tag = 0; // blocks started, read just after the data was unpublished
    };

    juce::CriticalSection lock; // guards everything below except published and revisionCounter
    std::array<std::atomic<const SampleData*>, slotCount> published{};
    std::array<std::unique_ptr<SampleData>, slotCount> owned;
    std::array<SlotInfo, slotCount> slots;
    std::array<juce::String, slotCount> embeddedText;
    std::array<std::uint64_t, slotCount> embeddedBytes{};
    std::vector<Retired> retired;
    std::atomic<std::uint32_t> revisionCounter{ 0 };

    void sweepRetired();

    JUCE_DECLARE_NON_COPYABLE (SampleStore)
};
} // namespace vesk
