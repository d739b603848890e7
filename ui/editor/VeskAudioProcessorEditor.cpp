// The plug-in window.
#include "ui/editor/VeskAudioProcessorEditor.h"
#include "processor/VeskAudioProcessor.h"

VeskAudioProcessorEditor::VeskAudioProcessorEditor (VeskAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner)
    , generic (owner)
{
    addAndMakeVisible (generic);
    setResizable (true, true);
    setResizeLimits (640, 430, 2560, 1720);
    setSize (1280, 860);
}

VeskAudioProcessorEditor::~VeskAudioProcessorEditor() = default;

void VeskAudioProcessorEditor::resized() { generic.setBounds (getLocalBounds()); }
