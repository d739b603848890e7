// Loading the sound matching's target: every format, the four-second limit, the status texts, and hostile files
// refused with their sentence.
#include "anneal/TargetAudio.h"
#include "sources/SampleTestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using vesk::anneal::loadTargetFile;
using vesk::test::RawWav;
using vesk::test::ScratchFolder;

// The sentence for a file that decodes but has an unusable layout, rate or length.
const char* const outOfRange = "Use non-empty mono or stereo audio, 8-384 kHz.";
// The sentence for a file that cannot be opened or decoded at all, whatever its extension.
const char* const unreadable = "Could not read that audio file.";

// Each case gives the expected channels, rate, kept length in seconds and status text; only
// long.WAV, six seconds at 44.1 kHz, is cut, to 4 x 44100 = 176400 frames, with the extra status
// words, while exact.aif at exactly four seconds keeps the plain status.
TEST (TargetAudio, ReadsEveryFormatAndKeepsTheFirstFourSeconds)
{
    ScratchFolder folder;
    // An Ogg Vorbis encoder used only to make the bell.ogg bytes.
    juce::OggVorbisAudioFormat ogg;
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        int channels;
        double rate, seconds;
        const char* status;
    } cases[] = {
        { "mono.wav", vesk::test::wavBytes (vesk::test::sineBuffer (1, 72000, 440.0, 48000.0), 48000.0), 1, 48000.0,
          1.5, "Target ready / 1.50 s" },
        { "long.WAV", vesk::test::wavBytes (vesk::test::sineBuffer (2, 6 * 44100, 440.0, 44100.0), 44100.0, 32), 2,
          44100.0, 4.0, "Target ready / 4.00 s / first four seconds" },
        { "exact.aif", vesk::test::aiffBytes (vesk::test::sineBuffer (1, 4 * 8000, 440.0, 8000.0), 8000.0), 1, 8000.0,
          4.0, "Target ready / 4.00 s" },
        { "pluck.aiff", vesk::test::aiffBytes (vesk::test::sineBuffer (2, 9600, 440.0, 96000.0), 96000.0, 24), 2,
          96000.0, 0.1, "Target ready / 0.10 s" },
        { "pad.flac", vesk::test::flacBytes (vesk::test::sineBuffer (2, 48000, 220.0, 48000.0), 48000.0), 2, 48000.0,
          1.0, "Target ready / 1.00 s" },
        { "bell.ogg", vesk::test::encode (ogg, vesk::test::sineBuffer (1, 88200, 660.0, 44100.0), 44100.0, 16), 1,
          44100.0, 2.0, "Target ready / 2.00 s" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_GT (c.bytes.getSize(), 0u);
        // The drop filter accepts every name in the table, including the upper-case extension of
        // long.WAV.
        EXPECT_TRUE (vesk::anneal::isTargetFileName (c.name));
        const auto target = loadTargetFile (folder.write (c.name, c.bytes));
        ASSERT_TRUE (target.isLoaded()) << target.error;
        EXPECT_TRUE (target.error.isEmpty());
        EXPECT_EQ (target.audio.getNumChannels(), c.channels);
        EXPECT_EQ (target.sampleRate, c.rate);
        // Expected frames are seconds times rate, rounded: pluck.aiff gives 0.1 x 96000 = 9600.
        EXPECT_EQ (target.audio.getNumSamples(), (int) std::lround (c.seconds * c.rate));
        EXPECT_EQ (vesk::anneal::readyStatus (target), c.status);
    }
}

// Only the last extension counts, in any letter case: b.wav.txt is refused, and so are wav and
// e.wa, which have no full extension.
TEST (TargetAudio, DropFilterTakesTheSixExtensionsOnly)
{
    for (const char* name : { "a.wav", "b.AIF", "c.aiff", "d.Flac", "e.mp3", "f.OGG" })
        EXPECT_TRUE (vesk::anneal::isTargetFileName (name)) << name;
    for (const char* name : { "a.txt", "b.wav.txt", "c.bwf", "d.m4a", "wav", "e.wa" })
        EXPECT_FALSE (vesk::anneal::isTargetFileName (name)) << name;
}

// Fills the data with 0x10 bytes, frames x channels x bits / 8 of them, so 4800 frames of 16-bit
// mono give 9600 bytes; the default tag 1 is WAV's integer PCM format.
RawWav wavWith (int channels, int rate, int bits, int frames, int tag = 1)
{
    RawWav wav;
    wav.formatTag = tag;
    wav.channels = channels;
    wav.sampleRate = rate;
    wav.bits = bits;
    wav.data.assign ((size_t) (frames * channels * bits / 8), 0x10);
    return wav;
}

// A WAV file whose LIST chunk claims a gigabyte: the framework's reader would try to allocate it.
juce::MemoryBlock hugeListChunk()
{
    juce::MemoryOutputStream out;
    const auto data = wavWith (1, 48000, 16, 4800).data;
    out.write ("RIFF", 4);
    // The RIFF size counts WAVE, the 24-byte fmt chunk, the LIST and data headers and the samples,
    // but not the gigabyte the LIST claims.
    out.writeInt ((int) (36 + 8 + data.size()));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (1);
    out.writeInt (48000);
    // Byte rate is 48000 frames x 2 bytes, and the block align written next is 2 bytes per mono
    // 16-bit frame.
    out.writeInt (96000);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("LIST", 4);
    // The LIST claims 2^30 bytes, but the data chunk follows straight after its header.
    out.writeInt (1 << 30);
    out.write ("data", 4);
    out.writeInt ((int) data.size());
    out.write (data.data(), data.size());
    return out.getMemoryBlock();
}

