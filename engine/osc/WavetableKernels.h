// The wavetable engine's per-sample work over lanes of any width: phase shaping (Formant spread and warps), frame
// reads with crossfade and the sync sweep. Templates and plain data only (see OscLaneKernels.h).
#pragma once

#include "engine/osc/OscLaneKernels.h"

#include <cstdint>

namespace vesk
{
// Per-chunk constants of the warp modes (filled by WavetableOsc).
struct WarpShape
{
    int mode;                   // WavetableOsc::Warp, warpOff when no warp runs
    float amount;               // a
    float bend;                 // a / 2π
    float width, below, above;  // PWM: w, 0.5 / w, 0.5 / (1 - w)
    float formant;              // 0.18 a
    std::uint32_t multiplier;   // legacy Sync: ⌊7a⌉ + 1
    std::uint32_t steps;        // Quantize: ⌊60a⌉ + 4
    float sibling;              // 0.25 a
    const float* siblingOutput; // the next oscillator's output, 32 samples, or null
};

// What one chunk of the wavetable engine does besides its voices' own state.
struct WavetableJob
{
    WarpShape warp;
    const std::uint32_t* fm; // 32 phase shifts, or null
    bool eco;                // linear reads
    bool crossfade;          // some voice mixes two frames
    bool sweep;              // the sync sweep instead of warps
    std::uint32_t k, s;      // sweep multiples
    float sweepMix;          // R - K
};

/** The voices of one chunk added into left and right; lastReset (16 entries) gets each voice's last hard-sync
    restart. Frames per voice: a and b (sweep: of level A, then of level B). */
template <class V>
void wavetableLanes (const OscLanes& lanes, const WavetableJob& job, float* left, float* right, int n,
                     int* lastReset) noexcept;

/** The same on eight AVX2 lanes (OscAvx2.cpp); call only where OscLanes::width() is 8. */
void wavetableLanesWide (const OscLanes& lanes, const WavetableJob& job, float* left, float* right, int n,
                         int* lastReset) noexcept;

template <class V> struct WavetableKernels
{
    using K = LaneKernels<V>;
    using Float = typename V::Float;
    using Int = typename V::Int;

    enum
    {
        off = 0,
        bend,
        sync,
        pwm,
        formant,
        mirror,
        quantize,
        fmSibling
    };

    template <int mode> VESK_LANES_INLINE static Int warp (Int bits, const WarpShape& w, int b) noexcept
    {
        if constexpr (mode == sync)
            return multiplyLow (bits, Int::broadcastBits (w.multiplier));
        else if constexpr (mode == quantize)
        {
            // floor (φ Q) in integers, so a step falls exactly where it does in double precision.
            const auto step = multiplyHighUnsigned (bits, Int::broadcastBits (w.steps));
            return K::toBits (toFloat (step) / Float::broadcast ((float) w.steps));
        }
        else
        {
            const auto phi = K::toCycles (bits);
            auto out = phi;
            if constexpr (mode == bend)
                out = phi + Float::broadcast (w.bend) * K::sinTurns (phi);
            else if constexpr (mode == pwm)
            {
                const auto width = Float::broadcast (w.width);
                out = select (lessThan (phi, width), phi * Float::broadcast (w.below),
                              Float::broadcast (0.5f) + (phi - width) * Float::broadcast (w.above));
            }
            else if constexpr (mode == formant)
                out = phi + Float::broadcast (w.formant) * K::sinTurns (phi + phi);
            else if constexpr (mode == mirror)
            {
                const auto two = Float::broadcast (2.0f);
                const auto mirrored = select (lessThan (phi, Float::broadcast (0.5f)), two * phi, two - two * phi);
                out = phi + (mirrored - phi) * Float::broadcast (w.amount);
            }
            else if constexpr (mode == fmSibling)
            {
                // The next oscillator's output where it is not exactly zero, else the voice's own sine.
                const auto x =
                    w.siblingOutput != nullptr ? Float::load (w.siblingOutput + b * V::width) : Float::zero();
                const auto drive = select (equal (x, Float::zero()), K::sinTurns (phi), x);
                out = phi + Float::broadcast (w.sibling) * drive;
            }
            return K::toBits (fraction (out));
        }
    }

    template <int mode> static void warpPhases (typename K::Bits& bits, int n, const WarpShape& w) noexcept
    {
        for (int b = 0; b < K::blocks (n); ++b)
            bits[(size_t) b] = warp<mode> (bits[(size_t) b], w, b);
    }

    static void warpByMode (typename K::Bits& bits, int n, const WarpShape& w) noexcept
    {
        switch (w.mode)
        {
        case bend:
            return warpPhases<bend> (bits, n, w);
        case sync:
            return warpPhases<sync> (bits, n, w);
        case pwm:
            return warpPhases<pwm> (bits, n, w);
        case formant:
            return warpPhases<formant> (bits, n, w);
        case mirror:
            return warpPhases<mirror> (bits, n, w);
        case quantize:
            return warpPhases<quantize> (bits, n, w);
        case fmSibling:
            return warpPhases<fmSibling> (bits, n, w);
        default:
            return;
        }
    }

    // Frames a and b (frames first, first + 1 of the voice) at the bits, crossfaded by the voice's mix.
    template <bool linear, bool crossfade>
    VESK_LANES_INLINE static Float framesAt (const OscLanes::Voice& v, int first, Int bits, Float mix) noexcept
    {
        auto value = K::template read<linear> (v.frames[(size_t) first], bits);
        if constexpr (crossfade)
            value += (K::template read<linear> (v.frames[(size_t) first + 1], bits) - value) * mix;
        return value;
    }

    template <bool linear, bool crossfade>
    static void readFrames (const OscLanes::Voice& v, const typename K::Bits& bits, int n,
                            typename K::Sums& sums) noexcept
    {
        const auto mix = Float::broadcast (v.mix);
        const auto gainLeft = Float::broadcast (v.gainLeft), gainRight = Float::broadcast (v.gainRight);
        for (int b = 0; b < K::blocks (n); ++b)
            K::accumulate (sums, b, framesAt<linear, crossfade> (v, 0, bits[(size_t) b], mix), gainLeft, gainRight);
    }

    // The sync sweep: reads at K and S times the phase from the levels fitting each multiple, mixed by R - K.
    template <bool linear, bool crossfade, bool blend>
    static void readSweep (const OscLanes::Voice& v, const typename K::Bits& bits, int n, const WavetableJob& job,
                           typename K::Sums& sums) noexcept
    {
        const auto mix = Float::broadcast (v.mix);
        const auto gainLeft = Float::broadcast (v.gainLeft), gainRight = Float::broadcast (v.gainRight);
        const auto k = Int::broadcastBits (job.k), s = Int::broadcastBits (job.s);
        const auto sweepMix = Float::broadcast (job.sweepMix);
        for (int b = 0; b < K::blocks (n); ++b)
        {
            const auto phase = bits[(size_t) b];
            auto value = framesAt<linear, crossfade> (v, 0, multiplyLow (phase, k), mix);
            if constexpr (blend)
                value += (framesAt<linear, crossfade> (v, 2, multiplyLow (phase, s), mix) - value) * sweepMix;
            K::accumulate (sums, b, value, gainLeft, gainRight);
        }
    }

    template <bool linear, bool crossfade>
    static void readVoice (const OscLanes::Voice& v, const typename K::Bits& bits, int n, const WavetableJob& job,
                           typename K::Sums& sums) noexcept
    {
        if (! job.sweep)
            readFrames<linear, crossfade> (v, bits, n, sums);
        else if (job.sweepMix > 0.0f)
            readSweep<linear, crossfade, true> (v, bits, n, job, sums);
        else
            readSweep<linear, crossfade, false> (v, bits, n, job, sums);
    }
};

template <class V>
void wavetableLanes (const OscLanes& lanes, const WavetableJob& job, float* left, float* right, int n,
                     int* lastReset) noexcept
{
    using W = WavetableKernels<V>;
    using K = typename W::K;
    K::eachVoice (lanes, job.fm, left, right, n, lastReset,
                  [&job, n] (const OscLanes::Voice& v, typename K::Bits& bits, typename K::Sums& sums)
                  {
                      if (! job.sweep)
                          W::warpByMode (bits, n, job.warp);
                      if (job.eco)
                          job.crossfade ? W::template readVoice<true, true> (v, bits, n, job, sums)
                                        : W::template readVoice<true, false> (v, bits, n, job, sums);
                      else
                          job.crossfade ? W::template readVoice<false, true> (v, bits, n, job, sums)
                                        : W::template readVoice<false, false> (v, bits, n, job, sums);
                  });
}
} // namespace vesk
