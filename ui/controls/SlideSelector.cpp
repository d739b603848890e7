// The sliding selector: presses, drags, wheel and keys, the gliding position and painting.
#include "ui/controls/SlideSelector.h"

#include "ui/controls/DesignGeometry.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

#include <cmath>

namespace vesk::ui::obj
{
namespace
{
// Horizontal travel in design pixels that moves a drag by one word. mouseDrag multiplies it by the
// window scale, so a drag feels the same at any window size.
constexpr float dragStepPixels = 24.0f;
// A press this close above or below the strip (design pixels) still grabs the selected word.
constexpr int dragReach = 6;
// The shown position closes on the selected index exponentially. Each tick covers 1 −
// e^(−elapsed/40) of the remaining gap, so a 16 ms tick covers about a third of it.
constexpr float glideTimeConstantMs = 40.0f;
// Within this distance of the target the glide stops easing and lands exactly on it. This lets
// tick report that nothing is left to animate.
constexpr float glideSnap = 0.01f;

// The strip is grown 5 across and 9 up and down to hold the words and the light, with negative
// sizes clamped to zero. It is then joined with the label band when there is one; if the grown
// strip is empty, the label band alone is the area.
juce::Rectangle<int> boundsFor (const SlideSelector::Spec& spec)
{
    auto grown = spec.strip.expanded (5, 9);
    grown.setSize (std::max (0, grown.getWidth()), std::max (0, grown.getHeight()));
    if (spec.labelBand.isEmpty())
        return grown;
    return grown.isEmpty() ? spec.labelBand : grown.getUnion (spec.labelBand);
}
} // namespace

// The attachment exists before the initial update, so valueChanged sets index from the parameter.
// shownPosition is then copied from index, so the selector opens at rest instead of gliding from
// word 0.
SlideSelector::SlideSelector (juce::AudioProcessorValueTreeState& tree, Spec specIn)
    : bounds (boundsFor (specIn))
    , spec (std::move (specIn))
{
    auto* parameter = tree.getParameter (spec.paramId);
    jassert (parameter != nullptr); // every selector names a parameter of the tree
    // Without a parameter the attachment stays null; presses, the wheel and keys check for it and
    // change nothing.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float value) { valueChanged (value); }, tree.undoManager);

    setName (spec.paramId);
    setTitle (spec.paramId);
    setTooltip (spec.tooltip);
    setWantsKeyboardFocus (true);

    if (attachment != nullptr)
        attachment->sendInitialUpdate();
    shownPosition = (float) index;
}

// Drops the attachment before the other members are destroyed, so its callback, which writes index
// and runs onChange, cannot run against members already gone.
SlideSelector::~SlideSelector() { attachment.reset(); }

// With no words this is 0, so every clamp still lands on index 0.
int SlideSelector::lastIndex() const noexcept { return std::max (spec.words.size() - 1, 0); }

juce::Rectangle<int> SlideSelector::local (juce::Rectangle<int> design) const noexcept
{
    return design::local (design, bounds, scale);
}

// The strip grown by dragReach above and below only, with its width kept non-negative.
juce::Rectangle<int> SlideSelector::dragBand() const noexcept
{
    auto band = spec.strip.expanded (0, dragReach);
    band.setWidth (std::max (0, band.getWidth()));
    return band;
}

// Rounds the plain value to the nearest word and clamps it to the words: 1.4 gives 1, and 7.0 with
// three words gives 2. An unchanged index returns early, so onChange runs only on a real change.
void SlideSelector::valueChanged (float value)
{
    const int newIndex = juce::jlimit (0, lastIndex(), (int) std::lround (value));
    if (newIndex == index)
        return;
    index = newIndex;
    repaint();
    if (onChange)
        onChange();
}

// Only the parameter is written here, as one complete gesture, and only when the clamped index
// differs; index itself is set only in valueChanged.
void SlideSelector::write (int newIndex)
{
    newIndex = juce::jlimit (0, lastIndex(), newIndex);
    if (newIndex != index && attachment != nullptr)
        attachment->setValueAsCompleteGesture ((float) newIndex);
}

// Divides the strip into equal segments. With a 300-pixel strip and three words, x 150 past the
// strip's left gives floor(150/100) = 1; x left of the strip clamps to 0 and x right of it to the
// last word.
int SlideSelector::segmentAt (float x) const
{
    const auto strip = local (spec.strip);
    const float segment = (float) strip.getWidth() / (float) std::max (spec.words.size(), 1);
    return juce::jlimit (0, lastIndex(), (int) std::floor ((x - (float) strip.getX()) / segment));
}

// Clears the drag, so later mouseDrag events change nothing.
void SlideSelector::cancelInteraction() { dragging = false; }

// Returns true while still moving and false once the shown position rests exactly on the index.
bool SlideSelector::tick (float elapsedMs)
{
    const auto target = (float) index;
    if (std::abs (target - shownPosition) <= glideSnap)
    {
        if (shownPosition == target)
            return false;
        shownPosition = target;
    }
    else
    {
        shownPosition += (target - shownPosition) * (1.0f - std::exp (-elapsedMs / glideTimeConstantMs));
    }
    // Repaints only the strip grown around the words and the light, trimmed to the component.
    repaint (local (spec.strip.expanded (8, 10)).getIntersection (getLocalBounds()));
    return true;
}

void SlideSelector::finishNow() { shownPosition = (float) index; }

// Hover counts only inside the strip itself; -1 means no word is hovered, and a repaint happens
// only when that changes.
void SlideSelector::mouseMove (const juce::MouseEvent& e)
{
    const bool inside = local (spec.strip).toFloat().contains (e.position);
    const int hovered = inside ? segmentAt (e.position.x) : -1;
    if (hovered != hoverIndex)
    {
        hoverIndex = hovered;
        repaint();
    }
}

void SlideSelector::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex != -1)
    {
        hoverIndex = -1;
        repaint();
    }
}

