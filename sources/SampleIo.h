// Decoding of user samples (WAV, AIFF, FLAC, recognised by content) into immutable sample data.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace vesk
{
// The audio of one oscillator slot: 1 or 2 channels of 16 to 2,097,152 frames. Never changed while
// the audio thread may read it.
struct SampleData
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 48000.0;
    double rootHz = 261.6255653; // the pitch at which the sample plays as recorded; nothing plays when not positive
    int rootNote = 60;
    int loopStart = 0; // inclusive; 0 and 0 mean no loop
    int loopEnd = 0;   // exclusive

    int channelCount() const noexcept { return buffer.getNumChannels(); }
    int lengthFrames() const noexcept { return buffer.getNumSamples(); }
    const float* channel (int index) const noexcept { return buffer.getReadPointer (index); }

    /** Sets rootNote (clamped to 0..127) and rootHz to that note's equal-tempered frequency. */
    void setRootNote (int note) noexcept;

    /** Estimates the pitch of channel 0 (about 40 Hz to 1 kHz) by normalised autocorrelation over at
        most the first 0.2 s; on success sets the root to the nearest note and returns true. */
    bool detectRoot();
};

namespace sampleio
{
    inline constexpr int maxFrames = 2097152;
    inline constexpr int minFrames = 16;
    inline constexpr std::int64_t maxFileBytes = 536870912;
    inline constexpr std::int64_t maxEmbeddedBytes = 16777216;

    struct Result
    {
        std::unique_ptr<SampleData> data; // empty on failure
        juce::String error;               // the refusal sentence on failure
        juce::String note;                // on success: what was left out (frames beyond the limit, channels)
        bool rootFromFile = false;
        bool rootDetected = false;
    };

    /** Message thread or the state-restore thread: decodes a regular file of at most 512 MiB, with root
        detection when the file names no root. */
    Result loadFile (const juce::File& file);

    /** Decodes FLAC bytes embedded in a saved state (12 bytes to 16 MiB), without root detection. */
    Result decodeEmbedded (const juce::MemoryBlock& bytes);

    /** The common decoder; takes ownership of the stream (which may be null). */
    Result decodeStream (std::unique_ptr<juce::InputStream> stream, bool detectRoot);

    /** Encodes the sample as 24-bit FLAC; false (and an empty block) when the encoder fails. */
    bool encodeFlac (const juce::AudioBuffer<float>& audio, double sampleRate, juce::MemoryBlock& flac);

    namespace detail
    {
        enum Kind
        {
            unknown = 0,
            wav = 1,
            aiff = 2,
            flac = 3
        };

        /** Reads 12 bytes and puts the stream back where it was. */
        int sniff (juce::InputStream& stream);

        /** The key's value as a non-negative decimal integer of at most 9 digits, else the fallback. */
        int metadataInt (const juce::StringPairArray& metadata, const juce::String& key, int fallback);

        Result refuse (const juce::String& message);

        /** Opens a regular file of at most 512 MiB for reading, without blocking on a pipe or a device and
            checked through the descriptor it is read from; null, with the refusal sentence, otherwise. */
        std::unique_ptr<juce::InputStream> openRegularFileStream (const juce::String& path, juce::String& refusal);

        /** Checks the chunks of a WAV or AIFF stream (`kind` from `sniff`) before a framework reader parses
            them; the refusal sentence, or null when the stream may go to the reader. Leaves the position. */
        const char* refusalForChunks (juce::InputStream& stream, int kind);
    } // namespace detail
} // namespace sampleio
} // namespace vesk
