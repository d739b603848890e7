// The art knob: construction, the gate around every gesture, cancelling, layout and state.
#include "ui/controls/KnobA.h"

#include "ui/art/ArtDrawing.h"
#include "ui/controls/DesignGeometry.h"
#include "ui/editor/Type.h"

#include <cmath>

namespace vesk::ui::obj
{
namespace
{
// The knob's geometry rounds to nearest with halves to even, in single precision.
int roundEven (float x) { return (int) std::nearbyint (x); }

// An empty side is dropped instead of united, so an empty rectangle never widens the knob's
// bounds.
juce::Rectangle<int> unite (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    return a.getUnion (b);
}

// The key named in the value tooltip as the one that resets on click.
juce::String resetModifierName()
{
#if JUCE_MAC
    return "Cmd";
#else
    return "Ctrl"; // the Command key is Ctrl here
#endif
}
} // namespace

KnobA::KnobA (juce::AudioProcessorValueTreeState& parameterTree, Spec knobSpec)
    : tree (parameterTree)
    , spec (std::move (knobSpec))
{
    parameter = tree.getParameter (spec.paramId);
    jassert (parameter != nullptr); // every knob of the product names a parameter of the tree

    setName (spec.paramId);
    setTitle (spec.label);
    setInterceptsMouseClicks (false, true);

    // The bounds start from the art rectangle, or from the dial rectangle when there is no knob
    // rectangle. The value, label and mark rectangles are then added to them.
    bounds = designArtRect();
    if (spec.knobRect.isEmpty())
        bounds = spec.dialRect;
    bounds = unite (bounds, spec.valueRect);
    if (! spec.labelRect.isEmpty())
        bounds = unite (bounds, spec.labelRect);
    // Marks need the parameter, because each mark's value is converted to a 0 to 1 position
    // through its range.
    if (parameter != nullptr)
        for (const auto& [value, text] : spec.marks)
            bounds = unite (bounds, markRect1x (parameter->convertTo0to1 ((float) value), text));

    // Without a parameter the knob keeps only its bounds and creates no slider or value text;
    // cancelInteraction and closeTyping check for that.
    if (parameter == nullptr)
        return;

    slider = std::make_unique<KnobSlider>();
    slider->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setVelocityBasedMode (false);
    slider->setScrollWheelEnabled (true);
    slider->setWantsKeyboardFocus (true);

    valueText = std::make_unique<ValueText> (*parameter, tree.undoManager);

    const auto feel = knobFeelFor (*parameter);
    const double resetValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
    slider->feel = feel;
    slider->feel.defaultValue = resetValue;
    // This is a 270 degree sweep from 225 to 495 degrees, clockwise from the top. It matches
    // markRect1x, where position 0 is at -135 degrees and 1 at +135.
    slider->setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    // The drag sensitivity is kept at least one pixel: a dragPixels of 0.4 rounds to 0 and becomes
    // 1.
    slider->setMouseDragSensitivity (std::max (1, juce::roundToInt (spec.dragPixels)));
    slider->setVelocityModeParameters (1.0, 1, 0.0, false);

    slider->detents = spec.detents;
    slider->detentRadius = spec.detentRadius;
    slider->offZone = spec.offZone;

    slider->setPaintingIsUnclipped (true); // it paints nothing: no clip to set up for it
    slider->setName (spec.label);
    slider->setTitle (spec.label);
    slider->setTooltip (spec.tooltip);
    addAndMakeVisible (*slider);

    sliderAttachment =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, spec.paramId, *slider);
    // The attachment makes an Alt-click reset; the feel slider's own reset modifier is the only one.
    slider->setDoubleClickReturnValue (true, resetValue, juce::ModifierKeys());

    valueText->format = spec.format;
    valueText->valueJustification = spec.valueJustification;
    valueText->bigValue = spec.bigValue;
    if (spec.bigValue)
    {
        valueText->valuePx = 28.0f;
        valueText->unitPx = 13.0f;
    }

    // Ending the coalescer runs its pending step at once. The feel is copied only if the value
    // text still exists afterwards.
    juce::Component::SafePointer<ValueText> line (valueText.get());
    valueText->coalescer.endNow();
    if (line != nullptr)
    {
        valueText->feel = feel;
        valueText->feel.defaultValue = resetValue;
    }

