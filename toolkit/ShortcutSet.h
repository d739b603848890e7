// The editor's table of keyboard shortcuts and mouse gestures, grouped in sections.
#pragma once

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2::ui
{
struct ShortcutSet
{
    struct Row
    {
        juce::String keysLabel; // words separated by single spaces
        juce::String description;
        juce::String section;
        juce::Array<juce::KeyPress> keys; // empty for gesture rows
        std::function<void()> action;     // may be empty
    };

    // A row for one key press, labelled from the key itself.
    void add (const juce::KeyPress& key, const juce::String& description, std::function<void()> action);
    // A row in the current section; gesture rows pass no keys and no action.
    void add (const juce::Array<juce::KeyPress>& keys, const juce::String& keysLabel, const juce::String& description,
              std::function<void()> action);

    juce::String section; // the owner sets it before adding the rows of a section
    std::vector<Row> rows;
};

// The label of one key press: modifier words (CMD, CTRL, ALT, SHIFT) and then the key's name.
juce::String keyLabelFor (const juce::KeyPress& key);

// Whether a token of a key label is drawn as a key cap: every token except an empty one, "+", and
// words with a lower-case ASCII letter.
bool isKeyCapToken (const juce::String& token);
} // namespace tessel2::ui
