// The rack's reverb: pre-delay, early reflections and the eight-line network, mixed back with the dry signal.
#pragma once

#include "fx/EarlyReflections.h"
#include "fx/FdnTank.h"
#include "fx/FxSettings.h"
#include "fx/ReverbRing.h"

#include <vector>

namespace vesk
{
class Reverb
{
public:
    /** Allocates every ring for the rate and the longest chunk, then resets; never on the audio thread. */
    void prepare (double sampleRate, int maximumChunk);

    /** Back to just-prepared without allocating: network on space 2 (loaded after space 0), early-reflection
        taps starting from the space-0 positions and gliding to space 2, all signal state silent. */
    void reset() noexcept;

    /** Audio thread: processes the chunk in place from the reverb fields of the settings. Any length works;
        settings-derived state is refreshed once per call. */
    void process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

    const corra::dsp::FdnTank& tank() const noexcept { return network; }
    const corra::dsp::EarlyReflections& earlyReflections() const noexcept { return early; }

    /** Delay of the pre-delay in samples for a setting in ms at the prepared rate. */
    int preDelaySamples (float preDelayMs) const noexcept;

private:
    void clearSignalState() noexcept;
    void processPiece (const FxSettings& settings, float* left, float* right, int numSamples, int preDelay) noexcept;

    double sampleRate = 48000.0;
    int chunkCapacity = 0;
    corra::dsp::FdnTank network;
    corra::dsp::EarlyReflections early;
    corra::dsp::ReverbRing preDelayLeft, preDelayRight;
    std::vector<float> bufferA, bufferB, bufferC, bufferD;
};
} // namespace vesk
