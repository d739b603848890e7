// Helpers of the state document tests: wrapping, saving and restoring documents, rendering a note.
#pragma once

#include "processor/VeskAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace vesk::test
{
/** Any text inside the framework's wrapper, as a host stores it, without parsing it first. */
inline juce::MemoryBlock wrapText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A document written as the framework writes a state. */
inline juce::MemoryBlock wrap (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

inline juce::MemoryBlock wrap (const juce::String& xml)
{
    const auto parsed = juce::parseXML (xml);
    jassert (parsed != nullptr);
    return wrap (*parsed);
}

inline void restore (VeskAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock save (VeskAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> unwrap (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline float plainValue (VeskAudioProcessor& processor, const juce::String& id)
{
    return processor.parameterTree.getRawParameterValue (id)->load();
}

/** Equal parameter values, and equal trees apart from the stored text of each value (a value read back
    from its decimal text may differ from the float it came from in the last of its 17 digits). The
    framework leaves a parameter alone when the restored value is within a float rounding of the one it
    holds, so values are equal within four float steps. */
inline bool sameState (VeskAudioProcessor& a, VeskAudioProcessor& b)
{
    for (auto* parameter : a.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        const auto x = plainValue (a, id), y = plainValue (b, id);
        if (std::abs (x - y) > 4.0f * std::numeric_limits<float>::epsilon() * std::max (std::abs (x), std::abs (y)))
            return false;
    }
    const auto withoutValues = [] (VeskAudioProcessor& p)
    {
        auto tree = p.parameterTree.copyState();
        for (auto child : tree)
            child.removeProperty ("value", nullptr);
        return tree;
    };
    return withoutValues (a).isEquivalentTo (withoutValues (b));
}

/** Prepares the processor afresh (voices, effects and chaos walk reset) and renders one held note as a
    host's offline bounce, which the CPU governor leaves alone, so two renders match whatever the load. */
inline juce::AudioBuffer<float> renderNote (VeskAudioProcessor& processor, int note, int blocks, int blockSize = 512)
{
    processor.setNonRealtime (true);
    processor.setPlayConfigDetails (0, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> out (2, blocks * blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, b * blockSize, block, c, 0, blockSize);
    }
    return out;
}

/** The largest sample difference of two renders of equal size. */
inline float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

inline float peakOf (const juce::AudioBuffer<float>& audio) { return audio.getMagnitude (0, audio.getNumSamples()); }

/** A mono sine as 24-bit WAV bytes (a 24-bit source embeds as FLAC without loss). */
inline juce::MemoryBlock sineWav (int frames, double hz, float level, int bits = 24)
{
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0));
    juce::MemoryBlock bytes;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 1, bits, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    writer.reset();
    return bytes;
}

/** Sets an environment variable for the lifetime of the object, then puts the old value back. */
class ScopedVariable
{
public:
    ScopedVariable (const char* variableName, const juce::String& value)
        : name (variableName)
    {
        if (const char* old = std::getenv (variableName))
            previous = std::string (old);
        ::setenv (variableName, value.toRawUTF8(), 1);
    }
    ~ScopedVariable()
    {
        if (previous.has_value())
            ::setenv (name.c_str(), previous->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

private:
    std::string name;
    std::optional<std::string> previous;
};

inline const char* const testScale = "! third.scl\nA test scale\n3\n350.0\n700.0\n2/1\n";
inline const char* const testKeyMap = "! map.kbm\n3\n0\n127\n60\n69\n440.0\n3\n0\n1\n2\n";
} // namespace vesk::test
