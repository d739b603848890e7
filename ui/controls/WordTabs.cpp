// Word tabs and the effect word strip: cells, hits, selection by click, wheel and keys, and painting.
#include "ui/controls/WordTabs.h"

#include "ui/controls/DesignGeometry.h"
#include "ui/controls/Interaction.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

#include <cmath>

namespace vesk::ui::obj
{
namespace
{
// Room under the row for the selection bar and the focus line.
juce::Rectangle<int> boundsOf (juce::Rectangle<int> area)
{
    return { area.getX(), area.getY() - 1, area.getWidth(), area.getHeight() + 11 };
}

int lastIndexOf (const juce::StringArray& words) { return std::max (words.size(), 1) - 1; }

// The row grown vertically by `reach` design pixels takes clicks; the band below it does not.
bool rowHit (juce::Rectangle<int> area, juce::Rectangle<int> bounds, float scale, int reach, int x, int y)
{
    const auto row = design::local (area, bounds, scale);
    const auto tall = design::local (area.expanded (0, reach), bounds, scale);
    return x >= row.getX() && x < row.getRight() && y >= tall.getY() && y < tall.getBottom();
}

// One word per wheel event, whatever the wheel's travel; 0 when the event moves nothing or may not.
int wheelDirection (juce::Component& row, tessel2::ui::WheelStepper& wheel, const juce::MouseEvent& e,
                    const juce::MouseWheelDetails& details)
{
    const int steps = wheel.step (details, e.eventTime);
    if (steps == 0 || ! controlReady (row))
        return 0;
    return steps > 0 ? 1 : -1;
}

// Right and Left move the selection; both are used even at the ends. Up and Down go to the parent.
int keyDirection (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::rightKey)
        return 1;
    if (key.getKeyCode() == juce::KeyPress::leftKey)
        return -1;
    return 0;
}

void paintFocusLine (juce::Graphics& g, juce::Rectangle<int> row, float scale)
{
    g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x80));
    g.fillRect (juce::Rectangle<float> ((float) row.getX(), (float) row.getBottom() + 9.0f * scale,
                                        (float) row.getWidth(), 1.0f));
}

// The light under the selected word, 5 design pixels below its text box.
void paintBar (juce::Graphics& g, float centreX, float rowCentre, float scale, juce::uint8 alpha)
{
    g.setColour (theme::furnace.withAlpha (alpha));
    g.fillRect (juce::Rectangle<float> (20.0f * scale, 2.0f * scale)
                    .withCentre ({ design::roundAway (centreX), design::roundAway (rowCentre + 13.0f * scale) }));
}

float rowCentreOf (juce::Rectangle<int> row) { return (float) row.getY() + (float) row.getHeight() * 0.5f; }
} // namespace

// ---------------------------------------------------------------------------------------------------------------

WordTabs::WordTabs (juce::StringArray wordsIn, juce::Rectangle<int> areaIn, const juce::String& tooltip)
    : words (std::move (wordsIn))
    , area (areaIn)
    , bounds (boundsOf (areaIn))
{
    setTitle ("View");
    setTooltip (tooltip);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

WordTabs::~WordTabs() = default;

juce::Rectangle<int> WordTabs::row() const { return design::local (area, bounds, scale); }

int WordTabs::wordAt (float x) const
{
    const auto r = row();
    const float cellWidth = (float) r.getWidth() / (float) std::max (words.size(), 1);
    return juce::jlimit (0, lastIndexOf (words), (int) std::floor ((x - (float) r.getX()) / cellWidth));
}

void WordTabs::select (int newIndex)
{
    newIndex = juce::jlimit (0, lastIndexOf (words), newIndex);
    if (newIndex == selected)
        return;
    selected = newIndex;
    repaint();
    if (onChange)
        onChange (newIndex);
}

bool WordTabs::hitTest (int x, int y) { return rowHit (area, bounds, scale, 4, x, y); }

void WordTabs::mouseMove (const juce::MouseEvent& e)
{
    const int word = wordAt (e.position.x);
    if (word != hover)
    {
        hover = word;
        repaint();
    }
}

void WordTabs::mouseExit (const juce::MouseEvent&)
{
    if (hover != -1)
    {
        hover = -1;
        repaint();
    }
}

void WordTabs::mouseDown (const juce::MouseEvent& e)
{
    if (passesPressGate (*this, e.mods))
        select (wordAt (e.position.x));
}

void WordTabs::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    if (const int direction = wheelDirection (*this, wheel, e, details))
        select (selected + direction);
}

bool WordTabs::keyPressed (const juce::KeyPress& key)
{
    const int direction = keyDirection (key);
    if (direction == 0)
        return false;
    select (selected + direction);
    return true;
}

void WordTabs::focusGained (FocusChangeType) { repaint(); }
void WordTabs::focusLost (FocusChangeType) { repaint(); }
void WordTabs::resized() { scale = design::windowScale (*this); }

