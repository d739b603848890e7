// Octave cheek layout and painting.
#include "ui/frame/OctaveCheek.h"

#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Layout.h"
#include "ui/frame/VeskKeyboard.h"

#include <cmath>

namespace vesk::ui::frame
{
namespace
{
// Measures the inked extent of the text, taken from the bounds of its glyph outlines, so side
// bearings do not count; rangeRow uses it so the chevron spacing starts at the visible mark.
float outlineWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement line;
    line.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    line.createPath (outline);
    return outline.getBounds().getWidth();
}

// Measures the glyph bounding box with whitespace included, so the glyphs' full advance widths
// count; rangeRow uses it for the range text, which is drawn in this same 13-pixel face.
float boxWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement line;
    line.addLineOfText (font, text, 0.0f, 0.0f);
    return line.getBoundingBox (0, -1, true).getWidth();
}
} // namespace

// Each chevron steps the keyboard's typing octave by one. Their at-limit marks are only updated
// when placeChevrons runs.
OctaveCheek::OctaveCheek (VeskKeyboard& keys)
    : keyboard (keys)
{
    setTitle ("Octave");
    down.setDescription ("Octave down");
    up.setDescription ("Octave up");
    down.setTooltip ("Octave down\nShifts musical typing down an octave. Also Z.");
    up.setTooltip ("Octave up\nShifts musical typing up an octave. Also X.");
    down.onClick = [this] { keyboard.stepTypingOctave (-1); };
    up.onClick = [this] { keyboard.stepTypingOctave (1); };
    addAndMakeVisible (down);
    addAndMakeVisible (up);
}

OctaveCheek::~OctaveCheek() = default;

// Each design edge is scaled and rounded on its own, and the cheek's own scaled and rounded origin
// is subtracted, so the row sits on whole pixels in the cheek's coordinates at any scale.
OctaveCheek::RangeRow OctaveCheek::rangeRow() const
{
    const auto& t = layout();
    const float s = scaleFromParent (*this);
    const int rowX = roundEdge ((float) t.octaveRange.getX() * s) - roundEdge ((float) t.octaveCheek.getX() * s);
    const int rowY = roundEdge ((float) t.octaveRange.getY() * s) - roundEdge ((float) t.octaveCheek.getY() * s);
    // The row height is at least one pixel, so the vertical centring still has a row to centre in
    // at very small scales.
    const int rowH =
        std::max (roundEdge ((float) t.octaveRange.getBottom() * s) - roundEdge ((float) t.octaveRange.getY() * s), 1);
    const auto textFont = vesk::ui::type::regular (13.0f * s);
    // 0.6305147 of the font height is the face's cap height.
    const float capHeight = 0.6305147f * textFont.getHeight();
    // The down glyph's inked width stands for both chevrons. It is floored at 1 so that spacing
    // never collapses.
    const float glyphWidth = std::max (1.0f, outlineWidth (vesk::ui::type::regular (16.0f * s), downGlyph));
    // The cap height is centred on the row's middle. For example, with rowY 0, rowH 20 and a cap
    // height of 8, the baseline is round(10 + 4) = 14 and centreY is 10.
    const float baseline = std::round ((float) rowY + (float) rowH / 2.0f + capHeight / 2.0f);
    const float textX = std::round ((float) rowX + glyphWidth + 8.0f * s);
    const float textWidth = boxWidth (textFont, keyboard.typingRangeShort());
    const float centreY = baseline - capHeight / 2.0f;
    // The up chevron centre is textX + textWidth + 8·s + glyphWidth/2, which mirrors the down
    // chevron's half-glyph offset on the other side of the text.
    return { { textX, baseline },
             { (float) rowX + glyphWidth / 2.0f, centreY },
             { textX + textWidth + 8.0f * s + glyphWidth / 2.0f, centreY } };
}

void OctaveCheek::placeChevrons()
{
    const float s = scaleFromParent (*this);
    // The negated test also returns early when the scale is NaN, so no bounds are computed from
    // it.
    if (! (s > 0.0f))
        return;
    const auto row = rangeRow();
    const auto placeOne = [s] (ChromeGlyph& glyph, juce::Point<float> centre, bool atLimit)
    {
        // Each chevron gets a box 24 by 28 design pixels, centred on its point.
        const juce::Rectangle<int> bounds ((int) std::round (centre.x - 12.0f * s),
                                           (int) std::round (centre.y - 14.0f * s), (int) std::round (24.0f * s),
                                           (int) std::round (28.0f * s));
        glyph.setBounds (bounds);
        glyph.glyphScale = s;
        // The centre is stored relative to the glyph's own bounds, because the row gives it in
        // cheek coordinates.
        glyph.glyphCentre = centre - bounds.getPosition().toFloat();
        glyph.atLimit = atLimit;
        glyph.repaint();
    };
    // The down chevron is marked when the typing octave is at or below the keyboard's lowest, and
    // the up chevron when it is at or above the highest.
    placeOne (down, row.downCentre, keyboard.typingOctave <= keyboard.lowestTypingOctave());
    placeOne (up, row.upCentre, keyboard.typingOctave >= keyboard.highestTypingOctave());
}

void OctaveCheek::resized() { placeChevrons(); }

// The caption is placed from the layout's octaveCaption rectangle, relative to the cheek. The
// range text is drawn at the baseline from rangeRow, so the text and the chevrons share one
// geometry. Each text is drawn through its own KeptText member.
void OctaveCheek::paint (juce::Graphics& g)
{
    const auto& t = layout();
    const float s = scaleFromParent (*this);
    obj::paintKeptText (g, captionText,
                        obj::KeptTextKey::of ("Computer keys", vesk::ui::type::regular (11.0f * s), vesk::theme::textDim,
                                              scaledWithin (t.octaveCaption, s, t.octaveCheek.getPosition()).toFloat(),
                                              juce::Justification::centredLeft),
                        getLocalBounds());
    const auto row = rangeRow();
    obj::paintKeptText (g, rangeText,
                        obj::KeptTextKey::lineAt (keyboard.typingRangeShort(), vesk::ui::type::regular (13.0f * s),
                                                  vesk::theme::textHi,
                                                  { (int) row.textOrigin.x, (int) row.textOrigin.y },
                                                  juce::Justification::left),
                        getLocalBounds());
}
} // namespace vesk::ui::frame
