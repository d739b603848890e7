// Early reflections of the reverb: twelve gliding taps per side over the pre-delayed input, then one allpass
// per side.
#pragma once

#include "fx/ReverbRing.h"

#include <array>

namespace corra::dsp
{
class EarlyReflections
{
public:
    static constexpr int numTaps = 12;

    /** Sizes the rings for the rate and zeroes them; never on the audio thread. */
    void prepare (double sampleRate);

    /** Recomputes the target tap times and gains of a space (0..7); the current tap times then glide to the
        targets while processing. Rings and allpasses are untouched. */
    void setSpace (int space) noexcept;

    /** Puts every tap at its target time at once. */
    void moveTapsToTargets() noexcept;

    /** Silences the tap rings and allpasses. */
    void clear() noexcept;

    /** Writes the input into the tap rings and sums the twelve taps of each side (in may equal out). */
    void processTaps (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                      int numSamples) noexcept;

    /** The per-side allpass over the tap sums, in place. */
    void processAllpasses (float* left, float* right, int numSamples) noexcept;

    /** side 0 left, 1 right. */
    float targetTapTime (int side, int tap) const noexcept { return sides[idx (side)].target[idx (tap)]; }
    float currentTapTime (int side, int tap) const noexcept { return sides[idx (side)].current[idx (tap)]; }
    float tapGain (int side, int tap) const noexcept { return sides[idx (side)].gain[idx (tap)]; }
    int allpassLength() const noexcept { return allpassSamples; }

private:
    static size_t idx (int i) noexcept { return static_cast<size_t> (i); }

    struct Side
    {
        ReverbRing taps, allpass;
        std::array<float, numTaps> target{}, current{}, gain{};
    };

    void processSide (Side& side, const float* in, float* out, int numSamples) noexcept;

    double sampleRate = 48000.0;
    std::array<Side, 2> sides;
    int allpassSamples = 3;
};
} // namespace corra::dsp
