// Stereo feedback delay.
#include "fx/Delay.h"

#include "fx/TempoDivisions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk
{
namespace
{
    constexpr std::array<float, 4> diffuserStageMs{ 3.1f, 5.7f, 8.3f, 11.9f };
    constexpr double filterQ = 0.7071;
    // Wander phases differ per side so the two wows never move together.
    constexpr std::array<std::array<double, 3>, 2> wanderStartPhases{ { { 0.39, 1.23, 0.71 }, { 0.91, 1.23, 3.55 } } };

    // Whatever the loop gain (feedback near 1 with resonant filters and diffusion), the loop holds at
    // most 2.5 and never a non-finite value.
    float safeForLoop (float w) noexcept
    {
        if (!std::isfinite (w))
            return 0.0f;
        const auto magnitude = std::abs (w);
        if (magnitude <= 2.0f)
            return w;
        return std::copysign (2.0f + 0.5f * std::tanh (2.0f * (magnitude - 2.0f)), w);
    }
} // namespace

void Delay::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        auto& c = channels[ch];
        c.buffer.prepare ((int) (longestSeconds * sampleRate) + 72);
        c.transport.prepare (sampleRate);
        c.diffuser.prepare (sampleRate, diffuserStageMs);
        c.wander.prepare (sampleRate, wanderStartPhases[ch]);
    }
}

void Delay::reset() noexcept
{
    for (size_t ch = 0; ch < channels.size(); ++ch)
    {
        auto& c = channels[ch];
        c.buffer.clear();
        c.transport.prepare (sampleRate);
        // As after preparation, the diffusion glides in from none.
        c.diffuser.setTargetGain (0.0);
        c.diffuser.reset();
        c.wander.prepare (sampleRate, wanderStartPhases[ch]);
        c.highPass.reset();
        c.lowPass.reset();
    }
}

void Delay::resetDiffusers() noexcept
{
    for (auto& c : channels)
        c.diffuser.reset();
}

void Delay::setTargets (const FxSettings& settings) noexcept
{
    auto secondsL = settings.dlyTimeL / 1000.0, secondsR = settings.dlyTimeR / 1000.0;
    if (settings.dlySync)
    {
        const auto secondsPerBeat = 60.0 / std::max (settings.bpm, 20.0);
        secondsL = divisionBeats (settings.dlyDivL) * secondsPerBeat;
        secondsR = divisionBeats (settings.dlyDivR) * secondsPerBeat;
    }
    // The diffuser sits in the loop, so its latency is part of every echo.
    const auto latency = channels[0].diffuser.getLatency();
    const auto maxTarget = (double) (channels[0].buffer.getLength() - 22);
    const auto targetOf = [&] (double seconds)
    {
        const auto q = sampleRate * seconds - latency;
        return q < 5.0 ? 5.0 : std::min (q, maxTarget);
    };
    channels[0].transport.setTarget (targetOf (secondsL));
    channels[1].transport.setTarget (targetOf (secondsR));

    const auto wow = settings.dlyWow;
    const auto diffuserGain = 0.68 * std::pow (std::clamp (0.8 * settings.dlyDiffuse, 0.0, 1.0), 0.7);
    for (auto& c : channels)
    {
        c.wander.setTargets (0.0018f * wow, 0.9f, 0.0006f * wow);
        c.diffuser.setTargetGain (diffuserGain);
    }

    const auto omega = [this] (double hz)
    { return 2.0 * std::numbers::pi * std::clamp (hz, 1.0, 0.49 * sampleRate) / sampleRate; };
    highPass = cookbook::highPass (omega (settings.dlyHp), filterQ);
    lowPass = cookbook::lowPass (omega (settings.dlyLp), filterQ);
}

void Delay::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    setTargets (settings);
    auto& l = channels[0];
    auto& r = channels[1];
    const auto feedback = settings.dlyFeedback, pingPong = settings.dlyPingPong, mix = settings.dlyMix;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto tapL = l.transport.read (l.buffer, l.wander.nextOffset());
        const auto tapR = r.transport.read (r.buffer, r.wander.nextOffset());

        // Full ping-pong swaps the sides inside the loop.
        const auto a = tapL * feedback, b = tapR * feedback;
        auto fL = a + (b - a) * pingPong;
        auto fR = b + (a - b) * pingPong;
        fL = l.lowPass.process (lowPass, l.highPass.process (highPass, fL));
        fR = r.lowPass.process (lowPass, r.highPass.process (highPass, fR));

        // A non-finite input sample would stay in the diffuser's rings for good: it enters as silence.
        const auto inL = std::isfinite (left[i]) ? left[i] : 0.0f;
        const auto inR = std::isfinite (right[i]) ? right[i] : 0.0f;
        l.buffer.write (safeForLoop (l.diffuser.process (fL + inL)));
        r.buffer.write (safeForLoop (r.diffuser.process (fR + inR)));

        left[i] += (tapL - left[i]) * mix;
        right[i] += (tapR - right[i]) * mix;
    }
}
} // namespace vesk
