// The arpeggiator, and the engine's event list for each block.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vesk
{
class Arp
{
public:
    // The eight arpeggiator parameters, read once per block.
    struct Settings
    {
        bool on = false;
        int mode = 0;
        int octaves = 1;
        int rateSync = 11;
        float gate = 0.6f;
        float swing = 0.0f;
        bool latch = false;
        float probability = 1.0f;
    };

    /** The block's events, in time order, as the engine applies them. */
    juce::MidiBuffer events;

    /** Message thread (engine prepare): room for a normal block's events, then idle. */
    void prepare (double newSampleRate);

    /** Idle: no held, latched or sounding notes. */
    void reset() noexcept;

    /** Audio thread: fills `events` for a block of n samples from the block's input. */
    void run (const juce::MidiBuffer& input, int n, double bpm, const Settings& settings) noexcept;

private:
    double sampleRate = 48000.0;
};
} // namespace vesk
