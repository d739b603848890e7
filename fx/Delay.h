// Stereo feedback delay: free or tempo-synced times, crossfaded time changes, ping-pong, filters and a
// diffuser in the loop, tape wander of the read position.
#pragma once

#include "fx/Biquad.h"
#include "fx/DelayBuffer.h"
#include "fx/DiffuserChain.h"
#include "fx/DlyTransport.h"
#include "fx/FxSettings.h"
#include "fx/WowFlutter.h"

#include <array>

namespace vesk
{
class Delay
{
public:
    /** The longest echo the lines hold, in seconds. */
    static constexpr double longestSeconds = 2.5;

    /** Message thread: sizes the lines for 2.5 s and resets the readers, diffusers and wander. */
    void prepare (double newSampleRate);

    /** Zeroes the diffusers' rings and returns their rotors and gains to rest; no allocation. */
    void resetDiffusers() noexcept;

    /** Back to just-prepared without allocating: silent lines, one tap, diffusers gliding in from 0, the
        wander at its starting phases. */
    void reset() noexcept;

    void process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

private:
    struct Channel
    {
        dvq::DelayBuffer buffer;
        DlyTransport transport;
        dvq::DiffuserChain<4> diffuser;
        dvq::WowFlutter wander;
        BiquadState highPass, lowPass;
    };

    void setTargets (const FxSettings& settings) noexcept;

    std::array<Channel, 2> channels;
    BiquadCoefficients highPass, lowPass;
    double sampleRate = 48000.0;
};
} // namespace vesk
