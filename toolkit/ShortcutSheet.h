// The overlay that lists the shortcut set in a centred glass panel, key caps in the key column.
#pragma once

#include "toolkit/ShortcutSet.h"

#include <functional>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2::ui
{
// Message thread only. Escape or a click outside the panel hides it and runs onClose.
class ShortcutSheet : public juce::Component, public juce::SettableTooltipClient
{
public:
    class ListComponent : public juce::Component
    {
    public:
        ~ListComponent() override;
        void paint (juce::Graphics&) override;

        std::vector<ShortcutSet::Row> rows;
        int keyColumnWidth = 150;
    };

    ShortcutSheet();
    ~ShortcutSheet() override;

    // Creates the sheet in the holder on first use, lays it over the whole parent with a snapshot of
    // the set's rows, and shows it with the keyboard focus.
    static void show (juce::Component& parent, std::unique_ptr<ShortcutSheet>& holder, const ShortcutSet& set);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;

    std::function<void()> onClose;
    juce::Rectangle<int> panel;
    juce::Viewport viewport;
    ListComponent list;

private:
    void close();
};

// The height of the list: a heading of 24 (34 after earlier rows) before each new section, 25 a row.
int shortcutListHeight (const std::vector<ShortcutSet::Row>& rows);

// The width of a row's key tokens as the sheet draws them.
float shortcutKeysWidth (const juce::String& keysLabel);
} // namespace tessel2::ui
