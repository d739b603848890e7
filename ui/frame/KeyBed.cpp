// Key bed: geometry, the art and plain paths, the mark, and the frame-clock step.
#include "ui/frame/KeyBed.h"

#include "ui/art/ArtDrawing.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Layout.h"
#include "ui/frame/VeskKeyboard.h"

#include <cmath>

namespace vesk::ui::frame
{
namespace
{
// The key bed's own design rectangle: the key band between the two cheeks.
const juce::Rectangle<int> bedDesign { 136, 720, 1008, 140 };
} // namespace

// The keyboard belongs to the caller; the bed only holds it by reference and hosts it as a child.
KeyBed::KeyBed (VeskKeyboard& keys)
    : keyboard (keys)
{
    setTitle ("Keys");
    addAndMakeVisible (keyboard);
    keyboard.setOpaque (false);
    // The keyboard draws its own keys only while the key art is missing; with the art the bed
    // paints the keys itself.
    keyboard.drawsOwnKeys = ! keys::KeyBedArt::available();
    // With the key art the bed's picture covers all of it, so the chassis under it need not be drawn first.
    setOpaque (! keyboard.drawsOwnKeys);
}

KeyBed::~KeyBed()
{
    // The keyboard outlives the frame; a note it still held from the mouse or the computer keys would hang.
    keyboard.focusLost (juce::Component::focusChangedDirectly);
    // Detaches the keyboard without deleting it, since it is not the bed's to destroy.
    removeChildComponent (&keyboard);
}

float KeyBed::scale() const { return scaleFromParent (*this); }

// These three rectangles all map design rectangles relative to bedDesign's corner (136, 720) into
// the bed's own pixels at the parent's scale.
juce::Rectangle<int> KeyBed::keysRect() const { return scaledWithin (layout().keys, scale(), bedDesign.getPosition()); }

juce::Rectangle<int> KeyBed::mouthRailRect() const
{
    return scaledWithin (layout().keyMouthRail, scale(), bedDesign.getPosition());
}

juce::Rectangle<int> KeyBed::markStripRect() const
{
    return scaledWithin (layout().keyMarkStrip, scale(), bedDesign.getPosition());
}

// The keyboard sits exactly over the keys rectangle, which keyRect relies on when it adds the
// keyboard's position.
void KeyBed::resized() { keyboard.setBounds (keysRect()); }

juce::Rectangle<int> KeyBed::keyRect (int note) const
{
    // The keyboard's rectangle is in its own coordinates and is shifted by its position below.
    const auto r = keyboard.getRectangleForKey (note);
    // Rounded edge by edge, so neighbouring keys tile without gaps or overlaps.
    const int left = (int) std::round (r.getX()), right = (int) std::round (r.getRight());
    const int top = (int) std::round (r.getY()), bottom = (int) std::round (r.getBottom());
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom) + keyboard.getPosition();
}

float KeyBed::pitchX (float pitch) const
{
    const int lowest = keyboard.getRangeStart(), highest = keyboard.getRangeEnd();
    // The pitch is split into the key below it and the key above, both clamped to the keyboard's
    // range; for example 60.25 gives keys 60 and 61 and a point a quarter of the way between their
    // centres.
    const int a = juce::jlimit (lowest, highest, (int) std::floor (pitch));
    const int b = juce::jlimit (lowest, highest, a + 1);
    const auto centre = [this] (int note) { return keyRect (note).toFloat().getCentreX(); };
    // Clamping f means a pitch below the range stays on the lowest key's centre, and one above
    // stays on the highest, where a and b are the same key.
    const float f = juce::jlimit (0.0f, 1.0f, pitch - (float) a);
    return centre (a) + f * (centre (b) - centre (a));
}

float KeyBed::markPitch (float frequencyHz)
{
    // Equal-tempered MIDI pitch with A4 = 440 Hz as note 69; for example 110 Hz gives 69 + 12 ×
    // log2(0.25) = 45. Frequencies under 1 Hz are raised to 1 so the log stays finite.
    return 69.0f + 12.0f * std::log2 (std::max (frequencyHz, 1.0f) / 440.0f);
}

void KeyBed::setContextMark (std::optional<ContextMark> newMark)
{
    mark = std::move (newMark);
    // The mark line is drawn into the art's composite image, so the whole composite must be
    // rebuilt, not only the changed keys.
    art.compositeDirty = true;
    repaint();
}

void KeyBed::syncKeyboardDrawing (bool artAvailable)
{
    keyboard.setOpaque (false);
    // Returns early when the keyboard's drawing already matches, so nothing is repainted each
    // frame.
    if (keyboard.drawsOwnKeys == ! artAvailable)
        return;
    keyboard.drawsOwnKeys = ! artAvailable;
    // The bed is opaque only with the art, whose picture covers all of it.
    setOpaque (artAvailable);
    repaint();
    keyboard.repaint();
}