    valueText->setName (spec.paramId + " value");
    valueText->setTooltip (spec.label + "\nClick to type a value. Wheel steps, Shift is fine, " + resetModifierName() +
                           "-click resets.");

    // The value text gets these functions only when the spec has a parse function. With a format,
    // value and unit are joined by a space and trimmed, so an empty unit leaves no trailing space.
    if (spec.parse)
    {
        auto formatText = spec.format;
        valueText->setValueTextFunctions (
            [formatText, p = parameter] (float v)
            {
                if (! formatText)
                    return formatValue (*p, v);
                const auto shown = formatText (v);
                return (shown.value + " " + shown.unit).trim();
            },
            spec.parse);
    }
    addAndMakeVisible (*valueText);

    // Every hook holds a safe pointer, so a hook called after the knob is gone answers false or
    // does nothing.
    juce::Component::SafePointer<KnobA> self (this);
    const auto ready = [self] { return self != nullptr && self->knobReady(); };
    slider->readyHook = ready;
    valueText->canInteract = ready;
    // prepareHook returns the gate's verdict, while onPrepareGesture runs the same gate and drops
    // its result.
    slider->prepareHook = [self] { return self != nullptr && self->knobGate(); };
    slider->onPrepareGesture = [self]
    {
        if (self != nullptr)
            self->knobGate();
    };
    // The slider's gesture ends first. The knob is checked again because ending it may remove the
    // knob, and then the host ends the other gestures while sparing this knob; its answer is
    // ignored here.
    valueText->onPrepareGesture = [self]
    {
        if (self == nullptr)
            return;
        self->slider->endInteraction();
        if (self == nullptr)
            return;
        if (auto* host = findHost (*self))
            host->prepareControl (self.getComponent());
    };
    const auto repaintKnob = [self]
    {
        if (self != nullptr)
            self->repaint();
    };
    slider->onValueChange = repaintKnob;
    slider->onDragEnd = repaintKnob;
    slider->onPointer = repaintKnob;
}

KnobA::~KnobA()
{
    // closing is set first, so every gate refuses during teardown. The attachment is then reset
    // before the slider it is attached to.
    closing = true;
    cancelInteraction();
    cacheImage = {};
    sliderAttachment.reset();
    valueText.reset();
    slider.reset();
}

// Small, and any value that leaves the switch, use the small frames.
juce::String KnobA::frameBase() const
{
    switch (spec.size)
    {
    case Size::hero:
        return "knob_hero";
    case Size::macro:
        return "knob_macro";
    case Size::secondary:
        return "knob_secondary";
    case Size::small:
        break;
    }
    return "knob_small";
}

// The name is built from the knob rectangle's width: width 48, bipolar, gives "groove_48_bi". An
// empty knob rectangle gives an empty name.
juce::String KnobA::grooveName() const
{
    if (spec.knobRect.isEmpty())
        return {};
    return "groove_" + juce::String (spec.knobRect.getWidth()) + (spec.bipolar ? "_bi" : "");
}

// The mark's box is its text width in the 11 px regular font plus 4, and 14 high, centred
// markRadius from the dial centre. For example, position 0.5 gives theta 0, a box centred straight
// above at cy minus markRadius.
juce::Rectangle<int> KnobA::markRect1x (float position, const juce::String& text) const
{
    const auto dial = spec.dialRect.toFloat();
    const float cx = dial.getCentreX(), cy = dial.getCentreY();
    const float tw = std::ceil (type::regular (11.0f).getStringWidthFloat (text)) + 4.0f;
    const float theta = juce::degreesToRadians (position * 270.0f - 135.0f);
    const float left = cx + std::sin (theta) * spec.markRadius - tw / 2.0f;
    const float top = cy - std::cos (theta) * spec.markRadius - 7.0f;
    return juce::Rectangle<float> (left, top, tw, 14.0f).getSmallestIntegerContainer();
}

