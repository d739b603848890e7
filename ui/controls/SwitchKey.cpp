// The switch key: its press and key rules, the light's fade and its painting.
#include "ui/controls/SwitchKey.h"

#include "ui/art/ArtDrawing.h"
#include "ui/controls/DesignGeometry.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

#include <cmath>

namespace vesk::ui::obj
{
namespace
{
// The light reaches about 95 % of a change within 100 ms (three time constants).
constexpr float glowTimeConstantMs = 33.0f;
// Within this distance of the target the fade lands exactly on it, letting tick report that it is
// finished.
constexpr float glowSnap = 0.002f;
// A dimmed key aims at a quarter light and draws it at 35 %: present but plainly not in force.
constexpr float dimmedTarget = 0.25f;
constexpr float dimmedDrawn = 0.35f;
// The light and the focus mark sit this far around the face (design pixels).
constexpr int lightReach = 6;

juce::String artNameFor (juce::Rectangle<int> face) { return face.getHeight() >= 30 ? "switch32" : "switch28"; }

// The face is grown by the art's margin for its height. The caption rectangle is joined in only
// when it has area, and it stands alone when the grown face is empty.
juce::Rectangle<int> boundsFor (const SwitchKey::Spec& spec, const juce::String& artName)
{
    int margin = art::keyMargin (artName, (float) spec.face.getHeight());
    if (margin < 6)
        margin = 5;
    auto grown = spec.face.expanded (margin);
    grown.setSize (std::max (0, grown.getWidth()), std::max (0, grown.getHeight()));
    const auto& caption = spec.captionRect;
    if (caption.getWidth() > 0 && caption.getHeight() > 0)
        return grown.isEmpty() ? caption : grown.getUnion (caption);
    return grown;
}
} // namespace

// artName is initialised before bounds because boundsFor reads it; the header declares artName
// first, which keeps this order. glow is set after the initial update, so the light opens at rest.
SwitchKey::SwitchKey (juce::AudioProcessorValueTreeState& tree, Spec specIn)
    : artName (artNameFor (specIn.face))
    , bounds (boundsFor (specIn, artName))
    , spec (std::move (specIn))
{
    auto* parameter = tree.getParameter (spec.paramId);
    jassert (parameter != nullptr); // every key names a parameter of the tree
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float value) { valueChanged (value); }, tree.undoManager);

    setName (spec.paramId);
    setTitle (spec.label);
    setTooltip (spec.tooltip);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (attachment != nullptr)
        attachment->sendInitialUpdate();
    glow = glowTarget();
}

// Drops the attachment first, so its callback cannot reach members already destroyed.
SwitchKey::~SwitchKey() { attachment.reset(); }

// Above 0.5 is on. Only a real change of state repaints and runs onChange.
void SwitchKey::valueChanged (float value)
{
    const bool nowOn = value > 0.5f;
    if (nowOn == on)
        return;
    on = nowOn;
    repaint();
    if (onChange)
        onChange();
}

// Off aims at 0, on aims at 1, and a dimmed on key aims at a quarter.
float SwitchKey::glowTarget() const noexcept
{
    if (! on)
        return 0.0f;
    return dimmed ? dimmedTarget : 1.0f;
}

juce::Rectangle<int> SwitchKey::toLocal (juce::Rectangle<int> design) const noexcept
{
    return design::local (design, bounds, scale);
}

void SwitchKey::toggle()
{
    if (attachment == nullptr || ! controlReady (*this))
        return;
    // No prepareControl: a press already ran it, and a key changes nothing else.
    juce::Component::SafePointer<SwitchKey> self (this);
    // onToggle receives the requested state. If it returns true, the parameter is left alone. The
    // SafePointer check comes first, because the owner may have destroyed the key while answering.
    if (onToggle)
    {
        // A copy: the owner may destroy the key, and this function with it, while it answers.
        const auto ask = onToggle;
        const bool handled = ask (! on);
        if (self == nullptr)
            return;
        if (handled)
        {
            repaint();
            return;
        }
    }
    // Writes the opposite of the current state; on itself changes only in valueChanged.
    attachment->setValueAsCompleteGesture (on ? 0.0f : 1.0f);
    if (self != nullptr)
        repaint();
}

void SwitchKey::cancelInteraction() { pressed = false; }

