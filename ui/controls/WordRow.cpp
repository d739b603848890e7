// A row of selectable words: its bounds, hits, hover, and selection by click, wheel and keys.
#include "ui/controls/WordRow.h"

#include "ui/controls/DesignGeometry.h"
#include "ui/controls/Interaction.h"
#include "ui/editor/Type.h"

namespace vesk::ui::obj
{
namespace
{
// Room under the row for the selection bar and the focus line.
juce::Rectangle<int> boundsOf (juce::Rectangle<int> area)
{
    return { area.getX(), area.getY() - 1, area.getWidth(), area.getHeight() + 11 };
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
} // namespace

WordRow::WordRow (juce::StringArray wordsIn, juce::Rectangle<int> areaIn, const juce::String& title,
                  const juce::String& tooltip, int hitReachIn)
    : words (std::move (wordsIn))
    , area (areaIn)
    , bounds (boundsOf (areaIn))
    , hitReach (hitReachIn)
{
    setTitle (title);
    setTooltip (tooltip);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

WordRow::~WordRow() = default;

juce::Rectangle<int> WordRow::row() const { return design::local (area, bounds, scale); }

void WordRow::select (int newIndex)
{
    newIndex = juce::jlimit (0, lastIndex(), newIndex);
    if (newIndex == selected)
        return;
    selected = newIndex;
    repaint();
    if (onChange)
        onChange (newIndex);
}

// The row grown vertically by the reach takes clicks; the band below it does not.
bool WordRow::hitTest (int x, int y)
{
    const auto r = row();
    const auto tall = design::local (area.expanded (0, hitReach), bounds, scale);
    return x >= r.getX() && x < r.getRight() && y >= tall.getY() && y < tall.getBottom();
}

void WordRow::mouseMove (const juce::MouseEvent& e)
{
    const int word = wordAt (e.position.x);
    if (word != hover)
    {
        hover = word;
        repaint();
    }
}

void WordRow::mouseExit (const juce::MouseEvent&)
{
    if (hover != -1)
    {
        hover = -1;
        repaint();
    }
}

void WordRow::mouseDown (const juce::MouseEvent& e)
{
    if (passesPressGate (*this, e.mods))
        select (wordAt (e.position.x));
}

// One word per wheel event, whatever the wheel's travel; nothing when the event moves nothing or may not.
void WordRow::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    const int steps = wheel.step (details, e.eventTime);
    if (steps == 0 || ! controlReady (*this))
        return;
    select (selected + (steps > 0 ? 1 : -1));
}

bool WordRow::keyPressed (const juce::KeyPress& key)
{
    const int direction = keyDirection (key);
    if (direction == 0)
        return false;
    select (selected + direction);
    return true;
}

void WordRow::focusGained (FocusChangeType) { repaint(); }
void WordRow::focusLost (FocusChangeType) { repaint(); }
void WordRow::resized() { scale = design::windowScale (*this); }

void WordRow::paintWord (juce::Graphics& g, int i, juce::Rectangle<int> box, juce::Colour colour)
{
    paintKeptText (g, wordTexts[(size_t) i],
                   KeptTextKey::of (words[i], type::regular (13.0f * scale), colour, box.toFloat(),
                                    juce::Justification::centred),
                   getLocalBounds());
}
} // namespace vesk::ui::obj
