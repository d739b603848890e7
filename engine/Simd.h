// Four float or integer lanes over SSE2, which every 64-bit x86 processor has: the oscillators' unison voices.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace vesk::simd
{
// Lane masks are all ones or all zeros per lane, in whichever of the two types a comparison returns.
struct Float4
{
    __m128 v;

    static Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Float4 zero() noexcept { return { _mm_setzero_ps() }; }
    static Float4 load (const float* aligned) noexcept { return { _mm_load_ps (aligned) }; }
    static Float4 loadUnaligned (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* aligned) const noexcept { _mm_store_ps (aligned, v); }
    void storeUnaligned (float* p) const noexcept { _mm_storeu_ps (p, v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    Float4& operator+= (Float4 b) noexcept { return *this = *this + b; }
    Float4& operator-= (Float4 b) noexcept { return *this = *this - b; }
    Float4& operator*= (Float4 b) noexcept { return *this = *this * b; }
};

struct Int4
{
    __m128i v;

    static Int4 broadcast (std::int32_t x) noexcept { return { _mm_set1_epi32 (x) }; }
    static Int4 broadcastBits (std::uint32_t x) noexcept { return broadcast ((std::int32_t) x); }
    static Int4 zero() noexcept { return { _mm_setzero_si128() }; }
    static Int4 load (const void* aligned) noexcept { return { _mm_load_si128 ((const __m128i*) aligned) }; }
    void store (void* aligned) const noexcept { _mm_store_si128 ((__m128i*) aligned, v); }

    // Addition and subtraction wrap modulo 2^32, which is what a phase in 32-bit fixed point wants.
    friend Int4 operator+ (Int4 a, Int4 b) noexcept { return { _mm_add_epi32 (a.v, b.v) }; }
    friend Int4 operator- (Int4 a, Int4 b) noexcept { return { _mm_sub_epi32 (a.v, b.v) }; }
    friend Int4 operator& (Int4 a, Int4 b) noexcept { return { _mm_and_si128 (a.v, b.v) }; }
    friend Int4 operator| (Int4 a, Int4 b) noexcept { return { _mm_or_si128 (a.v, b.v) }; }
    friend Int4 operator^ (Int4 a, Int4 b) noexcept { return { _mm_xor_si128 (a.v, b.v) }; }
    Int4& operator+= (Int4 b) noexcept { return *this = *this + b; }
};

// Float lanes.
inline Float4 min (Float4 a, Float4 b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
inline Float4 max (Float4 a, Float4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
inline Float4 lessThan (Float4 a, Float4 b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
inline Float4 equal (Float4 a, Float4 b) noexcept { return { _mm_cmpeq_ps (a.v, b.v) }; }

/** Lanes of a where the mask is set, of b elsewhere. */
inline Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
{
    return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
}

/** Rounds toward zero; lanes must lie within ±2^31. */
inline Int4 truncate (Float4 x) noexcept { return { _mm_cvttps_epi32 (x.v) }; }
inline Float4 toFloat (Int4 x) noexcept { return { _mm_cvtepi32_ps (x.v) }; }

/** Largest whole number not above x, for lanes within ±2^23 (SSE2 has no rounding instruction). */
inline Float4 floor (Float4 x) noexcept
{
    const auto t = toFloat (truncate (x));
    return t - Float4 { _mm_and_ps (lessThan (x, t).v, _mm_set1_ps (1.0f)) };
}

inline Float4 fraction (Float4 x) noexcept { return x - floor (x); }

/** The four lanes added together. */
inline float sum (Float4 x) noexcept
{
    const auto pairs = _mm_add_ps (x.v, _mm_movehl_ps (x.v, x.v));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
}

/** Rows to columns: afterwards a holds the first lane of each input, b the second, and so on. */
inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept { _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v); }

/** sin (2π x) for |x| up to a few thousand turns; error below 2e-7. */
inline Float4 sinTurns (Float4 x) noexcept
{
    // To -0.5..0.5 turns, then mirrored into -0.25..0.25, where a short Taylor series suffices.
    auto u = x - floor (x + Float4::broadcast (0.5f));
    const auto half = Float4::broadcast (0.5f), quarter = Float4::broadcast (0.25f);
    u = select (lessThan (quarter, u), half - u, u);
    u = select (lessThan (u, Float4::zero() - quarter), Float4::zero() - half - u, u);
    const auto r = u * Float4::broadcast (6.28318530717958648f);
    const auto r2 = r * r;
    auto p = Float4::broadcast (-1.0f / 39916800.0f);
    p = p * r2 + Float4::broadcast (1.0f / 362880.0f);
    p = p * r2 + Float4::broadcast (-1.0f / 5040.0f);
    p = p * r2 + Float4::broadcast (1.0f / 120.0f);
    p = p * r2 + Float4::broadcast (-1.0f / 6.0f);
    return r + r * r2 * p;
}

// Integer lanes.
template <int bits> inline Int4 shiftRight (Int4 x) noexcept { return { _mm_srli_epi32 (x.v, bits) }; }

template <int bits> inline Int4 shiftLeft (Int4 x) noexcept { return { _mm_slli_epi32 (x.v, bits) }; }

inline Int4 greaterThan (Int4 a, Int4 b) noexcept { return { _mm_cmpgt_epi32 (a.v, b.v) }; }
inline Int4 equal (Int4 a, Int4 b) noexcept { return { _mm_cmpeq_epi32 (a.v, b.v) }; }

/** a < b read as unsigned numbers. */
inline Int4 lessUnsigned (Int4 a, Int4 b) noexcept
{
    const auto sign = Int4::broadcastBits (0x80000000u);
    return greaterThan (b ^ sign, a ^ sign);
}

inline Int4 select (Int4 mask, Int4 a, Int4 b) noexcept
{
    return { _mm_or_si128 (_mm_and_si128 (mask.v, a.v), _mm_andnot_si128 (mask.v, b.v)) };
}

/** The low 32 bits of each lane's product (SSE2 multiplies only the even lanes, so twice). */
inline Int4 multiplyLow (Int4 a, Int4 b) noexcept
{
    const auto even = _mm_mul_epu32 (a.v, b.v);
    const auto odd = _mm_mul_epu32 (_mm_srli_si128 (a.v, 4), _mm_srli_si128 (b.v, 4));
    return { _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                                 _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0))) };
}

/** The high 32 bits of each lane's unsigned 64-bit product. */
inline Int4 multiplyHighUnsigned (Int4 a, Int4 b) noexcept
{
    const auto even = _mm_mul_epu32 (a.v, b.v);
    const auto odd = _mm_mul_epu32 (_mm_srli_si128 (a.v, 4), _mm_srli_si128 (b.v, 4));
    return { _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 3, 1)),
                                 _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 3, 1))) };
}
} // namespace vesk::simd
