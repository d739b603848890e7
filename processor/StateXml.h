// Reading a plug-in state document's text, from a host's block or from a user preset file.
#pragma once

#include "sources/XmlReader.h"

#include <cstddef>
#include <memory>

namespace vesk::statetext
{
/** The limits every state document is read with. Three embedded samples at their own limit make the
    largest real document (about 64 MiB of Base64 text); one holds about 1,300 elements. */
const xml::Limits& documentLimits();

/** The root element of a state document's UTF-8 text, or null with the reason (one line) when the text is
    not a well-formed document within the limits. Nothing else in the process reads such text. */
std::unique_ptr<juce::XmlElement> parseDocument (const void* text, std::size_t size, juce::String& reason);

/** The root element of a state document with its attributes only, read from the start of its text (which
    may stop anywhere after the root's start tag), or null when that start is not well-formed. */
std::unique_ptr<juce::XmlElement> parseRootStart (const void* text, std::size_t size);
} // namespace vesk::statetext
