// toolkit/updates/UpdateAnswer.cpp — the update answer reader. The framework's JSON parser recurses without
// a limit and turns every value into a variant; this reader checks the whole text strictly, bounds its
// depth and number sizes, and keeps only the members the checker uses.
#include "toolkit/updates/UpdateAnswer.h"

#include "toolkit/updates/WebAddress.h"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

namespace tolmar::updates
{
namespace
{
// Where a value's text goes, when it is one the checker keeps.
enum class Target
{
    // Nothing is kept, and memberTarget gives every member of an object under this target none as
    // well, so only the root object and the download object can route text anywhere.
    none,
    // The top-level value: it has no slot of its own, and only its members are matched by name.
    root,
    latest,
    // The member named platformName() plus "Version", such as linuxVersion on Linux.
    platformVersion,
    version,
    page,
    downloadMember, // "download" at the top: its platform member is the address
    // The platform's member inside the top-level download object; it shares one slot with
    // downloadMember.
    download
};

// Raw UTF-8 texts of the kept members, filled during the single pass; readAnswer chooses among
// them and checks them only after the whole body has read without error.
struct Found
{
    std::string latest, platformVersion, version, page, download;
};

// A recursive-descent reader over a byte range that never reads past end: each method consumes one
// construct and advances p, and on failure returns false up the call chain while error keeps the
// first reason.
class Reader
{
public:
    Reader (const unsigned char* data, std::size_t size)
        : p (data)
        , end (data + size)
    {
    }

    // Returns none only when exactly one value fills the body, with only spaces, tabs, CR and LF
    // around it; isObject comes from the first non-space byte, so readAnswer can tell a valid
    // array or string from an object.
    AnswerError read (Found& result, bool& isObject)
    {
        found = &result;
        if (end - p >= 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf)
            p += 3; // a byte-order mark says nothing in UTF-8
        skipSpace();
        isObject = p != end && *p == '{';
        if (! value (0, Target::root))
            return error;
        skipSpace();
        return p == end ? AnswerError::none : AnswerError::notJson;
    }

private:
    // Keeps only the first reason, so an outer construct failing after an inner one does not
    // overwrite it; returning false lets callers write return fail (...).
    bool fail (AnswerError reason)
    {
        if (error == AnswerError::none)
            error = reason;
        return false;
    }

