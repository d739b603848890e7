// XML pre-scan: the framework parser's tokenising rules, followed without recursion.
#include "presets/XmlScan.h"

#include <cstring>

namespace vesk::ui
{
namespace
{
    using Ptr = juce::String::CharPointerType;
    using juce::CharacterFunctions;

    // Compares the first strlen(ascii) characters case-sensitively; a text that ends sooner does
    // not match.
    bool startsWith (Ptr p, const char* ascii)
    {
        return CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (ascii), (int) std::strlen (ascii)) == 0;
    }

    // The parser's identifier characters: ASCII letters, digits, "_", "-", ":" and "."; from U+00A0 on any
    // letter or digit; nothing in U+0080..U+009F.
    bool isIdentifierChar (juce::juce_wchar c) noexcept
    {
        if (c < 128)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == ':' || c == '.';
        if (c < 160)
            return false;
        return CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // Returns p unchanged when the first character is not an identifier character, which callers
    // use to detect a missing name.
    Ptr endOfToken (Ptr p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;
        return p;
    }

    // A plain character pass that knows nothing of quotes, comments or text. Every "<" followed by
    // a letter, "_" or ":" counts as an element, and every "=" followed after white space by a
    // quote counts as an attribute, even inside comments or attribute values.
    void countRaw (const juce::String& text, XmlScan& scan)
    {
        for (auto p = text.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c == '<')
            {
                const auto next = *p;
                // A "<!" that opens neither a comment nor a CDATA section, such as a DOCTYPE,
                // marks the text; of() then skips the walk.
                if (next == '!' && !startsWith (p, "!--") && !startsWith (p, "![CDATA["))
                    scan.hasDeclaration = true;
                if (CharacterFunctions::isLetter (next) || next == '_' || next == ':')
                    ++scan.rawElements;
            }
            else if (c == '=')
            {
                // Looks ahead with a copy, so the outer loop still visits the skipped characters.
                auto q = p;
                while (!q.isEmpty() && CharacterFunctions::isWhitespace (*q))
                    ++q;
                if (*q == '"' || *q == '\'')
                    ++scan.rawAttributes;
            }
        }
    }

    // Walks the text the way the parser reads it: prolog, root start tag, then the content loop of the
    // innermost open element, one counter standing in for the parser's call stack.
    class Walker
    {
    public:
        Walker (Ptr start, XmlScan& scanToFill)
            : p (start)
            , scan (scanToFill)
        {
        }

        void run()
        {
            // Empty text or a leading DOCTYPE ends the walk with maxDepth still 0.
            if (!skipWhiteSpace() || startsWith (p, "<!DOCTYPE"))
                return;
            // A missing root or a root that closes itself with "/>" ends the walk here, leaving
            // maxDepth at 0.
            if (readStartTag() != Tag::opened)
                return;
            // depth counts the open elements, and the loop ends when a closing tag brings it to 0.
            int depth = 1;
            scan.maxDepth = 1;
            while (!stopped && depth > 0)
            {
                // Saved so that text can be read from before the white space, as the parser does.
                const auto beforeWhiteSpace = p;
                if (!skipWhiteSpace())
                    return;
                if (*p == '<')
                {
                    const auto next = p[1];
                    if (next == '/')
                    {
                        // A closing tag closes the innermost element without its name being
                        // checked; everything up to the next ">" is skipped.
                        const auto close = p.indexOf ((juce::juce_wchar) '>');
                        if (close < 0)
                            return fault ("unterminated closing tag");
                        p += close + 1;
                        --depth;
                        continue;
                    }
                    if (next == '!' && startsWith (p + 2, "[CDATA["))
                    {
                        // Steps over the nine characters of "<![CDATA[".
                        p += 9;
                        const auto close = p.indexOf (juce::CharPointer_ASCII ("]]>"));
                        if (close < 0)
                            return; // the parser stops at the end of the text and fails
                        p += close + 3;
                        continue;
                    }
                    const auto tag = readStartTag();
                    if (tag == Tag::none)
                        return; // "tag name missing": every open element ends at this same spot
                    // A child sits one level below the open elements, whether or not it opens in turn.
                    scan.maxDepth = std::max (scan.maxDepth, depth + 1);
                    // Stops once the scan reports too much depth, so a deeply nested text is not
                    // walked to its end.
                    if (scan.isTooDeep())
                        return;
                    if (tag == Tag::opened)
                        ++depth;
                    continue;
                }
                // Text is read from the saved spot, so the leading white space belongs to the
                // text.
                p = beforeWhiteSpace;
                readText();
                // The parser rolls text back to before the skipped white space; when that holds a processing
                // instruction it reads no text, skips the instruction again, and never ends.
                if (p == beforeWhiteSpace && !stopped)
                    return fault ("processing instruction before text");
            }
        }

