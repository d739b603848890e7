// Output files of the render tool: checked before any work, written beside the target, then put in place.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace vesk::render
{
/** A file written under a hidden name in the target's folder and renamed over the target only once it is
    complete: an interrupted or failed render leaves the folder as it was, and a file that is already there
    is replaced whole or not at all. The target must be a regular file or not exist yet; a link is
    followed to the file it names. */
class ReplacingFile
{
public:
    /** Checks the target and creates the hidden file; `error()` says why when either fails. */
    explicit ReplacingFile (const juce::File& target);

    /** Removes the hidden file unless it was put in place. */
    ~ReplacingFile();

    ReplacingFile (const ReplacingFile&) = delete;
    ReplacingFile& operator= (const ReplacingFile&) = delete;

    /** One line, empty while the file is usable. */
    const juce::String& error() const noexcept { return problem; }

    /** The file the output goes to (the resolved target), and the hidden file being written. */
    const juce::File& target() const noexcept { return destination; }
    const juce::File& hiddenFile() const noexcept { return hidden; }

    /** Writing position at 0 in the hidden file; null when the file is not usable. Owned by the caller. */
    std::unique_ptr<juce::FileOutputStream> openStream() const;

    /** Renames the hidden file over the target. */
    juce::Result putInPlace();

private:
    juce::File destination;
    juce::File hidden;
    juce::String problem;
    bool isInPlace = false;
};

/** A stereo WAV file of 32-bit float samples, written block by block as the audio arrives, so memory does
    not grow with the length. Beyond 4 GiB of samples the file becomes RF64. */
class WavStream
{
public:
    WavStream (const juce::File& target, double sampleRate);
    ~WavStream();

    /** One line, empty while the stream is usable. */
    const juce::String& error() const noexcept { return problem; }

    const juce::File& target() const noexcept { return file.target(); }

    /** Appends `numSamples` frames of channels 0 and 1 of `audio` from `start`; false when writing failed. */
    bool write (const juce::AudioBuffer<float>& audio, int start, int numSamples);

    /** Completes the header and puts the file in place. */
    juce::Result finish();

private:
    ReplacingFile file;
    juce::FileOutputStream* stream = nullptr; // owned by the writer
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::String problem;
};
} // namespace vesk::render
