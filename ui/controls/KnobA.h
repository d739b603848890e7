// The art knob: a rotary control bound to one parameter, with an invisible gated slider on its dial,
// a typed value line under it, a step feel chosen from the parameter, and a cached art picture.
#pragma once

#include "toolkit/OpaqueCover.h"
#include "ui/controls/Format.h"
#include "ui/controls/Interaction.h"
#include "ui/controls/KeptText.h"
#include "ui/controls/PlainValueEntry.h"
#include "ui/controls/PrecisionSlider.h"
#include "ui/editor/Theme.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vesk::ui::obj
{
// The step feel of a knob on this parameter: grid, fine steps and drag snapping, by id and range.
tessel2::ui::FeelSpec knobFeelFor (const juce::RangedAudioParameter& parameter);

// The dial's slider: paints nothing, hits only inside the inscribed circle, snaps drags to detents
// and to an off position, and tells its knob about pointer events.
class KnobSlider : public PrecisionSlider
{
public:
    KnobSlider();
    ~KnobSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override {}
    double snapValue (double attemptedValue, DragMode) override;

    std::function<void()> onPointer;
    std::vector<double> detents;
    double detentRadius = 0.0;
    std::optional<std::pair<double, double>> offZone; // [low, high) lands on low
};

// The value line: the formatted value with its unit in two sizes, and a text box for typing.
class ValueText : public PlainValueEntry
{
public:
    ValueText (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager);
    ~ValueText() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The entry's own `scale` and `valueJustification` (centred here) apply to this line's look.
    std::function<format::Shown (float)> format;
    float valuePx = 13.0f;
    float unitPx = 11.0f;
    bool bigValue = false;
    juce::Colour valueColour = vesk::theme::textHi;
    juce::Colour unitColour = vesk::theme::textDim;
    float textX = 0.0f, textWidth = 0.0f; // where the last paint put the text
    bool cacheText = true;                // false draws the text directly every time, for comparisons
    KeptText text;

private:
    // Draws the value and its unit as they are shown at rest; returns their left edge and width.
    std::pair<float, float> paintShown (juce::Graphics&, const format::Shown&, const KeptTextKey&) const;

    std::optional<std::pair<float, juce::String>> plainShown; // the parameter's text for a value
    int boxJustificationFlags = -1;
};

// Message thread only. The knob takes no clicks itself: its slider and value line do.
class KnobA : public juce::Component, public InteractionGroup, public tessel2::OpaqueCover
{
public:
    enum class Size
    {
        hero = 0,
        macro = 1,
        secondary = 2,
        small = 3
    };

    // Rectangles in design pixels of the 1280 × 860 window, in the coordinates of the knob's holder.
    struct Spec
    {
        juce::String paramId;
        juce::String label;
        juce::String tooltip;
        Size size = Size::small;
        bool bipolar = false; // the lit arc grows from the top
        juce::Rectangle<int> knobRect, dialRect, valueRect, labelRect;
        juce::Justification valueJustification = juce::Justification::horizontallyCentred;
        juce::Justification labelJustification = juce::Justification::horizontallyCentred;
        bool bigValue = false;
        float dragPixels = 200.0f; // mouse travel that sweeps the whole range
        std::function<format::Shown (float)> format;
        std::function<std::optional<float> (const juce::String&)> parse;
        std::vector<double> detents;
        double detentRadius = 0.0;
        std::optional<std::pair<double, double>> offZone;
        std::function<bool (float)> isOff; // no ring light at these values
        float labelHeight = 11.0f;
        juce::Colour labelColour = vesk::theme::textDim;
        float lensGain = 0.0f;
        std::vector<std::pair<double, juce::String>> marks;
        float markRadius = 0.0f;
    };

    // A paramId the tree does not know asserts in a debug build and leaves the knob inert: no slider,
    // no value line, a plain disc.
    KnobA (juce::AudioProcessorValueTreeState& tree, Spec spec);
    ~KnobA() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    // The art picture, opaque wherever the knob has one.
    juce::RectangleList<int> opaqueCover (float pixelScale) override;
    void resized() override;
    void cancelInteraction() override;

    void setSectionOn (bool);
    void setDimmed (bool);
    void setWarm (bool);
    // A glow level 0..1 the owner lights the ring with on top of the pointer and warm states; repaints the
    // knob's art only when it changes.
    void setHeatGlow (float level);
    void setLabel (const juce::String&);

    // The design-pixel box of a mark text at a normalised position 0..1.
    juce::Rectangle<int> markRect1x (float position, const juce::String& text) const;
    juce::String grooveName() const;
    // The art filmstrip of the knob's size: "knob_hero", "knob_macro", "knob_secondary" or "knob_small".
    juce::String frameBase() const;
    // A design rectangle in the knob's own pixels at the current scale.
    juce::Rectangle<int> toLocal (juce::Rectangle<int> design) const;

    juce::AudioProcessorValueTreeState& tree;
    Spec spec;
    std::unique_ptr<KnobSlider> slider;
    std::unique_ptr<ValueText> valueText;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
    juce::Rectangle<int> bounds; // design pixels; the owner places the knob there, scaled
    juce::Rectangle<int> artRect;
    float scale = 1.0f;
    bool sectionOn = true;
    bool dimmed = false;
    bool closing = false;
    bool warm = false;
    float heatGlow = 0.0f;
    juce::Image cacheImage;
    juce::String cacheKey;
    float cachePixelScale = 0.0f;
    std::vector<float> angleMap;
    // False draws the label and marks directly every time, for comparisons; the value line has its own.
    bool cacheText = true;
    KeptText labelText;
    std::vector<KeptText> markTexts;

private:
    bool knobReady();
    bool knobGate();
    void closeTyping();
    void renderCache (juce::Rectangle<float> stripFrame, int frame, float angle, float ringLevel, float lensLevel,
                      float pixelScale);
    void addRingLight (juce::Rectangle<float> groove, float angle, float ringLevel, float pixelScale);
    juce::Rectangle<int> designArtRect() const;

    juce::RangedAudioParameter* parameter = nullptr;

    // What the cached picture shows: its filmstrip frame, the angle in quarter degrees, the ring and lens
    // levels in fortieths, the section and the picture's place.
    struct ArtKey
    {
        int frame = -1, angle = 0, ring = 0, lens = 0;
        bool sectionOn = false;
        juce::Rectangle<int> area;
        bool operator== (const ArtKey& o) const
        {
            return frame == o.frame && angle == o.angle && ring == o.ring && lens == o.lens &&
                   sectionOn == o.sectionOn && area == o.area;
        }
    } artKey;

    struct StripMemo
    {
        const void* store = nullptr;
        float value = -1.0f;
        juce::Rectangle<int> dial;
        juce::Rectangle<float> rect;
        int frame = 0;
    } stripMemo;
};
} // namespace vesk::ui::obj
