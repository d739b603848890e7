// Findings of the fuzz targets, replayed on the real entry points: a WAV format chunk declaring
// hundreds of channels, and a scale text whose last line ends inside a UTF-8 sequence.
#include "SampleTestFiles.h"
#include "sources/SampleIo.h"
#include "sources/SampleStore.h"
#include "sources/Scala.h"
#include "sources/Tuning.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
void putLe16 (std::string& out, int value)
{
    out += (char) (value & 0xff);
    out += (char) ((value >> 8) & 0xff);
}

void putLe32 (std::string& out, std::uint32_t value)
{
    putLe16 (out, (int) (value & 0xffff));
    putLe16 (out, (int) (value >> 16));
}

// A WAV file with the given format chunk fields and 64 bytes of audio data.
juce::MemoryBlock wavWithFormat (int tag, int channels, int bits, int blockAlign, std::uint32_t mask = 0,
                                 int subFormat = 1)
{
    std::string format;
    putLe16 (format, tag);
    putLe16 (format, channels);
    putLe32 (format, 48000);
    putLe32 (format, 48000u * (std::uint32_t) blockAlign);
    putLe16 (format, blockAlign);
    putLe16 (format, bits);
    if (tag == 0xfffe)
    {
        putLe16 (format, 22);
        putLe16 (format, bits);
        putLe32 (format, mask);
        putLe32 (format, (std::uint32_t) subFormat);
        format += std::string ("\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 12);
    }
    std::string body = "WAVEfmt ";
    putLe32 (body, (std::uint32_t) format.size());
    body += format + "data";
    putLe32 (body, 64);
    body += std::string (64, '\x10');
    std::string file = "RIFF";
    putLe32 (file, (std::uint32_t) body.size());
    file += body;
    return { file.data(), file.size() };
}
} // namespace

TEST (HostileInput, WavFormatChunksAreCheckedBeforeTheFrameworkReadsThem)
{
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* error; // empty: plays
    } cases[] = {
        // 831 channels made the framework's reader number channels past its own enumeration.
        { "extensible, 831 channels", wavWithFormat (0xfffe, 831, 16, 1662), "Use audio with 1 to 8 channels." },
        { "PCM, 831 channels", wavWithFormat (1, 831, 16, 1662), "Use audio with 1 to 8 channels." },
        { "no channels", wavWithFormat (1, 0, 16, 0), "Use audio with 1 to 8 channels." },
        { "mask naming more channels than there are", wavWithFormat (0xfffe, 2, 16, 4, 0x3f),
          "The audio file could not be read." },
        { "extensible sub-format that is not PCM", wavWithFormat (0xfffe, 2, 16, 4, 0x3, 2),
          "The audio file could not be read." },
        { "block alignment that does not match", wavWithFormat (1, 2, 16, 6), "The audio file could not be read." },
        { "bit depth above 64", wavWithFormat (1, 2, 96, 24), "Use 8, 16, 24 or 32-bit audio." },
        { "ADPCM", wavWithFormat (2, 1, 4, 256), "The audio file could not be read." },
        { "plain stereo", wavWithFormat (1, 2, 16, 4), "" },
        { "extensible stereo", wavWithFormat (0xfffe, 2, 16, 4, 0x3), "" },
        { "float", wavWithFormat (3, 1, 32, 4), "" },
    };
    vesk::test::ScratchFolder folder;
    vesk::SampleStore store;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.write ("sample.wav", c.bytes);
        const auto outcome = store.importFile (0, file);
        EXPECT_EQ (outcome.error, c.error);
        EXPECT_EQ (outcome.loaded, *c.error == 0);
        EXPECT_EQ (vesk::sampleio::loadFile (file).error, c.error);
    }

    // A state that links such a file leaves the slot missing.
    juce::XmlElement sample ("SAMPLE");
    sample.setAttribute ("name", "wide");
    sample.setAttribute ("path", folder.write ("wide.wav", cases[0].bytes).getFullPathName());
    store.restoreSlot (1, sample);
    EXPECT_TRUE (store.info (1).missing);
}

TEST (HostileInput, AScaleLineEndingInsideAUtf8SequenceIsNoText)
{
    // Strings made from a file's bytes without a check keep such a sequence; cutting lines from it made
    // the framework's string functions read past the text.
    for (const std::string bytes : { "d\n1\n2/1\xe2", "d\n1\n2/1\xe2\x82", "d\xc3\n1\n2/1", "d\n1\n2/1\xf0\x9f\x8e" })
    {
        SCOPED_TRACE (juce::String::toHexString (bytes.data(), (int) bytes.size()));
        const auto text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
        vesk::scala::Scale scale;
        juce::String error;
        EXPECT_FALSE (vesk::scala::parseScl (text, scale, error));
        EXPECT_EQ (error, "not a text file");

        vesk::Tuning tuning;
        EXPECT_FALSE (tuning.setLocal (text, "s.scl", {}, {}, error));
        EXPECT_EQ (error, ".scl: not a text file");
        EXPECT_FALSE (tuning.setLocal ({}, {}, "0\n0\n127\n60\n69\n440\n1" + text, "k.kbm", error));
        EXPECT_EQ (error, ".kbm: not a text file");
    }
}
