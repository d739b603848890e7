// The library's small parts: word rows, action words, the shelf column and the character tag words.
#include "ui/controls/Interaction.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Layout.h"
#include "ui/library/LibraryView.h"

#include <cmath>

namespace vesk::ui::library
{
namespace
{
// Every part measures in design units multiplied by this factor, which comes from the frame layout
// of the parent component.
float ownScale (const juce::Component& component) { return frame::scaleFromParent (component); }

// Draws the accent bar that marks a selected, lit or picked word. It is a plain filled rectangle
// in the furnace colour.
void furnaceBar (juce::Graphics& g, float x, float y, float w, float h)
{
    g.setColour (theme::furnace);
    g.fillRect (juce::Rectangle<float> (x, y, w, h));
}
} // namespace

//==============================================================================
LibraryView::WordRow::WordRow (juce::StringArray wordsToShow)
    : words (std::move (wordsToShow))
{
}

// Measures each word in the 13-point regular font at scale `s`. Nothing is cached, so `gap` and
// `cell` each measure all words again on every call.
std::vector<float> LibraryView::WordRow::widths (float s) const
{
    std::vector<float> measured;
    const auto font = type::regular (13.0f * s);
    for (const auto& word : words)
        measured.push_back (font.getStringWidthFloat (word));
    return measured;
}

// Spreads the words so the first starts at the left edge and the last ends at the right edge,
// sharing the leftover width among the spaces between words. For example, a 160 px row holding
// three words that total 100 px gives (160 − 100) / 2 = 30 px. With fewer than two words there is
// no space to share, so the result is 0.
float LibraryView::WordRow::gap (float s) const
{
    if (words.size() < 2)
        return 0.0f;
    float total = 0.0f;
    for (const auto w : widths (s))
        total += w;
    return ((float) getWidth() - total) / (float) (words.size() - 1);
}

// The left edge `x` is the sum of the earlier widths and gaps. The cell is then widened by `p`,
// half on each side. `p` is capped at the gap, so neighbouring cells at most touch. For example,
// at s = 1 with a gap of 30, `p` is 12, so a 50 px word at x = 40 gets the cell 34..96. An index
// outside the list gets a zero-width word plus the padding.
juce::Rectangle<float> LibraryView::WordRow::cell (int index, float s) const
{
    const auto measured = widths (s);
    const auto g = gap (s);
    float x = 0.0f;
    for (int i = 0; i < index && i < (int) measured.size(); ++i)
        x += measured[(size_t) i] + g;
    const auto p = std::min (12.0f * s, g);
    const auto w = index >= 0 && index < (int) measured.size() ? measured[(size_t) index] : 0.0f;
    return { x - p / 2.0f, 0.0f, w + p, (float) getHeight() };
}

// Returns the first cell whose span holds `x`, including the left edge and excluding the right.
// Points between padded cells, or past the ends, give -1.
int LibraryView::WordRow::wordAt (float x) const
{
    const auto s = ownScale (*this);
    for (int i = 0; i < words.size(); ++i)
        if (const auto c = cell (i, s); x >= c.getX() && x < c.getRight())
            return i;
    return -1;
}

// Each word is centred in its cell in a box 16·s high that sits 3·s above the row's middle. Only
// the selected word gets the bar, 10·s below the middle.
void LibraryView::WordRow::paint (juce::Graphics& g)
{
    const auto s = ownScale (*this);
    g.setFont (type::regular (13.0f * s));
    const auto centreY = (float) getHeight() / 2.0f;
    for (int i = 0; i < words.size(); ++i)
    {
        const auto c = cell (i, s);
        // Selected takes precedence over hovered, so a hovered selected word stays bright.
        g.setColour (i == selected ? theme::textHi : i == hovered ? theme::textMid : theme::textDim);
        g.drawText (words[i], juce::Rectangle<float> (c.getX(), centreY - 8.0f * s - 3.0f * s, c.getWidth(), 16.0f * s),
                    juce::Justification::centred, false);
        if (i == selected)
            furnaceBar (g, c.getCentreX() - 10.0f * s, centreY + 10.0f * s, 20.0f * s, 2.0f * s);
    }
}

// Repaints only when the pointer crosses into a different word or a gap.
void LibraryView::WordRow::mouseMove (const juce::MouseEvent& e)
{
    if (const auto word = wordAt (e.position.x); word != hovered)
    {
        hovered = word;
        repaint();
    }
}

void LibraryView::WordRow::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

// Only a plain left press picks. A press in a gap changes nothing. The selection is stored and
// repainted even when no `onPick` handler is set.
void LibraryView::WordRow::mouseDown (const juce::MouseEvent& e)
{
    if (! isPlainLeftPress (e.mods))
        return;
    const auto word = wordAt (e.position.x);
    if (word < 0)
        return;
    selected = word;
    repaint();
    if (onPick)
        onPick (word);
}

//==============================================================================
LibraryView::ActionWord::ActionWord (const juce::String& textToShow)
    : text (textToShow)
{
}

// The hover state alone drives the hover underline drawn in `paint`.
void LibraryView::ActionWord::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void LibraryView::ActionWord::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void LibraryView::ActionWord::mouseUp (const juce::MouseEvent& e)
{
    // A release carries the buttons that were down, so the press gate reads it as it reads a press.
    if (! isPlainLeftPress (e.mods) || ! getLocalBounds().contains (e.getPosition()))
        return;
    // The action fires on release, not on press, so a press that is dragged off the word does
    // nothing.
    if (onClick)
        onClick();
}

// A lit word draws the accent bar and never the hover underline. Otherwise, hovering draws a 1 px
// line exactly as wide as the text. Both marks are centred on the component and rounded to whole
// pixels so they stay crisp.
void LibraryView::ActionWord::paint (juce::Graphics& g)
{
    const auto s = ownScale (*this);
    const auto font = type::regular (13.0f * s);
    g.setFont (font);
    g.setColour (lit || hovered ? theme::textHi : theme::textMid);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (lit)
        furnaceBar (g, (float) juce::roundToInt (w / 2.0f) - 10.0f * s,
                    (float) juce::roundToInt (h / 2.0f + 13.0f * s) - 1.0f * s, 20.0f * s, 2.0f * s);
    else if (hovered)
    {
        const auto textWidth = font.getStringWidthFloat (text);
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0xb2));
        g.fillRect (juce::Rectangle<float> ((w - textWidth) / 2.0f,
                                            (float) juce::roundToInt (h / 2.0f + 10.0f * s) - 0.5f, textWidth, 1.0f));
    }
}

