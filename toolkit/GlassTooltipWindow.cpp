// The glass tooltip window and its look-and-feel.
#include "toolkit/GlassTooltipWindow.h"
#include "toolkit/BrandFont.h"
#include "toolkit/Palettes.h"

#include <cmath>

namespace tessel2::ui
{
namespace detail
{
juce::TextLayout makeTooltipLayout (const juce::String& text, float maxWidth)
{
    juce::AttributedString attributed;
    attributed.setLineSpacing (2.0f);
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);

    const auto titleEnd = text.indexOf (juce::String::fromUTF8 (" \xe2\x80\x94 "));
    // The separator index is -1 when the separator is absent and 0 when nothing precedes it; both
    // cases fall through to plain text.
    if (titleEnd >= 1 && titleEnd <= 47)
    {
        attributed.append (text.substring (0, titleEnd), brandFont (13.0f, true), glass::textHi);
        // The second span starts at the separator, so the separator is set in the regular face,
        // not the bold one.
        attributed.append (text.substring (titleEnd), brandFont (13.0f, false), glass::textMid);
    }
    else
        attributed.append (text, brandFont (13.0f, false), glass::textMid);

    juce::TextLayout layout;
    layout.createLayout (attributed, maxWidth);
    return layout;
}

float tooltipWrapWidth (int windowWidth) { return (float) juce::jmax (0, windowWidth - 24); }
} // namespace detail

juce::Rectangle<int> GlassTooltipLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                                                juce::Rectangle<int> parentArea)
{
    const auto layout = detail::makeTooltipLayout (text, detail::tooltipMeasureWidth);
    // The window is the text size plus 12 px of padding left and right and 9 px top and bottom. A
    // layout 200 by 40 gives a window 224 by 58.
    const auto w = (int) std::ceil (layout.getWidth()) + 24;
    const auto h = (int) std::ceil (layout.getHeight()) + 18;
    const auto centreX = parentArea.getX() + parentArea.getWidth() / 2;
    const auto centreY = parentArea.getY() + parentArea.getHeight() / 2;
    // A pointer right of the parent's centre puts the box to its left with a 12 px gap; otherwise
    // the box goes 18 px to its right. Vertically the same rule applies, with 8 and 22 px.
    const auto x = mouse.x > centreX ? mouse.x - w - 12 : mouse.x + 18;
    const auto y = mouse.y > centreY ? mouse.y - h - 8 : mouse.y + 22;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void GlassTooltipLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The half-pixel inset centres the 1 px outline on whole pixels.
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f),
                                      juce::jmax (0.0f, (float) height - 1.0f));
    juce::Path body;
    body.addRoundedRectangle (box, 7.0f);
    g.setGradientFill ({ glass::bar.brighter (0.05f).withAlpha ((juce::uint8) 0xfb), box.getCentreX(), box.getY(),
                         glass::glassBg.withAlpha ((juce::uint8) 0xfb), box.getCentreX(), box.getBottom(), false });
    g.fillPath (body);

    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (body);
        g.setColour (glass::textHi.withAlpha ((juce::uint8) 0x0e));
        g.fillRect (juce::Rectangle<float> (4.7f, 1.3f, juce::jmax (0.0f, box.getWidth() - 8.4f), 1.0f));
    }

    g.setColour (glass::line);
    g.drawRoundedRectangle (box, 7.0f, 1.0f);

    // Wrapping at width minus 24 matches the measured width the window was sized from. The lines
    // therefore break where they did when measured, although the text rectangle is one pixel
    // narrower.
    detail::makeTooltipLayout (text, detail::tooltipWrapWidth (width))
        .draw (g,
               { 12.5f, 9.5f, juce::jmax (0.0f, box.getWidth() - 24.0f), juce::jmax (0.0f, box.getHeight() - 18.0f) });
}

GlassTooltipWindow::GlassTooltipWindow (juce::Component* parent, int delayMs)
    : juce::TooltipWindow (parent, delayMs)
{
    setOpaque (false);
    // The destructor detaches this look-and-feel before glassLook is destroyed, because the member
    // dies with the window.
    setLookAndFeel (&glassLook);
}

GlassTooltipWindow::~GlassTooltipWindow() { setLookAndFeel (nullptr); }
} // namespace tessel2::ui
