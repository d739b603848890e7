// The plug-in window. Until the designed pages exist it shows the framework's generic parameter editor.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VeskAudioProcessor;

class VeskAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VeskAudioProcessorEditor (VeskAudioProcessor& processor);
    ~VeskAudioProcessorEditor() override;

    void resized() override;

private:
    juce::GenericAudioProcessorEditor generic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessorEditor)
};
