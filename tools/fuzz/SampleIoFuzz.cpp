// Fuzz target "sampleio", the sample decoder: any bytes, as a file stream and as embedded data, must
// decode within the limits or be refused with a sentence, without a crash or a sanitizer report.
#include "sources/SampleIo.h"
#include "tools/fuzz/FuzzTarget.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
// Every limit check in this file reports the same message, and a failed one traps.
void check (bool condition) { vesk::fuzz::check (condition, "decoded sample within the limits"); }

// A refused input (no data) must carry a non-empty sentence; an accepted one must have 1 or 2
// channels, a length, rate, root and loop inside the limits, and every sample finite with
// magnitude at most 64.
void checkResult (const vesk::sampleio::Result& result)
{
    if (result.data == nullptr)
    {
        check (result.error.isNotEmpty());
        return;
    }
    const auto& data = *result.data;
    check (data.channelCount() >= 1 && data.channelCount() <= 2);
    check (data.lengthFrames() >= vesk::sampleio::minFrames && data.lengthFrames() <= vesk::sampleio::maxFrames);
    check (data.sampleRate >= 8000.0 && data.sampleRate <= 384000.0);
    check (data.rootNote >= 0 && data.rootNote <= 127 && data.rootHz > 0.0);
    // Either no loop (both zero) or one that starts after frame 0, spans more than 16 frames and
    // ends at least 3 frames before the end; the seeds' loop 20 to 400 in 600 frames passes, since
    // 380 > 16 and 400 <= 597.
    check ((data.loopStart == 0 && data.loopEnd == 0) ||
           (data.loopStart > 0 && data.loopEnd - data.loopStart > 16 && data.loopEnd <= data.lengthFrames() - 3));
    for (int c = 0; c < data.channelCount(); ++c)
        for (int i = 0; i < data.lengthFrames(); ++i)
            check (std::isfinite (data.channel (c)[i]) && std::abs (data.channel (c)[i]) <= 64.0f);
}

// Seeds are 600 frames of a half-scale sine per channel at 48 kHz; a format that refuses the
// channel count or bit depth gives no writer and no file.
void writeSeed (const juce::File& folder, const juce::String& name, juce::AudioFormat& format, int channels, int bits,
                const juce::StringPairArray& metadata)
{
    juce::AudioBuffer<float> audio (channels, 600);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < 600; ++i)
            audio.setSample (c, i, 0.5f * (float) std::sin (0.0576 * i + c));
    juce::MemoryBlock bytes;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            new juce::MemoryOutputStream (bytes, false), 48000.0, (unsigned int) channels, bits, metadata, 0));
        if (writer == nullptr)
            return;
        writer->writeFromAudioSampleBuffer (audio, 0, 600);
    }
    folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

void writeSeeds (const juce::File& folder)
{
    // Sampler metadata: unity note 57 and one loop from frame 20 to 400.
    juce::StringPairArray sampler;
    sampler.set ("MidiUnityNote", "57");
    sampler.set ("NumSampleLoops", "1");
    sampler.set ("Loop0Start", "20");
    sampler.set ("Loop0End", "400");
    sampler.set ("LowNote", "0");
    sampler.set ("HighNote", "127");
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    writeSeed (folder, "stereo16.wav", wav, 2, 16, sampler);
    writeSeed (folder, "mono32.wav", wav, 1, 32, {});
    writeSeed (folder, "quad8.wav", wav, 4, 8, {});
    writeSeed (folder, "stereo24.aiff", aiff, 2, 24, sampler);
    writeSeed (folder, "stereo24.flac", flac, 2, 24, {});
    writeSeed (folder, "mono16.flac", flac, 1, 16, {});
}

void run (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    // Root detection is pure arithmetic over decoded audio and costs up to 10^8 steps: only sometimes.
    checkResult (
        vesk::sampleio::decodeStream (std::make_unique<juce::MemoryInputStream> (bytes, false), size % 16 == 0));
    checkResult (vesk::sampleio::decodeEmbedded (bytes));
}
} // namespace

namespace vesk::fuzz
{
// Needs no setup, so initialise does nothing.
extern const Target sampleIoTarget { "sampleio", [] {}, run, writeSeeds };
} // namespace vesk::fuzz
