// Shortcut sheet: layout and drawing of the glass panel and its rows.
#include "toolkit/ShortcutSheet.h"

#include "toolkit/BrandFont.h"
#include "toolkit/Palettes.h"

#include <algorithm>
#include <cmath>

namespace tessel2::ui
{
namespace
{
// These heights are used both by shortcutListHeight and by the list's paint, so the measured
// height and the drawn height stay equal.
constexpr int rowHeight = 25;
constexpr int headingHeight = 24;
constexpr int headingGap = 10;
constexpr int scrollBarThickness = 8;

juce::Font wordFont() { return brandFont (11.5f, false); }
juce::Font capFont() { return brandFont (9.5f, true).withExtraKerningFactor (0.08f); }

juce::StringArray tokensOf (const juce::String& keysLabel)
{
    // Split at every single space, so doubled spaces give empty (plain) tokens.
    return juce::StringArray::fromTokens (keysLabel, " ", {});
}

// A cap is measured in the cap font plus 12 px for its rounded box. paint uses this same width, so
// measurement and drawing agree.
float tokenWidth (const juce::String& token)
{
    if (isKeyCapToken (token))
        return capFont().getStringWidthFloat (token) + 12.0f;
    return wordFont().getStringWidthFloat (token);
}
} // namespace

// Mirrors the y walk in ListComponent::paint: a heading at each change of section, with a gap
// before every heading except the first. For rows in sections A, A, B the total is 24 + 25 + 25 +
// 10 + 24 + 25 = 133. A first section equal to the empty string gets no heading, in paint as well.
int shortcutListHeight (const std::vector<ShortcutSet::Row>& rows)
{
    int total = 0;
    juce::String previous;
    for (const auto& row : rows)
    {
        if (row.section != previous)
            total += total > 0 ? headingGap + headingHeight : headingHeight;
        previous = row.section;
        total += rowHeight;
    }
    return total;
}

// Adds 4 px after every token, the last one included, just as paint advances x.
float shortcutKeysWidth (const juce::String& keysLabel)
{
    float width = 0.0f;
    for (const auto& token : tokensOf (keysLabel))
        width += tokenWidth (token) + 4.0f;
    return width;
}

ShortcutSheet::ListComponent::~ListComponent() = default;

void ShortcutSheet::ListComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    float y = 0.0f;
    juce::String previous;

    for (const auto& row : rows)
    {
        if (row.section != previous)
        {
            const float top = y > 0.0f ? y + headingGap : y;
            const auto title = row.section.toUpperCase();
            const auto headingFont = brandFont (9.5f, true).withExtraKerningFactor (0.18f);
            const float textWidth = headingFont.getStringWidthFloat (title);
            // The title is clipped to the list width. The rule fills whatever is left after a gap
            // of up to 8 px, and is drawn only when more than 1 px would remain.
            const float titleWidth = std::min ((float) w, textWidth + 2.0f);
            g.setColour (glass::textDim);
            g.setFont (headingFont);
            g.drawText (title, juce::Rectangle<float> (0.0f, top, titleWidth, (float) headingHeight),
                        juce::Justification::centredLeft, true);

            const float room = (float) w - titleWidth;
            const float gap = std::min (room, 8.0f);
            if (room - gap > 1.0f)
            {
                g.setColour (glass::lineSoft);
                g.fillRect (juce::Rectangle<float> (titleWidth + gap, top + 11.5f, room - gap, 1.0f));
            }
            y = top + headingHeight;
        }
        previous = row.section;

        float x = 0.0f;
        for (const auto& token : tokensOf (row.keysLabel))
        {
            const float tw = tokenWidth (token);
            if (isKeyCapToken (token))
            {
                g.setColour (glass::chip);
                // A 17 px cap inside the 25 px row. The outline is set in half a pixel so its 1 px
                // stroke lies inside the fill.
                g.fillRoundedRectangle (x, y + 3.5f, tw, 17.0f, 4.0f);
                g.setColour (glass::line);
                g.drawRoundedRectangle (x + 0.5f, y + 4.0f, std::max (0.0f, tw - 1.0f), 16.0f, 4.0f, 1.0f);
                g.setColour (glass::textMid);
                g.setFont (capFont());
                g.drawText (token, juce::Rectangle<float> (x, y + 3.5f, tw, 17.0f), juce::Justification::centred, true);
            }
            else
            {
                g.setColour (glass::textDim);
                g.setFont (wordFont());
                g.drawText (token, juce::Rectangle<float> (x, y, tw + 2.0f, (float) rowHeight),
                            juce::Justification::centredLeft, true);
            }
            x += tw + 4.0f;
        }

        g.setColour (glass::textMid);
        g.setFont (brandFont (13.0f, false));
        // keyColumnWidth comes from resized(), so descriptions start in the same column on every
        // row.
        const float descriptionX = (float) keyColumnWidth + 14.0f;
        g.drawText (
            row.description,
            juce::Rectangle<float> (descriptionX, y, std::max (0.0f, (float) w - descriptionX), (float) rowHeight),
            juce::Justification::centredLeft, true);
        y += rowHeight;
    }
}

// The viewport shows the list without owning it (the `false`) and has only a vertical bar.
ShortcutSheet::ShortcutSheet()
{
    setTitle ("Keyboard shortcuts");
    setDescription ("The plugin's shortcut and gesture guide");
    setWantsKeyboardFocus (true);
    setTooltip (juce::String::fromUTF8 ("KEYBOARD SHORTCUTS \xe2\x80\x94 gesture and key guide; Esc or click "
                                        "outside closes"));

    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, glass::textFaint);
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (viewport);
}

