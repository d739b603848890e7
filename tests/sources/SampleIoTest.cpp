// Tests of sample decoding: kinds by content, every limit and refusal, notes, metadata and root detection.
#include "sources/SampleIo.h"
#include "SampleTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using vesk::test::RawWav;
using vesk::test::ScratchFolder;
using vesk::test::sineBuffer;

// The `true` makes the memory stream keep its own copy of the bytes. Root detection is off unless
// a test asks for it.
vesk::sampleio::Result decodeBytes (const juce::MemoryBlock& bytes, bool detectRoot = false)
{
    return vesk::sampleio::decodeStream (std::make_unique<juce::MemoryInputStream> (bytes, true), detectRoot);
}

// Equal temperament from A4 = 440 Hz. For example, `noteHz (57)` is 220 and `noteHz (60)` is about
// 261.6256.
double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// A stream that only claims a length: the size checks must refuse it before reading anything.
class ClaimedLengthStream final : public juce::InputStream
{
public:
    // Reports any length without holding data. Any read fails the test, so a refusal must come
    // from the length check alone.
    explicit ClaimedLengthStream (juce::int64 claimed)
        : length (claimed)
    {
    }
    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return false; }
    int read (void*, int) override
    {
        ADD_FAILURE() << "read a stream of refused length";
        return 0;
    }
    juce::int64 getPosition() override { return 0; }
    bool setPosition (juce::int64) override { return true; }

private:
    juce::int64 length;
};

// A stream whose reads fail the way an exhausted allocator does.
class ThrowingStream final : public juce::InputStream
{
public:
    // The 4096-byte length passes the size check, so decoding reaches `read`. There the allocation
    // failure is thrown, and the test expects it to become the resource-limit sentence.
    juce::int64 getTotalLength() override { return 4096; }
    bool isExhausted() override { return false; }
    int read (void*, int) override { throw std::bad_alloc(); }
    juce::int64 getPosition() override { return 0; }
    bool setPosition (juce::int64) override { return true; }
};

TEST (SampleIo, RecognisesKindsByContentNotByName)
{
    ScratchFolder scratch;
    const auto audio = sineBuffer (1, 4800, 440.0, 48000.0);

    auto wavNamedFlac = vesk::sampleio::loadFile (scratch.write ("tone.flac", vesk::test::wavBytes (audio, 48000.0)));
    ASSERT_NE (wavNamedFlac.data, nullptr) << wavNamedFlac.error;
    EXPECT_EQ (wavNamedFlac.data->lengthFrames(), 4800);

    const juce::String text = "This is not audio, whatever its name says.";
    // The text is ASCII, so its character count equals its byte count. The `+ 0u` makes the size
    // unsigned.
    auto textNamedWav = vesk::sampleio::loadFile (scratch.write ("tone.wav", { text.toRawUTF8(), text.length() + 0u }));
    EXPECT_EQ (textNamedWav.data, nullptr);
    EXPECT_EQ (textNamedWav.error, "Use a WAV, AIFF or FLAC file.");
}

TEST (SampleIo, EachFormatDecodesToTheAudioItWasWrittenWith)
{
    const auto audio = sineBuffer (2, 1000, 997.0, 44100.0, 0.8f);
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        float tolerance;
    };
    // Tolerances are two quantisation steps: 1/16384 for 16 bits, where the step is 1/32768, and
    // 1/64 for 8 bits, where the step is 1/128. Float WAV must match exactly.
    const Case cases[] = { { "wav 16", vesk::test::wavBytes (audio, 44100.0, 16), 1.0f / 16384.0f },
                           { "wav 24", vesk::test::wavBytes (audio, 44100.0, 24), 1.0e-6f },
                           { "wav float", vesk::test::wavBytes (audio, 44100.0, 32), 0.0f },
                           { "wav 8", vesk::test::wavBytes (audio, 44100.0, 8), 1.0f / 64.0f },
                           { "aiff 16", vesk::test::aiffBytes (audio, 44100.0, 16), 1.0f / 16384.0f },
                           { "aiff 24", vesk::test::aiffBytes (audio, 44100.0, 24), 1.0e-6f },
                           { "flac 16", vesk::test::flacBytes (audio, 44100.0, 16), 1.0f / 16384.0f },
                           { "flac 24", vesk::test::flacBytes (audio, 44100.0, 24), 1.0e-6f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto result = decodeBytes (c.bytes);
        ASSERT_NE (result.data, nullptr) << result.error;
        EXPECT_TRUE (result.error.isEmpty());
        EXPECT_TRUE (result.note.isEmpty());
        ASSERT_EQ (result.data->channelCount(), 2);
        ASSERT_EQ (result.data->lengthFrames(), 1000);
        EXPECT_EQ (result.data->sampleRate, 44100.0);
        // None of these files has a sampler chunk and root detection is off, so the root stays at
        // note 60 and no loop is set.
        EXPECT_EQ (result.data->rootNote, 60);
        EXPECT_EQ (result.data->loopStart, 0);
        EXPECT_EQ (result.data->loopEnd, 0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; i += 37)
                EXPECT_NEAR (result.data->channel (ch)[i], audio.getSample (ch, i), c.tolerance);
    }
}

