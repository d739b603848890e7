// The plug-in processor: parameters, audio callback, state and preset application of one instance.
#pragma once

#include "engine/VeskEngine.h"
#include "processor/KeyboardBridge.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>

class VeskAudioProcessor : public juce::AudioProcessor
{
public:
    VeskAudioProcessor();
    ~VeskAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Between blocks, on the thread that renders: the engine back to the silent state of a new instance
        (VeskEngine::reset) and the output gain settled on its setting, so that the next block sounds as a
        new instance with the same sound would. Offline renders that must not depend on what was rendered
        before start with it. No allocation. */
    void resetSoundState() noexcept;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The restore behind setStateInformation: when the document changes nothing, the result says why in
        one line. */
    juce::Result restoreState (const void* data, int sizeInBytes);
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    /** Audio thread, after the engine: output gain, non-finite samples to zero, peak meter, scope ring. */
    void applyOutputStage (juce::AudioBuffer<float>& buffer) noexcept;

    // Preset application (message thread).
    void applyPresetElement (const juce::XmlElement& element, const juce::String& packId);
    void resetAllToDefaults();
    void loadBlankInit();
    void setOscTable (int oscillator, const juce::String& tableName);

    // Modulation routes (message thread).
    void setModRoute (int slot, const juce::String& source, const juce::String& target, float curve, bool bipolar,
                      bool mute = false);
    void syncRoutesFromState();

    // State properties carried into the engine.
    void syncSatMixLegacy();
    void syncTablesFromState();
    void syncFxOrderFromState();

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameterTree;
    std::atomic<float> peakDb { -100.0f };
    juce::MidiKeyboardState keyboardState;
    KeyboardBridge keyboardBridge;
    vesk::VeskEngine engine;
    double hostBpm = 120.0;
    juce::ValueTree slotA, slotB;
    bool liveSlotIsA = true;

    // Output gain: a linear ramp of floor(0.02 × sample rate) frames towards each new target.
    struct LinearSmoother
    {
        float current = 0.0f;
        float target = 0.0f;
        int samplesLeft = 0;
        float step = 0.0f;
        int rampLength = 0;

        void setTarget (float newTarget) noexcept;
        void jumpTo (float value) noexcept;
        float next() noexcept;
    };
    LinearSmoother outputGain;
    // One writer lock for every message-side change the engine reads (state restore, routes,
    // tables); the audio thread never takes it.
    std::recursive_mutex stateWriteLock;
    std::atomic<float>* outGainValue = nullptr;

private:
    static float gainForDb (float db) noexcept;
    void migrate (int stateVersion);
    void restoreDocument (const juce::XmlElement& document, const juce::ValueTree& parameters);
    void writeSamples (juce::XmlElement& root) const;
    void writeTuning (juce::XmlElement& root) const;
    void restoreSamples (const juce::XmlElement& root);
    void restoreTuning (const juce::XmlElement& root);
    void readHostTempo() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessor)
};
