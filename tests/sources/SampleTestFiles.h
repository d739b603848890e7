// Audio fixtures for the sample tests, written at run time: framework writers, a raw WAV builder for
// headers the writers refuse to produce, and a scratch folder removed after each test.
#pragma once

#include "support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vesk::test
{
inline juce::AudioBuffer<float> sineBuffer (int channels, int frames, double hz, double sampleRate, float level = 0.5f)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (
                c, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / sampleRate + 0.5 * c));
    return audio;
}

// Channel c holds the constant (c + 1) / 10, so kept and dropped channels can be told apart.
inline juce::AudioBuffer<float> channelMarkers (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (audio.getWritePointer (c), (float) (c + 1) / 10.0f, frames);
    return audio;
}

inline juce::MemoryBlock encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double sampleRate,
                                 int bits, const juce::StringPairArray& metadata = {})
{
    juce::MemoryBlock bytes;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate,
                                    (unsigned int) audio.getNumChannels(), bits, metadata, 0));
        if (writer == nullptr)
            return {};
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return bytes;
}

inline juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 16,
                                   const juce::StringPairArray& metadata = {})
{
    juce::WavAudioFormat format;
    return encode (format, audio, sampleRate, bits, metadata);
}

inline juce::MemoryBlock aiffBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 16,
                                    const juce::StringPairArray& metadata = {})
{
    juce::AiffAudioFormat format;
    return encode (format, audio, sampleRate, bits, metadata);
}

inline juce::MemoryBlock flacBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 24)
{
    juce::FlacAudioFormat format;
    return encode (format, audio, sampleRate, bits);
}

// Metadata that makes the WAV writer add a sampler chunk with a root note and one loop.
inline juce::StringPairArray samplerChunk (int unityNote, int loopStart = -1, int loopEnd = -1)
{
    juce::StringPairArray metadata;
    metadata.set ("MidiUnityNote", juce::String (unityNote));
    metadata.set ("NumSampleLoops", loopStart >= 0 ? "1" : "0");
    if (loopStart >= 0)
    {
        metadata.set ("Loop0Start", juce::String (loopStart));
        metadata.set ("Loop0End", juce::String (loopEnd));
    }
    return metadata;
}

// A canonical 44-byte-header WAV with any field the caller wants, followed by `dataBytes` of data.
struct RawWav
{
    int formatTag = 1; // 1 integer PCM, 3 IEEE float
    int channels = 1;
    int sampleRate = 48000;
    int bits = 16;
    std::vector<std::uint8_t> data;

    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;
        const int blockAlign = channels * bits / 8;
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + data.size()));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort ((short) formatTag);
        out.writeShort ((short) channels);
        out.writeInt (sampleRate);
        out.writeInt (sampleRate * blockAlign);
        out.writeShort ((short) blockAlign);
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt ((int) data.size());
        out.write (data.data(), data.size());
        return out.getMemoryBlock();
    }

    static RawWav floats (const std::vector<float>& samples)
    {
        RawWav wav;
        wav.formatTag = 3;
        wav.bits = 32;
        wav.data.resize (samples.size() * 4);
        std::memcpy (wav.data.data(), samples.data(), wav.data.size());
        return wav;
    }
};

// A scratch folder under the system's temporary folder, removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (createUniqueTempFolder ("vesk-sample-test"))
    {
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    const juce::File& path() const noexcept { return folder; }

private:
    juce::File folder;
};
} // namespace vesk::test
