// Mutation test of the decoder: thousands of damaged WAV, AIFF and FLAC headers decode within the
// limits or are refused with one of the known sentences, never crash (run it under the sanitizers).
#include "SampleTestFiles.h"
#include "sources/SampleIo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
const std::set<juce::String> refusals{
    "The file could not be opened.",
    "The file is larger than 512 MB.",
    "Use a WAV, AIFF or FLAC file.",
    "The audio file could not be read.",
    "Use audio with 1 to 8 channels.",
    "Use audio at 8 kHz to 384 kHz.",
    "The audio file is empty or too short.",
    "Use 8, 16, 24 or 32-bit audio.",
    "The audio file could not be read completely.",
    "The audio contains non-finite samples.",
    "The audio level is out of range.",
    "The audio file exceeded safe resource limits.",
    "The embedded sample is out of bounds.",
    "The embedded sample is not FLAC.",
};

// Checks what the audio thread relies on: nothing outside these bounds may come out of the decoder.
void expectUsableOrRefused (const vesk::sampleio::Result& result)
{
    if (result.data == nullptr)
    {
        EXPECT_EQ (refusals.count (result.error), 1u) << result.error;
        return;
    }
    const auto& data = *result.data;
    EXPECT_TRUE (result.error.isEmpty());
    ASSERT_GE (data.channelCount(), 1);
    ASSERT_LE (data.channelCount(), 2);
    EXPECT_GE (data.lengthFrames(), vesk::sampleio::minFrames);
    EXPECT_LE (data.lengthFrames(), vesk::sampleio::maxFrames);
    EXPECT_GE (data.sampleRate, 8000.0);
    EXPECT_LE (data.sampleRate, 384000.0);
    EXPECT_GE (data.rootNote, 0);
    EXPECT_LE (data.rootNote, 127);
    EXPECT_GT (data.rootHz, 0.0);
    if (data.loopStart != 0 || data.loopEnd != 0)
    {
        EXPECT_GT (data.loopStart, 0);
        EXPECT_GT (data.loopEnd - data.loopStart, 16);
        EXPECT_LE (data.loopEnd, data.lengthFrames() - 3);
    }
    for (int c = 0; c < data.channelCount(); ++c)
        for (int i = 0; i < data.lengthFrames(); ++i)
        {
            const float x = data.channel (c)[i];
            if (!std::isfinite (x) || std::abs (x) > 64.0f)
            {
                ADD_FAILURE() << "sample " << i << " of channel " << c << " is " << x;
                return;
            }
        }
}

juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
{
    juce::MemoryBlock bytes (seed);
    auto* data = static_cast<std::uint8_t*> (bytes.getData());
    const int headerSpan = (int) std::min<size_t> (bytes.getSize(), 160);
    switch (random.nextInt (5))
    {
    case 0: // a few random bytes in the header
        for (int n = 1 + random.nextInt (8); --n >= 0;)
            data[random.nextInt (headerSpan)] = (std::uint8_t) random.nextInt (256);
        break;
    case 1: // an extreme value in one 16- or 32-bit field
    {
        const std::uint32_t extremes[] = {
            0u, 1u, 2u, 0xffu, 0xffffu, 0x7fffffffu, 0x80000000u, 0xffffffffu, 16u, 64u
        };
        const auto value = extremes[random.nextInt (10)];
        const int at = random.nextInt (std::max (1, headerSpan - 4));
        const int width = random.nextBool() ? 2 : 4;
        for (int k = 0; k < width; ++k)
            data[at + k] = (std::uint8_t) (random.nextBool() ? value >> (8 * k) : value >> (8 * (width - 1 - k)));
        break;
    }
    case 2: // cut short anywhere
        bytes.setSize ((size_t) random.nextInt ((int) bytes.getSize()));
        break;
    case 3: // bytes inserted into the header
    {
        juce::MemoryBlock inserted ((size_t) (1 + random.nextInt (16)));
        random.fillBitsRandomly (inserted.getData(), inserted.getSize());
        bytes.insert (inserted.getData(), inserted.getSize(), (size_t) random.nextInt (headerSpan));
        break;
    }
    default: // flipped bits anywhere
        for (int n = 1 + random.nextInt (16); --n >= 0;)
            data[random.nextInt ((int) bytes.getSize())] ^= (std::uint8_t) (1 << random.nextInt (8));
        break;
    }
    return bytes;
}

TEST (SampleIoFuzz, DamagedHeadersDecodeWithinLimitsOrAreRefused)
{
    const auto stereo = vesk::test::sineBuffer (2, 300, 440.0, 48000.0);
    const auto mono = vesk::test::sineBuffer (1, 300, 220.0, 44100.0);
    juce::StringPairArray instrument;
    instrument.set ("MidiUnityNote", "57");
    instrument.set ("LowNote", "0");
    instrument.set ("HighNote", "127");
    const juce::MemoryBlock seeds[] = {
        vesk::test::wavBytes (stereo, 48000.0, 16, vesk::test::samplerChunk (57, 20, 200)),
        vesk::test::wavBytes (mono, 44100.0, 32),
        vesk::test::wavBytes (mono, 44100.0, 8),
        vesk::test::aiffBytes (stereo, 48000.0, 24, instrument),
        vesk::test::flacBytes (stereo, 48000.0, 24),
        vesk::test::flacBytes (mono, 44100.0, 16),
    };
    constexpr int perSeed = 400;
    juce::Random random (20240611);
    int decoded = 0, tried = 0;
    for (const auto& seed : seeds)
        for (int i = 0; i < perSeed; ++i)
        {
            const auto bytes = mutate (seed, random);
            SCOPED_TRACE (tried);
            // Root detection costs up to 10^8 multiply-adds on a damaged rate: only on some inputs.
            const bool detectRoot = i % 8 == 0;
            auto result =
                vesk::sampleio::decodeStream (std::make_unique<juce::MemoryInputStream> (bytes, true), detectRoot);
            expectUsableOrRefused (result);
            expectUsableOrRefused (vesk::sampleio::decodeEmbedded (bytes));
            decoded += result.data != nullptr ? 1 : 0;
            ++tried;
            if (HasFailure())
                return;
        }
    EXPECT_EQ (tried, 6 * perSeed);
    // The mutations must not all be refused at the first check, or the test proves little.
    EXPECT_GT (decoded, tried / 10);
    RecordProperty ("inputs", tried * 2);
    RecordProperty ("decoded", decoded);
}
} // namespace