    // Only the four JSON whitespace bytes; a form feed or a non-breaking space outside a string
    // ends as notJson.
    void skipSpace()
    {
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    // Maps a target to its Found string; download and downloadMember share one slot, and none and
    // root have no slot, so their text is discarded.
    std::string* slot (Target target)
    {
        switch (target)
        {
        case Target::latest:
            return &found->latest;
        case Target::platformVersion:
            return &found->platformVersion;
        case Target::version:
            return &found->version;
        case Target::page:
            return &found->page;
        case Target::download:
        case Target::downloadMember:
            return &found->download;
        case Target::none:
        case Target::root:
            break;
        }
        return nullptr;
    }

    // The depth counts enclosing containers and is raised only on entering an object or array.
    bool value (int depth, Target target)
    {
        skipSpace();
        if (p == end)
            return fail (AnswerError::notJson);

        // Every value first clears its slot: a later member of the same name replaces an earlier one, and
        // a value that has no text (true, null, an object) leaves the slot empty.
        if (auto* text = slot (target))
            text->clear();

        switch (*p)
        {
        case '{':
            return object (depth + 1, target);
        case '[':
            return array (depth + 1);
        case '"':
            return string (target == Target::downloadMember ? nullptr : slot (target));
        case 't':
            return literal ("true");
        case 'f':
            return literal ("false");
        case 'n':
            return literal ("null");
        default:
            // Any other byte goes to number, which refuses it unless it starts a number, so stray
            // bytes also end as notJson here.
            return number (target == Target::downloadMember ? nullptr : slot (target));
        }
    }

    // Matching is exact and case-sensitive; the same names deeper down, for example inside a page
    // object, give none.
    Target memberTarget (Target parent, const std::string& name) const
    {
        if (parent == Target::root)
        {
            if (name == "latest")
                return Target::latest;
            if (name == std::string (platformName()) + "Version")
                return Target::platformVersion;
            if (name == "version")
                return Target::version;
            if (name == "page")
                return Target::page;
            if (name == "download")
                return Target::downloadMember;
        }
        if (parent == Target::downloadMember && name == platformName())
            return Target::download;
        return Target::none;
    }

    // The root object is entered at depth 1, so with maxAnswerDepth at 16 the reader follows
    // sixteen nested levels and fails at the seventeenth.
    bool object (int depth, Target target)
    {
        if (depth > maxAnswerDepth)
            return fail (AnswerError::tooDeep);
        ++p; // '{'
        skipSpace();
        if (p != end && *p == '}')
        {
            ++p;
            return true;
        }
        for (;;)
        {
            skipSpace();
            if (p == end || *p != '"')
                return fail (AnswerError::notJson);
            std::string name;
            if (! string (&name))
                return false;
            skipSpace();
            if (p == end || *p != ':')
                return fail (AnswerError::notJson);
            ++p;
            // Members get the same depth; only a nested object or array raises it.
            if (! value (depth, memberTarget (target, name)))
                return false;
            skipSpace();
            if (p == end)
                return fail (AnswerError::notJson);
            // A comma directly before } is refused, because after a comma the loop requires a
            // quoted name.
            if (*p == '}')
            {
                ++p;
                return true;
            }
            if (*p != ',')
                return fail (AnswerError::notJson);
            ++p;
        }
    }

    // Elements are read with Target::none, so nothing inside an array is ever kept, even at the
    // root.
    bool array (int depth)
    {
        if (depth > maxAnswerDepth)
            return fail (AnswerError::tooDeep);
        ++p; // '['
        skipSpace();
        if (p != end && *p == ']')
        {
            ++p;
            return true;
        }
        for (;;)
        {
            if (! value (depth, Target::none))
                return false;
            skipSpace();
            if (p == end)
                return fail (AnswerError::notJson);
            if (*p == ']')
            {
                ++p;
                return true;
            }
            if (*p != ',')
                return fail (AnswerError::notJson);
            ++p;
        }
    }

    // Checks end before each byte, so "tru" at the end of the body or "trxe" fails as notJson
    // without reading out of range.
    bool literal (const char* word)
    {
        for (; *word != 0; ++word, ++p)
            if (p == end || *p != static_cast<unsigned char> (*word))
                return fail (AnswerError::notJson);
        return true;
    }

    static bool isDigit (unsigned char c) { return c >= '0' && c <= '9'; }

    // Follows the JSON number grammar: optional minus, a single 0 or a digit run not starting with
    // 0, optional fraction, optional exponent; in "01" only the 0 is taken, and the caller then
    // refuses the 1 as notJson.
    bool number (std::string* text)
    {
        const auto* start = p;
        if (p != end && *p == '-')
            ++p;
        if (p == end || ! isDigit (*p))
            return fail (AnswerError::notJson);
        if (*p == '0')
            ++p;
        else
            while (p != end && isDigit (*p))
                ++p;
        if (p != end && *p == '.')
        {
            ++p;
            if (p == end || ! isDigit (*p))
                return fail (AnswerError::notJson);
            while (p != end && isDigit (*p))
                ++p;
        }
        if (p != end && (*p == 'e' || *p == 'E'))
        {
            ++p;
            if (p != end && (*p == '+' || *p == '-'))
                ++p;
            if (p == end || ! isDigit (*p))
                return fail (AnswerError::notJson);
            while (p != end && isDigit (*p))
                ++p;
        }

        // The length limit runs before from_chars, so the conversion sees at most
        // maxNumberCharacters bytes; "1e400" fits the limit but is out of range for a double and
        // is refused as hugeNumber.
        const auto length = p - start;
        if (length > maxNumberCharacters)
            return fail (AnswerError::hugeNumber);
        const auto* first = reinterpret_cast<const char*> (start);
        double parsed = 0.0;
        const auto [last, status] = std::from_chars (first, first + length, parsed);
        if (status != std::errc() || last != first + length)
            return fail (AnswerError::hugeNumber);
        // The kept text is the number as written, so "1.10" stays 1.10 rather than becoming 1.1.
        if (text != nullptr)
            text->assign (first, static_cast<std::size_t> (length));
        return true;
    }

    // Reads exactly four hex digits of either case after making sure four bytes remain; "00e9"
    // gives 233.
    bool hex4 (std::uint32_t& code)
    {
        if (end - p < 4)
            return fail (AnswerError::notJson);
        code = 0;
        for (int i = 0; i < 4; ++i, ++p)
        {
            const auto c = *p;
            std::uint32_t digit = 0;
            if (isDigit (c))
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10u;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10u;
            else
                return fail (AnswerError::notJson);
            code = code * 16 + digit;
        }
        return true;
    }

    // Encodes one code point; escape only passes values up to 0x10FFFF and never a surrogate, and
    // 0xE9, for example, becomes the two bytes C3 A9.
    static void appendUtf8 (std::string& out, std::uint32_t code)
    {
        if (code < 0x80)
        {
            out += static_cast<char> (code);
        }
        else if (code < 0x800)
        {
            out += static_cast<char> (0xc0 | (code >> 6));
            out += static_cast<char> (0x80 | (code & 0x3f));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char> (0xe0 | (code >> 12));
            out += static_cast<char> (0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char> (0x80 | (code & 0x3f));
        }
        else
        {
            out += static_cast<char> (0xf0 | (code >> 18));
            out += static_cast<char> (0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char> (0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char> (0x80 | (code & 0x3f));
        }
    }

    // Each sequence is checked in full even when text is null and nothing is kept.
    bool escape (std::string* text)
    {
        ++p; // '\\'
        if (p == end)
            return fail (AnswerError::notJson);
        const auto c = *p++;
        char plain = 0;
        switch (c)
        {
        case '"':
        case '\\':
        case '/':
            plain = static_cast<char> (c);
            break;
        case 'b':
            plain = '\b';
            break;
        case 'f':
            plain = '\f';
            break;
        case 'n':
            plain = '\n';
            break;
        case 'r':
            plain = '\r';
            break;
        case 't':
            plain = '\t';
            break;
        case 'u':
        {
            std::uint32_t code = 0;
            if (! hex4 (code))
                return false;
            if (code >= 0xdc00 && code <= 0xdfff)
                return fail (AnswerError::notJson); // a low surrogate without its high half
            if (code >= 0xd800 && code <= 0xdbff)
            {
                std::uint32_t low = 0;
                if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                    return fail (AnswerError::notJson);
                p += 2;
                if (! hex4 (low))
                    return false;
                if (low < 0xdc00 || low > 0xdfff)
                    return fail (AnswerError::notJson);
                code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
            }
            if (text != nullptr)
                appendUtf8 (*text, code);
            return true;
        }
        default:
            return fail (AnswerError::notJson);
        }
        if (text != nullptr)
            *text += plain;
        return true;
    }

    // One UTF-8 sequence of two to four bytes, checked for overlong forms, surrogates and the range.
    bool multiByte (std::string* text)
    {
        // The second byte's range depends on the lead: after E0 it is A0–BF (no overlong forms),
        // after ED 80–9F (no surrogates), after F0 90–BF and after F4 80–8F (only U+10000 to
        // U+10FFFF); C0, C1 and F5 upward are refused as leads.
        const auto lead = *p;
        int continuation = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            continuation = 1;
        else if (lead == 0xe0)
            continuation = 2, low = 0xa0;
        else if ((lead >= 0xe1 && lead <= 0xec) || lead == 0xee || lead == 0xef)
            continuation = 2;
        else if (lead == 0xed)
            continuation = 2, high = 0x9f;
        else if (lead == 0xf0)
            continuation = 3, low = 0x90;
        else if (lead >= 0xf1 && lead <= 0xf3)
            continuation = 3;
        else if (lead == 0xf4)
            continuation = 3, high = 0x8f;
        else
            return fail (AnswerError::notJson);

        // Makes sure every continuation byte lies inside the body before any of them is read.
        if (end - p < continuation + 1)
            return fail (AnswerError::notJson);
        if (p[1] < low || p[1] > high)
            return fail (AnswerError::notJson);
        for (int i = 2; i <= continuation; ++i)
            if (p[i] < 0x80 || p[i] > 0xbf)
                return fail (AnswerError::notJson);
        // A valid sequence is copied as it stands, without re-encoding.
        if (text != nullptr)
            text->append (reinterpret_cast<const char*> (p), static_cast<std::size_t> (continuation + 1));
        p += continuation + 1;
        return true;
    }

    bool string (std::string* text)
    {
        ++p; // '"'
        for (;;)
        {
            if (p == end)
                return fail (AnswerError::notJson);
            const auto c = *p;
            if (c == '"')
            {
                ++p;
                return true;
            }
            if (c < 0x20)
                return fail (AnswerError::notJson);
            if (c == '\\')
            {
                if (! escape (text))
                    return false;
            }
            else if (c >= 0x80)
            {
                if (! multiByte (text))
                    return false;
            }
            else
            {
                if (text != nullptr)
                    *text += static_cast<char> (c);
                ++p;
            }
        }
    }

    // The read position: it only moves forward and never past end.
    const unsigned char* p;
    const unsigned char* end;
    // Set by read; slot dereferences it, so it must be set before any value is read.
    Found* found = nullptr;
    AnswerError error = AnswerError::none;
};

// Kept texts end up in the settings file and on screen: no control characters, C0 or C1.
bool hasControlCharacters (const juce::String& text)
{
    // Runs on trimmed texts, so a newline at the end of a version is already gone while one inside
    // it is refused.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (const auto c = *p; c < 0x20 || (c >= 0x7f && c <= 0x9f))
            return true;
    return false;
}

bool hasNul (const std::string& text) { return text.find ('\0') != std::string::npos; }
} // namespace

// The size limit is checked first, so an oversized body reports tooLong even when data is null.
AnswerRead readAnswer (const void* data, std::size_t size)
{
    AnswerRead result;
    if (size > maxAnswerBytes)
    {
        result.error = AnswerError::tooLong;
        return result;
    }
    if (data == nullptr || size == 0)
    {
        result.error = AnswerError::notJson;
        return result;
    }

    Found found;
    bool isObject = false;
    Reader reader (static_cast<const unsigned char*> (data), size);
    if (const auto error = reader.read (found, isObject); error != AnswerError::none)
    {
        result.error = error;
        return result;
    }
    if (! isObject)
    {
        result.error = AnswerError::notObject;
        return result;
    }

    // The first non-empty raw text wins: with latest "" and linuxVersion "2.0" on Linux, the
    // version is 2.0.
    const auto& named = ! found.latest.empty()            ? found.latest
                        : ! found.platformVersion.empty() ? found.platformVersion
                                                          : found.version;
    // A NUL would end the text early in the framework's strings, hiding what came after it.
    if (hasNul (named) || hasNul (found.page) || hasNul (found.download))
    {
        result.error = AnswerError::badText;
        return result;
    }
    // The int cast stays in range because the body is at most maxAnswerBytes.
    const auto text = [] (const std::string& utf8)
    { return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size())).trim(); };
    const Answer answer { text (named), text (found.page), text (found.download) };

    // The checks run in this order, so an answer without a version reports noVersion even when its
    // page address is not https.
    if (answer.latest.isEmpty())
        result.error = AnswerError::noVersion;
    else if (hasControlCharacters (answer.latest) || hasControlCharacters (answer.page) ||
             hasControlCharacters (answer.download))
        result.error = AnswerError::badText;
    else if ((answer.page.isNotEmpty() && ! isHttpsAddress (answer.page)) ||
             (answer.download.isNotEmpty() && ! isHttpsAddress (answer.download)))
        result.error = AnswerError::addressRefused;
    else
        result.answer = answer;
    return result;
}
} // namespace tolmar::updates
