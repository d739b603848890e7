// The unison voices of one oscillator for one chunk, read with SIMD lanes over consecutive samples: each voice's
// chunk state, the lane width this processor runs, and the four-lane SSE2 gather.
#pragma once

#include "engine/osc/Simd.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace vesk
{
/** Inside a chunk a phase is a 32-bit fixed-point number of cycles: wrapping is the integer overflow, the top
    11 bits index a 2048-sample frame and the low 21 bits are the fraction between two samples. The double
    phases of the oscillator are the state between chunks; each chunk starts from them and computes them anew
    in double precision, so the fixed-point rounding never accumulates.

    The lanes of a SIMD register hold consecutive samples of one unison voice, so one voice fills them as well
    as sixteen, and each voice adds its samples straight into the chunk's sums. */
struct OscLanes
{
    static constexpr int maxVoices = 16;
    static constexpr int maxSamples = 32; // a control chunk; a multiple of every lane width
    static constexpr int sources = 4;
    static constexpr int indexShift = 21;
    static constexpr std::uint32_t fractionMask = (1u << indexShift) - 1u;
    static constexpr int frameLength = 2048;
    static constexpr int frameMask = frameLength - 1;

    // One unison voice's chunk.
    struct Voice
    {
        std::uint32_t phase, increment, offset; // fixed point
        std::uint32_t syncPhase, syncIncrement;
        bool syncAlways; // the master runs a cycle or more per sample: a restart on every sample
        float gainLeft, gainRight;
        float formant; // depth of the Formant spread
        float mix;     // between the frames of sources 0 and 1 (and 2 and 3)
        bool sinc;     // the analog engine's windowed-sinc read
        std::array<const float*, sources> frames;
    };

    int count = 0;       // voices in use
    bool synced = false; // hard sync runs
    std::array<Voice, maxVoices> voices;
    std::array<double, maxVoices> step, syncStep; // increments in cycles per sample

    /** Samples per SIMD register on this processor: 8 where AVX2 and FMA run, else 4. */
    static int width() noexcept;

    /** Tests hold the lanes to four (false) to compare both widths with the scalar path; on by default. */
    static void allowWide (bool allowed) noexcept;

    /** Fixed-point phase of a number of cycles (its fraction); a non-finite number gives 0. */
    static std::uint32_t phaseBits (double cycles) noexcept
    {
        // Whole cycles fall away in the integer wrap; beyond ±2^31 cycles only the fraction is kept first.
        if (cycles > -2147483648.0 && cycles < 2147483648.0)
            return (std::uint32_t) (std::int64_t) (cycles * 4294967296.0);
        if (! std::isfinite (cycles))
            return 0;
        return (std::uint32_t) (std::uint64_t) ((cycles - std::floor (cycles)) * 4294967296.0);
    }

    /** Fixed-point increment, rounded. */
    static std::uint32_t incrementBits (double cycles) noexcept
    {
        return cycles >= 0.0 && cycles < 2147483648.0 ? (std::uint32_t) (std::uint64_t) (cycles * 4294967296.0 + 0.5)
                                                      : phaseBits (cycles);
    }

    /** Sets voice i from the oscillator's double state. */
    void setVoice (int i, double startPhase, double phaseStep, double readOffset, double startSyncPhase,
                   double syncPhaseStep, float left, float right, float formantDepth) noexcept
    {
        const auto k = (size_t) i;
        auto& v = voices[k];
        step[k] = phaseStep;
        syncStep[k] = syncPhaseStep;
        v.phase = phaseBits (startPhase);
        v.increment = incrementBits (phaseStep);
        v.offset = phaseBits (readOffset);
        v.syncPhase = phaseBits (startSyncPhase);
        v.syncIncrement = incrementBits (syncPhaseStep);
        v.syncAlways = syncPhaseStep >= 1.0;
        v.gainLeft = left;
        v.gainRight = right;
        v.formant = formantDepth;
        v.mix = 0.0f;
        v.sinc = false;
    }

    /** The read phases of voice i over n samples into bits (padded on to a multiple of 8 with phases that go
        on), with hard sync when it runs; returns the sample of the voice's last restart, or -1. */
    int syncedPhases (int i, const std::uint32_t* fm, int n, std::uint32_t* bits) const noexcept
    {
        const auto& v = voices[(size_t) i];
        auto p = v.phase, s = v.syncPhase;
        int last = -1;
        for (int j = 0; j < maxSamples; ++j)
        {
            bits[j] = p + v.offset + fm[j];
            p += v.increment;
            const auto next = s + v.syncIncrement;
            if (j < n && (next < s || v.syncAlways))
            {
                p = 0;
                last = j;
            }
            s = next;
        }
        return last;
    }

    /** The double phases of voice i after n samples: a synced voice runs on from its last restart. */
    void finish (int i, int n, int lastReset, double& phase, double& syncPhase) const noexcept
    {
        const auto wrap = [] (double cycles) { return cycles - std::floor (cycles); };
        const auto k = (size_t) i;
        phase = synced && lastReset >= 0 ? wrap ((double) (n - 1 - lastReset) * step[k])
                                         : wrap (phase + (double) n * step[k]);
        if (synced)
            syncPhase = wrap (syncPhase + (double) n * syncStep[k]);
    }

    /** The FM source as fixed-point phase shifts of index × source over n samples, zero on to the chunk's end
        (or all zero without a source); a non-finite product shifts nothing. */
    static void fmShifts (const float* fm, float index, int n, std::uint32_t* shifts) noexcept
    {
        for (int j = 0; j < maxSamples; ++j)
        {
            const auto shift = j < n && fm != nullptr ? (double) fm[j] * (double) index : 0.0;
            shifts[j] = std::isfinite (shift) ? phaseBits (shift) : 0u;
        }
    }

    /** Lanes whose index i lacks one of the samples i - 1 .. i + 2 inside the frame. */
    static simd::Int4 nearFrameEnd (simd::Int4 index) noexcept
    {
        const auto sign = simd::Int4::broadcastBits (0x80000000u);
        return simd::greaterThan ((index - simd::Int4::broadcast (1)) ^ sign,
                                  simd::Int4::broadcastBits ((std::uint32_t) (frameLength - 4) ^ 0x80000000u));
    }
};

template <class Float> struct LaneTaps
{
    Float before, at, after, next; // samples i-1, i, i+1, i+2 of each lane
};

// Four lanes: SSE2 on every 64-bit x86 processor.
struct FourLanes
{
    static constexpr int width = 4;
    using Float = simd::Float4;
    using Int = simd::Int4;

    /** The four samples around each lane's index in the frame: one unaligned load per lane, transposed; a lane
        near either end of the frame wraps sample by sample. */
    [[gnu::always_inline]] static LaneTaps<Float> gather (const float* frame, Int index) noexcept
    {
        alignas (16) std::int32_t at[width];
        index.store (at);
        if (! simd::anyLane (OscLanes::nearFrameEnd (index))) [[likely]]
        {
            auto a = Float::loadUnaligned (frame + at[0] - 1);
            auto b = Float::loadUnaligned (frame + at[1] - 1);
            auto c = Float::loadUnaligned (frame + at[2] - 1);
            auto d = Float::loadUnaligned (frame + at[3] - 1);
            simd::transpose (a, b, c, d);
            return { a, b, c, d };
        }
        alignas (16) float taps[4][width];
        for (int lane = 0; lane < width; ++lane)
            for (int d = 0; d < 4; ++d)
                taps[d][lane] = frame[(at[lane] + d - 1) & OscLanes::frameMask];
        return { Float::load (taps[0]), Float::load (taps[1]), Float::load (taps[2]), Float::load (taps[3]) };
    }
};
} // namespace vesk
