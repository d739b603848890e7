// Update notice: state, geometry, clicks and painting.
#include "ui/frame/UpdateNotice.h"

#include "toolkit/ImageBlit.h"
#include "ui/art/ArtDrawing.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

#include <cmath>

namespace vesk::ui::frame
{
UpdateNotice::UpdateNotice()
{
    setTitle ("Update");
    setWantsKeyboardFocus (true);
    // A click must not take the keys from musical typing.
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Hidden until refresh finds an update to announce; with no source set, refresh reads a
    // default-constructed State.
    setVisible (false);
    refresh();
}

// Setting a source does not refresh; the caller must call refresh to apply it.
void UpdateNotice::setSource (std::function<State()> newSource) { source = std::move (newSource); }

void UpdateNotice::refresh()
{
    const State state = source ? source() : State();
    // Shows only when an update is available, not dismissed and has a name; the text is "Update ·
    // " followed by that name.
    const bool shows = state.available && ! state.dismissed && state.latest.isNotEmpty();
    const juce::String newText =
        shows ? "Update " + juce::String::charToString (0xb7) + " " + state.latest : juce::String();
    // When text and visibility already match, nothing is repainted.
    if (newText == text && shows == isVisible())
        return;
    text = newText;
    if (shows)
        setTooltip ("Update\nVesk " + state.latest +
                    " is out. Click to download it, or choose Later to hide this "
                    "notice until a newer version comes out.");
    else
        setTooltip ({});
    setVisible (shows);
    repaint();
}

void UpdateNotice::place (float headerScale, juce::Rectangle<int> slot, juce::Rectangle<int> dot,
                          juce::Rectangle<float> frame)
{
    scale = headerScale;
    auto bounds = slot;
    // The dot's art frame can reach past the slot, so the bounds cover both. A slot at (100, 10)
    // and a frame from x = 95.5, y ≥ 10 give bounds from x = 95 and a slot origin of (5, 0).
    if (! frame.isEmpty())
        bounds = bounds.getUnion (frame.getSmallestIntegerContainer());
    const auto origin = bounds.getPosition();
    slotOrigin = slot.getPosition() - origin;
    dotRect = dot - origin;
    dotFrame = frame.isEmpty() ? juce::Rectangle<float>() : frame - origin.toFloat();
    setBounds (bounds);
}

void UpdateNotice::mouseUp (const juce::MouseEvent& event)
{
    // Opens only on a release inside the notice, so dragging off cancels.
    if (getLocalBounds().contains (event.getPosition()) && onOpen)
        onOpen();
}

bool UpdateNotice::keyPressed (const juce::KeyPress& key)
{
    // Only plain Return or Space opens. Any other key returns false and passes on, for example to
    // musical typing.
    const bool opens = key.getModifiers().isAnyModifierKeyDown() == false &&
                       (key.getKeyCode() == juce::KeyPress::returnKey || key.getKeyCode() == juce::KeyPress::spaceKey);
    if (! opens)
        return false;
    if (onOpen)
        onOpen();
    return true;
}

void UpdateNotice::paintDot (juce::Graphics& g)
{
    auto& store = *art::Store::getInstance();
    if (store.has ("pin8") && store.has ("pin8_lit") && ! dotFrame.isEmpty())
    {
        // The glow is cut into 40 steps (0.5 gives 20), so the cached patch is rebuilt only when
        // the step, the frame size, the physical scale or the colour changes.
        const int glowStep = juce::jlimit (0, 40, (int) std::round (glow * 40.0f));
        const juce::Colour lightColour = vesk::theme::furnace;
        const float ps = chassis::physicalScale (g);
        const juce::String key = juce::String (dotFrame.getWidth()) + "x" + juce::String (dotFrame.getHeight()) + "|" +
                                 juce::String (glowStep) + "|" + juce::String (ps) + "|" + lightColour.toString();
        if (dotPatch.isNull() || key != dotPatchKey)
        {
            dotPatchKey = key;
            // Made at physical pixels, so a 12 × 12 frame at scale 2 gives 24 × 24. The chassis
            // under the dot is painted in first, so the light lands over the real background.
            dotPatch = juce::Image (juce::Image::ARGB, std::max (1, (int) std::ceil (dotFrame.getWidth() * ps)),
                                    std::max (1, (int) std::ceil (dotFrame.getHeight() * ps)), true,
                                    juce::SoftwareImageType());
            {
                juce::Graphics pg (dotPatch);
                pg.addTransform (juce::AffineTransform::translation (-dotFrame.getX(), -dotFrame.getY()).scaled (ps));
                chassis::paintUnder (pg, *this);
                art::drawInRect (pg, "pin8", dotFrame);
            }
            if (glowStep > 0)
                art::addNamedLight (dotPatch, "pin8_lit", dotPatch.getBounds(), ps, lightColour,
                                    (float) glowStep / 40.0f);
        }
        g.setOpacity (1.0f);
        tessel2::drawImage (g, dotPatch,
                            juce::AffineTransform::scale (1.0f / ps).translated (dotFrame.getX(), dotFrame.getY()));
        return;
    }
    const auto dot = dotRect.toFloat();
    g.setColour (vesk::theme::seamDark);
    g.fillEllipse (dot);
    // Without pin art, a dark disc with a faint lit disc inset by one scaled pixel, at most half
    // the dot's size.
    const auto inner = dot.reduced (std::min (scale, dot.getWidth() / 2.0f), std::min (scale, dot.getHeight() / 2.0f));
    // 0.3 × 255 = 76.5, which rounds to the even 76.
    g.setColour (vesk::theme::furnace.withAlpha ((juce::uint8) 0x4c));
    g.fillEllipse (inner);
}

void UpdateNotice::paint (juce::Graphics& g)
{
    paintDot (g);
    const float s = scale;
    g.setColour (vesk::theme::textHi);
    g.setFont (vesk::ui::type::regular (13.0f * s));
    // The text starts 14 and 9 scaled pixels into the slot, in a 90 × 16 box, and is cut off
    // rather than ended with an ellipsis.
    g.drawText (text,
                juce::Rectangle<float> ((float) slotOrigin.x + 14.0f * s, (float) slotOrigin.y + 9.0f * s, 90.0f * s,
                                        16.0f * s),
                juce::Justification::centredLeft, false);
}
} // namespace vesk::ui::frame
