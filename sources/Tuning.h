// Pitch tuning of the voices: a local Scala scale and keyboard map, or a connected MTS-ESP master.
#pragma once

#include "sources/MtsClient.h"
#include "sources/SampleStore.h"
#include "sources/Scala.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vesk
{
class Tuning
{
public:
    // The immutable local tuning table the audio thread reads.
    struct Published
    {
        std::array<double, 128> semitones{};    // offset of key j from 440 * 2^((j - 69) / 12) Hz, -127..127
        std::array<std::uint8_t, 128> mapped{}; // 1: the key plays; 0: the key map leaves it unmapped
    };

    // The loaded texts and names, as the state save and the tuning tag read them; all empty (and a
    // note count of 0) while no local tuning is active.
    struct LocalInfo
    {
        juce::String sclText, sclName, kbmText, kbmName;
        juce::String description;
        int noteCount = 0;
    };

    Tuning();
    ~Tuning(); // deregisters the MTS-ESP client

    // The engine's counters, handed over once by the engine binding. While unset, replaced tables are
    // tagged 0 and none is freed before destruction.
    BlockCounters counters;

    /** Audio thread: the published local table, or null when none is active. One atomic load. */
    const Published* published() const noexcept { return table.load (std::memory_order_seq_cst); }

    /** Message or state-restore thread: parses both texts (an empty one stands for 12-tone equal
        temperament or the linear key map) and publishes the new table. Both empty clears the local
        tuning. On failure changes nothing and returns false with the message (".scl: " / ".kbm: "
        prefixed for the file readers' messages). */
    bool setLocal (const juce::String& sclText, const juce::String& sclName, const juce::String& kbmText,
                   const juce::String& kbmName, juce::String& error);

    /** Message or state-restore thread: drops the local tuning; pitch falls back to equal temperament. */
    void clearLocal();

    /** A copy of the local state, taken under the lock. */
    LocalInfo local() const;

    /** Whether a local tuning is active, read under the lock. */
    bool hasLocal() const;

    /** Replaced tables still waiting for the blocks that may read them to complete. */
    std::size_t retiredCount() const;

    /** Builds the 128-key table from a scale and a key map; false with the message on failure. */
    static bool buildTable (const scala::Scale& scale, const scala::KeyMap& keyMap, Published& table,
                            juce::String& error);

    /** Message thread, from the engine's prepare: registers the MTS-ESP client once per tuning. An
        empty file means the library's standard place; later calls change nothing. */
    void registerMtsClient (const juce::File& library = {});

    /** Any thread, no lock: whether a registered client reports a connected MTS-ESP master. */
    bool hasMtsMaster() const noexcept;

    /** Audio thread: whether a note-on for key (clamped to 0..127) sounds. Only a key that the
        published local table leaves unmapped is silent, and only while no master is connected. */
    bool keyPlays (int key) const noexcept;

    /** Audio thread: semitones to add to the equal-tempered pitch of note (clamped to 0..127): the
        master's retuning when one is connected, else the local table's offset, else 0. */
    double noteOffsetSemitones (int note, int midiChannel = -1) const noexcept;

    /** Audio thread: the master's frequency for the note; equal temperament without a master. */
    double mtsNoteFrequencyHz (int note, int midiChannel = -1) const noexcept;

    /** Audio thread: whether the connected master asks that the note should not sound. */
    bool mtsShouldFilterNote (int note, int midiChannel = -1) const noexcept;

private:
    struct Retired
    {
        std::unique_ptr<Published> table;
        std::uint64_t tag = 0;
    };

    std::unique_ptr<MtsClient> mtsOwner;
    std::atomic<const MtsClient*> mtsClient{ nullptr }; // read without a lock on the audio thread
    juce::CriticalSection lock; // guards current, retired, local and mtsOwner; never the audio thread
    std::atomic<const Published*> table{ nullptr };
    std::unique_ptr<Published> current;
    std::vector<Retired> retired;
    LocalInfo localInfo;

    void publish (std::unique_ptr<Published> next); // with lock held

    JUCE_DECLARE_NON_COPYABLE (Tuning)
};
} // namespace vesk
