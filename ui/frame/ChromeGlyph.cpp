// Chrome glyph painting.
#include "ui/frame/ChromeGlyph.h"

#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

#include <cmath>

namespace vesk::ui::frame
{
// The third argument is ignored; the drawn height comes from glyphHeight times glyphScale, which
// the owner sets after construction.
ChromeGlyph::ChromeGlyph (const juce::String& buttonName, const juce::String& glyphText, float)
    : juce::Button (buttonName)
    , glyph (glyphText)
{
    setTitle (buttonName);
    setWantsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Colour ChromeGlyph::glyphColour (bool isHighlighted, bool isDown) const
{
    // At a limit the glyph only moves between faint and dim: hover or press never gives it the
    // furnace colour used for a normal press.
    if (atLimit)
        return isDown || isHighlighted ? vesk::theme::textDim : vesk::theme::textFaint;
    if (isDown)
        return vesk::theme::furnace;
    return isHighlighted ? vesk::theme::textHi : vesk::theme::textDim;
}

void ChromeGlyph::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    juce::GlyphArrangement line;
    // The text is laid out at the origin only to get its outline; where it lands is set later by
    // the translation.
    line.addLineOfText (vesk::ui::type::regular (glyphHeight * glyphScale), glyph, 0.0f, 0.0f);
    juce::Path outline;
    line.createPath (outline);
    const auto box = outline.getBounds();
    // A glyph without an outline (a space) has nothing to centre.
    if (! (box.getWidth() > 0.0f && box.getHeight() > 0.0f))
        return;
    // The outline's own ink bounds, not the font's line box, are centred on glyphCentre, so both
    // chevrons sit at the same visual spot; rounding the offset to whole pixels keeps their edges
    // from blurring across two pixels.
    const float dx = std::round (glyphCentre.x - box.getCentreX());
    const float dy = std::round (glyphCentre.y - box.getCentreY());
    g.setColour (glyphColour (isHighlighted, isDown));
    g.fillPath (outline, juce::AffineTransform::translation (dx, dy));
}
} // namespace vesk::ui::frame
