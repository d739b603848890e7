// Four float or integer lanes: SSE2, which every 64-bit x86 processor has, or plain arrays elsewhere.
#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
// Selects the SSE2 branch below; it is taken on compilers that enable SSE2 and on 64-bit MSVC.
#define VESK_SIMD_SSE2 1
#else
#include <cmath>
#include <cstring>
#endif

namespace vesk::simd
{
// Lane masks are all ones or all zeros per lane, in whichever of the two types a comparison returns.
#if defined(VESK_SIMD_SSE2)

struct Float4
{
    // Four floats in one SSE register.
    __m128 v;

    static Float4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    static Float4 zero() noexcept { return { _mm_setzero_ps() }; }
    // load and store need 16-byte aligned addresses; loadUnaligned accepts any address.
    static Float4 load (const float* aligned) noexcept { return { _mm_load_ps (aligned) }; }
    static Float4 loadUnaligned (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* aligned) const noexcept { _mm_store_ps (aligned, v); }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    Float4& operator+= (Float4 b) noexcept { return *this = *this + b; }
    Float4& operator-= (Float4 b) noexcept { return *this = *this - b; }
};

struct Int4
{
    // Four 32-bit lanes. Only greaterThan and toFloat read them as signed.
    __m128i v;

    static Int4 broadcast (std::int32_t x) noexcept { return { _mm_set1_epi32 (x) }; }
    // Reinterprets the bits, so 0x80000000 broadcasts as the most negative signed value.
    static Int4 broadcastBits (std::uint32_t x) noexcept { return broadcast ((std::int32_t) x); }
    static Int4 load (const void* aligned) noexcept { return { _mm_load_si128 ((const __m128i*) aligned) }; }
    /** 0, 1, 2, 3. */
    static Int4 ramp() noexcept { return { _mm_setr_epi32 (0, 1, 2, 3) }; }
    void store (void* aligned) const noexcept { _mm_store_si128 ((__m128i*) aligned, v); }

    // Addition and subtraction wrap modulo 2^32, which is what a phase in 32-bit fixed point wants.
    friend Int4 operator+ (Int4 a, Int4 b) noexcept { return { _mm_add_epi32 (a.v, b.v) }; }
    friend Int4 operator- (Int4 a, Int4 b) noexcept { return { _mm_sub_epi32 (a.v, b.v) }; }
    friend Int4 operator& (Int4 a, Int4 b) noexcept { return { _mm_and_si128 (a.v, b.v) }; }
    friend Int4 operator^ (Int4 a, Int4 b) noexcept { return { _mm_xor_si128 (a.v, b.v) }; }
    Int4& operator+= (Int4 b) noexcept { return *this = *this + b; }
};

// A float compare. A NaN lane compares false and gives a zero mask.
inline Float4 lessThan (Float4 a, Float4 b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
inline Float4 equal (Float4 a, Float4 b) noexcept { return { _mm_cmpeq_ps (a.v, b.v) }; }

/** Lanes of a where the mask is set, of b elsewhere. */
inline Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
{
    // Needs masks of all ones or all zeros per lane; any other pattern would mix bits of a and b.
    return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
}

/** Rounds toward zero; lanes must lie within ±2^31. */
inline Int4 truncate (Float4 x) noexcept { return { _mm_cvttps_epi32 (x.v) }; }
// Reads each lane as signed. Magnitudes above 2^24 round to the nearest float.
inline Float4 toFloat (Int4 x) noexcept { return { _mm_cvtepi32_ps (x.v) }; }

/** Largest whole number not above x, for lanes within ±2^23 (SSE2 has no rounding instruction). */
inline Float4 floor (Float4 x) noexcept
{
    // Truncation rounds negative values up, so 1 is taken off where it overshot. -1.5 truncates to
    // -1, and since -1.5 < -1 the result is -2, while -2 stays -2. The mask ANDed with 1.0f gives
    // 1.0 or 0.0 per lane.
    const auto t = toFloat (truncate (x));
    return t - Float4 { _mm_and_ps (lessThan (x, t).v, _mm_set1_ps (1.0f)) };
}

/** The four lanes added together. */
inline float sum (Float4 x) noexcept
{
    // Adds lanes 2 and 3 onto lanes 0 and 1, then lane 1 onto lane 0. This gives (x0 + x2) + (x1 +
    // x3), the same grouping as the fallback's sum, so both paths round alike.
    const auto pairs = _mm_add_ps (x.v, _mm_movehl_ps (x.v, x.v));
    return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
}

/** Rows to columns: afterwards a holds the first lane of each input, b the second, and so on. */
inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept { _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v); }

// A logical shift: zeros enter from the top, as with the fallback's unsigned lanes.
template <int bits> inline Int4 shiftRight (Int4 x) noexcept { return { _mm_srli_epi32 (x.v, bits) }; }

template <int bits> inline Int4 shiftLeft (Int4 x) noexcept { return { _mm_slli_epi32 (x.v, bits) }; }

// A signed compare. OscLanes::nearFrameEnd flips the sign bit of both sides to compare as
// unsigned.
inline Int4 greaterThan (Int4 a, Int4 b) noexcept { return { _mm_cmpgt_epi32 (a.v, b.v) }; }

/** True when any lane of the mask is set. */
inline bool anyLane (Int4 mask) noexcept { return _mm_movemask_epi8 (mask.v) != 0; }

/** The low 32 bits of each lane's product (SSE2 multiplies only the even lanes, so twice). */
inline Int4 multiplyLow (Int4 a, Int4 b) noexcept
{
    // _mm_mul_epu32 multiplies only lanes 0 and 2, into two 64-bit products.
    const auto even = _mm_mul_epu32 (a.v, b.v);
    // Shifting both registers by 4 bytes moves lanes 1 and 3 into those positions.
    const auto odd = _mm_mul_epu32 (_mm_srli_si128 (a.v, 4), _mm_srli_si128 (b.v, 4));
    // The shuffles keep the low half of each product, and the unpack interleaves them back into
    // lanes 0, 1, 2, 3. The low 32 bits are the same for signed and unsigned operands.
    return { _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 2, 0)),
                                 _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 2, 0))) };
}