//==============================================================================
LibraryView::Shelves::Shelves (LibraryView& owner)
    : view (owner)
{
}

// Headings are 34·s tall and every other item is 26·s, so `y` is the sum of the earlier heights.
// For example, with three shelves, then a heading, then a type, at s = 1 item 4 starts at 3·26 +
// 34 = 112. An index outside the list gets the ordinary 26·s height.
juce::Rectangle<float> LibraryView::Shelves::itemRect (int index) const
{
    const auto s = ownScale (*this);
    float y = 0.0f;
    for (int i = 0; i < index && i < (int) items.size(); ++i)
        y += items[(size_t) i].kind < 0 ? 34.0f * s : 26.0f * s;
    const auto h = index >= 0 && index < (int) items.size() && items[(size_t) index].kind < 0 ? 34.0f * s : 26.0f * s;
    return { 0.0f, y, (float) getWidth(), h };
}

// A column narrower than 9 px hits nothing. Headings can be returned, so callers filter them out.
int LibraryView::Shelves::itemAt (juce::Point<float> point) const
{
    if (getWidth() < 9)
        return -1;
    for (int i = 0; i < (int) items.size(); ++i)
        if (itemRect (i).contains (point))
            return i;
    return -1;
}

// The counts are worked out once per paint and shared by all items. `bottom` ends as the bottom of
// the last item reached, and the notice is placed under it.
void LibraryView::Shelves::paint (juce::Graphics& g)
{
    const auto s = ownScale (*this);
    const auto counts = view.counts();
    const auto& f = view.filter;
    const auto left = (float) juce::roundToInt (16.0f * s);
    float bottom = 0.0f;
    for (int i = 0; i < (int) items.size(); ++i)
    {
        const auto& item = items[(size_t) i];
        const auto r = itemRect (i);
        bottom = r.getBottom();
        if (r.getY() >= (float) getHeight())
            break; // what the column cannot show is neither counted nor drawn
        const auto text = r.withLeft (left);
        // Headings are drawn small and dim along the bottom of their taller row. They have no
        // count, selection or hover.
        if (item.kind < 0)
        {
            g.setColour (theme::textDim);
            g.setFont (type::regular (11.0f * s));
            g.drawText (item.label, text, juce::Justification::bottomLeft, true);
            continue;
        }
        // Shelves compare by the integer value of their key; types and groups compare the key text
        // with the filter.
        const bool isSelected = item.kind == 0   ? f.shelf == item.key.getIntValue()
                                : item.kind == 1 ? f.type == item.key
                                                 : f.group == item.key;
        // A shelf key is clamped to 0..2 before indexing the shelf counts. A type or group that is
        // missing from its table counts 0.
        int count = 0;
        if (item.kind == 0)
            count = counts.shelves[(size_t) juce::jlimit (0, 2, item.key.getIntValue())];
        else if (const auto& table = item.kind == 1 ? counts.byType : counts.byGroup; table.count (item.key) > 0)
            count = table.at (item.key);
        // Selected or hovered items are bright. Otherwise an item with matches is mid, and an
        // empty one is dim.
        g.setColour (isSelected || i == hovered ? theme::textHi : count > 0 ? theme::textMid : theme::textDim);
        g.setFont (type::regular (13.0f * s));
        g.drawText (item.label, text, juce::Justification::centredLeft, true);
        g.setColour (theme::textDim);
        g.setFont (type::regular (11.0f * s));
        g.drawText (juce::String (count), r.withTrimmedRight (8.0f * s), juce::Justification::centredRight, false);
        // The selection mark is a rounded bar 2·s wide and 14·s tall, placed 6·s from the left and
        // centred on the row.
        if (isSelected)
        {
            g.setColour (theme::furnace);
            g.fillRoundedRectangle (juce::Rectangle<float> ((float) juce::roundToInt (6.0f * s),
                                                            r.getCentreY() - 7.0f * s, 2.0f * s, 14.0f * s),
                                    1.0f * s);
        }
    }
    // The notice wraps into at most four lines, starting 14·s under the last item reached, in a
    // box 24·s narrower than the column.
    if (view.notice.isNotEmpty())
    {
        g.setColour (theme::textDim);
        g.setFont (type::regular (11.0f * s));
        g.drawFittedText (view.notice,
                          juce::Rectangle<int> ((int) left, juce::roundToInt (bottom + 14.0f * s),
                                                juce::roundToInt ((float) getWidth() - 24.0f * s),
                                                juce::roundToInt (60.0f * s)),
                          juce::Justification::topLeft, 4, 1.0f);
    }
}