TEST (SampleIo, SniffReadsTwelveBytesAndPutsTheStreamBack)
{
    struct Case
    {
        const char* head;
        int kind;
    };
    // Kinds are 1 for WAV family, 2 for AIFF/AIFC and 3 for FLAC, with 0 for the rest. The last
    // head has only 11 bytes, one short of the 12 that `sniff` reads, so it is refused even though
    // it starts with "fLaC".
    const Case cases[] = { { "RIFF....WAVE", 1 }, { "RF64....WAVE", 1 }, { "BW64....WAVE", 1 }, { "RIFF....AVI ", 0 },
                           { "FORM....AIFF", 2 }, { "FORM....AIFC", 2 }, { "FORM....8SVX", 0 }, { "fLaC........", 3 },
                           { "OggS........", 0 }, { "fLaC1234567", 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.head);
        juce::MemoryBlock bytes;
        // The two leading bytes make the stream start at 2. This checks that `sniff` reads from
        // the current position and puts back that position, not zero.
        bytes.append ("xx", 2);
        bytes.append (c.head, std::strlen (c.head));
        juce::MemoryInputStream stream (bytes, false);
        stream.setPosition (2);
        EXPECT_EQ (vesk::sampleio::detail::sniff (stream), c.kind);
        EXPECT_EQ (stream.getPosition(), 2);
    }
}

