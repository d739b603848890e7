// The sliding selector: a row of equal segments, one word each, for a choice parameter; the selected word is
// bright with a short light under it.
#pragma once

#include "toolkit/WheelStepper.h"
#include "ui/controls/Interaction.h"
#include "ui/controls/KeptText.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vesk::ui::obj
{
/** Message thread only. A press on another word selects it; a press on the selected word starts a drag of one
    word per 24 design pixels; the wheel and the arrow keys step one word. Every change is one complete host
    gesture. */
class SlideSelector : public juce::Component,
                      public juce::SettableTooltipClient,
                      public Animated,
                      public InteractionGroup
{
public:
    struct Spec
    {
        juce::String paramId;
        juce::String tooltip;
        juce::StringArray words; // word i selects plain value i
        juce::Rectangle<int> strip;
        /** Its top edge and the strip's bottom bound the band the words are centred in; it also takes clicks.
            The strip itself when the words sit on the strip, a rectangle above it when they sit above the light. */
        juce::Rectangle<int> labelBand;
    };

    /** An id the tree lacks leaves the selector inert (and asserts in a debug build). */
    SlideSelector (juce::AudioProcessorValueTreeState& tree, Spec spec);
    ~SlideSelector() override;

    /** A design rectangle in the selector's own pixels. */
    juce::Rectangle<int> local (juce::Rectangle<int> design) const noexcept;

    void cancelInteraction() override;
    bool tick (float elapsedMs) override;
    void finishNow() override;

    /** Runs after the selection changed because the parameter changed. */
    std::function<void()> onChange;
    /** Design-pixel area of the selector; the owner places it at this rectangle scaled to the window. */
    const juce::Rectangle<int> bounds;

    int getIndex() const noexcept { return index; }
    int getHoverIndex() const noexcept { return hoverIndex; }
    bool isDragging() const noexcept { return dragging; }
    float getShownPosition() const noexcept { return shownPosition; }
    float windowScale() const noexcept { return scale; }
    const Spec& getSpec() const noexcept { return spec; }
    /** The segment under a local x, clamped to the words. */
    int segmentAt (float x) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    const Spec spec;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    float scale = 1.0f;
    float shownPosition = 0.0f;
    int index = 0;
    int dragStartIndex = 0;
    int hoverIndex = -1;
    bool dragging = false;
    tessel2::ui::WheelStepper wheel;
    KeptTexts wordTexts;

    int lastIndex() const noexcept;
    juce::Rectangle<int> dragBand() const noexcept;
    void valueChanged (float value);
    void write (int newIndex);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlideSelector)
};
} // namespace vesk::ui::obj
