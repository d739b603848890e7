// The choice dial: a small art-drawn dial whose pointer stands at one of a few angles, with the choice words
// placed around it where the page puts them.
#pragma once

#include "toolkit/WheelStepper.h"
#include "ui/controls/Interaction.h"
#include "ui/controls/KeptText.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vesk::ui::obj
{
/** Message thread only. A click on a word, a drag on the face, the wheel and the arrow keys each write the
    choice as one complete host gesture. */
class IndexDial : public juce::Component, public juce::SettableTooltipClient, public InteractionGroup
{
public:
    /** Rectangles and lengths in design pixels of the 1280 × 860 window. */
    struct Spec
    {
        juce::String paramId;
        juce::String label;
        juce::String tooltip;
        juce::Rectangle<int> dial;
        std::vector<juce::Rectangle<int>> wordRects; // one per choice, in choice order
        std::vector<float> angles;                   // degrees, 0 up, clockwise; one per choice
        juce::Rectangle<int> labelRect;              // empty: no label
        float tickInner = 0.0f, tickOuter = 0.0f;    // tick radii; no ticks unless outer > inner
        juce::StringArray notes;                     // one description per choice
        juce::Rectangle<int> noteRect;               // empty: no note
    };

    /** An id the tree lacks leaves the dial inert (and asserts in a debug build). */
    IndexDial (juce::AudioProcessorValueTreeState& tree, Spec spec);
    ~IndexDial() override;

    void cancelInteraction() override;

    /** Runs after the shown choice changed, from any source. */
    std::function<void()> onChange;
    /** Whether the dial's section is switched on; the owner repaints when it changes it. */
    bool lit = true;
    /** Design-pixel area of the dial; the owner places it at this rectangle scaled to the window. */
    const juce::Rectangle<int> bounds;

    int getIndex() const noexcept { return index; }
    int getHoverWord() const noexcept { return hoverWord; }
    bool isDragging() const noexcept { return dragging; }
    float windowScale() const noexcept { return scale; }
    const Spec& getSpec() const noexcept { return spec; }

    /** The word under a local point, or −1. */
    int wordAt (juce::Point<float> local) const;
    /** Where word i's text starts and how tall its row is, in local pixels. */
    juce::Rectangle<int> wordRect (int i) const;
    /** The face's centre and radius in local pixels. */
    juce::Point<float> dialCentre() const;
    float dialRadius() const;
    /** How many faces were composited so far: the cache's misses. */
    int faceRenders() const noexcept { return faceRenderCount; }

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
    struct FaceKey
    {
        int frame = -1;
        int glowStep = -1;
        bool lit = false;
        juce::Rectangle<int> region;
        float pixelScale = 0.0f;
        bool operator== (const FaceKey&) const noexcept;
    };

    const Spec spec;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::StringArray choices;
    int index = 0;
    int dragStart = 0;
    int hoverWord = -1;
    bool dragging = false;
    bool hoverDial = false;
    float scale = 1.0f;
    tessel2::ui::WheelStepper wheel;
    juce::Image faceImage;
    FaceKey faceKey;
    int faceRenderCount = 0;
    KeptTexts wordTexts;
    KeptText labelText, noteText;

    int lastIndex() const noexcept;
    juce::Rectangle<int> toLocal (juce::Rectangle<int> design) const noexcept;
    bool onFace (juce::Point<float> local) const;
    void valueChanged (float value);
    void write (int newIndex);
    void paintFace (juce::Graphics& g);
    juce::Image renderFace (const FaceKey& key, int frame, juce::Rectangle<float> frameRect, float glow);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IndexDial)
};
} // namespace vesk::ui::obj
