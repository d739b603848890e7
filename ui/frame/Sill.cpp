// The sill's slots, state and static pictures.
#include "ui/frame/Sill.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/art/ArtDrawing.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Layout.h"
#include "ui/frame/Objects.h"

#include <cmath>

namespace vesk::ui::frame
{
namespace
{
// The row the voice mode thumb travels along, in window design pixels: three 64-pixel columns from
// x = 648, ending at 840. The voice mode slot's default rectangle takes it in, so a control
// installed there covers the thumbs as well as the track and words.
const juce::Rectangle<int> thumbBand { 648, 529, 192, 22 };

// Empty parts are skipped, so a layout entry left at zero size does not stretch the result. The
// first non-empty part starts the union, and all-empty parts give an empty rectangle.
juce::Rectangle<int> unionOf (std::initializer_list<juce::Rectangle<int>> parts)
{
    juce::Rectangle<int> all;
    for (const auto& part : parts)
        if (! part.isEmpty())
            all = all.isEmpty() ? part : all.getUnion (part);
    return all;
}

juce::RangedAudioParameter* parameterOf (VeskAudioProcessor& processor, const char* id)
{
    return processor.parameterTree.getParameter (id);
}

float rawOf (VeskAudioProcessor& processor, const char* id)
{
    const auto* value = processor.parameterTree.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}
} // namespace

// The sill lets clicks through to its children only. Because mode starts at −1, the first refresh
// always counts as a change and fills the cached state before the first paint.
Sill::Sill (VeskAudioProcessor& owner)
    : processor (owner)
{
    setName ("Voice");
    setInterceptsMouseClicks (false, true);
    refresh();
}

// Deletes the installed controls from the last slot to the first, while the sill is still their
// parent.
Sill::~Sill()
{
    for (int i = slotCount - 1; i >= 0; --i)
        slots[(size_t) i].reset();
}

// The mode is the raw value truncated to int, so 1.0 gives index 1 (Mono), and a switch is on only
// above 0.5; a missing parameter reads as 0. When all four values match the cached ones nothing is
// repainted, so frequent calls cost nothing.
void Sill::refresh()
{
    const int newMode = (int) rawOf (processor, "voiceMode");
    const bool newChordGlide = rawOf (processor, "polyGlide") > 0.5f;
    const bool newCleanLegato = rawOf (processor, "monoClean") > 0.5f;
    const auto* glide = parameterOf (processor, "glideTime");
    const juce::String newGlideText = glide != nullptr ? glide->getCurrentValueAsText() : juce::String();
    if (newMode == mode && newChordGlide == chordGlideOn && newCleanLegato == cleanLegatoOn &&
        newGlideText == glideText)
        return;
    mode = newMode;
    chordGlideOn = newChordGlide;
    cleanLegatoOn = newCleanLegato;
    glideText = newGlideText;
    repaint();
}

// Chord Glide and glide time span their key or well together with its caption and value text;
// Clean Legato and the glide curve take only their layout rectangle. A value outside the enum
// gives an empty rectangle.
juce::Rectangle<int> Sill::defaultRect (Slot slot)
{
    const auto& t = layout();
    switch (slot)
    {
    case Slot::voiceMode:
        return unionOf ({ t.sillModeSlot, t.sillModeWords, thumbBand });
    case Slot::chordGlide:
        return unionOf ({ t.sillChordGlideKey, t.sillChordGlideCaption });
    case Slot::cleanLegato:
        return t.sillCleanLegatoKey;
    case Slot::glideTime:
        return unionOf ({ t.sillGlideWell, t.sillGlideValue, t.sillGlideCaption });
    case Slot::glideCurve:
        return t.sillGlideCurve;
    }
    return {};
}

// Uses the current scale, so it gives the right answer only after resized has set it.
juce::Rectangle<int> Sill::place (juce::Rectangle<int> design) const
{
    return scaledWithin (design, scale, layout().sill.getPosition());
}

// Bounds given to install are used only when at least 1 × 1; otherwise the slot falls back to its
// default rectangle.
juce::Rectangle<int> Sill::slotRect (Slot slot) const
{
    const auto& bounds = designBounds[(size_t) slot];
    return place (bounds.getWidth() >= 1 && bounds.getHeight() >= 1 ? bounds : defaultRect (slot));
}

// The bounds are stored first so that slotRect below sees them. A null control leaves the slot
// empty, and the repaint then brings back the slot's static picture.
void Sill::install (Slot slot, std::unique_ptr<juce::Component> newControl, juce::Rectangle<int> bounds)
{
    const auto index = (size_t) slot;
    designBounds[index] = bounds;
    if (slots[index] != nullptr)
    {
        removeChildComponent (slots[index].get());
        slots[index].reset();
    }
    slots[index] = std::move (newControl);
    if (auto* c = slots[index].get())
    {
        c->setVisible (true);
        addChildComponent (c);
        c->setBounds (slotRect (slot));
    }
    repaint();
}

// Scale must be updated before any slotRect call, because place reads it.
void Sill::resized()
{
    scale = scaleFromParent (*this);
    for (int i = 0; i < slotCount; ++i)
        if (auto* c = slots[(size_t) i].get())
            c->setBounds (slotRect ((Slot) i));
}

// Only empty slots get a static picture; the glide curve has none, so an empty glide curve slot
// shows nothing.
void Sill::paint (juce::Graphics& g)
{
    if (slots[(size_t) Slot::glideTime] == nullptr)
        paintGlideTime (g);
    if (slots[(size_t) Slot::voiceMode] == nullptr)
        paintVoiceMode (g);
    if (slots[(size_t) Slot::chordGlide] == nullptr)
        paintChordGlide (g);
    if (slots[(size_t) Slot::cleanLegato] == nullptr)
        paintCleanLegato (g);
}

void Sill::paintGlideTime (juce::Graphics& g)
{
    const auto& t = layout();
    const float s = scale;
    const auto well = place (t.sillGlideWell).toFloat();
    const auto knobRect = place (t.sillGlideKnob).toFloat();
    // The knob angle comes from the normalised value, 0..1; when the knob art cannot be drawn, a
    // plain knob fills the same rectangles.
    const auto* glide = parameterOf (processor, "glideTime");
    const float value = glide != nullptr ? glide->getValue() : 0.0f;
    if (! objects::knob (g, *this, glidePatch, "groove_54", well, "knob_small", value, knobRect))
        objects::plainKnob (g, well, knobRect);

    // The text is split at its last space into number and unit, so "120 ms" draws "120" bright and
    // "ms" dim. Text with no space counts as all number, and text whose only space is its first
    // character is drawn whole.
    const int lastSpace = glideText.lastIndexOfChar (' ');
    const auto valuePart = lastSpace >= 0 ? glideText.substring (0, lastSpace) : glideText;
    const auto unitPart = lastSpace >= 0 ? glideText.substring (lastSpace + 1) : juce::String();
    vesk::ui::type::drawValueUnit (g, valuePart.isEmpty() ? glideText : valuePart, unitPart,
                                   place (t.sillGlideValue).toFloat(), juce::Justification::left, vesk::theme::textHi,
                                   vesk::theme::textDim, 13.0f * s, 11.0f * s);
    g.setColour (vesk::theme::textDim);
    g.setFont (vesk::ui::type::regular (11.0f * s));
    g.drawText ("Glide", place (t.sillGlideCaption), juce::Justification::centredLeft, true);
}

void Sill::paintVoiceMode (juce::Graphics& g)
{
    const auto& t = layout();
    const float s = scale;
    const auto track = place (t.sillModeSlot).toFloat();
    const float cy = track.getCentreY();
    // Clamped so the starting mode of −1 still places the thumb; the word highlight below uses the
    // unclamped mode and then lights no word.
    const int shownMode = juce::jlimit (0, 2, mode);

    auto& store = *art::Store::getInstance();
    const auto* slotContract = store.findContract ("slot");
    // The track is widened on each side by the slot art's scaled margin so the three-slice caps
    // fall outside it; with no contract the margin is 0.
    const float m = slotContract != nullptr ? slotContract->margin1x * s : 0.0f;
    const juce::Rectangle<float> widened (track.getX() - m, track.getY(), std::max (0.0f, track.getWidth() + 2.0f * m),
                                          track.getHeight());
    if (art::drawThreeSlice (g, "slot_{part}", widened))
    {
        const auto dimple = art::size1x ("slot_dimple");
        const float dw = dimple.width * s, dh = dimple.height * s;
        for (int i = 0; i < 3; ++i)
        {
            // Dimples sit at the centres of the three 64-pixel columns, 32, 96 and 160 design
            // pixels from the track's left edge and 6 below its centre line; the 14 × 22 thumb is
            // centred on the chosen one.
            const float px = track.getX() + (32.0f + 64.0f * (float) i) * s;
            art::drawInRect (g, "slot_dimple", { px - dw / 2.0f, cy + 6.0f * s - dh / 2.0f, dw, dh });
            if (i == shownMode)
                art::drawInRect (
                    g, "thumb_14x22",
                    art::frameAround ("thumb_14x22", { px - 7.0f * s, cy - 11.0f * s, 14.0f * s, 22.0f * s }));
        }
    }
    else
    {
        g.setColour (vesk::theme::seamDark);
        g.fillRoundedRectangle (track.withSizeKeepingCentre (track.getWidth(), 4.0f * s), 2.0f * s);
        g.setColour (vesk::theme::titanium);
        // Without slot art, a plain thumb sits at design x 673 + 64 × mode. For example, 737 for
        // Mono centres it on its column, at 744.
        g.fillRoundedRectangle (place ({ 673 + 64 * shownMode, 529, 14, 22 }).toFloat(), 2.0f * s);
    }

    g.setFont (vesk::ui::type::regular (11.0f * s));
    const char* words[] = { "Poly", "Mono", "Legato" };
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (i == mode ? vesk::theme::textHi : vesk::theme::textMid);
        g.drawText (words[i], place ({ 648 + 64 * i, 506, 64, 14 }), juce::Justification::centred, true);
    }
}

