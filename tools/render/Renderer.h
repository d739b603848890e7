// The render loop of the headless tool: MIDI in, blocks through the processor, audio out as it is made.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class VeskAudioProcessor;

namespace vesk::render
{
/** Where rendered audio goes, block by block (channels 0 and 1). */
class AudioSink
{
public:
    virtual ~AudioSink() = default;
    /** False when the audio could not be taken; the render then stops. */
    virtual bool write (const juce::AudioBuffer<float>& audio, int start, int numSamples) = 0;
};

/** Holds back the quiet end of an open-ended render, so the file ends where the sound ended: audio up to
    `keepUntil` (the last event) and up to the last sample at or above `quietLevel` is written; once the
    sound has stayed below that level for `quietWindow` samples after both, the render is over and the
    quiet part is left out. Memory is bounded by the window. */
class TailTrimmer
{
public:
    TailTrimmer (AudioSink& sink, std::int64_t keepUntil, int quietWindow, int maxBlock, float quietLevel);

    bool write (const juce::AudioBuffer<float>& audio, int numSamples);

    /** True once the sound has died away after the last event. */
    bool hasEnded() const noexcept { return position >= keepUntil && position - keepFrom() >= quietWindow; }

    /** Writes what must be kept: everything when the render stopped before the sound died away. */
    bool finish();

    std::int64_t samplesWritten() const noexcept { return written; }

private:
    std::int64_t keepFrom() const noexcept { return std::max (keepUntil, lastLoudEnd); }
    bool flushUpTo (std::int64_t end);

    AudioSink& sink;
    std::int64_t keepUntil;
    int quietWindow;
    float quietLevel;
    juce::AudioBuffer<float> pending; // the samples from `written` to `position`
    std::int64_t written = 0, position = 0, lastLoudEnd = 0;
};

struct RenderPlan
{
    double rate = 48000.0;
    int block = 512;
    bool offline = false;
    std::optional<std::int64_t> length;              // samples; none: until the events end and the sound dies away
    static constexpr double tailLimitSeconds = 60.0; // an open end stops this long after the last event
    static constexpr double quietSeconds = 3.0;      // longer than the longest echo of the delay
    static constexpr float quietLevel = 1.0e-5f;     // -100 dBFS
};

struct RenderReport
{
    std::int64_t samples = 0; // written to the sink
    std::int64_t blocks = 0;
    std::int64_t governedBlocks = 0; // rendered while the CPU governor had lowered the quality
    bool reachedTailLimit = false;   // an open end that had not died away by the limit
    bool interrupted = false;
    bool sinkFailed = false;
    double cpuSeconds = 0.0;
};

/** Called after every block with the samples rendered so far and the planned total (0 when open). */
using Progress = std::function<void (std::int64_t rendered, std::int64_t planned)>;

/** The time of the last event of `events` in samples at `rate` (0 for none). */
std::int64_t lastEventSample (const juce::MidiMessageSequence& events, double rate);

/** Prepares the processor as a host would (offline when the plan says so) and renders `events` (time
    stamps in seconds) into the sink. Stops early when `stop` becomes true. */
RenderReport render (VeskAudioProcessor& processor, const juce::MidiMessageSequence& events, const RenderPlan& plan,
                     AudioSink& sink, const Progress& progress = {}, const std::atomic<bool>* stop = nullptr);
} // namespace vesk::render