ShortcutSheet::~ShortcutSheet()
{
    // Detaches the list before the members are destroyed, and clears the callback so it cannot run
    // during teardown.
    viewport.setViewedComponent (nullptr, false);
    onClose = nullptr;
}

// The sheet is made once into `holder` and added hidden. Every call copies the rows and fills the
// parent. setBounds lays the sheet out only when its size changes, so resized() is called directly
// to fit new rows at an unchanged size; a zero-width parent is skipped.
void ShortcutSheet::show (juce::Component& parent, std::unique_ptr<ShortcutSheet>& holder, const ShortcutSet& set)
{
    if (holder == nullptr)
    {
        holder = std::make_unique<ShortcutSheet>();
        parent.addChildComponent (*holder);
    }

    auto& sheet = *holder;
    sheet.setBounds (0, 0, parent.getWidth(), parent.getHeight());
    sheet.list.rows = set.rows;
    if (sheet.getWidth() > 0)
        sheet.resized();
    sheet.setVisible (true);
    sheet.toFront (true);
    // The focus is needed for keyPressed to see Escape.
    sheet.grabKeyboardFocus();
}

void ShortcutSheet::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int total = shortcutListHeight (list.rows);

    // The window width clamped to 340–680, minus 60, gives 280–620. For example, w = 500 gives
    // 440.
    const int panelWidth = std::clamp (w, 340, 680) - 60;
    // The content plus 76 px of margins, capped at 80% of the height and at least 97. For example,
    // total 133 and h 600 give min(209, 480) = 209. The viewport is then 209 - 72 = 137 tall,
    // exactly the list's total + 4, so nothing scrolls.
    const int panelHeight = std::max (97, std::min (total + 76, (int) (h * 0.8)));
    panel = { (w - panelWidth) / 2, (h - panelHeight) / 2, panelWidth, panelHeight };

    // Insets of 22 px at the sides, 40 px at the top for the title and 32 px at the bottom for the
    // hint, which paint() draws in the same bands.
    viewport.setBounds (panel.getX() + 22, panel.getY() + 40, panelWidth - 44, panelHeight - 72);

    float widest = 0.0f;
    for (const auto& row : list.rows)
        widest = std::max (widest, shortcutKeysWidth (row.keysLabel));
    // Sized to the widest key label, kept between 110 and 240 px.
    list.keyColumnWidth = std::clamp ((int) std::ceil (widest), 110, 240);

    // The list keeps its position, which the viewport scrolls.
    list.setSize (std::max (52, viewport.getWidth() - scrollBarThickness) - 2, total + 4);
}

// Keeps the sheet covering the whole parent as the parent resizes.
void ShortcutSheet::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void ShortcutSheet::paint (juce::Graphics& g)
{
    // A translucent black backdrop over the whole parent outside and behind the panel.
    g.fillAll (juce::Colour (0x8c000000));

    const auto area = panel.toFloat();
    juce::Path shape;
    shape.addRoundedRectangle (area, 10.0f);
    juce::DropShadow (juce::Colour (0x80000000), 22, { 0, 8 }).drawForPath (g, shape);

    g.setGradientFill (juce::ColourGradient (
        glass::bar.brighter (0.05f).withAlpha ((juce::uint8) 0xfb), area.getCentreX(), area.getY(),
        glass::glassBg.withAlpha ((juce::uint8) 0xfb), area.getCentreX(), area.getBottom(), false));
    g.fillPath (shape);

    {
        // The clip keeps the top highlight inside the rounded corners.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (shape);
        g.setColour (glass::textHi.withAlpha ((juce::uint8) 0x0e));
        g.fillRect (juce::Rectangle<float> (area.getX() + 6.0f, area.getY() + 0.8f, area.getWidth() - 12.0f, 1.0f));
    }

    g.setColour (glass::line);
    g.strokePath (shape, juce::PathStrokeType (1.0f));

    // The title sits 14 px below the panel top, inside the top band the viewport leaves free.
    const int bandHeight = std::min (40, panel.getHeight()) - 14;
    g.setColour (glass::textDim);
    g.setFont (brandFont (11.0f, true).withExtraKerningFactor (0.22f));
    g.drawText ("KEYBOARD SHORTCUTS", panel.getX() + 22, panel.getY() + 14, panel.getWidth() - 44, bandHeight,
                juce::Justification::centredLeft, true);

    g.setColour (glass::textFaint);
    g.setFont (brandFont (9.5f, true).withExtraKerningFactor (0.1f));
    // The hint sits in the bottom 32 px that resized() keeps out of the viewport.
    g.drawText ("ESC OR CLICK OUTSIDE TO CLOSE", panel.getX() + 22, panel.getBottom() - 32, panel.getWidth() - 44, 18,
                juce::Justification::centredLeft, true);
}

// A copy is called, so the std::function stays alive even if the callback reassigns or clears
// onClose.
void ShortcutSheet::close()
{
    setVisible (false);
    if (onClose)
    {
        auto callback = onClose;
        callback();
    }
}

void ShortcutSheet::mouseDown (const juce::MouseEvent& e)
{
    // Only clicks on the backdrop close the sheet. Clicks on the panel outside the viewport are
    // ignored.
    if (! panel.contains (e.getPosition()))
        close();
}

bool ShortcutSheet::keyPressed (const juce::KeyPress& key)
{
    // Only Escape with no modifier flags closes the sheet. Every other key returns false and goes
    // on to the parents.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && key.getModifiers().getRawFlags() == 0)
    {
        close();
        return true;
    }
    return false;
}
} // namespace tessel2::ui
