// A pass over XML text that predicts what the framework's parser would do with it, before it runs.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vesk::ui
{
/** The framework's XML parser recurses once per nesting level, rescans the rest of the text for some
    unterminated constructs at every level, and reads past the end of the text on a hexadecimal character
    reference that runs into it. Files from outside (expansion packs, user presets) are therefore walked
    first by this scanner, which follows the parser's own tokenising rules without recursion and reports
    what would overflow the stack, take quadratic time or read out of bounds. */
struct XmlScan
{
    /** Deeper documents are refused: real banks and state documents nest only a few levels. */
    static constexpr int depthLimit = 64;

    bool hasDeclaration = false;      // "<!" that starts neither "<!--" nor "<![CDATA["
    juce::int64 rawElements = 0;      // "<" directly followed by a letter, "_" or ":"
    juce::int64 rawAttributes = 0;    // "=", any white space, then a quotation mark
    juce::int64 parsedElements = 0;   // element start tags as the parser reads them
    juce::int64 parsedAttributes = 0; // attributes as the parser reads them
    int maxDepth = 0;                 // deepest nesting the parser would reach (stops past the limit)
    juce::String unterminated;        // what runs into the end of the text, empty when nothing does

    bool isTooDeep() const noexcept { return maxDepth > depthLimit; }
    bool isSafeToParse() const noexcept { return !hasDeclaration && !isTooDeep() && unterminated.isEmpty(); }

    static XmlScan of (const juce::String& text);

    /** The document element of `text`, or null when it does not parse or is not safe to parse. */
    static std::unique_ptr<juce::XmlElement> parseSafely (const juce::String& text);
};
} // namespace vesk::ui
