// Reading the text forms that state documents and preset elements carry.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::statetext
{
/** A flag is true when its first non-blank character is one of 1, t, T, y, Y. */
inline bool flagFromText (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    return trimmed.isNotEmpty() && juce::String ("1tTyY").containsChar (trimmed[0]);
}

/** A flag property of a state tree: a live value, or the text a restored document left. */
inline bool flagFromVar (const juce::var& value, bool whenAbsent)
{
    if (value.isVoid())
        return whenAbsent;
    if (value.isString())
        return flagFromText (value.toString());
    return (bool) value;
}

/** A flag attribute of an element. */
inline bool flagAttribute (const juce::XmlElement& element, const char* name, bool whenAbsent)
{
    return element.hasAttribute (name) ? flagFromText (element.getStringAttribute (name)) : whenAbsent;
}

/** The first child whose tag equals `tag` ignoring case. */
inline const juce::XmlElement* firstChildTagged (const juce::XmlElement& parent, const char* tag)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}
} // namespace vesk::statetext