// Each edge and the knob's origin are scaled and rounded separately before subtracting, so
// rectangles that touch at design size still touch. For example, at scale 1.5, x 3 gives 4.5,
// which rounds to 4. A rectangle with any size keeps at least one pixel each way.
juce::Rectangle<int> KnobA::toLocal (juce::Rectangle<int> r) const
{
    const int originX = roundEven ((float) bounds.getX() * scale);
    const int originY = roundEven ((float) bounds.getY() * scale);
    const int left = roundEven ((float) r.getX() * scale);
    const int top = roundEven ((float) r.getY() * scale);
    int width = roundEven ((float) r.getRight() * scale) - left;
    int height = roundEven ((float) r.getBottom() * scale) - top;
    if (r.getWidth() > 0)
        width = std::max (1, width);
    if (r.getHeight() > 0)
        height = std::max (1, height);
    return { left - originX, top - originY, width, height };
}

bool KnobA::knobReady()
{
    // closing is true during the destructor and during cancelInteraction, so no gesture can start
    // then.
    if (closing)
        return false;
    return controlReady (*this);
}

void KnobA::closeTyping()
{
    if (valueText == nullptr)
        return;
    valueText->editing = false; // first, so the text box's focus loss commits nothing
    valueText->clearError();
    valueText->editor.setVisible (false);
    valueText->repaint();
}

// The gate ends the pending value step, closes typing and asks the host to end the other gestures,
// keeping this knob and its children. Any of these may destroy or disable the knob, so it is
// checked after each step and readiness is asked again at the end.
bool KnobA::knobGate()
{
    if (! knobReady())
        return false;
    juce::Component::SafePointer<KnobA> self (this);
    valueText->coalescer.endNow();
    if (self == nullptr)
        return false;
    closeTyping();
    if (self == nullptr)
        return false;
    if (auto* host = findHost (*this))
        if (! host->prepareControl (this))
            return false;
    return self != nullptr && self->knobReady();
}

void KnobA::cancelInteraction()
{
    juce::Component::SafePointer<KnobA> self (this);
    const bool wasClosing = closing;
    // Holding closing makes gates refuse while the gestures end. It is restored to its earlier
    // value only if the knob survives, so the destructor's true stays.
    closing = true;
    if (valueText != nullptr)
        valueText->coalescer.endNow();
    if (self == nullptr)
        return;
    closeTyping();
    if (slider != nullptr)
        slider->endInteraction();
    if (self != nullptr)
        closing = wasClosing;
}

void KnobA::visibilityChanged()
{
    if (! isVisible())
        cancelInteraction();
}

void KnobA::resized()
{
    // The scale is read before any child is placed, because toLocal depends on it.
    scale = design::windowScale (*this);

    if (slider != nullptr)
        slider->setBounds (toLocal (spec.dialRect));
    if (valueText != nullptr)
    {
        valueText->scale = scale;
        valueText->setBounds (toLocal (spec.valueRect));
        valueText->resized(); // the scale may change while its size does not
    }
    const auto art = designArtRect();
    // The art area is clipped to the knob. angleMap is cleared on every layout.
    artRect = art.isEmpty() ? juce::Rectangle<int>() : toLocal (art).getIntersection (getLocalBounds());
    angleMap.clear();
}

void KnobA::setSectionOn (bool on)
{
    if (sectionOn == on)
        return;
    sectionOn = on;
    repaint();
}

void KnobA::setDimmed (bool on)
{
    if (dimmed == on)
        return;
    dimmed = on;
    repaint();
}

void KnobA::setHeatGlow (float level)
{
    // The level is clamped to 0 to 1, and changes under 1e-6 cause no repaint. Only the art area
    // is repainted.
    level = juce::jlimit (0.0f, 1.0f, level);
    if (std::abs (heatGlow - level) < 1.0e-6f)
        return;
    heatGlow = level;
    const auto area = artRect.getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}

void KnobA::setWarm (bool on)
{
    if (warm == on)
        return;
    warm = on;
    // Like the glow, warmth repaints only the art area, and only when it changes.
    const auto area = artRect.getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}

void KnobA::setLabel (const juce::String& text)
{
    // An unchanged label causes no repaint.
    if (spec.label == text)
        return;
    spec.label = text;
    repaint();
}
} // namespace vesk::ui::obj
