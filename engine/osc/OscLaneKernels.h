// The per-sample stages every lane width shares: read phases, phase shaping helpers, interpolated table reads, the
// chunk's sums and the per-voice loop of every engine. Templates on the lane type only (FourLanes, or the AVX2 lanes
// of OscAvx2.cpp, which compiles this header a second time for its target): nothing here may be an ordinary inline
// function.
#pragma once

#include "engine/osc/OscLanes.h"

#include <array>
#include <cstdint>

// Helpers that take or return lanes by value are always inlined: a 256-bit lane type passed between functions of
// different targets is not passed alike by every compiler, and inside one loop nothing is lost.
#define VESK_LANES_INLINE [[gnu::always_inline]] inline

namespace vesk
{
template <class V> struct LaneKernels
{
    using Float = typename V::Float;
    using Int = typename V::Int;
    static constexpr int width = V::width;
    static constexpr int maxBlocks = OscLanes::maxSamples / width;
    using Bits = std::array<Int, maxBlocks>;

    // The chunk's sums of every voice, left and right, zeroed per chunk.
    struct Sums
    {
        alignas (32) float left[OscLanes::maxSamples];
        alignas (32) float right[OscLanes::maxSamples];
    };

    static int blocks (int n) noexcept { return (n + width - 1) / width; }

    static void clear (Sums& sums, int n) noexcept
    {
        for (int b = 0; b < blocks (n); ++b)
        {
            Float::zero().store (sums.left + b * width);
            Float::zero().store (sums.right + b * width);
        }
    }

    static void addInto (const Sums& sums, float* left, float* right, int n) noexcept
    {
        for (int j = 0; j < n; ++j)
        {
            left[j] += sums.left[j];
            right[j] += sums.right[j];
        }
    }

    /** v × the voice's gains added into block b of the sums. */
    VESK_LANES_INLINE static void accumulate (Sums& sums, int b, Float v, Float gainLeft, Float gainRight) noexcept
    {
        auto* l = sums.left + b * width;
        auto* r = sums.right + b * width;
        (Float::load (l) + v * gainLeft).store (l);
        (Float::load (r) + v * gainRight).store (r);
    }

    /** Read phases of an unsynced voice, lane j of block b at sample b × width + j: the phase plus the read
        offset and the FM shift of the sample (fm null: none). */
    static void phases (const OscLanes::Voice& v, const std::uint32_t* fm, int n, Bits& bits) noexcept
    {
        auto p = Int::broadcastBits (v.phase + v.offset) + multiplyLow (Int::ramp(), Int::broadcastBits (v.increment));
        const auto stride = Int::broadcastBits (v.increment * (std::uint32_t) width);
        if (fm == nullptr)
            for (int b = 0; b < blocks (n); ++b)
            {
                bits[(size_t) b] = p;
                p += stride;
            }
        else
            for (int b = 0; b < blocks (n); ++b)
            {
                bits[(size_t) b] = p + Int::load (fm + b * width);
                p += stride;
            }
    }

    /** Read phases computed one by one (hard sync), as blocks. */
    static void load (const std::uint32_t* raw, int n, Bits& bits) noexcept
    {
        for (int b = 0; b < blocks (n); ++b)
            bits[(size_t) b] = Int::load (raw + b * width);
    }

    // Phase shaping: a lane's phase as a float 0..1 and back, with 24 bits kept.
    VESK_LANES_INLINE static Float toCycles (Int bits) noexcept
    {
        return toFloat (shiftRight<8> (bits)) * Float::broadcast (0x1.0p-24f);
    }

    /** Bits of a phase 0..1 (1 wraps to 0). */
    VESK_LANES_INLINE static Int toBits (Float cycles) noexcept
    {
        return shiftLeft<8> (truncate (cycles * Float::broadcast (0x1.0p24f) + Float::broadcast (0.5f)));
    }

    /** sin (2π x) for |x| up to a few thousand turns; error below 2e-7. */
    VESK_LANES_INLINE static Float sinTurns (Float x) noexcept
    {
        // To -0.5..0.5 turns, then mirrored into -0.25..0.25, where a short Taylor series suffices.
        const auto half = Float::broadcast (0.5f), quarter = Float::broadcast (0.25f);
        auto u = x - floor (x + half);
        u = select (lessThan (quarter, u), half - u, u);
        u = select (lessThan (u, Float::zero() - quarter), Float::zero() - half - u, u);
        const auto r = u * Float::broadcast (6.28318530717958648f);
        const auto r2 = r * r;
        auto p = Float::broadcast (-1.0f / 39916800.0f);
        p = p * r2 + Float::broadcast (1.0f / 362880.0f);
        p = p * r2 + Float::broadcast (-1.0f / 5040.0f);
        p = p * r2 + Float::broadcast (1.0f / 120.0f);
        p = p * r2 + Float::broadcast (-1.0f / 6.0f);
        return r + r * r2 * p;
    }

    /** The Formant spread: φ + depth × sin (2π φ), wrapped. */
    static void bendPhases (Bits& bits, int n, float depth) noexcept
    {
        const auto d = Float::broadcast (depth);
        for (int b = 0; b < blocks (n); ++b)
        {
            const auto phi = toCycles (bits[(size_t) b]);
            bits[(size_t) b] = toBits (fraction (phi + d * sinTurns (phi)));
        }
    }

    VESK_LANES_INLINE static Float fractionOf (Int bits) noexcept
    {
        return toFloat (bits & Int::broadcastBits (OscLanes::fractionMask)) * Float::broadcast (0x1.0p-21f);
    }

    /** Catmull-Rom through the four taps, or the straight line between the middle two. */
    template <bool linear> VESK_LANES_INLINE static Float interpolate (const LaneTaps<Float>& y, Float t) noexcept
    {
        if constexpr (linear)
            return y.at + t * (y.after - y.at);
        // The Catmull-Rom coefficients with c2 = (y-1 - y0) + c1 - c3, which is the usual
        // y-1 - 2.5 y0 + 2 y1 - 0.5 y2 in fewer operations.
        const auto half = Float::broadcast (0.5f);
        const auto c1 = half * (y.after - y.before);
        const auto c3 = half * (y.next - y.before) + Float::broadcast (1.5f) * (y.at - y.after);
        const auto c2 = (y.before - y.at) + c1 - c3;
        return y.at + t * (c1 + t * (c2 + t * c3));
    }

    /** One interpolated read of a frame per lane. */
    template <bool linear> VESK_LANES_INLINE static Float read (const float* frame, Int bits) noexcept
    {
        return interpolate<linear> (V::gather (frame, shiftRight<OscLanes::indexShift> (bits)), fractionOf (bits));
    }

    /** A voice's read phases for the chunk: with hard sync one by one, else as blocks; returns the last restart. */
    static int voicePhases (const OscLanes& lanes, int i, const std::uint32_t* fm, int n, Bits& bits) noexcept
    {
        if (! lanes.synced)
        {
            phases (lanes.voices[(size_t) i], fm, n, bits);
            return -1;
        }
        alignas (32) std::uint32_t raw[OscLanes::maxSamples];
        static constexpr std::array<std::uint32_t, OscLanes::maxSamples> noShift {};
        const auto last = lanes.syncedPhases (i, fm != nullptr ? fm : noShift.data(), n, raw);
        load (raw, n, bits);
        return last;
    }

    /** The skeleton of every engine's chunk: each voice's read phases (FM shifts fm, or null) and Formant spread,
        then read (voice, bits, sums) adds the voice's samples into the sums, which go into left and right at the
        end; lastReset gets each voice's last hard-sync restart. Inlined into each engine's entry, so that the
        reader's captures stay in registers: called as a function it reloaded them per voice (1 to 2 % more
        instructions). */
    template <class Reader>
    VESK_LANES_INLINE static void eachVoice (const OscLanes& lanes, const std::uint32_t* fm, float* left, float* right,
                                             int n, int* lastReset, const Reader& read) noexcept
    {
        Sums sums;
        clear (sums, n);
        for (int i = 0; i < lanes.count; ++i)
        {
            const auto& v = lanes.voices[(size_t) i];
            Bits bits;
            lastReset[i] = voicePhases (lanes, i, fm, n, bits);
            if (v.formant != 0.0f)
                bendPhases (bits, n, v.formant);
            read (v, bits, sums);
        }
        addInto (sums, left, right, n);
    }
};
} // namespace vesk
