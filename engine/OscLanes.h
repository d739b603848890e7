// The unison voices of one oscillator as SIMD lanes, four at a time: per-chunk lane state and the per-sample
// stages the wavetable and analog engines share (phase advance with hard sync, phase shaping, table reads).
#pragma once

#include "engine/Simd.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace vesk
{
/** Inside a chunk a phase is a 32-bit fixed-point number of cycles: wrapping is the integer overflow, the top
    11 bits index a 2048-sample frame and the low 21 bits are the fraction between two samples. The double
    phases of the oscillator are the state between chunks; each chunk starts from them and computes them anew
    in double precision, so the fixed-point rounding never accumulates. */
struct OscLanes
{
    static constexpr int width = 4;
    static constexpr int maxLanes = 16;
    static constexpr int maxSamples = 32;
    static constexpr int indexShift = 21;
    static constexpr std::uint32_t fractionMask = (1u << indexShift) - 1u;
    static constexpr int frameLength = 2048;
    static constexpr int frameMask = frameLength - 1;

    // A lane outside the voice count reads this phase and never moves: mid-frame, away from the wrap.
    static constexpr std::uint32_t idlePhase = 0x80000000u;

    using Float4 = simd::Float4;
    using Int4 = simd::Int4;
    using Reads = std::array<Int4, maxSamples>;
    using Sums = std::array<Float4, maxSamples>;

    int count = 0;       // lanes in use
    bool synced = false; // hard sync runs
    bool formantSpread = false;
    std::array<double, maxLanes> step, syncStep; // increments in cycles per sample
    alignas (16) std::array<std::uint32_t, maxLanes> phase, increment, offset, syncPhase, syncIncrement;
    alignas (16) std::array<std::int32_t, maxLanes> syncAlways; // all ones where the master wraps every sample
    alignas (16) std::array<float, maxLanes> gainLeft, gainRight, formant, mix;
    // Per lane, up to four frames to read; what each one holds depends on the engine.
    std::array<std::array<const float*, maxLanes>, 4> source;

    int groups() const noexcept { return (count + width - 1) / width; }

    /** Fixed-point phase of a number of cycles (its fraction). */
    static std::uint32_t phaseBits (double cycles) noexcept
    {
        const auto fraction = cycles - std::floor (cycles);
        return (std::uint32_t) (std::uint64_t) (fraction * 4294967296.0);
    }

    /** Fixed-point increment, rounded; whole cycles fall away. */
    static std::uint32_t incrementBits (double cycles) noexcept
    {
        const auto fraction = cycles - std::floor (cycles);
        return (std::uint32_t) (std::uint64_t) (fraction * 4294967296.0 + 0.5);
    }

    /** Sets lane i from the oscillator's double state. */
    void setLane (int i, double startPhase, double phaseStep, double readOffset, double startSyncPhase,
                  double syncPhaseStep, float left, float right, float formantDepth) noexcept
    {
        const auto k = (size_t) i;
        step[k] = phaseStep;
        syncStep[k] = syncPhaseStep;
        phase[k] = phaseBits (startPhase);
        increment[k] = incrementBits (phaseStep);
        offset[k] = phaseBits (readOffset);
        syncPhase[k] = phaseBits (startSyncPhase);
        syncIncrement[k] = incrementBits (syncPhaseStep);
        // A master that runs a whole cycle or more per sample wraps on every sample.
        syncAlways[k] = syncPhaseStep >= 1.0 ? -1 : 0;
        gainLeft[k] = left;
        gainRight[k] = right;
        formant[k] = formantDepth;
        formantSpread = formantSpread || formantDepth != 0.0f;
    }

    /** The double phases of a group's lanes after len samples: a synced lane runs on from its last restart. */
    void finish (int group, int len, const std::int32_t* lastReset, std::array<double, maxLanes>& phases,
                 std::array<double, maxLanes>& syncPhases) const noexcept
    {
        const auto wrap = [] (double cycles) { return cycles - std::floor (cycles); };
        for (int lane = 0; lane < width; ++lane)
        {
            const auto i = group * width + lane;
            if (i >= count)
                return;
            const auto k = (size_t) i;
            if (synced && lastReset[lane] >= 0)
                phases[k] = wrap ((double) (len - 1 - lastReset[lane]) * step[k]);
            else
                phases[k] = wrap (phases[k] + (double) len * step[k]);
            if (synced)
                syncPhases[k] = wrap (syncPhases[k] + (double) len * syncStep[k]);
        }
    }

    /** The FM source as fixed-point phase shifts of index × source; a non-finite product shifts nothing. */
    static void fmShifts (const float* fm, float index, int len, std::uint32_t* shifts) noexcept
    {
        for (int j = 0; j < len; ++j)
        {
            const auto shift = (double) fm[j] * (double) index;
            shifts[j] = std::isfinite (shift) ? phaseBits (shift) : 0u;
        }
    }

    /** Stage one of a group: its read phases, with or without hard sync. */
    void advance (int group, const std::uint32_t* fm, int len, Reads& reads, std::int32_t* lastReset) const noexcept
    {
        if (synced)
            advance<true> (group, fm, len, reads, lastReset);
        else
            advance<false> (group, fm, len, reads, lastReset);
    }

    static void clear (Sums& left, Sums& right, int len) noexcept
    {
        for (int j = 0; j < len; ++j)
            left[(size_t) j] = right[(size_t) j] = Float4::zero();
    }

    /** Makes the lanes count..(groups × 4 - 1) silent, still and reading the first lane's frames from the
        first sources (the ones the engine filled). */
    void idleRest (int sources) noexcept
    {
        for (int i = count; i < groups() * width; ++i)
        {
            const auto k = (size_t) i;
            phase[k] = idlePhase;
            increment[k] = offset[k] = syncPhase[k] = syncIncrement[k] = 0;
            step[k] = syncStep[k] = 0.0;
            syncAlways[k] = 0;
            gainLeft[k] = gainRight[k] = formant[k] = mix[k] = 0.0f;
            for (int s = 0; s < sources; ++s)
                source[(size_t) s][k] = source[(size_t) s][0];
        }
    }

    /** Read phases of one group for len samples: phase + offset (+ the FM shift of the sample), then the
        advance. With sync, a lane whose master phase wraps restarts at 0 on the next sample; lastReset gets the
        sample of each lane's last restart, or -1. */
    template <bool withSync>
    void advance (int group, const std::uint32_t* fm, int len, Reads& reads, std::int32_t* lastReset) const noexcept
    {
        const auto base = (size_t) (group * width);
        auto p = Int4::load (&phase[base]);
        const auto inc = Int4::load (&increment[base]);
        const auto off = Int4::load (&offset[base]);
        if constexpr (! withSync)
        {
            if (fm == nullptr)
            {
                for (int j = 0; j < len; ++j)
                {
                    reads[(size_t) j] = p + off;
                    p += inc;
                }
            }
            else
            {
                for (int j = 0; j < len; ++j)
                {
                    reads[(size_t) j] = p + off + Int4::broadcastBits (fm[j]);
                    p += inc;
                }
            }
            (void) lastReset;
        }
        else
        {
            auto s = Int4::load (&syncPhase[base]);
            const auto sInc = Int4::load (&syncIncrement[base]);
            const auto always = Int4::load (&syncAlways[base]);
            auto last = Int4::broadcast (-1);
            for (int j = 0; j < len; ++j)
            {
                reads[(size_t) j] = fm == nullptr ? p + off : p + off + Int4::broadcastBits (fm[j]);
                p += inc;
                const auto next = s + sInc;
                const auto wrapped = simd::lessUnsigned (next, s) | always;
                p = simd::select (wrapped, Int4::zero(), p);
                last = simd::select (wrapped, Int4::broadcast (j), last);
                s = next;
            }
            last.store (lastReset);
        }
    }

    // Phase shaping: a lane's phase as a float 0..1 and back, with 24 bits kept.
    static Float4 toCycles (Int4 bits) noexcept
    {
        return simd::toFloat (simd::shiftRight<8> (bits)) * Float4::broadcast (0x1.0p-24f);
    }

    /** Bits of a phase 0..1 (1 wraps to 0). */
    static Int4 toBits (Float4 cycles) noexcept
    {
        return simd::shiftLeft<8> (simd::truncate (cycles * Float4::broadcast (0x1.0p24f) + Float4::broadcast (0.5f)));
    }

    struct Taps
    {
        Float4 before, at, after, next; // samples i-1, i, i+1, i+2 of each lane
    };

    /** The four samples around each lane's index: one unaligned load per lane, transposed; a lane near either
        end of its frame wraps sample by sample. */
    static Taps gather (const float* const* frames, const std::int32_t* index) noexcept
    {
        const auto inside = [] (std::int32_t i)
        { return (std::uint32_t) (i - 1) <= (std::uint32_t) (frameLength - 4); };
        if (inside (index[0]) & inside (index[1]) & inside (index[2]) & inside (index[3])) [[likely]]
        {
            auto a = Float4::loadUnaligned (frames[0] + index[0] - 1);
            auto b = Float4::loadUnaligned (frames[1] + index[1] - 1);
            auto c = Float4::loadUnaligned (frames[2] + index[2] - 1);
            auto d = Float4::loadUnaligned (frames[3] + index[3] - 1);
            simd::transpose (a, b, c, d);
            return { a, b, c, d };
        }
        alignas (16) float taps[4][width];
        for (int lane = 0; lane < width; ++lane)
            for (int d = 0; d < 4; ++d)
                taps[d][lane] = frames[lane][(index[lane] + d - 1) & frameMask];
        return { Float4::load (taps[0]), Float4::load (taps[1]), Float4::load (taps[2]), Float4::load (taps[3]) };
    }

    /** Catmull-Rom through the four taps, or the straight line between the middle two. */
    template <bool linear> static Float4 interpolate (const Taps& y, Float4 t) noexcept
    {
        if constexpr (linear)
            return y.at + t * (y.after - y.at);
        const auto half = Float4::broadcast (0.5f);
        const auto c1 = half * (y.after - y.before);
        const auto c2 = y.before - Float4::broadcast (2.5f) * y.at + Float4::broadcast (2.0f) * y.after - half * y.next;
        const auto c3 = half * (y.next - y.before) + Float4::broadcast (1.5f) * (y.at - y.after);
        return y.at + t * (c1 + t * (c2 + t * c3));
    }

    static Float4 fractionOf (Int4 bits) noexcept
    {
        return simd::toFloat (bits & Int4::broadcastBits (fractionMask)) * Float4::broadcast (0x1.0p-21f);
    }

    /** One interpolated read per lane from the frames given. */
    template <bool linear> static Float4 read (const float* const* frames, Int4 bits) noexcept
    {
        alignas (16) std::int32_t index[width];
        simd::shiftRight<indexShift> (bits).store (index);
        return interpolate<linear> (gather (frames, index), fractionOf (bits));
    }

    const float* const* frames (int which, int group) const noexcept
    {
        return &source[(size_t) which][(size_t) (group * width)];
    }

    Float4 load (const std::array<float, maxLanes>& values, int group) const noexcept
    {
        return Float4::load (&values[(size_t) (group * width)]);
    }

    /** Adds v × the lanes' gains into the sums of sample j. */
    void accumulate (int group, int j, Float4 v, Sums& left, Sums& right) const noexcept
    {
        left[(size_t) j] += v * load (gainLeft, group);
        right[(size_t) j] += v * load (gainRight, group);
    }

    /** out[j] += the four lanes of sums[j] together. */
    static void addLanes (const Sums& sums, float* out, int len) noexcept
    {
        int j = 0;
        for (; j + 4 <= len; j += 4)
        {
            auto a = sums[(size_t) j], b = sums[(size_t) j + 1], c = sums[(size_t) j + 2], d = sums[(size_t) j + 3];
            simd::transpose (a, b, c, d);
            (Float4::loadUnaligned (out + j) + ((a + b) + (c + d))).storeUnaligned (out + j);
        }
        for (; j < len; ++j)
            out[j] += simd::sum (sums[(size_t) j]);
    }
};
} // namespace vesk
