// Reading the sound matching's target file.
#include "anneal/TargetAudio.h"
#include "sources/SampleIo.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vesk::anneal
{
namespace
{
// The refusal sentences a caller reads from TargetAudio::error. resourceLimits and incomplete are
// also compared as text in fromSampleRefusal, so a decoder refusal worded exactly like one of them
// passes through unchanged.
const char* const unreadable = "Could not read that audio file.";
const char* const outOfRange = "Use non-empty mono or stereo audio, 8-384 kHz.";
const char* const unsupportedFormat = "That audio file's sample format is not supported.";
const char* const incomplete = "The audio file could not be read completely.";
const char* const nonFinite = "The audio contains non-finite samples.";
const char* const resourceLimits = "The audio file exceeded safe resource limits.";

// The buffer stays empty, so isLoaded() is false and error is the only thing the caller learns.
TargetAudio refused (const juce::String& error)
{
    TargetAudio target;
    target.error = error;
    return target;
}

// The sample decoder's refusals of a file's chunks, in this panel's words.
juce::String fromSampleRefusal (const juce::String& refusal)
{
    // Matching is by exact text. Any refusal not listed here, an empty one included, becomes the
    // generic unreadable sentence.
    if (refusal == "Use audio with 1 to 8 channels.")
        return outOfRange;
    if (refusal == "Use 8, 16, 24 or 32-bit audio.")
        return unsupportedFormat;
    if (refusal == resourceLimits || refusal == "The file is larger than 512 MB.")
        return resourceLimits;
    if (refusal == incomplete)
        return incomplete;
    return unreadable;
}

// Each call builds new format objects. The order decides which format is tried first when more
// than one claims a file by its extension.
std::vector<std::unique_ptr<juce::AudioFormat>> formatsInOrder()
{
    std::vector<std::unique_ptr<juce::AudioFormat>> formats;
    formats.push_back (std::make_unique<juce::WavAudioFormat>());
    formats.push_back (std::make_unique<juce::AiffAudioFormat>());
    formats.push_back (std::make_unique<juce::FlacAudioFormat>());
    formats.push_back (std::make_unique<juce::OggVorbisAudioFormat>());
    formats.push_back (std::make_unique<juce::MP3AudioFormat>());
    return formats;
}

struct Opened
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String error;
};

// Every attempt reads through a fresh stream of the checked file: a reader that fails deletes its stream.
Opened openReader (const juce::File& file)
{
    const auto path = file.getFullPathName();
    // The chunk check runs once, on the first format that claims the file; later formats get a
    // fresh stream but no second check.
    bool checked = false;
    for (auto& format : formatsInOrder())
    {
        if (! format->canHandleFile (file))
            continue;
        juce::String refusal;
        auto stream = sampleio::detail::openRegularFileStream (path, refusal);
        // A stream that cannot be opened ends the attempt rather than moving to the next format,
        // since every format would open the same path.
        if (stream == nullptr)
            return { nullptr, fromSampleRefusal (refusal) };
        if (! checked)
        {
            // Checked by what the bytes are, not by the name: a WAV named .aif reaches no reader unchecked.
            checked = true;
            if (const auto* chunkRefusal =
                    sampleio::detail::refusalForChunks (*stream, sampleio::detail::sniff (*stream)))
                return { nullptr, fromSampleRefusal (chunkRefusal) };
        }
        // A null reader falls through to the next format that claims the file.
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return { std::unique_ptr<juce::AudioFormatReader> (reader), {} };
    }
    // Reached when no format claims the name, or when every format that claims it fails to make a
    // reader.
    return { nullptr, unreadable };
}

TargetAudio load (const juce::File& file)
{
    auto opened = openReader (file);
    if (opened.reader == nullptr)
        return refused (opened.error);
    auto& reader = *opened.reader;

    const auto rate = reader.sampleRate;
    if (! std::isfinite (rate) || rate < 8000.0 || rate > 384000.0 || reader.lengthInSamples <= 0 ||
        reader.numChannels < 1 || reader.numChannels > 2)
        return refused (outOfRange);
    if (reader.bitsPerSample < 1 || reader.bitsPerSample > 32)
        return refused (unsupportedFormat);

    // Only the first four seconds are kept. A 10 s file at 48 kHz has 480,000 samples, capped to
    // 192,000, so isShortened becomes true; a 1 s file keeps its 48,000. The cap is at most 4 ×
    // 384,000, so the int cast cannot overflow.
    const auto count =
        (int) std::min<juce::int64> (reader.lengthInSamples, (juce::int64) (longestTargetSeconds * rate));
    TargetAudio target;
    target.audio.setSize ((int) reader.numChannels, count);
    // If the reader leaves any samples untouched, they read as silence rather than as
    // uninitialised memory.
    target.audio.clear();
    if (! reader.read (target.audio.getArrayOfWritePointers(), target.audio.getNumChannels(), 0, count))
        return refused (incomplete);
    // A single NaN or infinity in any kept channel refuses the whole file.
    for (int c = 0; c < target.audio.getNumChannels(); ++c)
    {
        const auto* x = target.audio.getReadPointer (c);
        for (int i = 0; i < count; ++i)
            if (! std::isfinite (x[i]))
                return refused (nonFinite);
    }
    // sampleRate keeps its 48 kHz default on every refusal; it is set only here, on success.
    target.sampleRate = rate;
    target.isShortened = reader.lengthInSamples > count;
    return target;
}
} // namespace

// The check is on the suffix only: "Kick.WAV" passes, while "kick.wave" and a bare "wav" do not.
bool isTargetFileName (const juce::String& fileName)
{
    for (const char* extension : { ".wav", ".aif", ".aiff", ".flac", ".mp3", ".ogg" })
        if (fileName.endsWithIgnoreCase (extension))
            return true;
    return false;
}

TargetAudio loadTargetFile (const juce::File& file)
{
    // Any exception thrown while loading, such as a failed allocation, is reported as the
    // resource-limit sentence rather than escaping to the caller.
    try
    {
        return load (file);
    }
    catch (...)
    {
        return refused (resourceLimits);
    }
}

juce::String readyStatus (const TargetAudio& target)
{
    // The integer sample count is divided by the double rate: 96,000 samples at 48 kHz gives
    // "Target ready / 2.00 s".
    auto status = "Target ready / " + juce::String (target.audio.getNumSamples() / target.sampleRate, 2) + " s";
    if (target.isShortened)
        status << " / first four seconds";
    return status;
}

analysis::Features targetFeatures (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto count = audio.getNumSamples();
    // A buffer with no channels yields default-constructed features.
    if (audio.getNumChannels() < 1)
        return {};
    if (audio.getNumChannels() == 1)
        return analysis::computeFeatures (audio.getReadPointer (0), count, sampleRate);
    // Only channels 0 and 1 are read. loadTargetFile never produces more than two.
    std::vector<float> mix ((size_t) count);
    const auto* left = audio.getReadPointer (0);
    const auto* right = audio.getReadPointer (1);
    for (int i = 0; i < count; ++i)
        mix[(size_t) i] = (left[i] + right[i]) * 0.5f;
    return analysis::computeFeatures (mix.data(), count, sampleRate);
}
} // namespace vesk::anneal
