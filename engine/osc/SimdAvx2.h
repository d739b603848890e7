// Eight float or integer lanes over AVX2, for processors that have it (chosen at run time): every function carries
// its own target, so this header compiles into a baseline build and runs only where the caller checked.
#pragma once

#if defined(__x86_64__) || defined(_M_X64)
// Defined only on x86-64, so other code can test whether these types exist before naming them.
#define VESK_SIMD_AVX2 1

#include <immintrin.h>

#include <cstdint>

// Each function is compiled for AVX2 and FMA whatever the build's baseline flags are, and is
// forced inline. Running one on a processor without AVX2 faults, so the caller must check first.
// The macro is undefined at the end so it does not leak into other headers.
#define VESK_AVX2 __attribute__ ((target ("avx2,fma"), always_inline)) inline

namespace vesk::simd
{
struct Float8
{
    __m256 v;

    VESK_AVX2 static Float8 broadcast (float x) noexcept { return { _mm256_set1_ps (x) }; }
    VESK_AVX2 static Float8 zero() noexcept { return { _mm256_setzero_ps() }; }
    // The address must be 32-byte aligned, since _mm256_load_ps faults otherwise; the same holds
    // for store and for Int8's load and store.
    VESK_AVX2 static Float8 load (const float* aligned) noexcept { return { _mm256_load_ps (aligned) }; }
    VESK_AVX2 void store (float* aligned) const noexcept { _mm256_store_ps (aligned, v); }

    VESK_AVX2 friend Float8 operator+ (Float8 a, Float8 b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
    VESK_AVX2 friend Float8 operator- (Float8 a, Float8 b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
    VESK_AVX2 friend Float8 operator* (Float8 a, Float8 b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
    VESK_AVX2 friend Float8 operator/ (Float8 a, Float8 b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }
    VESK_AVX2 Float8& operator+= (Float8 b) noexcept { return *this = *this + b; }
    VESK_AVX2 Float8& operator-= (Float8 b) noexcept { return *this = *this - b; }
};

struct Int8
{
    __m256i v;

    VESK_AVX2 static Int8 broadcast (std::int32_t x) noexcept { return { _mm256_set1_epi32 (x) }; }
    // Keeps the bit pattern, so 0xFFFFFFFF broadcasts as -1 in every lane.
    VESK_AVX2 static Int8 broadcastBits (std::uint32_t x) noexcept { return broadcast ((std::int32_t) x); }
    VESK_AVX2 static Int8 load (const void* aligned) noexcept
    {
        return { _mm256_load_si256 ((const __m256i*) aligned) };
    }
    /** 0, 1, ..., 7. */
    VESK_AVX2 static Int8 ramp() noexcept { return { _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7) }; }
    VESK_AVX2 void store (void* aligned) const noexcept { _mm256_store_si256 ((__m256i*) aligned, v); }

    VESK_AVX2 friend Int8 operator+ (Int8 a, Int8 b) noexcept { return { _mm256_add_epi32 (a.v, b.v) }; }
    VESK_AVX2 friend Int8 operator- (Int8 a, Int8 b) noexcept { return { _mm256_sub_epi32 (a.v, b.v) }; }
    VESK_AVX2 friend Int8 operator& (Int8 a, Int8 b) noexcept { return { _mm256_and_si256 (a.v, b.v) }; }
    VESK_AVX2 friend Int8 operator^ (Int8 a, Int8 b) noexcept { return { _mm256_xor_si256 (a.v, b.v) }; }
    VESK_AVX2 Int8& operator+= (Int8 b) noexcept { return *this = *this + b; }
};

// Ordered quiet compare: a lane holding NaN gives false, an all-zero lane, while true lanes are
// all ones.
VESK_AVX2 Float8 lessThan (Float8 a, Float8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ) }; }
VESK_AVX2 Float8 equal (Float8 a, Float8 b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_EQ_OQ) }; }
// blendv looks at the sign bit of each mask lane and takes a where it is set, else b, which is why
// the arguments go in swapped.
VESK_AVX2 Float8 select (Float8 mask, Float8 a, Float8 b) noexcept { return { _mm256_blendv_ps (b.v, a.v, mask.v) }; }
// Truncates toward zero, so -1.7 becomes -1. Out-of-range or NaN lanes become 0x80000000.
VESK_AVX2 Int8 truncate (Float8 x) noexcept { return { _mm256_cvttps_epi32 (x.v) }; }
VESK_AVX2 Float8 toFloat (Int8 x) noexcept { return { _mm256_cvtepi32_ps (x.v) }; }
VESK_AVX2 Float8 floor (Float8 x) noexcept { return { _mm256_floor_ps (x.v) }; }
// floor rounds toward minus infinity, so the fraction of -0.25 is 0.75, not -0.25.
VESK_AVX2 Float8 fraction (Float8 x) noexcept { return x - floor (x); }

// A logical shift that brings in zeros. The count is an immediate operand, which is why it is a
// template argument.
template <int bits> VESK_AVX2 Int8 shiftRight (Int8 x) noexcept { return { _mm256_srli_epi32 (x.v, bits) }; }

template <int bits> VESK_AVX2 Int8 shiftLeft (Int8 x) noexcept { return { _mm256_slli_epi32 (x.v, bits) }; }

VESK_AVX2 Int8 greaterThan (Int8 a, Int8 b) noexcept { return { _mm256_cmpgt_epi32 (a.v, b.v) }; }

// Keeps the low 32 bits of each product, which wrap modulo 2^32 and come out the same for signed
// and unsigned inputs.
VESK_AVX2 Int8 multiplyLow (Int8 a, Int8 b) noexcept { return { _mm256_mullo_epi32 (a.v, b.v) }; }

// The high 32 bits of each unsigned 32×32 product. For example, 0x80000000 × 3 = 0x1_80000000
// gives 1.
VESK_AVX2 Int8 multiplyHighUnsigned (Int8 a, Int8 b) noexcept
{
    // _mm256_mul_epu32 multiplies only the even 32-bit lanes into 64-bit products. Shifting each
    // product down by 32 moves its high half into the even slot.
    const auto even = _mm256_srli_epi64 (_mm256_mul_epu32 (a.v, b.v), 32);
    // Moves the odd lanes down into the even slots before multiplying, so each product's high half
    // lands back in the odd slot.
    const auto odd = _mm256_mul_epu32 (_mm256_srli_epi64 (a.v, 32), _mm256_srli_epi64 (b.v, 32));
    // Mask 0xAA takes lanes 1, 3, 5 and 7 from odd and the rest from even.
    return { _mm256_blend_epi32 (even, odd, 0xAA) };
}

} // namespace vesk::simd

#undef VESK_AVX2
#endif