void WordTabs::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto r = row();
    const float rowCentre = rowCentreOf (r);
    const int count = std::max (words.size(), 1);
    const float cellWidth = (float) r.getWidth() / (float) count;
    g.setFont (type::regular (13.0f * s));
    for (int i = 0; i < count; ++i)
    {
        const float left = (float) r.getX() + (float) i * cellWidth;
        const juce::Rectangle<int> box (juce::roundToInt (left), juce::roundToInt (rowCentre - 8.0f * s),
                                        juce::roundToInt (cellWidth), juce::roundToInt (16.0f * s));
        if (i == selected)
            g.setColour (theme::textHi);
        else if (i == hover)
            g.setColour (theme::textMid);
        else
            g.setColour (theme::textDim);
        g.drawText (words[i], box, juce::Justification::centred, false);
        if (i == selected)
            paintBar (g, left + 0.5f * cellWidth, rowCentre, s, 0xFF);
    }
    if (hasKeyboardFocus (false))
        paintFocusLine (g, r, s);
}

// ---------------------------------------------------------------------------------------------------------------

EffectWords::EffectWords (juce::StringArray wordsIn, juce::Rectangle<int> areaIn, const juce::String& tooltip)
    : words (std::move (wordsIn))
    , area (areaIn)
    , bounds (boundsOf (areaIn))
{
    setTitle ("Effects");
    setTooltip (tooltip);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

EffectWords::~EffectWords() = default;

juce::Rectangle<int> EffectWords::row() const { return design::local (area, bounds, scale); }

std::vector<juce::Rectangle<float>> EffectWords::cells() const
{
    const auto r = row();
    const int count = std::max (words.size(), 1);
    const auto font = type::regular (13.0f * scale);
    std::vector<float> widths ((size_t) count, 0.0f);
    float sum = 0.0f;
    for (int i = 0; i < words.size(); ++i)
        sum += (widths[(size_t) i] = font.getStringWidthFloat (words[i]));
    // Equal gaps: the first word starts at the row's left edge and the last ends at its right edge.
    const float gap = words.size() < 2 ? 0.0f : ((float) r.getWidth() - sum) / (float) (words.size() - 1);
    const float top = rowCentreOf (r) - 8.0f * scale;
    std::vector<juce::Rectangle<float>> result;
    result.reserve ((size_t) count);
    float x = (float) r.getX();
    for (const float width : widths)
    {
        result.emplace_back (x - gap * 0.5f, top, width + gap, 16.0f * scale);
        x += width + gap;
    }
    return result;
}

juce::Rectangle<float> EffectWords::cell (int i) const
{
    return cells()[(size_t) juce::jlimit (0, lastIndexOf (words), i)];
}

int EffectWords::wordAt (float x) const
{
    const auto all = cells();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].getX() <= x && x < all[i].getRight())
            return (int) i;
    return x < all.front().getX() ? 0 : (int) all.size() - 1;
}

bool EffectWords::wordIsOn (int i) const { return ! isOn || isOn (i); }

void EffectWords::select (int newIndex)
{
    newIndex = juce::jlimit (0, lastIndexOf (words), newIndex);
    if (newIndex == selected)
        return;
    selected = newIndex;
    repaint();
    if (onChange)
        onChange (newIndex);
}

bool EffectWords::hitTest (int x, int y) { return rowHit (area, bounds, scale, 5, x, y); }

void EffectWords::mouseMove (const juce::MouseEvent& e)
{
    const int word = wordAt (e.position.x);
    if (word != hover)
    {
        hover = word;
        repaint();
    }
}

void EffectWords::mouseExit (const juce::MouseEvent&)
{
    if (hover != -1)
    {
        hover = -1;
        repaint();
    }
}

void EffectWords::mouseDown (const juce::MouseEvent& e)
{
    if (passesPressGate (*this, e.mods))
        select (wordAt (e.position.x));
}

void EffectWords::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    if (const int direction = wheelDirection (*this, wheel, e, details))
        select (selected + direction);
}

bool EffectWords::keyPressed (const juce::KeyPress& key)
{
    const int direction = keyDirection (key);
    if (direction == 0)
        return false;
    select (selected + direction);
    return true;
}

void EffectWords::focusGained (FocusChangeType) { repaint(); }
void EffectWords::focusLost (FocusChangeType) { repaint(); }
void EffectWords::resized() { scale = design::windowScale (*this); }

void EffectWords::paint (juce::Graphics& g)
{
    const float s = scale;
    const auto r = row();
    g.setFont (type::regular (13.0f * s));
    const auto all = cells();
    for (int i = 0; i < (int) all.size(); ++i)
    {
        const auto& c = all[(size_t) i];
        const bool lit = wordIsOn (i);
        if (i == selected)
            g.setColour (theme::textHi);
        else if (i == hover)
            g.setColour (lit ? theme::textHi : theme::textMid);
        else
            g.setColour (lit ? theme::textMid : theme::textDim);
        g.drawText (words[i], c.toNearestInt(), juce::Justification::centred, false);
        if (i == selected)
            paintBar (g, c.getCentreX(), rowCentreOf (r), s, lit ? (juce::uint8) 0xFF : (juce::uint8) 0x59);
    }
    if (hasKeyboardFocus (false))
        paintFocusLine (g, r, s);
}
} // namespace vesk::ui::obj
