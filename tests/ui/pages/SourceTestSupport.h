// What the Source page tests share: audio files written by the test, a clean patch for comparing the
// engine's output with the oscillator view, one rendered cycle, and a host listener.
#pragma once

#include "PagesTestSupport.h"
#include "support/ProcessorHarness.h"
#include "support/TempFolder.h"
#include "ui/pages/SourcePage.h"
#include "ui/pages/SourceTablePicker.h"

#include <cmath>
#include <functional>
#include <vector>

namespace vesk::test
{
// Writes audio with one of the framework's writers; false when the format cannot write it here.
inline bool writeAudio (const juce::File& file, juce::AudioFormat& format, const juce::AudioBuffer<float>& audio,
                        double rate, int bits, const juce::StringPairArray& metadata = {})
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, metadata, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// A sine at hz with a linear fade-in over the first half: a shape whose overview is easy to recognise.
inline juce::AudioBuffer<float> rampedSine (int channels, int frames, double rate, double hz, float peak = 0.8f)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto envelope = std::min (1.0f, 2.0f * (float) i / (float) frames);
        const auto value = peak * envelope * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        for (int c = 0; c < channels; ++c)
            audio.setSample (c, i, value);
    }
    return audio;
}

inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int bits = 16,
                      double rate = 48000.0)
{
    juce::WavAudioFormat wav;
    return writeAudio (file, wav, audio, rate, bits);
}

// Bytes exactly as given, for files no writer makes.
inline void writeBytes (const juce::File& file, const std::vector<juce::uint8>& bytes)
{
    file.deleteFile();
    file.replaceWithData (bytes.data(), bytes.size());
}

// g++ 12, optimising, says the first tag's insert into the empty vector writes "1 or more bytes into a region of
// size 0": the copy it means moves the elements before the insertion point into the new storage, and there are
// none. A false positive of its -Wstringop-overflow on vector range inserts, which comes and goes with what the
// compiler inlines around the helper (the thread-sanitizer build's batch of page tests shows it, the Release
// build's does not); the address sanitizer runs the helper and finds every write in bounds.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
// A PCM WAV header for any channel count, with `frames` of 16-bit silence after it.
inline std::vector<juce::uint8> pcmWav (int channels, int frames, int claimedFrames = -1)
{
    std::vector<juce::uint8> out;
    const auto put32 = [&out] (juce::uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((juce::uint8) (v >> (8 * i)));
    };
    const auto put16 = [&out] (int v)
    {
        out.push_back ((juce::uint8) v);
        out.push_back ((juce::uint8) (v >> 8));
    };
    const auto tag = [&out] (const char* t) { out.insert (out.end(), t, t + 4); };
    const auto dataBytes = (juce::uint32) (channels * 2 * (claimedFrames < 0 ? frames : claimedFrames));
    tag ("RIFF");
    put32 (36 + dataBytes);
    tag ("WAVE");
    tag ("fmt ");
    put32 (16);
    put16 (1);
    put16 (channels);
    put32 (48000);
    put32 ((juce::uint32) (48000 * channels * 2));
    put16 (channels * 2);
    put16 (16);
    tag ("data");
    put32 (dataBytes);
    out.resize (out.size() + (size_t) (channels * 2 * frames), 0);
    return out;
}
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic pop
#endif

// A patch in which oscillator 1 alone reaches the output unchanged but for its level: no filter, no drift,
// no soft clip, a gate-shaped envelope, every note starting at phase 0.
inline void cleanPatch (ProcessorHarness& h)
{
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> { { "osc1Route", 3.0f },
                                                                                          { "flt1On", 0.0f },
                                                                                          { "env1Attack", 0.0f },
                                                                                          { "env1Sustain", 1.0f },
                                                                                          { "env1Release", 0.0f },
                                                                                          { "drift", 0.0f },
                                                                                          { "driftVariance", 0.0f },
                                                                                          { "softClipOn", 0.0f },
                                                                                          { "osc1Retrig", 1.0f },
                                                                                          { "osc1Phase", 0.0f },
                                                                                          { "osc1UniCount", 1.0f } })
        h.setParameter (id, value);
}

// Plays one note for `seconds` and returns the left channel.
inline std::vector<float> playNote (ProcessorHarness& h, int note, double seconds)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    const auto audio = h.renderSeconds (seconds, midi);
    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    h.render (h.blockSize, off);
    h.renderSeconds (0.5);
    return { audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples() };
}

inline double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// One cycle of a steady tone at hz, taken from `start` and resampled to n points (linear interpolation).
inline std::vector<float> oneCycle (const std::vector<float>& audio, double rate, double hz, int start, int n)
{
    const auto period = rate / hz;
    std::vector<float> cycle ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const auto at = start + period * i / n;
        const auto k = (size_t) at;
        const auto f = (float) (at - (double) k);
        cycle[(size_t) i] = audio[k] * (1.0f - f) + audio[k + 1] * f;
    }
    return cycle;
}

// The best normalised correlation of b against a over every circular shift: 1 for the same shape at any phase
// and level, lower for another shape. The means are removed first.
inline double shapeMatch (std::vector<float> a, std::vector<float> b)
{
    const auto centre = [] (std::vector<float>& v)
    {
        double mean = 0.0;
        for (auto x : v)
            mean += x;
        mean /= (double) v.size();
        double energy = 0.0;
        for (auto& x : v)
        {
            x -= (float) mean;
            energy += (double) x * x;
        }
        return std::sqrt (energy);
    };
    const auto ea = centre (a), eb = centre (b);
    if (ea <= 0.0 || eb <= 0.0)
        return 0.0;
    const auto n = a.size();
    double best = -1.0;
    for (size_t shift = 0; shift < n; ++shift)
    {
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
            sum += (double) a[i] * b[(i + shift) % n];
        best = std::max (best, sum / (ea * eb));
    }
    return best;
}

// The brightest pixel of an area, weighting by coverage: where text or a line was drawn, its colour.
inline juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;
    float bestLevel = -1.0f;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const float level = c.getPerceivedBrightness() * c.getFloatAlpha();
            if (level > bestLevel)
            {
                bestLevel = level;
                best = c;
            }
        }
    return best;
}

// Red, green and blue within a tolerance.
inline bool nearColour (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Records what the host is told about non-parameter state.
struct HostStateLog : juce::AudioProcessorListener
{
    explicit HostStateLog (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~HostStateLog() override { processor.removeListener (this); }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateChanges;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        gestures.push_back (index);
    }

    juce::AudioProcessor& processor;
    int stateChanges = 0;
    std::vector<int> gestures;
};

// A temporary folder removed at the end of the test.
struct ScratchFolder
{
    ScratchFolder()
        : folder (createUniqueTempFolder ("vesk-source"))
    {
    }
    ~ScratchFolder() { folder.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File folder;
};
} // namespace vesk::test
