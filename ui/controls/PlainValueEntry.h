// The toolkit's typed value entry bound to one parameter, with the product's value text, a
// unit-aware parser, the product's text box colours and a plain painted look.
#pragma once

#include "toolkit/ParameterValueEntry.h"

#include <functional>
#include <optional>

namespace vesk::ui
{
// Reads a text typed into a parameter's entry in the parameter's own unit, also when the text names
// a neighbouring unit ("2.5k" on hertz, "0.02 s" on milliseconds, "250 ms" on seconds, "90" degrees
// on a phase, "50 %" on an amount). It neither clamps nor checks the range.
std::optional<float> parsePlainValue (const juce::RangedAudioParameter& parameter, const juce::String& text);

// Message thread only.
class PlainValueEntry : public tessel2::ui::ParameterValueEntry
{
public:
    PlainValueEntry (juce::RangedAudioParameter& parameter, const juce::String& name, juce::UndoManager* undoManager);
    ~PlainValueEntry() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Opens typing once the host has released the notes that computer-key typing holds.
    void beginEdit();

    std::function<juce::String (float)> displayText; // replaces the resting value text when set
    float fontHeight = 13.0f;
    juce::Justification justification = juce::Justification::centred;

protected:
    bool enabledWithAncestors() const;
};
} // namespace vesk::ui