void Sill::paintChordGlide (juce::Graphics& g)
{
    const auto& t = layout();
    const float s = scale;
    const auto key = place (t.sillChordGlideKey).toFloat();
    // Chord Glide glows fully only in Poly (mode 0); switched on in Mono or Legato it glows
    // faintly, matching its "Needs Poly" caption.
    const float glow = ! chordGlideOn ? 0.0f : mode == 0 ? 0.7f : 0.25f;
    if (objects::switchKey (g, *this, chordGlidePatch, "switch32", key, chordGlideOn, glow))
        keyLabel (g, key, "Chord Glide", chordGlideOn, s);
    else
        placeholderKey (g, key, "Chord Glide", glow, chordGlideOn);

    const auto dot = juce::String::charToString (0xb7);
    const juce::String status = ! chordGlideOn ? juce::String ("Off")
                                : mode == 0    ? "On " + dot + " Poly"
                                               : "Needs Poly";
    g.setColour (vesk::theme::textDim);
    g.setFont (vesk::ui::type::regular (11.0f * s));
    g.drawText (status, place (t.sillChordGlideCaption), juce::Justification::centredLeft, true);
}

void Sill::paintCleanLegato (juce::Graphics& g)
{
    const auto key = place (layout().sillCleanLegatoKey).toFloat();
    const float glow = cleanLegatoOn ? 0.7f : 0.0f;
    if (objects::switchKey (g, *this, cleanLegatoPatch, "switch28", key, cleanLegatoOn, glow))
        keyLabel (g, key, "Clean Legato", cleanLegatoOn, scale);
    else
        placeholderKey (g, key, "Clean Legato", glow, cleanLegatoOn);
}