TEST (SampleIo, MetadataIntAcceptsOnlyShortUnsignedDecimals)
{
    struct Case
    {
        const char* text;
        int expected;
    };
    // Surrounding whitespace is accepted, and so are up to nine digits. A tenth digit, a sign, an
    // exponent, a decimal point or inner space all give the fallback.
    const Case cases[] = { { "57", 57 },  { " 12\t", 12 }, { "0", 0 },    { "999999999", 999999999 },
                           { "", -1 },    { "-1", -1 },    { "+3", -1 },  { "1000000000", -1 },
                           { "1e3", -1 }, { "12a", -1 },   { "1 2", -1 }, { "3.0", -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::StringPairArray metadata;
        metadata.set ("MidiUnityNote", c.text);
        EXPECT_EQ (vesk::sampleio::detail::metadataInt (metadata, "MidiUnityNote", -1), c.expected);
    }
    // With no entry under the key, the fallback is returned unchanged.
    EXPECT_EQ (vesk::sampleio::detail::metadataInt ({}, "MidiUnityNote", 7), 7);
}

TEST (SampleIo, RefusesStreamsItCannotOpenOrMeasure)
{
    EXPECT_EQ (vesk::sampleio::decodeStream (nullptr, true).error, "The file could not be opened.");
    // A length of -1, as a stream of unknown size reports it, counts as too large.
    EXPECT_EQ (vesk::sampleio::decodeStream (std::make_unique<ClaimedLengthStream> (-1), true).error,
               "The file is larger than 512 MB.");
    // 536870913 is 512 MiB (536870912) plus one byte, the first length refused.
    EXPECT_EQ (vesk::sampleio::decodeStream (std::make_unique<ClaimedLengthStream> (536870913), true).error,
               "The file is larger than 512 MB.");
    EXPECT_EQ (vesk::sampleio::decodeStream (std::make_unique<ThrowingStream>(), true).error,
               "The audio file exceeded safe resource limits.");
}

TEST (SampleIo, RefusesEveryFormatOutsideItsLimits)
{
    std::vector<float> silence (64, 0.0f);
    auto withRate = [&] (int rate)
    {
        // 64 silent float samples. Only the header's rate is changed.
        auto wav = RawWav::floats (silence);
        wav.sampleRate = rate;
        return wav.bytes();
    };
    auto withChannels = [] (int channels)
    {
        RawWav wav;
        wav.channels = channels;
        // 32 frames of two-byte samples in each channel, so the data size matches the channel
        // count.
        wav.data.assign ((size_t) channels * 2 * 32, 0);
        return wav.bytes();
    };
    auto withBits = [] (int formatTag, int bits)
    {
        RawWav wav;
        wav.formatTag = formatTag;
        wav.bits = bits;
        // 512 data bytes whatever the bit depth, enough frames for any width tested.
        wav.data.assign ((size_t) 64 * 8, 0);
        return wav.bytes();
    };
    auto withFrames = [] (int frames)
    {
        RawWav wav;
        // Two bytes per frame, so the file holds exactly `frames` frames.
        wav.data.assign ((size_t) frames * 2, 0);
        return wav.bytes();
    };
    auto withSample = [] (float value)
    {
        // Every sample but index 40 is 0.25, so the level check decides on that one value.
        std::vector<float> samples (64, 0.25f);
        samples[40] = value;
        return RawWav::floats (samples).bytes();
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* error; // empty: accepted
    };
    const Case cases[] = {
        { "7999 Hz", withRate (7999), "Use audio at 8 kHz to 384 kHz." },
        { "8000 Hz", withRate (8000), "" },
        { "384000 Hz", withRate (384000), "" },
        { "384001 Hz", withRate (384001), "Use audio at 8 kHz to 384 kHz." },
        { "8 channels", withChannels (8), "" },
        { "9 channels", withChannels (9), "Use audio with 1 to 8 channels." },
        { "15 frames", withFrames (15), "The audio file is empty or too short." },
        { "16 frames", withFrames (16), "" },
        { "no frames", withFrames (0), "The audio file is empty or too short." },
        { "12-bit", withBits (1, 12), "Use 8, 16, 24 or 32-bit audio." },
        { "20-bit", withBits (1, 20), "Use 8, 16, 24 or 32-bit audio." },
        { "32-bit integer", withBits (1, 32), "" },
        // The framework's WAV reader does not open 64-bit floating point at all.
        { "64-bit float", withBits (3, 64), "The audio file could not be read." },
        { "not PCM", withBits (2, 16), "The audio file could not be read." },
        { "NaN", withSample (std::nanf ("")), "The audio contains non-finite samples." },
        { "infinity", withSample (INFINITY), "The audio contains non-finite samples." },
        { "level 64", withSample (-64.0f), "" },
        { "level above 64", withSample (64.5f), "The audio level is out of range." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto result = decodeBytes (c.bytes);
        EXPECT_EQ (result.error, c.error);
        // A result carries data exactly when no error is expected. The empty string marks
        // acceptance.
        EXPECT_EQ (result.data == nullptr, *c.error != 0);
    }
}

// Overwrites the size field of the first chunk with this id (little-endian for WAV, big for AIFF).
juce::MemoryBlock withChunkSize (juce::MemoryBlock bytes, const char* id, std::uint32_t size, bool bigEndian)
{
    // The scan starts after the 12-byte RIFF/WAVE or FORM/AIFF header. It moves one byte at a
    // time, so it finds the first place the four id bytes occur. For example, 0x00010000 written
    // little-endian becomes 00 00 01 00.
    auto* data = static_cast<std::uint8_t*> (bytes.getData());
    for (size_t at = 12; at + 8 <= bytes.getSize(); ++at)
        if (std::memcmp (data + at, id, 4) == 0)
        {
            for (int k = 0; k < 4; ++k)
                data[at + 4 + (size_t) k] = (std::uint8_t) (size >> (8 * (bigEndian ? 3 - k : k)));
            return bytes;
        }
    ADD_FAILURE() << "no chunk " << id;
    return bytes;
}

// Appends a chunk after the existing ones. The payload is zero bytes, padded to an even length as
// chunk layout needs, and its size is written by `writeInt` in little-endian order.
juce::MemoryBlock withExtraChunk (const juce::MemoryBlock& wav, const char* id, size_t size)
{
    juce::MemoryBlock bytes (wav);
    juce::MemoryOutputStream chunk;
    chunk.write (id, 4);
    chunk.writeInt ((int) size);
    chunk.writeRepeatedByte (0, size + (size & 1));
    bytes.append (chunk.getData(), chunk.getDataSize());
    return bytes;
}

TEST (SampleIo, RefusesMetadataChunksThatClaimMoreThanTheFileOrOneMebibyte)
{
    const auto audio = sineBuffer (1, 1000, 440.0, 48000.0);
    const auto wav = vesk::test::wavBytes (audio, 48000.0, 16, vesk::test::samplerChunk (57, 20, 200));
    juce::StringPairArray instrument;
    instrument.set ("MidiUnityNote", "57");
    instrument.set ("LowNote", "0");
    instrument.set ("HighNote", "127");
    const auto aiff = vesk::test::aiffBytes (audio, 48000.0, 16, instrument);
    const auto limits = "The audio file exceeded safe resource limits.";
    const auto incomplete = "The audio file could not be read completely.";
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* error;
    };
    const Case cases[] = {
        // A sampler chunk claiming megabytes in a small file made the reader build millions of loops.
        { "sampler chunk past the end", withChunkSize (wav, "smpl", 0x00b17d3c, false), limits },
        { "sampler chunk claiming 4 GiB", withChunkSize (wav, "smpl", 0xffffffff, false), limits },
        { "small list chunk after the data", withExtraChunk (wav, "LIST", 8), "" },
        { "metadata chunk of 1 MiB", withExtraChunk (wav, "iXML", 1 << 20), "" },
        { "metadata chunk above 1 MiB", withExtraChunk (wav, "iXML", (1 << 20) + 1), limits },
        { "unknown chunk above 1 MiB", withExtraChunk (wav, "PAD ", (1 << 20) + 1), "" },
        { "instrument chunk past the end", withChunkSize (aiff, "INST", 0xfffffff0, true), limits },
        // A cut-off file is refused rather than played with silence where its audio is missing.
        { "sound data past the end", withChunkSize (aiff, "SSND", 0x7fffffff, true), incomplete },
        { "sample data past the end", withChunkSize (wav, "data", 0x00010000, false), incomplete },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (decodeBytes (c.bytes).error, c.error);
    }

    // A LIST chunk that claims more than the file holds, last in the file, used to spin forever.
    auto spinning = withExtraChunk (wav, "LIST", 12);
    // `tail` points at the appended LIST chunk, which is 8 header bytes and 12 payload bytes.
    // Setting the size's low byte to 0x40 claims 64 bytes where 12 remain. The list type becomes
    // "adtl".
    auto* tail = static_cast<char*> (spinning.getData()) + spinning.getSize() - 20;
    std::memcpy (tail + 8, "adtl", 4);
    tail[4] = '\x40';
    EXPECT_EQ (decodeBytes (spinning).error, limits);
}

TEST (SampleIo, KeepsLevelsUpTo64WithoutNormalising)
{
    std::vector<float> samples (64, 0.0f);
    // -64 is the boundary kept, and 3.5 shows that loud values come through without being scaled
    // down.
    samples[10] = -64.0f;
    samples[11] = 3.5f;
    auto result = decodeBytes (RawWav::floats (samples).bytes());
    ASSERT_NE (result.data, nullptr);
    EXPECT_EQ (result.data->channel (0)[10], -64.0f);
    EXPECT_EQ (result.data->channel (0)[11], 3.5f);
}

TEST (SampleIo, ShortensLongFilesKeepsTwoChannelsAndSaysSo)
{
    struct Case
    {
        const char* name;
        int channels;
        int frames;
        double sampleRate;
        juce::String note;
    };
    // The seconds in each note are the kept frames over the rate. Both notes come from one frame
    // limit and differ only because their rates differ. A file of exactly the limit gets no note.
    const Case cases[] = {
        { "long mono", 1, 3000000, 44100.0, "Loaded the first 47.6 s" },
        { "four channels", 4, 1000, 48000.0, "used channels 1-2 of 4" },
        { "long, three channels", 3, vesk::sampleio::maxFrames + 1, 48000.0,
          "Loaded the first 43.7 s / used channels 1-2 of 3" },
        { "exactly the limit", 2, vesk::sampleio::maxFrames, 48000.0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto result =
            decodeBytes (vesk::test::wavBytes (vesk::test::channelMarkers (c.channels, c.frames), c.sampleRate, 8));
        ASSERT_NE (result.data, nullptr) << result.error;
        EXPECT_EQ (result.note, c.note);
        EXPECT_EQ (result.data->lengthFrames(), std::min (c.frames, vesk::sampleio::maxFrames));
        ASSERT_EQ (result.data->channelCount(), std::min (c.channels, 2));
        for (int ch = 0; ch < result.data->channelCount(); ++ch)
        {
            const float* samples = result.data->channel (ch);
            EXPECT_NEAR (samples[0], (float) (ch + 1) / 10.0f, 0.01f);
            EXPECT_NEAR (samples[result.data->lengthFrames() - 1], (float) (ch + 1) / 10.0f, 0.01f);
        }
    }
}

TEST (SampleIo, TakesRootFromTheSamplerChunkOnlyWithinTheMidiRange)
{
    const auto audio = sineBuffer (1, 9600, 440.0, 48000.0);
    // Note 57 gives 220 Hz, and the file's root wins over detection even though detection is on.
    auto named57 = decodeBytes (vesk::test::wavBytes (audio, 48000.0, 16, vesk::test::samplerChunk (57)), true);
    ASSERT_NE (named57.data, nullptr);
    EXPECT_TRUE (named57.rootFromFile);
    EXPECT_FALSE (named57.rootDetected);
    EXPECT_EQ (named57.data->rootNote, 57);
    EXPECT_NEAR (named57.data->rootHz, 220.0, 1e-9);

    // 200 is no MIDI note: the file counts as naming no root, so the pitch is detected instead.
    auto named200 = decodeBytes (vesk::test::wavBytes (audio, 48000.0, 16, vesk::test::samplerChunk (200)), true);
    ASSERT_NE (named200.data, nullptr);
    EXPECT_FALSE (named200.rootFromFile);
    EXPECT_TRUE (named200.rootDetected);
    EXPECT_EQ (named200.data->rootNote, 69);

    // With detection off and no valid root in the file, the default note 60 at 261.6255653 Hz
    // remains.
    auto undetected = decodeBytes (vesk::test::wavBytes (audio, 48000.0, 16, vesk::test::samplerChunk (200)), false);
    ASSERT_NE (undetected.data, nullptr);
    EXPECT_FALSE (undetected.rootDetected);
    EXPECT_EQ (undetected.data->rootNote, 60);
    EXPECT_NEAR (undetected.data->rootHz, 261.6255653, 1e-6);

    juce::StringPairArray instrument;
    instrument.set ("MidiUnityNote", "57");
    instrument.set ("LowNote", "0");
    instrument.set ("HighNote", "127");
    auto aiff = decodeBytes (vesk::test::aiffBytes (audio, 48000.0, 16, instrument), true);
    ASSERT_NE (aiff.data, nullptr);
    EXPECT_TRUE (aiff.rootFromFile);
    EXPECT_EQ (aiff.data->rootNote, 57);
}

TEST (SampleIo, TakesTheFileLoopOnlyWhenItFitsAndMakesItsEndExclusive)
{
    const auto audio = sineBuffer (1, 1000, 100.0, 48000.0);
    struct Case
    {
        int start, end;
        int expectedStart, expectedEnd;
    };
    // On 1000 frames, a start of 0 is refused. With start 10, the shortest accepted end is 27,
    // stored exclusive as 28. The last accepted end is 996, stored as 997 (length minus 3); 997 is
    // refused, and so is an end before the start.
    const Case cases[] = { { 0, 500, 0, 0 },     { 10, 26, 0, 0 },  { 10, 27, 10, 28 },
                           { 10, 996, 10, 997 }, { 10, 997, 0, 0 }, { 500, 400, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + ".." + juce::String (c.end));
        auto result =
            decodeBytes (vesk::test::wavBytes (audio, 48000.0, 16, vesk::test::samplerChunk (60, c.start, c.end)));
        ASSERT_NE (result.data, nullptr);
        EXPECT_EQ (result.data->loopStart, c.expectedStart);
        EXPECT_EQ (result.data->loopEnd, c.expectedEnd);
    }
}

TEST (SampleIo, DetectsTheNearestNoteOfASine)
{
    struct Case
    {
        double hz;
        double sampleRate;
        int note;
    };
    // 100 Hz lies 35 cents above note 43 (98.0 Hz) and 65 below note 44, so 43 is nearest. The
    // last case is 0.4 semitone sharp of 57 and still gives 57.
    const Case cases[] = { { 440.0, 48000.0, 69 },
                           { 100.0, 48000.0, 43 },
                           { noteHz (31), 48000.0, 31 },
                           { noteHz (45), 44100.0, 45 },
                           { noteHz (81), 96000.0, 81 },
                           { noteHz (83), 44100.0, 83 },
                           { noteHz (57) * std::pow (2.0, 0.4 / 12.0), 48000.0, 57 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        vesk::SampleData data;
        data.sampleRate = c.sampleRate;
        // One second of sine at each rate. `rootHz` must be the exact frequency of the chosen
        // note, not the measured one.
        data.buffer = sineBuffer (1, (int) c.sampleRate, c.hz, c.sampleRate);
        ASSERT_TRUE (data.detectRoot());
        EXPECT_EQ (data.rootNote, c.note);
        EXPECT_NEAR (data.rootHz, noteHz (c.note), 1e-9);
    }
}

TEST (SampleIo, FindsNoRootInShortOrUnpitchedAudio)
{
    vesk::SampleData tooShort;
    // 511 frames is refused as too short for detection.
    tooShort.buffer = sineBuffer (1, 511, 440.0, 48000.0);
    EXPECT_FALSE (tooShort.detectRoot());

    vesk::SampleData noise;
    noise.buffer.setSize (1, 48000);
    juce::Random random (42);
    for (int i = 0; i < 48000; ++i)
        noise.buffer.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);
    EXPECT_FALSE (noise.detectRoot());

    vesk::SampleData silence;
    silence.buffer.setSize (1, 48000);
    silence.buffer.clear();
    EXPECT_FALSE (silence.detectRoot());
    // A failed detection leaves the default root note 60 in place.
    EXPECT_EQ (silence.rootNote, 60);

    // Sixteen frames is the shortest file the decoder accepts, yet it is too short for detection
    // even when asked.
    auto sixteenFrames = decodeBytes (vesk::test::wavBytes (sineBuffer (1, 16, 440.0, 48000.0), 48000.0), true);
    ASSERT_NE (sixteenFrames.data, nullptr);
    EXPECT_FALSE (sixteenFrames.rootDetected);
}

TEST (SampleIo, OpensOnlyRegularFilesWithinTheSizeLimit)
{
    ScratchFolder scratch;
    const auto wav = scratch.write ("tone.wav", vesk::test::wavBytes (sineBuffer (1, 100, 440.0, 48000.0), 48000.0));
    const auto folder = scratch.path().getChildFile ("folder");
    folder.createDirectory();
    const auto fifo = scratch.path().getChildFile ("pipe.wav");
    // A named pipe: opening it to read would block. The file-type check must refuse it first.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToDevice = scratch.path().getChildFile ("device.wav");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToDevice, true));
    const auto linkToWav = scratch.path().getChildFile ("link.wav");
    ASSERT_TRUE (wav.createSymbolicLink (linkToWav, true));
    const auto danglingLink = scratch.path().getChildFile ("dangling.wav");
    ASSERT_TRUE (scratch.path().getChildFile ("gone.wav").createSymbolicLink (danglingLink, true));

    // Sparse files: the size check must come before any reading.
    const auto atLimit = scratch.path().getChildFile ("at-limit.wav");
    const auto aboveLimit = scratch.path().getChildFile ("above-limit.wav");
    atLimit.create();
    aboveLimit.create();
    // `truncate` makes sparse files of these sizes without writing them. Any read before the size
    // check would show as a different error.
    ASSERT_EQ (::truncate (atLimit.getFullPathName().toRawUTF8(), vesk::sampleio::maxFileBytes), 0);
    ASSERT_EQ (::truncate (aboveLimit.getFullPathName().toRawUTF8(), vesk::sampleio::maxFileBytes + 1), 0);

    struct Case
    {
        const char* name;
        juce::File file;
        const char* error;
    };
    const Case cases[] = {
        { "no path", juce::File(), "The file was not found." },
        { "missing", scratch.path().getChildFile ("missing.wav"), "The file was not found." },
        { "folder", folder, "The file was not found." },
        { "dangling link", danglingLink, "The file was not found." },
        { "pipe", fifo, "That is not a regular audio file." },
        { "link to a device", linkToDevice, "That is not a regular audio file." },
        { "device", juce::File ("/dev/null"), "That is not a regular audio file." },
        { "above 512 MiB", aboveLimit, "The file is larger than 512 MB." },
        { "zeros at the limit", atLimit, "Use a WAV, AIFF or FLAC file." },
        { "link to a file", linkToWav, "" },
        { "file", wav, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto result = vesk::sampleio::loadFile (c.file);
        EXPECT_EQ (result.error, c.error);
        EXPECT_EQ (result.data == nullptr, *c.error != 0);
    }
}

TEST (SampleIo, DecodesOnlyEmbeddedFlacWithinItsBounds)
{
    const auto audio = sineBuffer (2, 4800, 440.0, 48000.0);
    auto flac = vesk::test::flacBytes (audio, 48000.0);
    auto decoded = vesk::sampleio::decodeEmbedded (flac);
    ASSERT_NE (decoded.data, nullptr) << decoded.error;
    EXPECT_FALSE (decoded.rootDetected);
    EXPECT_FALSE (decoded.rootFromFile);
    EXPECT_EQ (decoded.data->rootNote, 60);
    EXPECT_EQ (decoded.data->channelCount(), 2);

    // 11 bytes is one fewer than `sniff` needs.
    juce::MemoryBlock elevenBytes (flac.getData(), 11);
    EXPECT_EQ (vesk::sampleio::decodeEmbedded (elevenBytes).error, "The embedded sample is out of bounds.");
    // A zero-filled block one byte over the embedded limit is refused on size before its content
    // is looked at.
    juce::MemoryBlock tooLarge ((size_t) vesk::sampleio::maxEmbeddedBytes + 1, true);
    EXPECT_EQ (vesk::sampleio::decodeEmbedded (tooLarge).error, "The embedded sample is out of bounds.");
    EXPECT_EQ (vesk::sampleio::decodeEmbedded (vesk::test::wavBytes (audio, 48000.0)).error,
               "The embedded sample is not FLAC.");
    // Just the 12 bytes that `sniff` reads. The kind is recognised, but there is no audio to
    // decode.
    juce::MemoryBlock headerOnly (flac.getData(), 12);
    EXPECT_EQ (decodeBytes (headerOnly).data, nullptr);
}

TEST (SampleIo, EncodedFlacDecodesAgainWithin24BitPrecision)
{
    const auto audio = sineBuffer (2, 48000, 220.0, 48000.0, 0.99f);
    juce::MemoryBlock flac;
    ASSERT_TRUE (vesk::sampleio::encodeFlac (audio, 48000.0, flac));
    auto decoded = vesk::sampleio::decodeEmbedded (flac);
    ASSERT_NE (decoded.data, nullptr);
    ASSERT_EQ (decoded.data->lengthFrames(), 48000);
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48000; ++i)
            worst = std::max (worst, std::abs (decoded.data->channel (ch)[i] - audio.getSample (ch, i)));
    // 1/8388608 is 2^-23, one 24-bit quantisation step at full scale. The 1% allows for float
    // rounding.
    EXPECT_LE (worst, 1.0f / 8388608.0f * 1.01f);
}
} // namespace
