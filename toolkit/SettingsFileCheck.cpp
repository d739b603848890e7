// The check a settings file passes before the framework's properties reader may see it: a small scanner for the
// plain XML the properties file writes, nothing more.
#include "toolkit/SettingsFileCheck.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tessel2::ui::detail
{
namespace
{
// The root element is depth 0 and element() refuses a depth of 8 or more, so at most eight levels
// of nesting pass.
constexpr int depthLimit = 8;
// Counts every element in the whole document, the root included, so the 4097th start tag refuses
// the file however shallow it is.
constexpr int elementLimit = 4096;

// Decodes each sequence and refuses a NUL byte, a stray continuation byte, a lead byte of 0xf8 or
// above, a truncated sequence, an overlong form, a value above 0x10ffff and a surrogate. For
// example, 0xc0 0xaf decodes to 0x2f, which is below 0x80 and so refused as overlong.
bool isValidUtf8 (const unsigned char* bytes, std::size_t size)
{
    std::size_t i = 0;
    while (i < size)
    {
        const auto lead = bytes[i];
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t code = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            code = lead & 0x1fu;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            code = lead & 0x0fu;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            code = lead & 0x07u;
        }
        else
            return false;
        // The lead byte needs `extra` bytes after it. With i at size - 2 and a three-byte lead, 2
        // <= 2 refuses the sequence. Since i < size here, the subtraction cannot wrap.
        if (size - i <= (std::size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + (std::size_t) k];
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
        // The smallest value each length may encode, indexed by the count of continuation bytes.
        // Index 0 is never reached, because ASCII took the earlier branch.
        static constexpr std::uint32_t smallest[] = { 0, 0x80, 0x800, 0x10000 };
        if (code < smallest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}

// A recursive-descent scanner over one text. `pos` only moves forward, and `elements` is shared by
// every nested call so the element limit covers the whole document. Any method returning false
// means the document is refused, and `pos` is then left wherever the failure happened.
class Scanner
{
public:
    explicit Scanner (std::string_view textToScan)
        : text (textToScan)
    {
    }

    // The declaration is skipped up to its "?>" without looking inside it. After the root and its
    // trailing comments `pos` must sit exactly at the end, so a second root or any stray text
    // refuses the file.
    bool document()
    {
        if (text.substr (0, 3) == "\xef\xbb\xbf")
            pos = 3;
        skipSpace();
        if (startsWith ("<?xml"))
        {
            const auto end = text.find ("?>", pos);
            if (end == std::string_view::npos)
                return false;
            pos = end + 2;
        }
        if (! miscellany())
            return false;
        // element() skips its first character without looking at it, so the '<' is checked here.
        if (! startsWith ("<") || ! element (0, true))
            return false;
        if (! miscellany())
            return false;
        return pos == text.size();
    }

private:
    std::string_view text;
    std::size_t pos = 0;
    int elements = 0;

    // substr clamps at the end, so near the end a shorter view simply compares unequal instead of
    // throwing.
    bool startsWith (std::string_view s) const { return text.substr (pos, s.size()) == s; }
    bool atEnd() const { return pos >= text.size(); }
    // Returning '\0' at the end lets callers compare without a bounds check, because '\0' matches
    // none of the characters they test for.
    char peek() const { return atEnd() ? '\0' : text[pos]; }

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Only ASCII letters, digits and "_:.-" are allowed, so any name with another character is
    // refused.
    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
               c == '.' || c == '-';
    }

    void skipSpace()
    {
        while (! atEnd() && isSpace (text[pos]))
            ++pos;
    }

    // An empty result means failure: no name characters at all, or a first character that is a
    // digit, '-' or '.' (so "1a" fails). The short-circuit keeps text[start] from being read when
    // nothing was consumed.
    std::string_view name()
    {
        const auto start = pos;
        while (! atEnd() && isNameChar (text[pos]))
            ++pos;
        if (pos == start || (text[start] >= '0' && text[start] <= '9') || text[start] == '-' || text[start] == '.')
            return {};
        return text.substr (start, pos - start);
    }

    // Called with `pos` on "<!--". The search starts after those four characters so that "<!-->"
    // does not close itself.
    bool comment()
    {
        const auto end = text.find ("-->", pos + 4);
        if (end == std::string_view::npos)
            return false;
        pos = end + 3;
        return true;
    }

    // Whitespace and comments around the root element.
    bool miscellany()
    {
        for (;;)
        {
            skipSpace();
            if (! startsWith ("<!--"))
                return true;
            if (! comment())
                return false;
        }
    }

    // Called just after an '&'.
    bool reference()
    {
        // Each entry includes its ';', so "&amp" without the semicolon matches none of them.
        static constexpr std::string_view named[] = { "lt;", "gt;", "amp;", "quot;", "apos;" };
        for (auto entity : named)
            if (startsWith (entity))
            {
                pos += entity.size();
                return true;
            }
        if (peek() != '#')
            return false;
        ++pos;
        // Only a lower-case 'x' starts a hex reference. In "&#X41;" the 'X' is not a digit, so no
        // digits are read and the reference is refused.
        const bool hex = peek() == 'x';
        if (hex)
            ++pos;
        const auto start = pos;
        // Reads at most eight digits, which is one past either limit, so an over-long run of
        // digits is still seen and refused below rather than cut short.
        while (! atEnd() && pos - start <= 7 &&
               ((text[pos] >= '0' && text[pos] <= '9') ||
                (hex && ((text[pos] >= 'a' && text[pos] <= 'f') || (text[pos] >= 'A' && text[pos] <= 'F')))))
            ++pos;
        // At most 6 hex or 7 decimal digits, then ';'. For example, "&#x1F600;" has 5 hex digits
        // and passes, while "&#12345678;" has 8 and fails.
        if (pos == start || pos - start > (hex ? 6u : 7u) || peek() != ';')
            return false;
        ++pos;
        return true;
    }

    bool attributeValue()
    {
        const auto quote = peek();
        if (quote != '"' && quote != '\'')
            return false;
        ++pos;
        while (! atEnd() && text[pos] != quote)
        {
            // `pos` is already past the '&' here, which is where reference() expects to start.
            const auto c = text[pos++];
            if (c == '<')
                return false;
            if (c == '&' && ! reference())
                return false;
        }
        // The text ended before the closing quote.
        if (atEnd())
            return false;
        ++pos;
        return true;
    }

    // Called at a '<' that opens an element.
    bool element (int depth, bool isRoot)
    {
        // The depth is checked before the counter, so an element refused for depth is not counted.
        if (depth >= depthLimit || ++elements > elementLimit)
            return false;
        ++pos;
        const auto tag = name();
        // Only the root's name is fixed. Nested elements may have any valid name.
        if (tag.empty() || (isRoot && tag != "PROPERTIES"))
            return false;
        for (;;)
        {
            // Each attribute must follow whitespace: in `<a b="1"c="2">` nothing is skipped before
            // c, `pos` still equals `before`, and the tag is refused.
            const auto before = pos;
            skipSpace();
            if (startsWith ("/>"))
            {
                pos += 2;
                return true;
            }
            if (peek() == '>')
            {
                ++pos;
                break;
            }
            if (pos == before || name().empty())
                return false;
            skipSpace();
            if (peek() != '=')
                return false;
            ++pos;
            skipSpace();
            if (! attributeValue())
                return false;
        }
        // Only a start tag closed by '>' has content and an end tag. "/>" already returned above.
        return content (depth, tag);
    }

    // Reads character data, references, comments and child elements until the end tag, which must
    // repeat the start tag's name exactly. Any other "<!" or "<?" refuses the file, which shuts
    // out CDATA, document types and processing instructions.
    bool content (int depth, std::string_view tag)
    {
        for (;;)
        {
            if (atEnd())
                return false;
            const auto c = text[pos];
            if (c == '&')
            {
                ++pos;
                if (! reference())
                    return false;
            }
            else if (c != '<')
            {
                // As in XML, "]]>" may not appear in character data.
                if (c == '>' && pos >= 2 && text.substr (pos - 2, 2) == "]]")
                    return false;
                ++pos;
            }
            else if (startsWith ("</"))
            {
                pos += 2;
                if (name() != tag)
                    return false;
                // Whitespace is allowed between the end tag's name and its '>'.
                skipSpace();
                if (peek() != '>')
                    return false;
                ++pos;
                return true;
            }
            else if (startsWith ("<!--"))
            {
                if (! comment())
                    return false;
            }
            else if (startsWith ("<!") || startsWith ("<?"))
                return false;
            else if (! element (depth + 1, false))
                return false;
        }
    }
};
} // namespace

// The cheap checks run first: size, then encoding, and only then the scan.
bool isPlainSettingsText (const char* text, std::size_t size)
{
    if (text == nullptr || size == 0 || size > settingsFileByteLimit)
        return false;
    if (! isValidUtf8 (reinterpret_cast<const unsigned char*> (text), size))
        return false;
    return Scanner ({ text, size }).document();
}

// Checks the path with stat, then checks again with fstat on the opened descriptor, because the
// path may point at something else by the time it is opened.
SettingsFileState inspectSettingsFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info = {};
    // ENOENT and ENOTDIR mean nothing is at the path. Any other failure, such as a permission
    // error, is unreadable.
    if (::stat (path.toRawUTF8(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SettingsFileState::absent : SettingsFileState::unreadable;
    if (S_ISDIR (info.st_mode))
        return SettingsFileState::unreadable;
    // A pipe or a device would stall or flood the reader.
    if (! S_ISREG (info.st_mode) || info.st_size > (off_t) settingsFileByteLimit)
        return SettingsFileState::refused;

    // O_NONBLOCK keeps the open from waiting for a writer if a pipe has replaced the file since
    // stat.
    const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return SettingsFileState::unreadable;

    // One byte over the limit: a file that grew after stat fills all of them, and
    // isPlainSettingsText then refuses it for size.
    std::vector<char> bytes (settingsFileByteLimit + 1);
    std::size_t filled = 0;
    struct stat opened = {};
    // This tests what was actually opened. If it is not a regular file, the loop never runs and
    // the file is refused below.
    bool isRegular = ::fstat (descriptor, &opened) == 0 && S_ISREG (opened.st_mode);
    while (isRegular && filled < bytes.size())
    {
        const auto got = ::read (descriptor, bytes.data() + filled, bytes.size() - filled);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            ::close (descriptor);
            return SettingsFileState::unreadable;
        }
        // End of file before the buffer filled.
        if (got == 0)
            break;
        filled += (std::size_t) got;
    }
    ::close (descriptor);
    if (! isRegular)
        return SettingsFileState::refused;
    return isPlainSettingsText (bytes.data(), filled) ? SettingsFileState::accepted : SettingsFileState::refused;
}
} // namespace tessel2::ui::detail