/** The high 32 bits of each lane's unsigned 64-bit product. */
inline Int4 multiplyHighUnsigned (Int4 a, Int4 b) noexcept
{
    const auto even = _mm_mul_epu32 (a.v, b.v);
    const auto odd = _mm_mul_epu32 (_mm_srli_si128 (a.v, 4), _mm_srli_si128 (b.v, 4));
    // As in multiplyLow, but the shuffles keep the high half of each 64-bit product.
    return { _mm_unpacklo_epi32 (_mm_shuffle_epi32 (even, _MM_SHUFFLE (0, 0, 3, 1)),
                                 _mm_shuffle_epi32 (odd, _MM_SHUFFLE (0, 0, 3, 1))) };
}

#else

// The same operations lane by lane, for processors without SSE2; compilers vectorise much of it themselves.
struct Float4
{
    // Plain lanes: no alignment is needed, so load is the same as loadUnaligned.
    float v[4];

    static Float4 broadcast (float x) noexcept { return { { x, x, x, x } }; }
    static Float4 zero() noexcept { return broadcast (0.0f); }
    static Float4 load (const float* p) noexcept { return loadUnaligned (p); }
    static Float4 loadUnaligned (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    // memcpy stores to any alignment.
    void store (float* p) const noexcept { std::memcpy (p, v, sizeof (v)); }

    // Applies op lane by lane to a pair of registers.
    template <class Op> static Float4 each (Float4 a, Float4 b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }
    friend Float4 operator+ (Float4 a, Float4 b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x + y; });
    }
    friend Float4 operator- (Float4 a, Float4 b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x - y; });
    }
    friend Float4 operator* (Float4 a, Float4 b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x * y; });
    }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x / y; });
    }
    Float4& operator+= (Float4 b) noexcept { return *this = *this + b; }
    Float4& operator-= (Float4 b) noexcept { return *this = *this - b; }
};

struct Int4
{
    // The lanes are unsigned so that + and − wrap modulo 2^32 with defined behaviour. Lanes are
    // cast to signed only where they are compared or converted.
    std::uint32_t v[4];

    static Int4 broadcast (std::int32_t x) noexcept { return broadcastBits ((std::uint32_t) x); }
    static Int4 broadcastBits (std::uint32_t x) noexcept { return { { x, x, x, x } }; }
    static Int4 load (const void* p) noexcept
    {
        Int4 r;
        std::memcpy (r.v, p, sizeof (r.v));
        return r;
    }
    // The same lane order as the SSE2 ramp.
    static Int4 ramp() noexcept { return { { 0, 1, 2, 3 } }; }
    void store (void* p) const noexcept { std::memcpy (p, v, sizeof (v)); }