// A file cut off inside its audio data, as an interrupted copy leaves it.
juce::MemoryBlock cutShort (juce::MemoryBlock bytes)
{
    // For the 16-bit WAV this leaves 8600 of its 9600 data bytes, while the data header still
    // claims all of them.
    bytes.setSize (bytes.getSize() - 1000);
    return bytes;
}

// Each file must fail to load and give exactly the sentence of its case.
TEST (TargetAudio, HostileFilesAreRefusedWithTheirSentence)
{
    ScratchFolder folder;
    // 4800 float samples of 0.25; the copy below writes NaN over bytes 400 to 403, which is sample
    // 100.
    auto nan = RawWav::floats (std::vector<float> (4800, 0.25f));
    const float notANumber = std::nanf ("");
    std::memcpy (nan.data.data() + 400, &notANumber, 4);
    juce::MemoryBlock noise (4096);
    // A fixed seed keeps the noise bytes, and so each noise case, the same on every run.
    juce::Random random (3);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* error;
    } cases[] = {
        { "three.wav", wavWith (3, 48000, 16, 4800).bytes(), outOfRange },
        { "slow.wav", wavWith (1, 4000, 16, 4800).bytes(), outOfRange },
        { "fast.wav", wavWith (1, 400000, 16, 4800).bytes(), outOfRange },
        { "empty.wav", wavWith (1, 48000, 16, 0).bytes(), outOfRange },
        { "double.wav", wavWith (1, 48000, 64, 4800, 3).bytes(), unreadable }, // the reader takes at most 32 bits
        { "twelve.wav", wavWith (1, 48000, 12, 4800).bytes(), "That audio file's sample format is not supported." },
        { "nan.wav", nan.bytes(), "The audio contains non-finite samples." },
        { "cut.wav", cutShort (wavWith (1, 48000, 16, 4800).bytes()), "The audio file could not be read completely." },
        { "cut.aiff", cutShort (vesk::test::aiffBytes (vesk::test::sineBuffer (1, 4800, 440.0, 48000.0), 48000.0)),
          "The audio file could not be read completely." },
        { "list.wav", hugeListChunk(), "The audio file exceeded safe resource limits." },
        { "text.wav", juce::MemoryBlock ("just some words, not audio", 26), unreadable },
        { "noise.wav", noise, unreadable },
        { "noise.aiff", noise, unreadable },
        { "noise.flac", noise, unreadable },
        { "noise.ogg", noise, unreadable },
        { "noise.mp3", noise, unreadable },
        { "empty.mp3", {}, unreadable },
        { "aiff-named.flac", vesk::test::aiffBytes (vesk::test::sineBuffer (1, 4800, 440.0, 48000.0), 48000.0),
          unreadable },
    };
    // Each case is written under its own name, so the same noise bytes are tried as every
    // extension, and AIFF bytes named .flac must still be refused.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = loadTargetFile (folder.write (c.name, c.bytes));
        EXPECT_FALSE (target.isLoaded());
        EXPECT_EQ (target.error, c.error);
    }

    // Not regular files: a folder and a pipe (which must not block) named like audio, and no file at all.
    const auto directory = folder.path().getChildFile ("folder.wav");
    ASSERT_TRUE (directory.createDirectory());
    const auto pipe = folder.path().getChildFile ("pipe.wav");
    // A named pipe with owner read and write; opening it for reading could wait for a writer, and
    // the test expects the loader to refuse it instead.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& file : { directory, pipe, folder.path().getChildFile ("missing.wav") })
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_EQ (loadTargetFile (file).error, unreadable);
    }
}

// The loader's features for stereo must match those of a mono buffer holding (left + right) / 2.
TEST (TargetAudio, FeaturesOfStereoAreThoseOfItsMix)
{
    // Left and right in opposite phase around a shared tone: the mix is the shared tone alone.
    const double rate = 44100.0;
    auto stereo = vesk::test::sineBuffer (2, 44100, 330.0, rate);
    juce::AudioBuffer<float> mono (1, 44100);
    for (int i = 0; i < 44100; ++i)
    {
        const auto shared = stereo.getSample (0, i);
        // A 2 kHz tone at 0.3, added to the left and subtracted from the right, so it cancels in
        // the mix.
        const auto apart = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 2000.0 * i / rate);
        stereo.setSample (0, i, shared + apart);
        stereo.setSample (1, i, shared - apart);
        // The mix uses the same float expression as the sums stored above, because the features
        // are compared for exact equality.
        mono.setSample (0, i, ((shared + apart) + (shared - apart)) * 0.5f);
    }
    const auto fromStereo = vesk::anneal::targetFeatures (stereo, rate);
    ASSERT_TRUE (fromStereo.valid);
    EXPECT_EQ (fromStereo.values, vesk::anneal::targetFeatures (mono, rate).values);

    // Too short to analyse: 4,095 frames load but give no features.
    juce::AudioBuffer<float> shortTarget (1, 4095);
    // The buffer starts uninitialised, so it is cleared to give defined silence.
    shortTarget.clear();
    // 4095 frames are too few for features at 48 kHz, the same length the match tool refuses as
    // too short.
    EXPECT_FALSE (vesk::anneal::targetFeatures (shortTarget, 48000.0).valid);
}
} // namespace
