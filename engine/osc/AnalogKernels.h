// The analog engine's per-sample work over lanes of any width: the shape morph from two table reads, or the
// windowed-sinc read of the top quality for the voices that need it. Templates and plain data only (see
// OscLaneKernels.h).
#pragma once

#include "engine/osc/OscLaneKernels.h"

#include <cstdint>

namespace vesk
{
// What one chunk of the analog engine does besides its voices' own state.
struct AnalogJob
{
    int form;                // 0 one table, 1 a + (b - a) m, 2 a - b m with b a pulse width later
    float m;                 // the morph amount
    std::uint32_t pulseBits; // the pulse width as a phase offset
    const std::uint32_t* fm; // 32 phase shifts, or null
};

/** The windowed-sinc read of a frame at a fixed-point phase (AnalogOsc.cpp). */
float analogSincRead (const float* frame, std::uint32_t phaseBits) noexcept;

/** The voices of one chunk added into left and right. Frames per voice: table a and table b at its level. */
template <class V>
void analogLanes (const OscLanes& lanes, const AnalogJob& job, float* left, float* right, int n,
                  int* lastReset) noexcept;

template <class V> struct AnalogKernels
{
    using K = LaneKernels<V>;
    using Float = typename V::Float;
    using Int = typename V::Int;

    template <int form> static float combine (float a, float b, float m) noexcept
    {
        if constexpr (form == 1)
            return a + (b - a) * m;
        else if constexpr (form == 2)
            return a - b * m;
        return a;
    }

    template <int form>
    static void readShapes (const OscLanes::Voice& v, const typename K::Bits& bits, int n, const AnalogJob& job,
                            typename K::Sums& sums) noexcept
    {
        const auto mix = Float::broadcast (job.m);
        const auto pulseOffset = Int::broadcastBits (job.pulseBits);
        const auto gainLeft = Float::broadcast (v.gainLeft), gainRight = Float::broadcast (v.gainRight);
        for (int b = 0; b < K::blocks (n); ++b)
        {
            const auto phase = bits[(size_t) b];
            auto value = K::template read<false> (v.frames[0], phase);
            if constexpr (form == 1)
                value += (K::template read<false> (v.frames[1], phase) - value) * mix;
            else if constexpr (form == 2)
                value -= K::template read<false> (v.frames[1], phase + pulseOffset) * mix;
            K::accumulate (sums, b, value, gainLeft, gainRight);
        }
    }

    // The top quality's low levels, sample by sample through the windowed sinc.
    template <int form>
    static void readSinc (const OscLanes::Voice& v, const typename K::Bits& bits, int n, const AnalogJob& job,
                          typename K::Sums& sums) noexcept
    {
        alignas (32) std::uint32_t phases[OscLanes::maxSamples];
        for (int b = 0; b < K::blocks (n); ++b)
            bits[(size_t) b].store (phases + b * V::width);
        for (int j = 0; j < n; ++j)
        {
            const auto a = analogSincRead (v.frames[0], phases[j]);
            const auto second = form == 2 ? phases[j] + job.pulseBits : phases[j];
            const auto value = combine<form> (a, form == 0 ? 0.0f : analogSincRead (v.frames[1], second), job.m);
            sums.left[j] += value * v.gainLeft;
            sums.right[j] += value * v.gainRight;
        }
    }

    template <int form>
    static void readVoice (const OscLanes::Voice& v, const typename K::Bits& bits, int n, const AnalogJob& job,
                           typename K::Sums& sums) noexcept
    {
        if (v.sinc)
            readSinc<form> (v, bits, n, job, sums);
        else
            readShapes<form> (v, bits, n, job, sums);
    }
};

template <class V>
void analogLanes (const OscLanes& lanes, const AnalogJob& job, float* left, float* right, int n,
                  int* lastReset) noexcept
{
    using A = AnalogKernels<V>;
    using K = typename A::K;
    K::eachVoice (lanes, job.fm, left, right, n, lastReset,
                  [&job, n] (const OscLanes::Voice& v, const typename K::Bits& bits, typename K::Sums& sums)
                  {
                      if (job.form == 1)
                          A::template readVoice<1> (v, bits, n, job, sums);
                      else if (job.form == 2)
                          A::template readVoice<2> (v, bits, n, job, sums);
                      else
                          A::template readVoice<0> (v, bits, n, job, sums);
                  });
}
} // namespace vesk
