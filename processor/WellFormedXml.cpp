// A strict, non-recursive well-formedness check of XML text, run before the framework's parser.
#include "processor/WellFormedXml.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace vesk::statetext
{
namespace
{
// A single cursor p walks the bytes once. The names of open elements are kept on a stack instead
// of recursing. All stored names are views into the text, so the text must outlive the check.
class WellFormedCheck
{
public:
    WellFormedCheck (const char* begin, const char* endOfText, std::size_t depthLimit)
        : p (begin)
        , end (endOfText)
        , maxDepth (depthLimit)
    {
    }

    // The prologue may hold only blanks, comments and processing instructions. A DOCTYPE or any
    // other "<!" declaration fails, because neither skipMisc nor startTag accepts it. A
    // self-closing root leaves the stack empty and skips the loop.
    bool run()
    {
        if (! skipMisc() || ! startTag())
            return false;
        while (! open.empty())
        {
            // The text ended while elements were still open, so a truncated document fails here.
            if (p == end)
                return false;
            // Character data other than '<' and '&', including a lone '>', is passed over one byte
            // at a time.
            bool fine = true;
            if (*p == '&')
                fine = reference();
            else if (*p != '<')
                ++p;
            else if (startsWith ("</"))
                fine = endTag();
            else if (startsWith ("<!--"))
                fine = skipPast (4, "-->");
            else if (startsWith ("<![CDATA["))
                fine = skipPast (9, "]]>");
            else if (startsWith ("<?"))
                fine = skipPast (2, "?>");
            else
                fine = startTag();
            if (! fine)
                return false;
        }
        return skipMisc() && p == end;
    }

private:
    // Names are ASCII only; a byte of 0x80 or above cannot start or continue a name.
    static bool isNameStart (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }
    static bool isNameChar (char c) noexcept
    {
        return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    bool startsWith (std::string_view text) const noexcept
    {
        return (std::size_t) (end - p) >= text.size() && std::string_view (p, text.size()) == text;
    }

    // The search starts after the opener, so its own characters cannot close it: "<!-->" stays
    // open and fails. A missing closer, as in cut-off text, also fails.
    bool skipPast (std::size_t opening, std::string_view closing) noexcept
    {
        const auto rest = std::string_view (p + opening, (std::size_t) (end - p) - opening);
        const auto found = rest.find (closing);
        if (found == std::string_view::npos)
            return false;
        p += opening + found + closing.size();
        return true;
    }

    // Reports whether any blank was consumed, because startTag requires a blank before each
    // attribute.
    bool skipBlanks() noexcept
    {
        const auto* start = p;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
        return p != start;
    }

    // White space, comments and processing instructions, before and after the root.
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipBlanks();
            if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else
                return true;
        }
    }

    // Gives an empty view, with p unmoved, when the next byte cannot start a name.
    std::string_view name() noexcept
    {
        const auto* start = p;
        if (p < end && isNameStart (*p))
            while (p < end && isNameChar (*p))
                ++p;
        return { start, (std::size_t) (p - start) };
    }

    // A numeric reference needs 1..10 decimal or 1..8 hex digits and a ';'. Hex takes only a
    // lowercase 'x': "&#x41;" passes, but "&#X41;" finds no digits and fails.
    bool reference() noexcept
    {
        for (std::string_view named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            if (startsWith (named))
            {
                p += named.size();
                return true;
            }
        if (! startsWith ("&#"))
            return false;
        p += 2;
        const bool isHex = p < end && *p == 'x';
        p += isHex ? 1 : 0;
        int digits = 0;
        while (p < end && (std::isdigit ((unsigned char) *p) || (isHex && std::isxdigit ((unsigned char) *p))))
        {
            ++p;
            ++digits;
        }
        if (digits == 0 || digits > (isHex ? 8 : 10) || p == end || *p != ';')
            return false;
        ++p;
        return true;
    }

    bool startTag()
    {
        if (p == end || *p != '<')
            return false;
        ++p;
        const auto tag = name();
        if (tag.empty())
            return false;
        // Each start tag checks its own attribute names only.
        attributes.clear();
        for (;;)
        {
            const bool hadBlank = skipBlanks();
            if (startsWith ("/>"))
            {
                p += 2;
                return namesAreUnique();
            }
            if (p < end && *p == '>')
            {
                ++p;
                // Only tags closed with '>' are pushed, so self-closing elements never count
                // toward the depth. The root is level 1, and "<a><b/></a>" passes with a maximum
                // depth of 1.
                open.push_back (tag);
                return open.size() <= maxDepth && namesAreUnique();
            }
            // An attribute must be preceded by a blank, so "<a b='1'c='2'>" fails.
            if (! hadBlank)
                return false;
            const auto attribute = name();
            if (attribute.empty())
                return false;
            attributes.push_back (attribute);
            skipBlanks();
            if (p == end || *p != '=')
                return false;
            ++p;
            skipBlanks();
            if (p == end || (*p != '"' && *p != '\''))
                return false;
            const auto quote = *p++;
            while (p < end && *p != quote)
            {
                // A raw '<' inside a value fails, and each '&' in it must begin a valid reference.
                if (*p == '<')
                    return false;
                if (*p != '&')
                    ++p;
                else if (! reference())
                    return false;
            }
            if (p == end)
                return false;
            ++p;
        }
    }

    // The parser keeps every copy of a repeated attribute; the tree reader would keep both as properties
    // of one name, of which a parameter uses the first and a save writes the last.
    bool namesAreUnique()
    {
        // Sorting puts equal names side by side, so one pass finds a repeat. Views compare by
        // content, not by address.
        std::sort (attributes.begin(), attributes.end());
        return std::adjacent_find (attributes.begin(), attributes.end()) == attributes.end();
    }

    // Called only while the stack is non-empty, so back() is valid. The name must equal the
    // innermost open element, and blanks may come before '>'.
    bool endTag() noexcept
    {
        p += 2;
        const auto tag = name();
        skipBlanks();
        if (tag != open.back() || p == end || *p != '>')
            return false;
        ++p;
        open.pop_back();
        return true;
    }

    const char* p;
    const char* end;
    std::size_t maxDepth;
    std::vector<std::string_view> open;
    std::vector<std::string_view> attributes; // of the start tag being read
};

} // namespace

// The text is bounded by its length and need not end in a null byte.
bool isWellFormedXml (const char* text, std::size_t length, std::size_t maxDepth)
{
    return WellFormedCheck (text, text + length, maxDepth).run();
}
} // namespace vesk::statetext
