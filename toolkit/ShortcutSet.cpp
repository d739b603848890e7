// Shortcut rows and the labels of their keys.
#include "toolkit/ShortcutSet.h"

namespace tessel2::ui
{
// Modifiers come in a fixed order and the key's name last, joined by single spaces. For example,
// Ctrl+Shift+Z gives "CTRL SHIFT Z", and on macOS Cmd+Z gives "CMD Z".
juce::String keyLabelFor (const juce::KeyPress& key)
{
    juce::StringArray parts;
    const auto mods = key.getModifiers();
#if JUCE_MAC || JUCE_IOS
    if (mods.isCommandDown())
        parts.add ("CMD");
#endif
    // Off macOS the Command key is Control and prints as CTRL, once.
    if (mods.isCtrlDown())
        parts.add ("CTRL");
    if (mods.isAltDown())
        parts.add ("ALT");
    if (mods.isShiftDown())
        parts.add ("SHIFT");

    // Named keys are checked first. Otherwise the printable text character is upper-cased, then a
    // printable ASCII key code, and last the framework's own description, also upper-cased.
    const int code = key.getKeyCode();
    const auto character = key.getTextCharacter();
    juce::String name;
    if (code == juce::KeyPress::tabKey)
        name = "TAB";
    else if (code == juce::KeyPress::returnKey)
        name = "ENTER";
    else if (code == juce::KeyPress::escapeKey)
        name = "ESC";
    else if (code == juce::KeyPress::spaceKey)
        name = "SPACE";
    else if (code == 127 || code == juce::KeyPress::deleteKey)
        name = "DELETE";
    else if (code == juce::KeyPress::upKey)
        name = "UP";
    else if (code == juce::KeyPress::downKey)
        name = "DOWN";
    else if (code == juce::KeyPress::leftKey)
        name = "LEFT";
    else if (code == juce::KeyPress::rightKey)
        name = "RIGHT";
    else if (character >= 33)
        name = juce::String::charToString (character).toUpperCase();
    else if (code >= 33 && code <= 126)
        name = juce::String::charToString ((juce::juce_wchar) code).toUpperCase();
    else
        name = juce::KeyPress (code).getTextDescription().toUpperCase();

    parts.add (name);
    return parts.joinIntoString (" ");
}

// Any token with a lower-case ASCII letter is plain, so "click" is a word while "Z" or "DRAG" get
// caps.
bool isKeyCapToken (const juce::String& token)
{
    if (token.isEmpty() || token == "+")
        return false;
    for (auto c : token)
        if (c >= 'a' && c <= 'z')
            return false;
    return true;
}

// The label is built from the key itself, and the call then goes through the general overload.
void ShortcutSet::add (const juce::KeyPress& key, const juce::String& description, std::function<void()> action)
{
    add (juce::Array<juce::KeyPress> { key }, keyLabelFor (key), description, std::move (action));
}

void ShortcutSet::add (const juce::Array<juce::KeyPress>& keys, const juce::String& keysLabel,
                       const juce::String& description, std::function<void()> action)
{
    // The row copies `section` as it is now, so changing `section` later leaves earlier rows where
    // they were.
    rows.push_back ({ keysLabel, description, section, keys, std::move (action) });
}
} // namespace tessel2::ui
