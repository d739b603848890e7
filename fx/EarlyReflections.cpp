// Early reflections of the reverb.
#include "fx/EarlyReflections.h"

#include "fx/ReverbSpaces.h"

#include <algorithm>
#include <cmath>

namespace corra::dsp
{
namespace
{
    // The taps glide so a change of space is a short sweep instead of a click.
    constexpr float tapSlewPerSample = 0.03f;
    // The two sides' allpasses have gains of opposite sign, so the left and right tap sums pass
    // through different phase responses.
    constexpr std::array<float, 2> allpassGains{ 0.5f, -0.5f };
} // namespace

void EarlyReflections::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    allpassSamples = oddLength (0.0053, sampleRate);
    for (auto& side : sides)
    {
        // The tap ring holds 0.29 s of input, floored to whole samples, plus 68 spare samples; the
        // allpass ring gets 12 spare samples beyond its length.
        side.taps.allocate (static_cast<int> (std::floor (0.29 * sampleRate)) + 68);
        side.allpass.allocate (allpassSamples + 12);
    }
}

void EarlyReflections::setSpace (int space) noexcept
{
    // Out-of-range spaces fall back to the nearest of 0..7.
    const auto& tuning = spaceTunings[static_cast<size_t> (std::clamp (space, 0, 7))];
    const std::uint32_t first = tuning.seed * 0x9E3779B9u + 0x7F4A7C15u;
    // The right side's hash start is the left's with bits flipped, so each space gives two
    // different but repeatable tap patterns.
    const std::array<std::uint32_t, 2> starts{ first, first ^ 0x5851F42Du };

    for (size_t s = 0; s < sides.size(); ++s)
    {
        auto& side = sides[s];
        auto h = starts[s];
        double energy = 0.0;
        for (size_t k = 0; k < numTaps; ++k)
        {
            h = xorshift32 (h);
            const auto u = static_cast<double> (h & 0xFFFFu) / 65535.0;
            // Tap k lands at a jittered point in its own twelfth: (k + 0.7 + 0.6u) / 12. For
            // example, k = 0 with u = 0.5 gives 0.0833, and raising that to the power 1.6 gives a
            // spread of about 0.019. The power packs early taps closely and spaces late ones
            // widely.
            const auto position = (static_cast<double> (k) + 0.7 + 0.6 * u) / numTaps;
            const auto spread = std::pow (position, 1.6);
            const auto ms = static_cast<double> (tuning.erSpreadMs) * spread + static_cast<double> (tuning.erOffsetMs);
            // A tap is never closer than 2 samples.
            side.target[k] = static_cast<float> (std::max (2.0, ms * 0.001 * sampleRate));
            // Later taps are quieter, falling with the spread at a rate set by the space's power.
            // One hash bit then flips the sign.
            auto gain = std::pow (1.0 - 0.85 * spread, static_cast<double> (tuning.erGainPower));
            if ((h & 0x100000u) != 0)
                gain = -gain;
            side.gain[k] = static_cast<float> (gain);
            energy += gain * gain;
        }
        // Scales the gains so that their squares sum to 1. The guard only skips the division when
        // every gain is zero.
        if (energy > 0.0)
        {
            const auto norm = static_cast<float> (1.0 / std::sqrt (energy));
            for (auto& g : side.gain)
                g *= norm;
        }
    }
}

void EarlyReflections::moveTapsToTargets() noexcept
{
    for (auto& side : sides)
        side.current = side.target;
}

void EarlyReflections::clear() noexcept
{
    for (auto& side : sides)
    {
        side.taps.clear();
        side.allpass.clear();
    }
}

void EarlyReflections::processSide (Side& side, const float* in, float* out, int numSamples) noexcept
{
    // Once the taps have arrived, their interpolation weights stay the same for the whole call.
    if (side.current == side.target)
    {
        std::array<ReverbRing::CubicTap, numTaps> taps;
        for (size_t k = 0; k < numTaps; ++k)
            taps[k] = ReverbRing::cubicTap (std::max (1.0f, side.current[k]));
        for (int n = 0; n < numSamples; ++n)
        {
            // Each input sample is written before out[n] is stored, so in and out may be the same
            // buffer.
            side.taps.write (in[n]);
            float sum = 0.0f;
            for (size_t k = 0; k < numTaps; ++k)
                sum += side.gain[k] * side.taps.read (taps[k]);
            out[n] = sum;
        }
        return;
    }

    for (int n = 0; n < numSamples; ++n)
    {
        side.taps.write (in[n]);
        float sum = 0.0f;
        for (size_t k = 0; k < numTaps; ++k)
        {
            auto& time = side.current[k];
            // Each tap moves at most 0.03 samples per sample. A target 100 samples away therefore
            // takes about 3333 samples to reach.
            time += std::clamp (side.target[k] - time, -tapSlewPerSample, tapSlewPerSample);
            // The read is kept at least one sample behind the newest write.
            sum += side.gain[k] * side.taps.readCubic (std::max (1.0f, time));
        }
        out[n] = sum;
    }
}

void EarlyReflections::processTaps (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                    int numSamples) noexcept
{
    processSide (sides[0], inLeft, outLeft, numSamples);
    processSide (sides[1], inRight, outRight, numSamples);
}

void EarlyReflections::processAllpasses (float* left, float* right, int numSamples) noexcept
{
    float* channels[2] = { left, right };
    for (size_t s = 0; s < sides.size(); ++s)
        for (int n = 0; n < numSamples; ++n)
            channels[s][n] = sides[s].allpass.allpass (channels[s][n], allpassSamples, allpassGains[s]);
}
} // namespace corra::dsp