    template <class Op> static Int4 each (Int4 a, Int4 b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }
    friend Int4 operator+ (Int4 a, Int4 b) noexcept
    {
        return each (a, b, [] (std::uint32_t x, std::uint32_t y) { return x + y; });
    }
    friend Int4 operator- (Int4 a, Int4 b) noexcept
    {
        return each (a, b, [] (std::uint32_t x, std::uint32_t y) { return x - y; });
    }
    friend Int4 operator& (Int4 a, Int4 b) noexcept
    {
        return each (a, b, [] (std::uint32_t x, std::uint32_t y) { return x & y; });
    }
    friend Int4 operator^ (Int4 a, Int4 b) noexcept
    {
        return each (a, b, [] (std::uint32_t x, std::uint32_t y) { return x ^ y; });
    }
    Int4& operator+= (Int4 b) noexcept { return *this = *this + b; }
};

// Builds float lanes whose bits are all ones or all zeros, as the SSE compares return. memcpy
// moves the bits without a type-punning cast.
inline Float4 maskOf (bool a, bool b, bool c, bool d) noexcept
{
    const auto m = [] (bool x)
    {
        const std::uint32_t bits = x ? 0xffffffffu : 0u;
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    };
    return { { m (a), m (b), m (c), m (d) } };
}

// Tests the bits, not the value: an all-ones lane is a NaN, which compares unequal to everything.
inline bool isSet (float mask) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &mask, sizeof (bits));
    return bits != 0;
}

inline Float4 lessThan (Float4 a, Float4 b) noexcept
{
    return maskOf (a.v[0] < b.v[0], a.v[1] < b.v[1], a.v[2] < b.v[2], a.v[3] < b.v[3]);
}
inline Float4 equal (Float4 a, Float4 b) noexcept
{
    return maskOf (a.v[0] == b.v[0], a.v[1] == b.v[1], a.v[2] == b.v[2], a.v[3] == b.v[3]);
}
inline Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = isSet (mask.v[i]) ? a.v[i] : b.v[i];
    return r;
}
// Keeps the int32 result's bits in the unsigned lane.
inline Int4 truncate (Float4 x) noexcept
{
    Int4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (std::uint32_t) (std::int32_t) x.v[i];
    return r;
}
inline Float4 toFloat (Int4 x) noexcept
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (float) (std::int32_t) x.v[i];
    return r;
}
// std::floor is exact over the whole float range, which is wider than the ±2^23 of the SSE2
// version.
inline Float4 floor (Float4 x) noexcept
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = std::floor (x.v[i]);
    return r;
}
// The same grouping as the SSE2 sum.
inline float sum (Float4 x) noexcept { return (x.v[0] + x.v[2]) + (x.v[1] + x.v[3]); }
// Copies the rows first, because the outputs are also the inputs.
inline void transpose (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    const Float4 rows[4] = { a, b, c, d };
    Float4* out[4] = { &a, &b, &c, &d };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i]->v[j] = rows[j].v[i];
}
template <int bits> inline Int4 shiftRight (Int4 x) noexcept
{
    return Int4::each (x, x, [] (std::uint32_t a, std::uint32_t) { return a >> bits; });
}
template <int bits> inline Int4 shiftLeft (Int4 x) noexcept
{
    return Int4::each (x, x, [] (std::uint32_t a, std::uint32_t) { return a << bits; });
}
// Compares as signed, like _mm_cmpgt_epi32, and gives all-ones masks.
inline Int4 greaterThan (Int4 a, Int4 b) noexcept
{
    return Int4::each (
        a, b, [] (std::uint32_t x, std::uint32_t y) { return (std::int32_t) x > (std::int32_t) y ? 0xffffffffu : 0u; });
}
// Any set bit in any lane counts, as movemask over all bytes does.
inline bool anyLane (Int4 mask) noexcept { return (mask.v[0] | mask.v[1] | mask.v[2] | mask.v[3]) != 0; }
// A uint32 multiply keeps the low 32 bits of the product.
inline Int4 multiplyLow (Int4 a, Int4 b) noexcept
{
    return Int4::each (a, b, [] (std::uint32_t x, std::uint32_t y) { return x * y; });
}
// Forms the full 64-bit product and keeps its top half.
inline Int4 multiplyHighUnsigned (Int4 a, Int4 b) noexcept
{
    return Int4::each (
        a, b, [] (std::uint32_t x, std::uint32_t y) { return (std::uint32_t) (((std::uint64_t) x * y) >> 32); });
}

#endif

// The fractional part of each lane within floor's range: -0.25 gives 0.75.
inline Float4 fraction (Float4 x) noexcept { return x - floor (x); }
} // namespace vesk::simd
