// The library's value box for one parameter: shows the value, takes typed values, steps and resets.
#pragma once

#include "toolkit/FeelSpec.h"
#include "toolkit/GestureCoalescer.h"
#include "toolkit/WheelStepper.h"

#include <functional>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2::ui
{
// Message thread only. A typed value is one complete host gesture; wheel and arrow steps go through
// the gesture coalescer, one gesture per burst. Every call out (the owner's preparation callback, the
// host through the parameter) may delete the entry; nothing touches it afterwards.
class ParameterValueEntry : public juce::Component, public juce::SettableTooltipClient
{
public:
    // The parameter and the undo manager are not owned and must outlive the entry.
    ParameterValueEntry (juce::RangedAudioParameter& parameter, const juce::String& label, const juce::String& tooltip,
                         juce::UndoManager* undoManager = nullptr);
    ~ParameterValueEntry() override;

    void setValueTextFunctions (std::function<juce::String (float)> toText,
                                std::function<std::optional<float> (const juce::String&)> toValue);
    void beginEdit();
    // True when typing is over (applied, unchanged or not open); false when the text was refused by
    // the gate or rejected as invalid, with the editor left open.
    bool commitEdit();
    void clearError();
    bool prepareGesture();
    // Sets the parameter as one complete host gesture, with a new undo transaction when given an undo
    // manager; nothing when the value is already the parameter's.
    static void completeGesture (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager,
                                 float plainValue, juce::Component::SafePointer<ParameterValueEntry> entry);
    void closeGestureAndRepaint();
    void setColours (juce::Colour background, juce::Colour text, juce::Colour accent);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void resized() override;

    std::function<bool()> canInteract;      // the owner's gate; empty allows everything
    std::function<void()> onPrepareGesture; // run before every gesture
    juce::RangedAudioParameter& parameter;
    juce::UndoManager* undoManager;
    juce::String label;
    juce::String editStartText;
    juce::String rejectedText;
    float shownValue = 0.0f; // plain value last reported by the attachment
    float scale = 1.0f;      // on every font height, inset and mark of the entry's own look
    bool boxed = true;
    juce::Justification valueJustification = juce::Justification::centredLeft;
    bool editing = false;
    bool showingError = false;
    bool titled = true;
    std::function<juce::String (float)> valueToText;
    std::function<std::optional<float> (const juce::String&)> textToValue;
    FeelSpec feel;
    juce::Colour backgroundColour { 0xff14161a };
    juce::Colour textColour { 0xffe0e3e8 };
    juce::Colour accentColour { 0xffff684e };
    juce::TextEditor editor;
    juce::ParameterAttachment attachment;
    GestureCoalescer coalescer;
    WheelStepper wheelStepper;

private:
    bool isEnabledWithAncestors() const;
    bool gateAllows() const;
    void cancelTyping();
    void applyEditorColours();
    void editorFocusLost();
};
} // namespace tessel2::ui
