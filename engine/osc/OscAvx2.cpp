// The oscillators' lanes eight samples at a time on AVX2: the width-generic kernels compiled a second time for
// that target, run only where the processor has it (OscLanes::width). Everything included before the target
// switch stays baseline code; after it come only templates and plain data, so no baseline inline function is
// ever compiled for AVX2 here.
#include "engine/osc/OscLanes.h"
#include "engine/osc/SimdAvx2.h"

#include <array>
#include <cmath>
#include <cstdint>

#if defined(VESK_SIMD_AVX2)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

#include "engine/osc/WavetableKernels.h"

namespace vesk
{
namespace
{
struct EightLanes
{
    static constexpr int width = 8;
    using Float = simd::Float8;
    using Int = simd::Int8;

    /** The four samples around each lane's index in the frame: one unaligned load per lane, lanes i and
        i + 4 in the halves of one register, transposed within the halves; a lane near either end of the frame
        wraps sample by sample. */
    VESK_LANES_INLINE static LaneTaps<Float> gather (const float* frame, Int index) noexcept
    {
        alignas (32) std::int32_t at[width];
        index.store (at);
        const auto sign = Int::broadcastBits (0x80000000u);
        const auto outside = simd::greaterThan ((index - Int::broadcast (1)) ^ sign,
                                                Int::broadcastBits ((OscLanes::frameLength - 4) ^ 0x80000000u));
        if (_mm256_testz_si256 (outside.v, outside.v)) [[likely]]
        {
            const auto* base = frame - 1;
            const auto pair = [&] (int lane)
            {
                return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (base + at[lane])),
                                             _mm_loadu_ps (base + at[lane + 4]), 1);
            };
            const auto r0 = pair (0), r1 = pair (1), r2 = pair (2), r3 = pair (3);
            const auto t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
            const auto t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
            return { { _mm256_shuffle_ps (t0, t2, 0x44) },
                     { _mm256_shuffle_ps (t0, t2, 0xEE) },
                     { _mm256_shuffle_ps (t1, t3, 0x44) },
                     { _mm256_shuffle_ps (t1, t3, 0xEE) } };
        }
        alignas (32) float taps[4][width];
        for (int lane = 0; lane < width; ++lane)
            for (int d = 0; d < 4; ++d)
                taps[d][lane] = frame[(at[lane] + d - 1) & OscLanes::frameMask];
        return { Float::load (taps[0]), Float::load (taps[1]), Float::load (taps[2]), Float::load (taps[3]) };
    }
};
} // namespace

void wavetableLanesWide (const OscLanes& lanes, const WavetableJob& job, float* left, float* right, int n,
                         int* lastReset) noexcept
{
    wavetableLanes<EightLanes> (lanes, job, left, right, n, lastReset);
}
} // namespace vesk

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

#include "engine/osc/WavetableKernels.h"

namespace vesk
{
// Without AVX2 lanes the width stays 4 and these are never called.
void wavetableLanesWide (const OscLanes&, const WavetableJob&, float*, float*, int, int*) noexcept {}
} // namespace vesk

#endif
