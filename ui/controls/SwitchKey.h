// The on/off key of the product: a label, a light under it that glows while the parameter is on, an optional
// caption and a focus mark, drawn over the owner's backdrop, which holds the key's body.
#pragma once

#include "ui/controls/Interaction.h"
#include "ui/controls/KeptText.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vesk::ui::obj
{
/** Message thread only. A click (press and release on the key) or Space or Return flips the parameter as one
    complete host gesture. */
class SwitchKey : public juce::Component, public juce::SettableTooltipClient, public Animated, public InteractionGroup
{
public:
    struct Spec
    {
        juce::String paramId; // a two-state parameter: above 0.5 is on
        juce::String label;
        juce::String tooltip;
        juce::Rectangle<int> face;        // design pixels
        juce::Rectangle<int> captionRect; // design pixels; empty: no caption
    };

    /** An id the tree lacks leaves the key inert (and asserts in a debug build). */
    SwitchKey (juce::AudioProcessorValueTreeState& tree, Spec spec);
    ~SwitchKey() override;

    /** The user's request to flip the key. */
    void toggle();

    void cancelInteraction() override;
    bool tick (float elapsedMs) override;
    void finishNow() override;

    /** Runs after the on state changed because the parameter changed. */
    std::function<void()> onChange;
    /** Given the requested state; true means the owner handled it and the parameter is left alone. */
    std::function<bool (bool)> onToggle;
    /** Status text painted in the caption rectangle. */
    juce::String caption;
    /** The key's function does not apply now: an on key shows a weak light and a mid-bright label. */
    bool dimmed = false;

    /** "switch32" for a face at least 30 design pixels tall, else "switch28". */
    const juce::String artName;
    /** Design-pixel area the key covers; the owner places the key at it scaled to the window. */
    const juce::Rectangle<int> bounds;

    bool isOn() const noexcept { return on; }
    bool isPressed() const noexcept { return pressed; }
    float glowLevel() const noexcept { return glow; }
    float windowScale() const noexcept { return scale; }
    const Spec& getSpec() const noexcept { return spec; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    const Spec spec;
    float scale = 1.0f;
    float glow = 0.0f;
    bool on = false;
    bool hover = false;
    bool pressed = false;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    KeptText labelText, captionText;

    float glowTarget() const noexcept;
    juce::Rectangle<int> toLocal (juce::Rectangle<int> design) const noexcept;
    void valueChanged (float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchKey)
};
} // namespace vesk::ui::obj