void Sill::keyLabel (juce::Graphics& g, juce::Rectangle<float> key, const juce::String& caption, bool on, float s)
{
    g.setColour (on ? vesk::theme::textHi : vesk::theme::textMid);
    g.setFont (vesk::ui::type::regular (13.0f * s));
    // Right of the key's left cap; a pressed key's caption drops by one design pixel.
    const float x = key.getX() + 16.0f * s;
    // The caption box runs from 16 pixels in to 2 short of the right edge and is never negative: a
    // 100-pixel key at scale 1 gives an 82-pixel box.
    const float width = std::max (0.0f, std::max (0.0f, key.getRight() - x) - 2.0f * s);
    g.drawText (caption,
                juce::Rectangle<float> (x, key.getY() + (on ? s : 0.0f), width, key.getHeight()).toNearestInt(),
                juce::Justification::centred, true);
}

void Sill::placeholderKey (juce::Graphics& g, juce::Rectangle<float> key, const juce::String& caption, float glow,
                           bool on)
{
    // Sizes scale from a 32-pixel-high key: a 28-pixel key gives k = 0.875, turning the 8-pixel
    // slit inset into 7.
    const float k = key.getHeight() / 32.0f;
    g.setColour (on ? vesk::theme::satin.darker (0.35f) : vesk::theme::satin.brighter (0.3f));
    g.fillRoundedRectangle (key, 4.0f * k);
    const juce::Rectangle<float> slit (key.getX() + 8.0f * k, key.getCentreY() - 8.0f * k, 2.0f * k, 16.0f * k);
    g.setColour (vesk::theme::seamDark);
    g.fillRect (slit);
    // The glow is laid over the dark slit as alpha: 0.7 gives round(178.5) = 179 and 0.25 gives
    // 64, while 1 or more is fully opaque.
    if (glow > 0.0f)
    {
        g.setColour (
            vesk::theme::furnace.withAlpha ((juce::uint8) (glow >= 1.0f ? 255 : (int) std::round (glow * 255.0f))));
        g.fillRect (slit);
    }
    g.setColour (on ? vesk::theme::textHi : vesk::theme::textMid);
    // The caption stops growing at k = 1.5, so it never passes 19.5.
    g.setFont (vesk::ui::type::regular (13.0f * std::min (k, 1.5f)));
    g.drawText (caption,
                juce::Rectangle<float> (key.getX() + 16.0f * k, key.getY(), std::max (0.0f, key.getWidth() - 16.0f * k),
                                        key.getHeight())
                    .toNearestInt(),
                juce::Justification::centred, true);
}
} // namespace vesk::ui::frame
