// vesk-render: builds the instrument the way a host does and renders it to a WAV file without a host.
#include "presets/FactoryBank.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <ctime>
#include <iostream>

namespace
{
constexpr int badUsage = 2;

int failWith (const juce::String& message)
{
    std::cerr << "vesk-render: " << message << std::endl;
    return badUsage;
}

const char* kindOf (const juce::AudioProcessorParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "bool";
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return "choice";
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return "int";
    return "float";
}

void listParameters (VeskAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        std::cout << ranged->getParameterID() << '\t' << kindOf (*parameter) << '\t' << range.start << '\t' << range.end
                  << '\t' << range.convertFrom0to1 (parameter->getDefaultValue()) << '\n';
    }
}

juce::String applySets (VeskAudioProcessor& processor, const vesk::render::Options& options)
{
    for (const auto& [id, value] : options.sets)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        if (parameter == nullptr)
            return "unknown parameter id " + id;
        const auto& range = parameter->getNormalisableRange();
        if (value < range.start || value > range.end)
            return "value " + juce::String (value) + " is outside " + id + "'s range " + juce::String (range.start) +
                   " .. " + juce::String (range.end);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
    }
    return {};
}

// All events of every track, in seconds from the start.
std::optional<juce::MidiMessageSequence> readMidiFile (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (! stream.openedOk() || ! midiFile.readFrom (stream))
        return std::nullopt;
    midiFile.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence all;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        all.addSequence (*midiFile.getTrack (t), 0.0);
    all.sort();
    return all;
}

juce::MidiMessageSequence heldNotes (const vesk::render::Options& options)
{
    juce::MidiMessageSequence notes;
    for (auto note : options.notes)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) options.velocity), 0.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, note), options.holdSeconds);
    }
    notes.sort();
    return notes;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

int run (const vesk::render::Options& options)
{
    std::unique_ptr<VeskAudioProcessor> processor (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    if (options.listParams)
    {
        listParameters (*processor);
        return 0;
    }

    if (options.init)
        processor->loadBlankInit();
    if (options.stateFile.isNotEmpty())
    {
        const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (options.stateFile);
        // Read as a user preset file is read, by the state document's own reader.
        const auto root = vesk::ui::PresetStore::readDocument (file);
        if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("VESK"))
            return failWith ("cannot read a Vesk state document from " + options.stateFile);
        vesk::ui::PresetStore::load (*processor, file);
    }
    if (options.presetName.isNotEmpty())
    {
        const auto* element = vesk::ui::FactoryBank::findByName (options.presetName);
        if (element == nullptr)
            return failWith ("no factory preset is named \"" + options.presetName + "\"");
        processor->applyPresetElement (*element, {});
    }
    if (const auto error = applySets (*processor, options); error.isNotEmpty())
        return failWith (error);

    juce::MidiMessageSequence events;
    if (options.midiFile.isNotEmpty())
    {
        auto sequence = readMidiFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.midiFile));
        if (! sequence)
            return failWith ("cannot read the MIDI file " + options.midiFile);
        events = *sequence;
    }
    else
        events = heldNotes (options);

    const auto totalSamples = (int) std::llround (options.seconds * options.rate);
    juce::AudioBuffer<float> output (2, std::max (totalSamples, 0));
    output.clear();
    juce::AudioBuffer<float> block (2, options.block);
    juce::MidiBuffer midi;

    processor->setPlayConfigDetails (0, 2, options.rate, options.block);
    processor->setNonRealtime (options.offline);
    processor->prepareToPlay (options.rate, options.block);

    int nextEvent = 0;
    const auto cpuStart = std::clock();
    for (int start = 0; start < totalSamples; start += options.block)
    {
        const auto length = std::min (options.block, totalSamples - start);
        midi.clear();
        while (nextEvent < events.getNumEvents())
        {
            const auto& message = events.getEventPointer (nextEvent)->message;
            const auto position = (int) std::llround (message.getTimeStamp() * options.rate);
            if (position >= start + length)
                break;
            midi.addEvent (message, std::max (0, position - start));
            ++nextEvent;
        }
        block.setSize (2, length, false, false, true);
        processor->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, length);
    }
    const auto cpuSeconds = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    processor->releaseResources();

    if (options.saveFile.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.saveFile);
        const auto document =
            vesk::ui::PresetStore::presetDocument (*processor, file.getFileNameWithoutExtension(), {});
        if (document == nullptr || ! document->writeTo (file))
            return failWith ("cannot write the state to " + options.saveFile);
    }

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.outFile);
    if (! writeWav (outFile, output, options.rate))
        return failWith ("cannot write " + options.outFile);

    const auto audioSeconds = totalSamples / options.rate;
    std::printf ("rendered %.3f s of audio in %.3f s of CPU, real-time factor %.4f\n", audioSeconds, cpuSeconds,
                 audioSeconds > 0.0 ? cpuSeconds / audioSeconds : 0.0);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = vesk::render::parseOptions (arguments);
    if (! parsed.options)
    {
        std::cerr << "vesk-render: " << parsed.error << '\n' << vesk::render::usage() << std::endl;
        return badUsage;
    }
    juce::ScopedJuceInitialiser_GUI framework;
    return run (*parsed.options);
}