// Headings never take the hover, so moving over one clears it.
void LibraryView::Shelves::mouseMove (const juce::MouseEvent& e)
{
    auto item = itemAt (e.position);
    if (item >= 0 && items[(size_t) item].kind < 0)
        item = -1;
    if (item != hovered)
    {
        hovered = item;
        repaint();
    }
}

void LibraryView::Shelves::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

// A shelf press replaces the shelf. A type or group press toggles: pressing the one already chosen
// clears it. `rebuild` then rebuilds these items, which is why the item is copied first.
void LibraryView::Shelves::mouseDown (const juce::MouseEvent& e)
{
    if (! isPlainLeftPress (e.mods))
        return;
    const auto index = itemAt (e.position);
    if (index < 0 || items[(size_t) index].kind < 0)
        return;
    const auto item = items[(size_t) index]; // the rebuild below replaces the items
    auto& f = view.filter;
    if (item.kind == 0)
        f.shelf = juce::jlimit (0, 2, item.key.getIntValue());
    else if (item.kind == 1)
        f.type = f.type == item.key ? juce::String() : item.key;
    else
        f.group = f.group == item.key ? juce::String() : item.key;
    view.rebuild (false);
}

//==============================================================================
LibraryView::TagWords::TagWords (LibraryView& owner)
    : view (owner)
{
}

