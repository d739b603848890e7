// The wavetable picker: stepping with wrap, the menu of all tables in columns of 20, hover and drawing.
#include "ui/pages/SourceTablePicker.h"

#include "processor/VeskAudioProcessor.h"
#include "sources/WavetableFactory.h"
#include "ui/controls/Interaction.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

namespace vesk::ui::pages
{
SourcePage::TablePicker::TablePicker (VeskAudioProcessor& owner, int oscillator, juce::Rectangle<int> area)
    : processor (owner)
    , osc (oscillator)
    , rect (area)
{
    // osc is already one-based here, so the first oscillator's picker is named "osc1Table".
    setName ("osc" + juce::String (osc) + "Table");
}

SourcePage::TablePicker::~TablePicker() = default;

void SourcePage::TablePicker::refresh()
{
    // The table name is a property of the tree's state, not a parameter. The picker repaints only
    // when the name it shows changes.
    const auto stored = processor.parameterTree.state.getProperty ("osc" + juce::String (osc) + "Table").toString();
    // An empty name plays the default table, so it shows as one.
    const auto name = stored.isEmpty() ? juce::String ("Init Saw") : stored;
    if (name != shown)
    {
        shown = name;
        repaint();
    }
}

float SourcePage::TablePicker::scale() const
{
    if (auto* chassis = dynamic_cast<juce::Component*> (frame::chassis::findChassisSource (*this)))
        return (float) chassis->getWidth() / 1280.0f;
    return 1.0f;
}

float SourcePage::TablePicker::edge() const { return edgeDesign * scale(); }

void SourcePage::TablePicker::choose (const juce::String& name)
{
    // The processor stores the choice, and refresh() then reads it back, so shown holds what was
    // stored before onChange fires.
    processor.setOscTable (osc, name);
    refresh();
    if (onChange)
        onChange();
}

juce::PopupMenu SourcePage::TablePicker::menuFor (const juce::StringArray& names, int current)
{
    juce::PopupMenu menu;
    for (int i = 0; i < names.size(); ++i)
    {
        // Item IDs are the index plus 1, because 0 means the menu was dismissed. When the current
        // name is not found, the first item is ticked.
        menu.addItem (i + 1, names[i], true, i == current || (current < 0 && i == 0));
        // Four columns of twenty.
        if (i % 20 == 19 && i + 1 < names.size())
            menu.addColumnBreak();
    }
    return menu;
}

void SourcePage::TablePicker::mouseMove (const juce::MouseEvent& e)
{
    const auto e1 = edge();
    const auto x = e.position.x;
    // Zone 0 is the left arrow, 2 the right arrow and 1 the name between them. Each arrow is one
    // edge wide.
    const auto zone = x < e1 ? 0 : (x > (float) getWidth() - e1 ? 2 : 1);
    if (zone != hoverZone)
    {
        hoverZone = zone;
        repaint();
    }
}

void SourcePage::TablePicker::mouseExit (const juce::MouseEvent&)
{
    hoverZone = -1;
    repaint();
}

void SourcePage::TablePicker::mouseDown (const juce::MouseEvent& e)
{
    if (! passesPressGate (*this, e.mods))
        return;
    const auto names = WavetableFactory::names();
    const auto count = names.size();
    if (count == 0)
        return;
    const auto current = names.indexOf (shown);
    const auto e1 = edge();
    const auto x = e.position.x;
    if (x < e1 || x > (float) getWidth() - e1)
    {
        // A step of count - 1 moves back one, modulo count. With 80 tables, going left from 5
        // gives 4, and going right from 79 gives 0. When the name is unknown or first, next is the
        // step itself, so going left from the first wraps to 79.
        const auto step = x < e1 ? count - 1 : 1;
        const auto next = current < 1 ? step : (current + step) % count;
        choose (names[next]);
        return;
    }

    const juce::WeakReference<TablePicker> self (this);
    // The menu returns asynchronously, so the names it showed are captured by value. The result is
    // range-checked, and the weak reference must still be live.
    auto done = [self, names] (int result)
    {
        if (result > 0 && result <= names.size() && self != nullptr)
            self->choose (names[result - 1]);
    };
    auto menu = menuFor (names, current);
    if (menuShower)
    {
        menuShower (menu, std::move (done));
        return;
    }
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), std::move (done));
}

void SourcePage::TablePicker::paint (juce::Graphics& g)
{
    const auto s = scale();
    const auto e1 = juce::roundToInt (edgeDesign * s);
    const auto h = getHeight();
    g.setFont (type::regular (13.0f * s));
    g.setColour (hoverZone == 0 ? theme::textHi : theme::textDim);
    g.drawText (juce::String::fromUTF8 ("\xe2\x80\xb9"), juce::Rectangle<int> (0, 0, e1, h),
                juce::Justification::centred, false);
    g.setColour (hoverZone == 2 ? theme::textHi : theme::textDim);
    g.drawText (juce::String::fromUTF8 ("\xe2\x80\xba"), juce::Rectangle<int> (getWidth() - e1, 0, e1, h),
                juce::Justification::centred, false);
    g.setColour (hoverZone == 1 ? theme::textHi : theme::textMid);
    // The name box keeps a width of at least 0 when the picker is narrower than its two edges.
    g.drawText (shown, juce::Rectangle<int> (e1, 0, std::max (0, getWidth() - 2 * e1), h), juce::Justification::centred,
                true);
}
} // namespace vesk::ui::pages