bool KeyBed::tick (float elapsedMs)
{
    // Availability is checked again each step, so the key drawing follows the art if it appears or
    // goes away.
    const bool available = keys::KeyBedArt::available();
    syncKeyboardDrawing (available);
    if (! available)
        return false;
    // advance returns false when no glow, key state, tile or sweep moved enough to be seen.
    if (! art.advance (elapsedMs, keyboard.keyState))
        return false;
    // Only the keys and tiles whose light moved: the rest of the cached picture is still right.
    const auto stale = art.staleArea (
        getLocalBounds(), mouthRailRect(), [this] (int note) { return keyRect (note); },
        [this] (float pitch) { return pitchX (pitch); }, scale());
    for (const auto& area : stale)
        repaint (area);
    return true;
}

void KeyBed::paint (juce::Graphics& g)
{
    const float s = scale();
    const auto rail = mouthRailRect();
    const auto strip = markStripRect();
    // The typing range runs from octave typingOctave's C up through typedKeys keys; for example
    // typingOctave 4 starts at note 48.
    const int lowTyped = 12 * keyboard.typingOctave;
    const int highTyped = lowTyped + VeskKeyboard::typedKeys - 1;

    if (keys::KeyBedArt::available())
    {
        // Checked here too, so a paint that comes before any tick still sets the right drawing
        // mode.
        syncKeyboardDrawing (true);
        std::optional<keys::KeyBedArt::Mark> artMark;
        if (mark.has_value())
        {
            const float pitch = markPitch (mark->frequencyHz);
            // A mark more than half a semitone above the top key counts as beyond: the art then
            // draws no line in the rail, and paintOverChildren draws the arrow instead.
            artMark = keys::KeyBedArt::Mark { pitch, pitch > (float) keyboard.getRangeEnd() + 0.5f };
        }
        art.paint (
            g, *this, keysRect(), rail, [this] (int note) { return keyRect (note); },
            [this] (float pitch) { return pitchX (pitch); }, s, artMark, lowTyped, highTyped, strip);
        return;
    }

    // Without art the rail is a darkened titanium bar with a thin seam, used only when the named
    // rail picture cannot be drawn.
    if (! vesk::ui::art::drawInRect (g, "mouth_rail_dark", rail.toFloat()))
    {
        g.setColour (vesk::theme::titanium.withMultipliedBrightness (0.55f));
        g.fillRect (rail);
        g.setColour (vesk::theme::seamDark);
        g.fillRect (rail.toFloat().withSizeKeepingCentre ((float) rail.getWidth() - 4.0f * s, 2.0f * s));
    }
    // The typing bracket is clamped to the keys that exist, so an octave partly off the keyboard
    // still draws a bracket over the keys shown.
    const int lo = juce::jlimit (keyboard.getRangeStart(), keyboard.getRangeEnd(), lowTyped);
    const int hi = juce::jlimit (keyboard.getRangeStart(), keyboard.getRangeEnd(), highTyped);
    const float left = (float) keyRect (lo).getX();
    const float right = (float) keyRect (hi).getRight();
    const float y = (float) strip.getY() + 2.0f * s;
    // At least one pixel thick, so it stays visible at small scales.
    const float thickness = std::max (s, 1.0f);
    g.setColour (vesk::theme::seamDark);
    g.fillRect (juce::Rectangle<float> (left, y, right - left, thickness));
    g.setColour (vesk::theme::seamCatch);
    g.fillRect (juce::Rectangle<float> (left, y + thickness, right - left, 1.0f));
}

void KeyBed::paintOverChildren (juce::Graphics& g)
{
    if (! mark.has_value())
        return;
    const float s = scale();
    const float pitch = markPitch (mark->frequencyHz);
    const auto rail = mouthRailRect();
    const auto strip = markStripRect();
    const auto keys = keysRect();
    g.setFont (vesk::ui::type::regular (11.0f * s));
    // Beyond the keys: an ice bar fills the right end of the rail, and the label with a right
    // arrow sits at the strip's right edge.
    if (pitch > (float) keyboard.getRangeEnd() + 0.5f)
    {
        g.setColour (vesk::theme::ice);
        g.fillRect (juce::Rectangle<float> ((float) keys.getRight() - 4.0f * s, (float) rail.getY(), 4.0f * s,
                                            (float) rail.getHeight()));
        g.drawText (mark->label + " " + juce::String::charToString (0x2192),
                    strip.toFloat().withTrimmedRight (2.0f * s).toNearestInt(), juce::Justification::centredRight,
                    false);
        return;
    }
    g.setColour (vesk::theme::ice.withAlpha ((juce::uint8) 0xd9));
    const float markX = std::round (pitchX (pitch));
    // With the art the line is already part of the composite, so only the label is drawn here.
    if (! keys::KeyBedArt::available())
        g.fillRect (juce::Rectangle<float> (markX, (float) rail.getY(), std::max (s, 1.0f), (float) rail.getHeight()));
    const float w = g.getCurrentFont().getStringWidthFloat (mark->label) + 4.0f;
    // The label is centred on the mark, then moved back inside the strip if it would cross either
    // end.
    float x = markX - w / 2.0f;
    if (x < (float) strip.getX())
        x = (float) strip.getX();
    else if (x + w > (float) strip.getRight())
        x = (float) strip.getRight() - w;
    g.drawText (mark->label,
                juce::Rectangle<float> (x, (float) strip.getY(), w, (float) strip.getHeight()).toNearestInt(),
                juce::Justification::centred, false);
}
} // namespace vesk::ui::frame
