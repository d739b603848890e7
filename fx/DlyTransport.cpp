// Crossfading delay reader.
#include "fx/DlyTransport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk
{
void DlyTransport::prepare (double sampleRate) noexcept
{
    fadeLength = 0.08 * sampleRate;
    taps.fill ({});
    count = 1;
    lastTarget = pendingTarget = -1.0;
}

void DlyTransport::setTarget (double delaySamples) noexcept
{
    if (lastTarget < 0.0)
    {
        taps.fill ({});
        taps[0] = { delaySamples, 1.0, 0.0 };
        count = 1;
        lastTarget = delaySamples;
        pendingTarget = -1.0;
        return;
    }
    if (std::abs (delaySamples - lastTarget) <= 0.5)
        return;
    lastTarget = delaySamples;
    // Starting another fade before the newest tap is halfway in would stack quiet taps: wait.
    if (taps[(size_t) count - 1].position < 0.5)
    {
        pendingTarget = delaySamples;
        return;
    }
    startFade (delaySamples);
}

void DlyTransport::startFade (double delaySamples) noexcept
{
    if (count == (int) taps.size())
    {
        // Make room by dropping the quietest of the older taps (the earliest on a tie).
        size_t quietest = 0;
        for (size_t k = 1; k + 1 < taps.size(); ++k)
            if (taps[k].position < taps[quietest].position)
                quietest = k;
        for (auto k = quietest; k + 1 < taps.size(); ++k)
            taps[k] = taps[k + 1];
        --count;
    }
    for (int k = 0; k < count; ++k)
        taps[(size_t) k].increment = -1.0 / fadeLength;
    taps[(size_t) count] = { delaySamples, 0.0, 1.0 / fadeLength };
    ++count;
}

float DlyTransport::read (const dvq::DelayBuffer& buffer, double modulationSamples) noexcept
{
    if (pendingTarget >= 0.0 && taps[(size_t) count - 1].position >= 0.5)
    {
        startFade (pendingTarget);
        pendingTarget = -1.0;
    }

    const auto maxDelay = (double) (buffer.getLength() - 6);
    auto sum = 0.0;
    for (int k = 0; k < count; ++k)
    {
        auto& tap = taps[(size_t) k];
        tap.position = std::clamp (tap.position + tap.increment, 0.0, 1.0);
        if (tap.increment <= 0.0 && tap.position <= 0.0)
            continue;
        // Equal power: the fading-in and fading-out gains are sin and cos of the same angle.
        const auto gain = tap.position >= 1.0 ? 1.0 : std::sin (tap.position * std::numbers::pi * 0.5);
        sum += gain * buffer.read (std::clamp (tap.delay + modulationSamples, 3.0, maxDelay));
    }

    int kept = 0;
    for (int k = 0; k < count; ++k)
    {
        const auto& tap = taps[(size_t) k];
        const auto isSilent = tap.position <= 0.0 && tap.increment <= 0.0;
        if (!isSilent || k == count - 1)
            taps[(size_t) kept++] = tap;
    }
    count = std::max (kept, 1);
    return (float) sum;
}
} // namespace vesk
