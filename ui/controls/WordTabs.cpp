// Word tabs and the effect word strip: how each divides its row into cells, and how each paints its words.
#include "ui/controls/WordTabs.h"

#include "ui/controls/DesignGeometry.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

#include <cmath>

namespace vesk::ui::obj
{
namespace
{
// The focus line sits 9 design pixels below the row, inside the 10 pixels the row's bounds add
// below it.
void paintFocusLine (juce::Graphics& g, juce::Rectangle<int> row, float scale)
{
    g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x80));
    g.fillRect (juce::Rectangle<float> ((float) row.getX(), (float) row.getBottom() + 9.0f * scale,
                                        (float) row.getWidth(), 1.0f));
}

// The light under the selected word, 5 design pixels below its text box.
void paintBar (juce::Graphics& g, float centreX, float rowCentre, float scale, juce::uint8 alpha)
{
    // The bar centre is rounded to 13 design pixels below the row centre. The word box ends 8
    // pixels below that centre, which leaves the 5-pixel gap.
    g.setColour (theme::furnace.withAlpha (alpha));
    g.fillRect (juce::Rectangle<float> (20.0f * scale, 2.0f * scale)
                    .withCentre ({ design::roundAway (centreX), design::roundAway (rowCentre + 13.0f * scale) }));
}

float rowCentreOf (juce::Rectangle<int> row) { return (float) row.getY() + (float) row.getHeight() * 0.5f; }
} // namespace

// ---------------------------------------------------------------------------------------------------------------

WordTabs::WordTabs (juce::StringArray wordsIn, juce::Rectangle<int> areaIn, const juce::String& tooltip)
    : WordRow (std::move (wordsIn), areaIn, "View", tooltip, 4)
{
}

WordTabs::~WordTabs() = default;

// The row is split into equal cells. x past either end clamps to the first or the last word.
int WordTabs::wordAt (float x) const
{
    const auto r = row();
    const float cellWidth = (float) r.getWidth() / (float) std::max (words.size(), 1);
    return juce::jlimit (0, lastIndex(), (int) std::floor ((x - (float) r.getX()) / cellWidth));
}

void WordTabs::paint (juce::Graphics& g)
{
    const float s = windowScale();
    const int chosen = getSelected(), pointed = getHover();
    const auto r = row();
    const float rowCentre = rowCentreOf (r);
    // At least one cell is laid out, so an empty row still runs one pass.
    const int count = std::max (words.size(), 1);
    const float cellWidth = (float) r.getWidth() / (float) count;
    for (int i = 0; i < count; ++i)
    {
        const float left = (float) r.getX() + (float) i * cellWidth;
        const juce::Rectangle<int> box (juce::roundToInt (left), juce::roundToInt (rowCentre - 8.0f * s),
                                        juce::roundToInt (cellWidth), juce::roundToInt (16.0f * s));
        paintWord (g, i, box, i == chosen ? theme::textHi : i == pointed ? theme::textMid : theme::textDim);
        if (i == chosen)
            paintBar (g, left + 0.5f * cellWidth, rowCentre, s, 0xFF);
    }
    if (hasKeyboardFocus (false))
        paintFocusLine (g, r, s);
}

// ---------------------------------------------------------------------------------------------------------------

EffectWords::EffectWords (juce::StringArray wordsIn, juce::Rectangle<int> areaIn, const juce::String& tooltip)
    : WordRow (std::move (wordsIn), areaIn, "Effects", tooltip, 5)
{
}

EffectWords::~EffectWords() = default;

// Measures each word in the paint font and spreads the leftover width as equal gaps. Each cell
// reaches half a gap to either side, so the cells tile the row and boundaries fall midway between
// words. Example: a 400 row with words 60, 80 and 60 gives a gap of 100 and cells 160, 180 and 160
// wide, starting 50 left of the row.
std::vector<juce::Rectangle<float>> EffectWords::cells() const
{
    const auto r = row();
    const int count = std::max (words.size(), 1);
    const float s = windowScale();
    const auto font = type::regular (13.0f * s);
    // With no words there is one zero-width entry, so cells() always has at least one cell, at the
    // row's left edge.
    std::vector<float> widths ((size_t) count, 0.0f);
    float sum = 0.0f;
    for (int i = 0; i < words.size(); ++i)
        sum += (widths[(size_t) i] = font.getStringWidthFloat (words[i]));
    // Equal gaps: the first word starts at the row's left edge and the last ends at its right edge.
    const float gap = words.size() < 2 ? 0.0f : ((float) r.getWidth() - sum) / (float) (words.size() - 1);
    const float top = rowCentreOf (r) - 8.0f * s;
    std::vector<juce::Rectangle<float>> result;
    result.reserve ((size_t) count);
    float x = (float) r.getX();
    for (const float width : widths)
    {
        result.emplace_back (x - gap * 0.5f, top, width + gap, 16.0f * s);
        x += width + gap;
    }
    return result;
}

// Clamps i to the words, so any index returns a cell.
juce::Rectangle<float> EffectWords::cell (int i) const { return cells()[(size_t) juce::jlimit (0, lastIndex(), i)]; }

int EffectWords::wordAt (float x) const
{
    const auto all = cells();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].getX() <= x && x < all[i].getRight())
            return (int) i;
    // The cells touch one another, so only x outside both ends reaches this line; left of the
    // first cell gives 0 and anything else gives the last word.
    return x < all.front().getX() ? 0 : (int) all.size() - 1;
}

// Without an isOn callback, every word counts as on.
bool EffectWords::wordIsOn (int i) const { return ! isOn || isOn (i); }

void EffectWords::paint (juce::Graphics& g)
{
    const float s = windowScale();
    const int chosen = getSelected(), pointed = getHover();
    const auto r = row();
    const auto all = cells();
    for (int i = 0; i < (int) all.size(); ++i)
    {
        const auto& c = all[(size_t) i];
        const bool lit = wordIsOn (i);
        // The chosen word is always bright. A hovered word is bright when on and mid when off; the
        // others are mid when on and dim when off.
        const auto colour = i == chosen    ? theme::textHi
                            : i == pointed ? (lit ? theme::textHi : theme::textMid)
                                           : (lit ? theme::textMid : theme::textDim);
        paintWord (g, i, c.toNearestInt(), colour);
        if (i == chosen)
            paintBar (g, c.getCentreX(), rowCentreOf (r), s, lit ? (juce::uint8) 0xFF : (juce::uint8) 0x59);
    }
    if (hasKeyboardFocus (false))
        paintFocusLine (g, r, s);
}
} // namespace vesk::ui::obj
