// A bound, prepared engine on the blank init sound, with helpers that drive its voice manager one
// event at a time (as the engine's event loop does) and advance time by rendering the voices.
#pragma once

#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace vesk::test
{
struct VoiceManagerRig
{
    VeskAudioProcessor processor;
    VeskEngine& engine = processor.engine;
    VoiceManager& vm = engine.voiceManager;
    Voice::Snapshot snapshot;
    VoiceManager::Globals globals; // current rules unless a test changes them
    juce::AudioBuffer<float> scratch { 2, 4096 };

    explicit VoiceManagerRig (double sampleRate = 48000.0, int blockSize = 512)
    {
        processor.loadBlankInit();
        processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        refresh();
    }

    /** Sets a parameter to a plain value and refills the block records from the parameters. */
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        refresh();
    }

    void refresh()
    {
        engine.fillVoiceSnapshot (snapshot);
        engine.fillGlobals (globals);
    }

    /** Dispatches exactly these bytes, from a heap block of that size so that a sanitizer sees any read
        past the end. */
    void send (std::initializer_list<int> bytes)
    {
        std::vector<juce::uint8> data;
        for (auto b : bytes)
            data.push_back ((juce::uint8) b);
        vm.dispatch (juce::MidiMessageMetadata (data.data(), (int) data.size(), 0), globals, snapshot);
    }

    void noteOn (int note, int velocity = 100, int channel = 1) { send ({ 0x90 + channel - 1, note, velocity }); }
    void noteOff (int note, int velocity = 0, int channel = 1) { send ({ 0x80 + channel - 1, note, velocity }); }
    void cc (int number, int value, int channel = 1) { send ({ 0xB0 + channel - 1, number, value }); }
    void bend (int value14, int channel = 1) { send ({ 0xE0 + channel - 1, value14 & 0x7F, (value14 >> 7) & 0x7F }); }

    /** Renders the voices for n samples as one render segment of the engine's event loop would. */
    void advance (int n)
    {
        while (n > 0)
        {
            const auto length = std::min (n, scratch.getNumSamples());
            if (vm.gathering)
                vm.commitChord (snapshot);
            snapshot.bendSemis = vm.bendSemis;
            snapshot.modWheel = vm.modWheel;
            snapshot.pitchWheel = vm.pitchWheel;
            snapshot.aftertouch = vm.aftertouch;
            snapshot.heldKeys = vm.heldCount;
            scratch.clear();
            for (auto& voice : vm.voices)
                if (voice.isActive())
                    voice.render (scratch.getWritePointer (0), scratch.getWritePointer (1), length, snapshot);
            vm.clock += (std::uint64_t) length;
            n -= length;
        }
    }

    void advanceSeconds (double seconds) { advance ((int) (seconds * engine.sampleRate)); }

    int liveCount() const
    {
        int count = 0;
        for (const auto& voice : vm.voices)
            count += VoiceManager::isLive (voice) ? 1 : 0;
        return count;
    }

    int activeCount() const
    {
        int count = 0;
        for (const auto& voice : vm.voices)
            count += voice.isActive() ? 1 : 0;
        return count;
    }

    /** The index of the first live voice playing the note, or -1. */
    int voiceOf (int note) const
    {
        for (int i = 0; i < VoiceManager::numVoices; ++i)
            if (VoiceManager::isLive (vm.voices[(size_t) i]) && vm.voices[(size_t) i].note == note)
                return i;
        return -1;
    }

    Voice& voice (int index) { return vm.voices[(size_t) index]; }
};
} // namespace vesk::test
