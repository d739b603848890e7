// The one reader of XML that comes from outside (host documents, preset and bank files): expat with
// explicit limits, building the framework's element tree from its events.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vesk::xml
{
/** What a document may hold before it is refused. */
struct Limits
{
    std::size_t maxBytes = 16 * 1024 * 1024;
    int maxDepth = 64;                           // elements nested inside each other, the root counting 1
    std::int64_t maxElements = 65536;            // in the whole document
    std::int64_t maxAttributes = 65536;          // in the whole document
    int maxAttributesPerElement = 1024;          // the tree's attribute lists are searched on every insert
    std::size_t maxAttributeBytes = 1024 * 1024; // one attribute value, in UTF-8
    std::size_t maxTextBytes = 16 * 1024 * 1024; // one run of text or one CDATA section, in UTF-8
};

enum class Problem
{
    none,
    tooLarge,    // more bytes than the limit
    notUtf8,     // not strict UTF-8, or holds NUL
    malformed,   // not well-formed XML, or no root element
    declaration, // a document type declaration (and with it any entity of its own)
    tooDeep,     // nested deeper than the limit
    tooMany,     // more elements or attributes than the limits, in the document or on one element
    tooLong      // one attribute value or text longer than its limit
};

struct Document
{
    std::unique_ptr<juce::XmlElement> root; // null unless problem is none
    Problem problem = Problem::none;
    juce::String error; // one line for a log or a refusal, empty when problem is none
    // Start tags and attributes read, counted on to the end of the text (or to the point where it stopped
    // being well-formed) even after a count passed its limit, so a refusal can name the real numbers.
    std::int64_t elements = 0;
    std::int64_t attributes = 0;
};

/** Reads `size` bytes of UTF-8 (one leading byte-order mark allowed; the encoding a declaration names is
    not looked at) into the framework's element tree. Only the five predefined entities and numeric
    references exist; a document type declaration is refused. Text that is only white space between
    elements is left out and a CDATA section is a text element of its own, as the framework's own
    reader builds its trees. Numeric references to the control characters and to U+FFFE and U+FFFF,
    which XML cannot carry but the framework's writer writes, give those characters back. Any thread;
    never throws for what the bytes hold. */
Document parse (const void* bytes, std::size_t size, const Limits& limits);

/** Reads only as far as the end of the root element's start tag, under the same rules as `parse`: the
    root comes back with its attributes and no children. `bytes` may be just the start of a text (it may
    end inside a character); what follows the start tag is not looked at. Fails as malformed when the
    start tag is not complete within the bytes. */
Document parseRootStart (const void* bytes, std::size_t size, const Limits& limits);
} // namespace vesk::xml