// A press on another word writes it at once and starts no drag. A press on the selected word
// starts a drag only inside the drag band, with dragStartIndex as the drag's origin.
void SlideSelector::mouseDown (const juce::MouseEvent& e)
{
    if (attachment == nullptr || ! passesPressGate (*this, e.mods))
        return;
    dragStartIndex = index;
    const int pressed = segmentAt (e.position.x);
    if (pressed != index)
    {
        dragging = false;
        write (pressed);
    }
    else
    {
        dragging = local (dragBand()).toFloat().contains (e.position);
    }
}

void SlideSelector::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // Steps count from the press point and truncate toward zero. At scale 1.5 a word takes 36
    // pixels, so +50 gives 1 and −50 gives −1; moving back toward the press returns to earlier
    // words.
    const int dx = juce::roundToInt (e.position.x - e.mouseDownPosition.x);
    const int steps = (int) ((float) dx / (dragStepPixels * scale));
    // Each change of word during a drag is its own complete gesture.
    write (dragStartIndex + steps);
}

void SlideSelector::mouseUp (const juce::MouseEvent&) { dragging = false; }

void SlideSelector::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    // Only the sign of the stepper's result is used, so each event moves at most one word.
    const int steps = wheel.step (details, e.eventTime);
    if (steps == 0 || attachment == nullptr || ! controlReady (*this))
        return;
    write (index + (steps > 0 ? 1 : -1));
}

// Up and Right step forward, Down and Left step back; write clamps at the ends. Any other key
// returns false, so the parent receives it.
bool SlideSelector::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        write (index + 1);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        write (index - 1);
    else
        return false;
    return true;
}

// Only the drag band and the label band take clicks; the rest of the bounds lets clicks through.
bool SlideSelector::hitTest (int x, int y)
{
    const bool stripEmpty = spec.strip.getWidth() <= 0 || spec.strip.getHeight() <= -2 * dragReach;
    if (! stripEmpty && local (dragBand()).contains (x, y))
        return true;
    return ! spec.labelBand.isEmpty() && local (spec.labelBand).contains (x, y);
}

// The window scale is read again on every resize; local geometry and the drag step both depend on
// it.
void SlideSelector::resized() { scale = design::windowScale (*this); }

void SlideSelector::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto strip = local (spec.strip);
    const int n = spec.words.size();
    const float segment = (float) strip.getWidth() / (float) std::max (n, 1);
    // Words sit in the middle of the band between the label band's top and the strip's bottom.
    const int bandTop = spec.labelBand.isEmpty() ? strip.getY() : local (spec.labelBand).getY();
    const float middle = design::roundAway ((float) (strip.getBottom() + bandTop) * 0.5f);
    // The 16-pixel text box is centred 3 design pixels above the middle. At scale 1 with the
    // middle at 100, the box spans 89 to 105, and the light below is centred at 110.
    const float boxTop = middle - 3.0f * s - 8.0f * s;

    const auto font = type::regular (13.0f * s);
    for (int i = 0; i < n; ++i)
    {
        // The selected word is bright, the hovered word mid and the rest dim; each index keeps its
        // own text in wordTexts.
        const auto colour = i == index ? theme::textHi : i == hoverIndex ? theme::textMid : theme::textDim;
        const float left = (float) strip.getX() + (float) i * segment;
        const juce::Rectangle<int> box (juce::roundToInt (left), juce::roundToInt (boxTop), juce::roundToInt (segment),
                                        juce::roundToInt (16.0f * s));
        paintKeptText (g, wordTexts[(size_t) i],
                       KeptTextKey::of (spec.words[i], font, colour, box.toFloat(), juce::Justification::centred),
                       getLocalBounds());
    }

    if (n > 0)
    {
        // The light is centred in the selected index's segment.
        const float centreX = (float) strip.getX() + ((float) index + 0.5f) * segment;
        g.setColour (theme::furnace);
        g.fillRect (juce::Rectangle<float> (20.0f * s, 2.0f * s)
                        .withCentre ({ design::roundAway (centreX), design::roundAway (boxTop + 21.0f * s) }));
    }

    if (hasKeyboardFocus (false))
    {
        // The focus mark is a half-alpha one-pixel line just under the strip.
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x80));
        g.fillRect (strip.getX(), strip.getBottom() + 1, strip.getWidth(), 1);
    }
}
} // namespace vesk::ui::obj