// Eases glow toward glowTarget. A 16 ms tick covers 1 − e^(−16/33), about 38 % of the gap.
bool SwitchKey::tick (float elapsedMs)
{
    const float target = glowTarget();
    if (std::abs (target - glow) <= glowSnap)
    {
        if (glow == target)
            return false;
        glow = target;
    }
    else
    {
        glow += (target - glow) * (1.0f - std::exp (-elapsedMs / glowTimeConstantMs));
    }
    // Repaints only the face and the light around it, trimmed to the component.
    repaint (toLocal (spec.face.expanded (lightReach)).getIntersection (getLocalBounds()));
    return true;
}

void SwitchKey::finishNow() { glow = glowTarget(); }

void SwitchKey::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void SwitchKey::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

// A press only arms the key; the toggle waits for the release.
void SwitchKey::mouseDown (const juce::MouseEvent& e)
{
    if (attachment == nullptr || ! passesPressGate (*this, e.mods))
        return;
    pressed = true;
    repaint();
}

// Releasing inside the component toggles, and releasing outside it cancels. The SafePointer guards
// the repaint, because toggle may lead to the key's destruction.
void SwitchKey::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;
    pressed = false;
    juce::Component::SafePointer<SwitchKey> self (this);
    const auto at = e.getPosition();
    if (at.x >= 0 && at.y >= 0 && at.x < getWidth() && at.y < getHeight())
        toggle();
    if (self != nullptr)
        repaint();
}

// Only the face and a non-empty caption take clicks; the rest of the bounds lets them through.
bool SwitchKey::hitTest (int x, int y)
{
    if (toLocal (spec.face).contains (x, y))
        return true;
    return ! spec.captionRect.isEmpty() && toLocal (spec.captionRect).contains (x, y);
}

// Only Space and Return are handled; other keys go to the parent.
bool SwitchKey::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::spaceKey && key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    toggle();
    return true;
}

// The window scale is read again on every resize; every local rectangle depends on it.
void SwitchKey::resized() { scale = design::windowScale (*this); }

void SwitchKey::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto face = toLocal (spec.face);
    const float faceMiddle = (float) face.getY() + (float) face.getHeight() * 0.5f;

    // The label sits 3 design pixels above the face's centre, so the light fits beneath it.
    juce::Colour labelColour = theme::textDim;
    // The label is bright when on and not dimmed, and mid when on but dimmed, hovered or pressed;
    // otherwise it is dim.
    if (on && ! dimmed)
        labelColour = theme::textHi;
    else if (on || hover || pressed)
        labelColour = theme::textMid;
    const auto labelBox = juce::Rectangle<float> ((float) face.getX(), faceMiddle - 8.0f * s - 3.0f * s,
                                                  (float) face.getWidth(), 16.0f * s)
                              .toNearestInt();
    paintKeptText (g, labelText,
                   KeptTextKey::of (spec.label, type::regular (13.0f * s), labelColour, labelBox.toFloat(),
                                    juce::Justification::centred),
                   getLocalBounds());

    // A dimmed key's glow rests at 0.25 and is drawn at 35 % of that, which gives level 0.0875 and
    // alpha 22. A full light gives 255. Levels of 0.01 or less draw nothing.
    const float level = juce::jlimit (0.0f, 1.0f, glow) * (dimmed ? dimmedDrawn : 1.0f);
    if (level > 0.01f)
    {
        // The light is centred 10 design pixels below the face's middle and rounded, under the
        // label.
        const float centreY = design::roundAway (faceMiddle + 10.0f * s);
        g.setColour (theme::furnace.withAlpha ((juce::uint8) std::lround (level * 255.0f)));
        g.fillRect (juce::Rectangle<float> (20.0f * s, 2.0f * s)
                        .withCentre ({ (float) face.getX() + (float) face.getWidth() * 0.5f, centreY }));
    }

    // The caption is drawn only when both its rectangle and its text are non-empty; it is mid when
    // the key is on and not dimmed.
    if (! spec.captionRect.isEmpty() && caption.isNotEmpty())
    {
        paintKeptText (g, captionText,
                       KeptTextKey::of (caption, type::regular (11.0f * s), on && ! dimmed ? theme::textMid : theme::textDim,
                                        toLocal (spec.captionRect).toFloat(), juce::Justification::centred),
                       getLocalBounds());
    }

    if (hasKeyboardFocus (false))
    {
        // The focus mark is inset 6 design pixels on each side and sits 2 below the face.
        const float left = (float) face.getX() + 6.0f * s;
        const float right = (float) face.getRight() - 6.0f * s;
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x80));
        g.fillRect (juce::Rectangle<float> (left, (float) face.getBottom() + 2.0f * s, right - left, 1.0f));
    }
}
} // namespace vesk::ui::obj
