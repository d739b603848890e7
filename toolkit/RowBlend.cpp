// Rows of pixels copied or blended onto ARGB pixels at full opacity, with the widest vector instructions the
// processor has (these carry most of a full window repaint's memory traffic), and a colour blended over a row by a
// level per pixel.
#include "toolkit/RowBlend.h"

#include <cstring>

#if TESSEL2_X86
#include <immintrin.h>
#endif

namespace tessel2::detail
{
namespace
{
using In = juce::PixelRGB;
using Out = juce::PixelARGB;
static_assert (sizeof (In) == 3 && sizeof (Out) == 4);
static_assert ((int) In::indexB == (int) Out::indexB && (int) In::indexG == (int) Out::indexG &&
               (int) In::indexR == (int) Out::indexR && (int) Out::indexA == 3);

// Each of these blends whole groups from the start of the row and returns how many pixels it did; the rest of the
// row goes to a narrower kernel.

int blendPortable (Out* dest, const Out* src, int width) noexcept
{
    for (int x = 0; x < width; ++x)
        dest[x].blend (src[x]);
    return width;
}

// Each pixel is built in a register and stored whole: byte stores into the same words are slower.
int blendPortable (Out* dest, const In* src, int width) noexcept
{
    const auto* in = reinterpret_cast<const juce::uint8*> (src);
    auto* out = reinterpret_cast<juce::uint8*> (dest);
    for (int x = 0; x < width; ++x, in += 3, out += 4)
    {
        juce::uint8 bytes[4];
        bytes[Out::indexA] = 0xff;
        bytes[Out::indexR] = in[In::indexR];
        bytes[Out::indexG] = in[In::indexG];
        bytes[Out::indexB] = in[In::indexB];
        std::memcpy (out, bytes, 4);
    }
    return width;
}

#if TESSEL2_X86
// Per channel: src + ((dest * (256 - srcAlpha)) >> 8), saturated at 255 — what the framework's packed-word blend
// computes (each product stays within 16 bits, so the word arithmetic never carries between channels). Opaque
// pixels replace what lies under them and clear ones leave it; runs of both are common in drawn art.
int blendSse2 (Out* dest, const Out* src, int width) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto alphaBits = _mm_set1_epi32 ((int) 0xff000000u);
    const auto full = _mm_set1_epi16 (256);
    int x = 0;
    for (; x + 4 <= width; x += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + x));
        auto* out = reinterpret_cast<__m128i*> (dest + x);
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (s, alphaBits), alphaBits)) == 0xffff)
        {
            _mm_storeu_si128 (out, s);
            continue;
        }
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (s, zero)) == 0xffff)
            continue;
        const auto d = _mm_loadu_si128 (out);
        const auto sLow = _mm_unpacklo_epi8 (s, zero);
        const auto sHigh = _mm_unpackhi_epi8 (s, zero);
        const auto keepLow = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sLow, 0xff), 0xff));
        const auto keepHigh = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sHigh, 0xff), 0xff));
        const auto low =
            _mm_add_epi16 (sLow, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keepLow), 8));
        const auto high =
            _mm_add_epi16 (sHigh, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keepHigh), 8));
        _mm_storeu_si128 (out, _mm_packus_epi16 (low, high));
    }
    return x;
}

// Four pixels from exactly twelve bytes: each lands in its own 32-bit lane, the byte after it becomes alpha.
int blendSse2 (Out* dest, const In* src, int width) noexcept
{
    const auto* in = reinterpret_cast<const juce::uint8*> (src);
    auto* out = reinterpret_cast<juce::uint8*> (dest);
    const auto alphaBits = _mm_set1_epi32 ((int) 0xff000000u);
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 12, out += 16)
    {
        juce::int32 last;
        std::memcpy (&last, in + 8, 4);
        const auto v =
            _mm_unpacklo_epi64 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (in)), _mm_cvtsi32_si128 (last));
        const auto pixels = _mm_unpacklo_epi64 (_mm_unpacklo_epi32 (v, _mm_srli_si128 (v, 3)),
                                                _mm_unpacklo_epi32 (_mm_srli_si128 (v, 6), _mm_srli_si128 (v, 9)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out), _mm_or_si128 (pixels, alphaBits));
    }
    return x;
}

// The same blend eight pixels at a time. The byte and word operations work within each 128-bit half, and the
// final pack puts each half's pixels back where they came from.
[[gnu::target ("avx2")]] int blendAvx2 (Out* dest, const Out* src, int width) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto alphaBits = _mm256_set1_epi32 ((int) 0xff000000u);
    const auto full = _mm256_set1_epi16 (256);
    int x = 0;
    for (; x + 8 <= width; x += 8)
    {
        const auto s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + x));
        auto* out = reinterpret_cast<__m256i*> (dest + x);
        if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_and_si256 (s, alphaBits), alphaBits)) == -1)
        {
            _mm256_storeu_si256 (out, s);
            continue;
        }
        if (_mm256_testz_si256 (s, s))
            continue;
        const auto d = _mm256_loadu_si256 (out);
        const auto sLow = _mm256_unpacklo_epi8 (s, zero);
        const auto sHigh = _mm256_unpackhi_epi8 (s, zero);
        const auto keepLow =
            _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (sLow, 0xff), 0xff));
        const auto keepHigh =
            _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (sHigh, 0xff), 0xff));
        const auto low = _mm256_add_epi16 (
            sLow, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (d, zero), keepLow), 8));
        const auto high = _mm256_add_epi16 (
            sHigh, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (d, zero), keepHigh), 8));
        _mm256_storeu_si256 (out, _mm256_packus_epi16 (low, high));
    }
    return x;
}

