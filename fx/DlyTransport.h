// A delay reader that moves to a new delay time by crossfading up to four read taps with equal power.
#pragma once

#include "fx/DelayBuffer.h"

#include <array>

namespace vesk
{
class DlyTransport
{
public:
    /** Fade length 80 ms; one tap, no target yet: the next target is taken without a fade. */
    void prepare (double sampleRate) noexcept;

    /** Asks for a new read delay in samples. Changes of up to half a sample are ignored; a request
        while the newest tap is still less than halfway in waits, and only the latest request survives. */
    void setTarget (double delaySamples) noexcept;

    /** Advances every fade by one sample and returns the taps' sum, each read at its delay plus
        `modulationSamples`, kept within [3, length - 6]. */
    float read (const dvq::DelayBuffer& buffer, double modulationSamples) noexcept;

private:
    struct Tap
    {
        double delay = 0.0, position = 1.0, increment = 0.0;
    };

    void startFade (double delaySamples) noexcept;

    std::array<Tap, 4> taps{};
    int count = 1;
    double lastTarget = -1.0, pendingTarget = -1.0;
    double fadeLength = 3840.0;
};
} // namespace vesk