void LibraryView::TagWords::layOut()
{
    const auto s = ownScale (*this);
    const auto font = type::regular (13.0f * s);
    rects.clear();
    float x = 0.0f, y = 2.0f * s;
    for (const auto& tag : view.library.tags)
    {
        const auto w = font.getStringWidthFloat (tag);
        if (x > 0.0f && x + w > (float) getWidth())
        {
            y += 26.0f * s;
            x = 0.0f;
        }
        rects.emplace_back (x, y, std::ceil (w) + 6.0f * s, 16.0f * s);
        x += w + 18.0f * s;
    }
}

// The hit area reaches 6 px beyond each rectangle's sides and 5 px beyond its top and bottom,
// unscaled. Where areas overlap, the earlier tag wins.
int LibraryView::TagWords::wordAt (juce::Point<float> point) const
{
    for (int i = 0; i < (int) rects.size(); ++i)
        if (rects[(size_t) i].expanded (6.0f, 5.0f).contains (point))
            return i;
    return -1;
}

// Lays out on every paint, so the rectangles follow the current tags and width. The loop is
// bounded by both lists.
void LibraryView::TagWords::paint (juce::Graphics& g)
{
    layOut();
    const auto s = ownScale (*this);
    const auto counts = view.counts();
    g.setFont (type::regular (13.0f * s));
    const auto& tags = view.library.tags;
    for (int i = 0; i < (int) rects.size() && i < tags.size(); ++i)
    {
        const auto& tag = tags[i];
        const auto r = rects[(size_t) i];
        const bool picked = view.filter.pickedTags.contains (tag);
        const auto found = counts.byTag.find (tag);
        const auto count = found != counts.byTag.end() ? found->second : 0;
        g.setColour (picked || i == hovered ? theme::textHi : count > 0 ? theme::textMid : theme::textDim);
        g.drawText (tag, r, juce::Justification::centredLeft, false);
        // A picked tag gets a 20·s bar 18·s below the top of its rectangle, aligned to its left
        // edge.
        if (picked)
            furnaceBar (g, (float) juce::roundToInt (r.getX()), (float) juce::roundToInt (r.getY() + 18.0f * s),
                        20.0f * s, 2.0f * s);
    }
}

void LibraryView::TagWords::mouseMove (const juce::MouseEvent& e)
{
    // Lays out only if no paint has done so yet; otherwise it uses the rectangles from the last
    // layout.
    if (rects.empty())
        layOut();
    if (const auto word = wordAt (e.position); word != hovered)
    {
        hovered = word;
        repaint();
    }
}

void LibraryView::TagWords::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void LibraryView::TagWords::mouseDown (const juce::MouseEvent& e)
{
    if (! isPlainLeftPress (e.mods))
        return;
    // Lays out afresh because the tags can change between paints. The index is still checked
    // against the tag list before use.
    layOut();
    const auto word = wordAt (e.position);
    if (word < 0 || word >= view.library.tags.size())
        return;
    const auto tag = view.library.tags[word];
    auto& picked = view.filter.pickedTags;
    // Picking toggles the tag's membership in the picked set. A sound must then carry every picked
    // tag.
    if (picked.contains (tag))
        picked.removeString (tag);
    else
        picked.add (tag);
    view.rebuild (false);
}
} // namespace vesk::ui::library
