// Reading the text forms that state documents and preset elements carry.
#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cstring>
#include <limits>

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

/** A decimal number as the framework's reader takes it (leading blanks, an optional sign, digits up to
    the first other character, 0 when there are none), without its integer overflow on long exponents:
    a value beyond what a double holds, like "nan" and "inf", comes back as NaN. */
inline double numberFromText (const juce::String& text)
{
    const char* start = text.toRawUTF8();
    const char* end = start + std::strlen (start);
    while (start < end && (*start == ' ' || (*start >= '\t' && *start <= '\r')))
        ++start;
    if (start < end && *start == '+' && start + 1 < end && *(start + 1) != '-')
        ++start;
    double value = 0.0;
    const auto [next, error] = std::from_chars (start, end, value);
    (void) next;
    if (error == std::errc::invalid_argument)
        return 0.0;
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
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