// Eight pixels from one 32-byte load: the first four pixels' twelve bytes go to the low half, the next four's to the
// high half, and one byte shuffle per half spreads them into 32-bit lanes. The load reads eight bytes past the
// eighth pixel, so it stops while at least eleven pixels are left in the row.
[[gnu::target ("avx2")]] int blendAvx2 (Out* dest, const In* src, int width) noexcept
{
    const auto* in = reinterpret_cast<const juce::uint8*> (src);
    auto* out = reinterpret_cast<juce::uint8*> (dest);
    const auto halves = _mm256_setr_epi32 (0, 1, 2, 2, 3, 4, 5, 5);
    const auto spread = _mm256_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const auto alphaBits = _mm256_set1_epi32 ((int) 0xff000000u);
    int x = 0;
    for (; x + 11 <= width; x += 8, in += 24, out += 32)
    {
        const auto v = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (in));
        const auto pixels = _mm256_shuffle_epi8 (_mm256_permutevar8x32_epi32 (v, halves), spread);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (out), _mm256_or_si256 (pixels, alphaBits));
    }
    return x;
}

// Two pixels per 128-bit half in 16-bit channels blended with `source` (one pixel's channels, repeated) at `factors`.
[[gnu::target ("avx2"), gnu::always_inline]] inline __m256i blendWords (__m256i source, __m256i factors,
                                                                        __m256i channels) noexcept
{
    const auto scaled = _mm256_srli_epi16 (_mm256_mullo_epi16 (source, factors), 8);
    const auto alpha = _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (scaled, 0xff), 0xff);
    const auto kept =
        _mm256_srli_epi16 (_mm256_mullo_epi16 (channels, _mm256_sub_epi16 (_mm256_set1_epi16 (256), alpha)), 8);
    return _mm256_add_epi16 (scaled, kept);
}

// `blendLevels` eight pixels at a time, the same arithmetic in both 128-bit halves; returns how many pixels it
// blended, a multiple of eight.
[[gnu::target ("avx2")]] int blendLevelsAvx2 (Out* dest, const juce::uint8* levels, int width,
                                              juce::PixelARGB colour) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto source = _mm256_unpacklo_epi8 (_mm256_set1_epi32 ((int) colour.getNativeARGB()), zero);
    int x = 0;
    for (; x + 8 <= width; x += 8)
    {
        juce::uint64 eight;
        std::memcpy (&eight, levels + x, sizeof (eight));
        if (eight == 0)
            continue;
        // Each pixel's factor (level + 1) in its four channels' words, laid out as the unpacks below lay out the
        // pixels: pixels 0, 1 | 4, 5 in the low words, 2, 3 | 6, 7 in the high ones.
        const auto words = _mm_add_epi16 (
            _mm_unpacklo_epi8 (_mm_cvtsi64_si128 ((long long) eight), _mm_setzero_si128()), _mm_set1_epi16 (1));
        const auto first = _mm_unpacklo_epi16 (words, words), second = _mm_unpackhi_epi16 (words, words);
        const auto lowFactors =
            _mm256_set_m128i (_mm_unpacklo_epi32 (second, second), _mm_unpacklo_epi32 (first, first));
        const auto highFactors =
            _mm256_set_m128i (_mm_unpackhi_epi32 (second, second), _mm_unpackhi_epi32 (first, first));
        auto* out = reinterpret_cast<__m256i*> (dest + x);
        const auto d = _mm256_loadu_si256 (out);
        _mm256_storeu_si256 (out,
                             _mm256_packus_epi16 (blendWords (source, lowFactors, _mm256_unpacklo_epi8 (d, zero)),
                                                  blendWords (source, highFactors, _mm256_unpackhi_epi8 (d, zero))));
    }
    return x;
}