    private:
        enum class Tag
        {
            none,
            opened,
            ended
        };

        // Records the reason in scan.unterminated and sets stopped, which every loop of the walk
        // checks.
        void fault (const char* what)
        {
            scan.unterminated = what;
            stopped = true;
        }

        // White space, comments and processing instructions; false once the text is used up.
        bool skipWhiteSpace()
        {
            for (;;)
            {
                // Comments and processing instructions may alternate with white space, so the loop
                // repeats until none of them starts at p.
                p.incrementToEndOfWhitespace();
                if (p.isEmpty())
                    break;
                if (*p == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-')
                {
                    p += 4;
                    const auto close = p.indexOf (juce::CharPointer_ASCII ("-->"));
                    if (close < 0)
                    {
                        fault ("unterminated comment");
                        return false;
                    }
                    p += close + 3;
                    continue;
                }
                if (*p == '<' && p[1] == '?')
                {
                    p += 2;
                    const auto close = p.indexOf (juce::CharPointer_ASCII ("?>"));
                    if (close < 0)
                    {
                        fault ("unterminated processing instruction");
                        return false;
                    }
                    p += close + 2;
                    continue;
                }
                return true;
            }
            // The end of the text also sets stopped, so callers looping on this call end.
            stopped = true;
            return false;
        }

        // Returns none when no name follows "<", opened when ">" ends the tag, and ended for "/>"
        // or anything at which the parser ends the element early. parsedElements counts every
        // start tag that has a name.
        Tag readStartTag()
        {
            if (!skipWhiteSpace() || *p != '<')
                return Tag::none;
            ++p;
            auto end = endOfToken (p);
            // A name may follow white space after "<", as in "< a>".
            if (end == p)
            {
                if (!skipWhiteSpace())
                    return Tag::none;
                end = endOfToken (p);
                if (end == p)
                    return Tag::none;
            }
            ++scan.parsedElements;
            p = end;
            for (;;)
            {
                // Text that ends inside a tag ends the element.
                if (!skipWhiteSpace())
                    return Tag::ended;
                const auto c = *p;
                if (c == '/' && p[1] == '>')
                {
                    p += 2;
                    return Tag::ended;
                }
                if (c == '>')
                {
                    ++p;
                    return Tag::opened;
                }
                if (!isIdentifierChar (c))
                    return Tag::ended; // an illegal character ends the element where it stands
                p = endOfToken (p);
                skipWhiteSpace();
                // An attribute name without "=" ends the element, stepping over the character
                // found there.
                if (stopped || *p != '=')
                {
                    if (!p.isEmpty())
                        ++p;
                    return Tag::ended;
                }
                ++p;
                if (!skipWhiteSpace())
                    return Tag::ended;
                if (*p != '"' && *p != '\'')
                    return Tag::ended;
                // Counted before the value is read, so an unterminated value still counts.
                ++scan.parsedAttributes;
                if (!readQuoted())
                    return Tag::ended;
            }
        }

        bool readQuoted()
        {
            // Either quote character may open the value, and only the same character closes it;
            // entities inside the value go through readEntity without the content rules.
            const auto quote = *p;
            ++p;
            for (;;)
            {
                const auto c = *p;
                if (c == 0)
                {
                    stopped = true;
                    return false;
                }
                if (c == quote)
                {
                    ++p;
                    return true;
                }
                if (c == '&')
                {
                    if (!readEntity (false))
                        return false;
                    continue;
                }
                ++p;
            }
        }

        // Reads character data up to the next "<" that does not open a comment; comments within
        // text are skipped here.
        void readText()
        {
            for (;;)
            {
                const auto c = *p;
                if (c == '<')
                {
                    if (p[1] == '!' && p[2] == '-' && p[3] == '-')
                    {
                        p += 4;
                        const auto close = p.indexOf (juce::CharPointer_ASCII ("-->"));
                        if (close < 0)
                            return fault ("unterminated comment");
                        p += close + 3;
                        continue;
                    }
                    return;
                }
                if (c == 0)
                {
                    stopped = true;
                    return;
                }
                if (c == '&')
                {
                    if (!readEntity (true))
                        return;
                    continue;
                }
                // Steps over a run of plain characters in one go.
                while (*p != 0 && *p != '<' && *p != '&')
                    ++p;
            }
        }

        // The parser's entity rules: five named entities, numeric references, and otherwise a jump to the
        // next ";" anywhere further on, whose skipped text is parsed as markup when it starts with "<".
        bool readEntity (bool isContent)
        {
            ++p;
            // Named entities match regardless of case, so "&AMP;" counts as "&amp;".
            for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = (int) std::strlen (named);
                if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), length) == 0)
                {
                    p += length;
                    return true;
                }
            }
            if (*p == '#')
            {
                ++p;
                if (*p == 'x' || *p == 'X')
                {
                    ++p;
                    // Up to eight hex digits are read, then one more character is stepped over.
                    // For example, "&#x41;" ends just past ";", and "&#x4g" steps over "g".
                    int digits = 0;
                    while (*p != ';')
                    {
                        if (*p == 0)
                        {
                            fault ("unterminated character reference");
                            return false;
                        }
                        if (CharacterFunctions::getHexDigitValue (*p) < 0 || ++digits > 8)
                            break;
                        ++p;
                    }
                    ++p; // the parser steps over one character here, whatever it is
                    return true;
                }
                if (*p >= '0' && *p <= '9')
                {
                    // Any characters count here, not only digits: reading stops at ";" or at the
                    // thirteenth character, then steps one further. For example, "&#65;" ends just
                    // past ";".
                    int digits = 0;
                    for (;;)
                    {
                        if (*p == 0)
                        {
                            stopped = true;
                            return false;
                        }
                        if (*p == ';' || ++digits > 12)
                            break;
                        ++p;
                    }
                    ++p;
                }
                // When "&#" is followed by neither "x" nor a digit, only "&#" is consumed.
                return true;
            }
            // Any other name jumps to the next ";", however far away it is.
            const auto nameStart = p;
            const auto semicolon = p.indexOf ((juce::juce_wchar) ';');
            if (semicolon < 0)
            {
                // In text the parser would rescan the rest of the text at every further "&".
                if (isContent)
                    fault ("unterminated entity reference");
                stopped = true;
                return false;
            }
            p += semicolon + 1;
            // In text, a jump whose skipped part starts with "<" and holds at least one more
            // character before ";", as in "&<a;", would have the parser read markup there, so it
            // is a fault.
            if (isContent && *nameStart == '<' && semicolon > 1)
            {
                fault ("markup inside an entity reference");
                return false;
            }
            return true;
        }

        Ptr p;
        XmlScan& scan;
        bool stopped = false;
    };
} // namespace

// countRaw runs first; when it finds a declaration, the walk is skipped and the parsed counts stay
// 0.
XmlScan XmlScan::of (const juce::String& text)
{
    XmlScan scan;
    countRaw (text, scan);
    if (!scan.hasDeclaration)
        Walker (text.getCharPointer(), scan).run();
    return scan;
}

std::unique_ptr<juce::XmlElement> XmlScan::parseSafely (const juce::String& text)
{
    // The parser runs only when the scan allows it; otherwise the result is null without any
    // parsing.
    if (!of (text).isSafeToParse())
        return nullptr;
    return juce::XmlDocument (text).getDocumentElement();
}
} // namespace vesk::ui
