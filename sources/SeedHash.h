// Deterministic seeds: the FNV-1a hash of 64-bit words, and the SplitMix64 stream a seed starts.
#pragma once

#include <cstdint>

namespace vesk
{
/** FNV-1a 64-bit offset basis: the hash state before any byte. */
constexpr std::uint64_t fnvOffsetBasis = 0xCBF29CE484222325ull;

/** Continues an FNV-1a 64-bit hash over the eight bytes of a word, least significant byte first.
    The byte order is fixed here rather than taken from memory, so a seed is the same on every machine. */
constexpr std::uint64_t hashWord (std::uint64_t state, std::uint64_t word) noexcept
{
    constexpr std::uint64_t fnvPrime = 0x100000001B3ull;
    for (int byte = 0; byte < 8; ++byte)
    {
        state ^= (word >> (8 * byte)) & 0xFFu;
        state *= fnvPrime;
    }
    return state;
}

/** The seed of a deterministic random stream: FNV-1a 64-bit over the 24 bytes of a, b and c.
    Order-sensitive, stateless and thread-safe; cheap enough for inner loops. */
constexpr std::uint64_t hashSeed (std::uint64_t a, std::uint64_t b, std::uint64_t c) noexcept
{
    return hashWord (hashWord (hashWord (fnvOffsetBasis, a), b), c);
}

/** SplitMix64 expansion of a seed: one 64-bit state, owned by the caller, started at the seed. */
struct SplitMix64
{
    std::uint64_t state = 0;

    constexpr std::uint64_t next() noexcept
    {
        state += 0x9E3779B97F4A7C15ull;
        auto z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /** A draw in [0, 1) from its top 24 bits: exact in single precision, at most 1 - 2^-24. */
    constexpr float nextUniform() noexcept { return toUniform (next()); }

    static constexpr float toUniform (std::uint64_t draw) noexcept
    {
        return static_cast<float> (draw >> 40) * 0x1.0p-24f;
    }
};
} // namespace vesk
