// The synth engine: turns one host block of MIDI into one block of stereo sound.
#pragma once

#include "engine/EngineParameters.h"
#include "engine/VoiceDisplay.h"
#include "engine/mod/RouteTable.h"
#include "engine/osc/AnalogTables.h"
#include "engine/play/Arp.h"
#include "engine/play/VoiceManager.h"
#include "fx/FxRack.h"
#include "sources/SampleStore.h"
#include "sources/Tuning.h"
#include "sources/Wavetable.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vesk
{
/** Calls fn (start, length) for consecutive chunks of at most maxChunk samples covering n samples. */
template <typename Fn> void forEachChunk (int n, int maxChunk, Fn&& fn) noexcept
{
    const auto chunkLength = std::max (1, maxChunk);
    for (int start = 0; start < n; start += chunkLength)
        fn (start, std::min (chunkLength, n - start));
}

class VeskEngine
{
public:
    VeskEngine();
    ~VeskEngine();

    /** Message thread, with the audio thread stopped. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Back to how a new engine sounds once prepared, without allocating: every voice, note and controller
        (see VoiceManager::resetAll), the arpeggiator, the chaos walk, the running sample counter, the CPU
        governor and every effect's tail. The sound's settings, tables, routes, samples and tuning stay, so
        the next block renders as a new instance with the same sound would. Between blocks, on the thread
        that renders. */
    void reset() noexcept;

    /** Audio thread, once per host block. Always overwrites the whole buffer. */
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, double bpm, bool isOffline) noexcept;

    /** Message thread, once, while the processor is built: caches every parameter value the engine reads. */
    void bind (juce::AudioProcessorValueTreeState& parameters);

    /** Message thread: gives oscillator slot 1..3 the named wavetable. */
    void setSlotTable (int slot, const juce::String& tableName);

    /** Message thread: copies the table into the copy no block may still read, then publishes it.
        Waits for at most the block in flight when that block may still hold the other copy. */
    void publishRoutes (const RouteTable& table);

    // Per-block records, filled from the bound parameters (audio thread; public for tests).
    void fillVoiceSnapshot (Voice::Snapshot& snapshot) const noexcept;
    void fillGlobals (VoiceManager::Globals& globals) const noexcept;
    void fillFxSettings (FxRack::Settings& settings, int effectiveQuality, double bpm) const noexcept;
    Arp::Settings readArpSettings() const noexcept;

    /** The block's quality: Ultra offline, else the quality parameter as the governor level limits it. */
    int effectiveQuality (bool isOffline) const noexcept;

    /** The block's voice limit: at the governor's top level, settings above 4 drop to 3/4, at least 4. */
    int voiceLimit (int polyMax, bool isOffline) const noexcept;

    /** Steps the CPU governor from the seconds a block of n samples took to render. */
    void updateGovernor (double elapsedSeconds, int n, bool isOffline) noexcept;

    /** Seconds on a steady clock; replaceable so tests can drive the governor. */
    double (*clockSeconds)() noexcept = nullptr;

    /** Advances the chaos walk by a block of n samples. */
    void advanceChaos (int n) noexcept;

    // Built once per process and shared by every engine: the analog model's tables and, as its saw, the
    // default table of an oscillator without one.
    const AnalogTables& analogTables = AnalogTables::shared();
    const Wavetable& initSaw = analogTables.saw;
    std::vector<std::unique_ptr<Wavetable>> tableCache;
    std::unique_ptr<Wavetable> fallbackTable;
    std::array<std::atomic<const Wavetable*>, 3> slotTables {};
    VoiceManager voiceManager;

    std::uint64_t chaosState = 1;
    float chaosValue = 0.0f;
    float chaosTarget = 0.0f;
    int chaosCountdown = 0;

    // Double-buffered modulation routes: the audio thread reads the published copy for a whole block.
    std::array<RouteTable, 2> routeTables {};
    std::atomic<int> publishedRouteIndex { 0 };

    // Blocks that passed the readiness test, and blocks whose processing has ended: objects handed
    // to the audio thread are retired by them.
    std::atomic<std::uint64_t> blocksStarted { 0 };
    std::atomic<std::uint64_t> blocksCompleted { 0 };

    SampleStore sampleStore;
    Tuning tuning;
    Arp arp;
    FxRack fx;
    std::array<std::atomic<int>, 9> fxOrder { -1, -1, -1, -1, -1, -1, -1, -1, -1 };

    double sampleRate = 48000.0;
    int blockSize = 512;
    std::uint64_t samplePosition = 0;
    bool prepared = false;
    bool bound = false;

    std::atomic<int> governorLevel { 0 };
    float smoothedLoad = 0.0f;
    int calmBlocks = 0;
    VoiceDisplayBuffer voiceDisplay;

    // Output scope: written only by the processor's audio callback. Before a block's samples it stores
    // how far it is about to write (scopeClaimCount), each sample with release, and after them the count
    // published (scopeWriteCount, release). A reader that saw any sample of a block it did not count thus
    // also sees that block's claim, which is how it tells a copy the writer overtook.
    std::array<std::atomic<float>, 4096> scopeRing {};
    std::atomic<std::uint64_t> scopeClaimCount { 0 };
    std::atomic<std::uint64_t> scopeWriteCount { 0 };

    std::atomic<float> peakVoiceLevel { 0.0f };
    std::uint64_t displaySequence = 0;

    EngineParameters parameters;

    // Written by the message thread from the state, read once per block.
    std::atomic<bool> satMixLegacy { false }, engineLegacy { false }, chordGlideLegacy { false },
        engine10Legacy { false };

private:
    void renderSegment (Voice::Snapshot& snapshot, juce::AudioBuffer<float>& buffer, int start, int end) noexcept;
    void runEffects (juce::AudioBuffer<float>& buffer, const FxRack::Settings& settings) noexcept;
    void publishDisplay (const Voice::Snapshot& snapshot) noexcept;

    std::uint64_t routesPublishedAtBlock = 0; // blocksStarted when the current copy was published
    juce::AudioBuffer<float> chunkView;       // refers to the output buffer; never owns data

    JUCE_DECLARE_NON_COPYABLE (VeskEngine)
};
} // namespace vesk