// `blendLevels` four pixels at a time, the last one to three through a copy; blends the whole row.
int blendLevelsSse2 (Out* dest, const juce::uint8* levels, int width, juce::PixelARGB colour) noexcept
{
    // PixelARGB::blend (colour, factor): the colour's channel pairs scaled by the factor, then each destination
    // channel scaled by 256 less the scaled colour's alpha, added and saturated; every product fits 16 bits.
    int i = 0;
    const auto zero = _mm_setzero_si128();
    const auto one = _mm_set1_epi16 (1);
    const auto full = _mm_set1_epi16 (256);
    const auto source = _mm_set1_epi32 ((int) colour.getNativeARGB());
    const auto sourceEven = _mm_unpacklo_epi8 (source, zero); // b, g, r, a of one pixel, twice
    // Four pixels at `at` with their four levels; a level of 0 gives the factor 1, which leaves a pixel as it is.
    const auto blendFour = [&] (juce::uint32 four, void* at)
    {
        // The factors, one per 16-bit channel: pixel 0's in the first four lanes, pixel 1's in the next four.
        const auto bytes = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) four), zero);
        const auto pairs = _mm_add_epi16 (_mm_unpacklo_epi16 (bytes, bytes), one);
        const auto blend = [&] (__m128i factors, __m128i channels)
        {
            const auto scaled = _mm_srli_epi16 (_mm_mullo_epi16 (sourceEven, factors), 8);
            auto alpha = _mm_shufflelo_epi16 (scaled, _MM_SHUFFLE (3, 3, 3, 3));
            alpha = _mm_shufflehi_epi16 (alpha, _MM_SHUFFLE (3, 3, 3, 3));
            const auto kept = _mm_srli_epi16 (_mm_mullo_epi16 (channels, _mm_sub_epi16 (full, alpha)), 8);
            return _mm_add_epi16 (scaled, kept);
        };
        auto* pixels = static_cast<__m128i*> (at);
        const auto target = _mm_loadu_si128 (pixels);
        const auto low = blend (_mm_unpacklo_epi32 (pairs, pairs), _mm_unpacklo_epi8 (target, zero));
        const auto high = blend (_mm_unpackhi_epi32 (pairs, pairs), _mm_unpackhi_epi8 (target, zero));
        _mm_storeu_si128 (pixels, _mm_packus_epi16 (low, high));
    };
    for (; i + 4 <= width; i += 4)
    {
        juce::uint32 four;
        std::memcpy (&four, levels + i, sizeof (four));
        if (four != 0)
            blendFour (four, dest + i);
    }
    if (i < width)
    {
        // The last one to three pixels through a copy, so that nothing past the row is read or written.
        const auto count = (size_t) (width - i);
        juce::uint32 four = 0;
        std::memcpy (&four, levels + i, count);
        juce::uint32 pixels[4] {};
        std::memcpy (pixels, dest + i, count * sizeof (juce::PixelARGB));
        blendFour (four, pixels);
        std::memcpy (dest + i, pixels, count * sizeof (juce::PixelARGB));
    }
    return width;
}
#endif

int blendLevelsPortable (Out* dest, const juce::uint8* levels, int width, juce::PixelARGB colour) noexcept
{
    for (int i = 0; i < width; ++i)
        if (levels[i] != 0)
            dest[i].blend (colour, (juce::uint32) levels[i] + 1);
    return width;
}

RowKernel findWidest() noexcept
{
#if TESSEL2_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") ? RowKernel::avx2 : RowKernel::sse2;
#else
    return RowKernel::portable;
#endif
}

const RowKernel widest = findWidest();

template <typename Source> void blendWith (RowKernel kernel, Out* dest, const Source* src, int width) noexcept
{
    int x = 0;
#if TESSEL2_X86
    if (kernel == RowKernel::avx2)
        x = blendAvx2 (dest, src, width);
    if (kernel != RowKernel::portable)
        x += blendSse2 (dest + x, src + x, width - x);
#else
    juce::ignoreUnused (kernel);
#endif
    blendPortable (dest + x, src + x, width - x);
}
} // namespace

bool canRun (RowKernel kernel) noexcept { return (int) kernel <= (int) widest; }
RowKernel widestRowKernel() noexcept { return widest; }

void blendRow (juce::PixelARGB* dest, const juce::PixelARGB* src, int width) noexcept
{
    blendWith (widest, dest, src, width);
}
void blendRow (juce::PixelARGB* dest, const juce::PixelRGB* src, int width) noexcept
{
    blendWith (widest, dest, src, width);
}
void blendRow (RowKernel kernel, juce::PixelARGB* dest, const juce::PixelARGB* src, int width) noexcept
{
    jassert (canRun (kernel));
    blendWith (kernel, dest, src, width);
}
void blendRow (RowKernel kernel, juce::PixelARGB* dest, const juce::PixelRGB* src, int width) noexcept
{
    jassert (canRun (kernel));
    blendWith (kernel, dest, src, width);
}

void blendLevels (juce::PixelARGB* dest, const juce::uint8* levels, int width, juce::PixelARGB colour) noexcept
{
    blendLevels (widest, dest, levels, width, colour);
}

void blendLevels (RowKernel kernel, juce::PixelARGB* dest, const juce::uint8* levels, int width,
                  juce::PixelARGB colour) noexcept
{
    jassert (canRun (kernel));
    int x = 0;
#if TESSEL2_X86
    if (kernel == RowKernel::avx2)
        x = blendLevelsAvx2 (dest, levels, width, colour);
    if (kernel != RowKernel::portable && x < width)
        x += blendLevelsSse2 (dest + x, levels + x, width - x, colour);
#else
    juce::ignoreUnused (kernel);
#endif
    blendLevelsPortable (dest + x, levels + x, width - x, colour);
}
} // namespace tessel2::detail
