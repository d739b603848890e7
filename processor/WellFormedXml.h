// A strict, non-recursive well-formedness check of XML text, run before the framework's parser.
#pragma once

#include <cstddef>

namespace vesk::statetext
{
// A strict check of the XML text before the framework's parser sees it. That parser takes text cut
// short inside the root's start tag, or a start tag that breaks off at a stray character, as a whole
// root without children, which would apply a damaged document as an empty one; it expands entities
// declared in the text without bound, recurses once per nesting level, and keeps every copy of a
// repeated attribute. The check accepts what the framework writes and plain XML like it: ASCII names,
// quoted attributes, each name once per tag, the five named and the numeric character references,
// comments, CDATA and processing instructions, matched end tags, at most maxDepth levels, nothing but
// comments and white space after the root. Every byte of a multi-byte UTF-8 character is 0x80 or
// above, so scanning bytes finds the same markup as the parser does.
bool isWellFormedXml (const char* text, std::size_t length, std::size_t maxDepth);
} // namespace vesk::statetext
