// The seed hash and its SplitMix64 expansion against known values and a byte-wise reference.
#include "sources/SeedHash.h"
#include "sources/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <array>

// Evaluated by the compiler: the hash is usable in constant expressions.
static_assert (vesk::hashSeed (0, 0, 0) == 0x81D23FD7003C2305ull);

TEST (SeedHash, GivesTheKnownValues)
{
    EXPECT_EQ (vesk::hashSeed (0, 0, 0), 0x81D23FD7003C2305ull);
    EXPECT_EQ (vesk::hashSeed (1, 2, 3), 0xDA2BFB225E0D1F05ull);
}

// 64-bit FNV-1a offset basis and prime, fed the 24 bytes of the three words with each word's
// lowest byte first.
TEST (SeedHash, HashesTheWordsLeastSignificantByteFirst)
{
    // FNV-1a over an explicit little-endian byte string, whatever the machine's byte order.
    const std::array<std::array<std::uint64_t, 3>, 4> cases{
        { { 0, 0, 0 }, { 0x0102030405060708ull, 0, 1 }, { ~0ull, 0x8000000000000000ull, 42 }, { 7, 60, 0xA22EA1 } }
    };
    for (const auto& words : cases)
    {
        SCOPED_TRACE (::testing::Message() << std::hex << words[0] << ' ' << words[1] << ' ' << words[2]);
        std::uint64_t state = 0xCBF29CE484222325ull;
        for (auto word : words)
            for (int byte = 0; byte < 8; ++byte)
            {
                // Shifting by 8 * byte and truncating picks that byte; 0x0102030405060708 feeds
                // 0x08 first.
                const auto value = (unsigned char) (word >> (8 * byte));
                state = (state ^ value) * 0x100000001B3ull;
            }
        EXPECT_EQ (vesk::hashSeed (words[0], words[1], words[2]), state);
    }
}

// Swapping any words must change the hash, so the words are not combined symmetrically.
TEST (SeedHash, DependsOnTheOrderOfItsWords)
{
    const auto reference = vesk::hashSeed (1, 2, 3);
    for (const auto& words : { std::array<std::uint64_t, 3>{ 2, 1, 3 }, { 1, 3, 2 }, { 3, 2, 1 } })
        EXPECT_NE (vesk::hashSeed (words[0], words[1], words[2]), reference);
}

TEST (SeedHash, ContinuesFromAnIntermediateState)
{
    const auto afterFirstWord = vesk::hashWord (vesk::fnvOffsetBasis, 0x5EED5);
    EXPECT_EQ (afterFirstWord, 0xFF894C79CEC4A027ull);
    // Folding the words one at a time with hashWord from the offset basis equals hashSeed, so a
    // state hashed over a prefix can be kept and continued.
    EXPECT_EQ (vesk::hashWord (vesk::hashWord (afterFirstWord, 6), 2), vesk::hashSeed (0x5EED5, 6, 2));
    EXPECT_EQ (vesk::hashWord (vesk::fnvOffsetBasis, 0xFAC7), 0x252FA0C9DC509294ull);
}

TEST (SplitMix64, FirstDrawFromZeroGivesTheKnownValue)
{
    vesk::SplitMix64 stream{ 0 };
    const auto draw = stream.next();
    EXPECT_EQ (draw, 0xE220A8397B1DCDAFull);
    EXPECT_EQ (vesk::SplitMix64::toUniform (draw), 14819496.0f / 16777216.0f);
    EXPECT_FLOAT_EQ (vesk::SplitMix64{ 0 }.nextUniform(), 0.8833107948303223f);
}

// Compares 1000 draws with ReferenceStream from the same seed; ASSERT stops at the first mismatch
// so one divergence is reported once.
TEST (SplitMix64, FollowsThePublishedAlgorithm)
{
    const std::uint64_t seed = vesk::hashSeed (3, 64, 9);
    vesk::SplitMix64 stream{ seed };
    vesk::test::ReferenceStream reference{ seed };
    for (int draw = 0; draw < 1000; ++draw)
    {
        SCOPED_TRACE (draw);
        const auto expected = reference.next();
        ASSERT_EQ (stream.next(), expected);
    }
}

TEST (SplitMix64, UniformDrawsAreExactAndBelowOne)
{
    // The draw keeps 24 bits, so it is k / 2^24 exactly; the extremes are 0 and 1 - 2^-24.
    EXPECT_EQ (vesk::SplitMix64::toUniform (0), 0.0f);
    EXPECT_EQ (vesk::SplitMix64::toUniform (~0ull), 1.0f - 0x1.0p-24f);
    EXPECT_EQ (vesk::SplitMix64::toUniform (0x000000FFFFFFFFFFull), 0.0f); // bits below the top 24 are ignored

    vesk::SplitMix64 stream{ 12345 };
    double sum = 0.0;
    const int count = 100000;
    for (int draw = 0; draw < count; ++draw)
    {
        const float value = stream.nextUniform();
        ASSERT_GE (value, 0.0f);
        ASSERT_LT (value, 1.0f);
        // Multiplying by 2^24 must give a whole number, so no draw carries bits below 2^-24.
        ASSERT_EQ (value * 16777216.0f, std::floor (value * 16777216.0f));
        sum += value;
    }
    EXPECT_NEAR (sum / count, 0.5, 0.005); // σ of the mean is 0.0009
}
