// The target of the sound matching: an audio file read into at most four seconds of mono or stereo audio,
// with the sentence that says why a file was refused.
#pragma once

#include "anneal/Features.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace vesk::anneal
{
/** Only the start of a longer file is matched. */
inline constexpr double longestTargetSeconds = 4.0;

struct TargetAudio
{
    juce::AudioBuffer<float> audio; // 1 or 2 channels; empty when the file was refused
    double sampleRate = 48000.0;
    bool isShortened = false; // the file was longer than four seconds
    juce::String error;       // the refusal, one sentence; empty on success

    bool isLoaded() const noexcept { return audio.getNumSamples() > 0; }
};

/** True for a file name ending, in any letter case, in .wav, .aif, .aiff, .flac, .mp3 or .ogg. */
bool isTargetFileName (const juce::String& fileName);

/** Message thread: reads the first four seconds of a WAV, AIFF, FLAC, Ogg Vorbis or MP3 file. The format is
    chosen by the file's extension (the first of those formats that claims the file and opens it); the file must
    be regular, of at most 512 MiB, and a WAV or AIFF file's chunks are checked before a reader sees them. */
TargetAudio loadTargetFile (const juce::File& file);

/** "Target ready / " + the loaded length in seconds with two decimals + " s", and " / first four seconds" when
    the file was longer. */
juce::String readyStatus (const TargetAudio& target);

/** The features of the target as the search compares them: channel 0 of a mono target, the mean of the two
    channels of a stereo one, at the target's own rate. */
analysis::Features targetFeatures (const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace vesk::anneal
