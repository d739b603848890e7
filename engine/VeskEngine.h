// The synth engine: turns one host block of MIDI into one block of stereo sound.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/RouteTable.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vesk
{
class VeskEngine
{
public:
    VeskEngine();
    ~VeskEngine();

    /** Message thread, with the audio thread stopped. */
    void prepare (double newSampleRate, int maximumBlockSize);

    /** Audio thread, once per host block. Always overwrites the whole buffer. */
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, double bpm, bool isOffline);

    /** Message thread, once, while the processor is built: caches every parameter value the engine reads. */
    void bind (juce::AudioProcessorValueTreeState& parameters);

    /** Message thread: gives oscillator slot 1..3 the named wavetable. */
    void setSlotTable (int slot, const juce::String& tableName);

    /** Message thread: copies the table into the copy no block may still read, then publishes it.
        Waits for at most the block in flight when that block may still hold the other copy. */
    void publishRoutes (const RouteTable& table);

    // Double-buffered modulation routes: the audio thread reads the published copy for a whole block.
    std::array<RouteTable, 2> routeTables {};
    std::atomic<int> publishedRouteIndex { 0 };

    // Blocks that passed the readiness test, and blocks whose processing has ended: objects handed
    // to the audio thread are retired by them.
    std::atomic<std::uint64_t> blocksStarted { 0 };
    std::atomic<std::uint64_t> blocksCompleted { 0 };

    // Written by the message thread from the state, read once per block.
    std::atomic<bool> satMixLegacy { false }, engineLegacy { false }, chordGlideLegacy { false }, engine10Legacy { false };
    std::array<std::atomic<int>, 9> fxOrder { -1, -1, -1, -1, -1, -1, -1, -1, -1 };

    // Output scope: written only by the processor's audio callback; the counter is stored with
    // release after the block's samples and read with acquire.
    std::array<float, 4096> scopeRing {};
    std::atomic<std::uint64_t> scopeWriteCount { 0 };

    double sampleRate = 48000.0;
    int blockSize = 512;
    bool prepared = false;
    bool bound = false;

private:
    std::uint64_t routesPublishedAtBlock = 0; // blocksStarted when the current copy was published

    JUCE_DECLARE_NON_COPYABLE (VeskEngine)
};
} // namespace vesk
