// Preset rocker, preset title and header keys.
#include "ui/frame/HeaderParts.h"

#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"
#include "ui/frame/Layout.h"

#include <cmath>

namespace vesk::ui::frame
{
PresetRocker::PresetRocker()
{
    setTitle ("Previous or next sound");
    setTooltip ("Previous / next sound\nAlso [ and ].");
    // The rocker takes no clicks itself, so presses land on the two chevron halves.
    setInterceptsMouseClicks (false, true);
    previous.setTooltip ("Previous sound\nAlso [.");
    next.setTooltip ("Next sound\nAlso ].");
    // Each chevron passes its direction to onStep and does nothing while no handler is set.
    previous.onClick = [this]
    {
        if (onStep)
            onStep (-1);
    };
    next.onClick = [this]
    {
        if (onStep)
            onStep (1);
    };
    addAndMakeVisible (previous);
    addAndMakeVisible (next);
}

PresetTitle::PresetTitle()
{
    setTitle ("Preset");
    setTooltip ("Preset\nClick to open the Library.");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PresetTitle::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PresetTitle::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PresetTitle::mouseUp (const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    // Fires only when the button is released inside the title, so a press dragged off it does not
    // open the library.
    if (at.x >= 0 && at.y >= 0 && at.x < getWidth() && at.y < getHeight() && onClick)
        onClick();
}

void PresetTitle::paint (juce::Graphics& g)
{
    // Every size is scaled from a 312-pixel design width, so the block follows the title's width;
    // for example a width of 468 gives k = 1.5 and a 24-pixel name.
    const float k = (float) getWidth() / 312.0f;
    const auto nameFont = vesk::ui::type::regular (16.0f * k);
    g.setColour (vesk::theme::textHi);
    g.setFont (nameFont);
    g.drawText (name, 0, 0, getWidth(), roundEdge (18.0f * k), juce::Justification::centredLeft, true);
    if (hover)
    {
        g.setColour (vesk::theme::textMid.withAlpha ((juce::uint8) 0x99));
        // The hover underline runs under the name's text only, capped at the component's width, on
        // the row at 18k just under the name.
        const float width = std::min (nameFont.getStringWidthFloat (name), (float) getWidth());
        g.fillRect (juce::Rectangle<float> (0.0f, std::round (18.0f * k), width, 1.0f));
    }
    g.setColour (vesk::theme::textMid);
    g.setFont (vesk::ui::type::regular (11.0f * k));
    // The sub line starts at 19k, below the underline row.
    g.drawText (subLine, 0, roundEdge (19.0f * k), getWidth(), roundEdge (14.0f * k), juce::Justification::centredLeft,
                true);
}

HeaderKey::HeaderKey (const juce::String& label, Glyph kind)
    : juce::Button (label)
    , glyph (kind)
{
    setButtonText (label);
    setTitle (label);
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void HeaderKey::setScale (float newScale)
{
    // resized calls this on every layout, so an unchanged scale, within the chassis tolerance,
    // skips the repaint.
    if (chassis::nearlyEqual (scale, newScale))
        return;
    scale = newScale;
    repaint();
}

void HeaderKey::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const float s = scale;
    const auto font = vesk::ui::type::regular (13.0f * s);
    // Pressed or lit keys use the furnace colour, hovered keys the bright text colour, and the
    // rest mid text.
    g.setColour (isDown || lit ? vesk::theme::furnace : isHighlighted ? vesk::theme::textHi : vesk::theme::textMid);
    const int boxTop = roundEdge (9.0f * s);
    const int boxHeight = roundEdge (16.0f * s);
    if (glyph == Glyph::text)
    {
        g.setFont (font);
        // Words are centred in a box 9 to 25 design pixels from the top, the same box the dots
        // use.
        g.drawText (getButtonText(), 0, boxTop, getWidth(), boxHeight, juce::Justification::centred, false);
        return;
    }
    // The dots sit on the middle of where a line of the font would stand in the same box, a little above
    // its baseline: 0.4834559 of the height is the face's x-height, halved.
    const float h = font.getHeight();
    // y is the box's vertical centre for a line of height h, moved down to the baseline by the
    // ascent's share of the height, then raised by the half x-height.
    const float ascentShare = font.getAscent() / (font.getAscent() + font.getDescent());
    const float y = std::round ((float) boxTop + ((float) boxHeight - h) / 2.0f + h * ascentShare - 0.24172795f * h);
    const float cx = std::round ((float) getWidth() / 2.0f);
    const float d = 2.0f * s;
    // Three dots 5 design pixels apart, each 2 design pixels across, centred on the rounded middle
    // column.
    for (float x : { cx - 5.0f * s, cx, cx + 5.0f * s })
        g.fillEllipse (x - d / 2.0f, y - d / 2.0f, d, d);
}
} // namespace vesk::ui::frame
