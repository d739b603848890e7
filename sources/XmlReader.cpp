// Reading outside XML with expat: limits, refused declarations, carried references, the element tree.
#include "sources/XmlReader.h"
#include "sources/Utf8Text.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::xml
{
namespace
{
// XML 1.0 cannot hold these characters at all, yet the framework's writer writes them as numeric
// references ("&#27;"), so a macro name or a scale text holding one would make a whole saved state
// unreadable. Before parsing, such references become the noncharacters U+FDD0 onwards, which XML
// text and attribute values may hold, and the tree gets the original characters back. Those
// noncharacters are refused in the input, so the exchange is exact.
constexpr char32_t carried[] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0b,   0x0c,
                                 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16,   0x17,
                                 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0xfffe, 0xffff };
constexpr char32_t firstStandIn = 0xfdd0, lastStandIn = 0xfdef;

// Returns the position of value in carried, or -1 when the character is not one that gets carried.
// For example, 0x1b is at index 23.
int carriedIndex (char32_t value) noexcept
{
    const auto* found = std::find (std::begin (carried), std::end (carried), value);
    return found == std::end (carried) ? -1 : (int) (found - std::begin (carried));
}

void appendUtf8 (std::string& out, char32_t c)
{
    if (c < 0x80)
        out += (char) c;
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}

// U+FDD0..U+FDEF in UTF-8: EF B7 90..AF.
bool holdsStandIn (std::string_view text) noexcept
{
    // Each EF lead byte is checked for B7 followed by 90..AF. The text has already passed the
    // strict UTF-8 check in read, so this pattern is exactly U+FDD0..U+FDEF and never a piece of
    // some other character.
    for (auto at = text.find ('\xef'); at != std::string_view::npos; at = text.find ('\xef', at + 1))
        if (at + 2 < text.size() && text[at + 1] == '\xb7' && (unsigned char) text[at + 2] >= 0x90 &&
            (unsigned char) text[at + 2] <= 0xaf)
            return true;
    return false;
}

// The outcome of carryReferences. With unchanged, out is left empty and the caller parses the
// original bytes. With refused, the document is rejected as malformed.
enum class Carry
{
    unchanged,
    rewritten,
    refused
};

// Replaces the numeric references to carried characters outside comments, CDATA sections and
// processing instructions, where "&#" is not a reference. Text that is not well-formed may be
// misread here, but only into text that is not well-formed either.
Carry carryReferences (std::string_view text, std::string& out)
{
    if (holdsStandIn (text))
        return Carry::refused;
    bool changed = false;
    std::size_t copiedUpTo = 0;
    std::size_t i = 0;
    // Returns the position just past closing. An unterminated comment, section or processing
    // instruction runs to the end of the text, so nothing after it is rewritten.
    const auto skipTo = [&] (std::size_t from, std::string_view closing)
    {
        const auto found = text.find (closing, from);
        return found == std::string_view::npos ? text.size() : found + closing.size();
    };
    while (i < text.size())
    {
        const auto c = text[i];
        if (c == '<')
        {
            const auto rest = text.substr (i);
            if (rest.substr (0, 4) == "<!--")
                i = skipTo (i + 4, "-->");
            else if (rest.substr (0, 9) == "<![CDATA[")
                i = skipTo (i + 9, "]]>");
            else if (rest.substr (0, 2) == "<?")
                i = skipTo (i + 2, "?>");
            else
                ++i;
            continue;
        }
        // Only "&#" can begin a numeric reference. Named references such as "&amp;" are left for
        // expat.
        if (c != '&' || i + 1 >= text.size() || text[i + 1] != '#')
        {
            ++i;
            continue;
        }
        auto j = i + 2;
        const bool isHex = j < text.size() && text[j] == 'x';
        j += isHex ? 1 : 0;
        const auto digitsStart = j;
        char32_t value = 0;
        while (j < text.size())
        {
            const auto d = text[j];
            int digit = -1;
            if (d >= '0' && d <= '9')
                digit = d - '0';
            else if (isHex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (isHex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            if (digit < 0)
                break;
            value = std::min<char32_t> (value * (isHex ? 16 : 10) + (char32_t) digit, 0x110000);
            ++j;
        }
        // This covers "&#;", "&#x;" and a reference with no closing semicolon. Scanning resumes at
        // the first character that was not a digit, so that character is still examined.
        if (j == digitsStart || j >= text.size() || text[j] != ';')
        {
            i = j;
            continue;
        }
        if (value >= firstStandIn && value <= lastStandIn)
            return Carry::refused;
        const auto index = carriedIndex (value);
        if (index >= 0)
        {
            if (! changed)
                out.reserve (text.size());
            out.append (text.substr (copiedUpTo, i - copiedUpTo));
            appendUtf8 (out, firstStandIn + (char32_t) index);
            // The next unchanged span starts just after the ';'.
            copiedUpTo = j + 1;
            changed = true;
        }
        i = j + 1;
    }
    // If nothing was rewritten, out is never touched. This saves a copy of documents without
    // carried references.
    if (! changed)
        return Carry::unchanged;
    out.append (text.substr (copiedUpTo));
    return Carry::rewritten;
}

// Text from the parser as the framework's string, with carried characters given back.
juce::String toString (const char* text, std::size_t size, bool mayHoldStandIns)
{
    // The framework's string reads the first character even of an empty range.
    if (size == 0)
        return {};
    if (! mayHoldStandIns || ! holdsStandIn ({ text, size }))
        return juce::String (juce::CharPointer_UTF8 (text), juce::CharPointer_UTF8 (text + size));
    std::string restored;
    restored.reserve (size);
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto b = (unsigned char) text[i];
        if (b == 0xef && i + 2 < size && (unsigned char) text[i + 1] == 0xb7 && (unsigned char) text[i + 2] >= 0x90 &&
            (unsigned char) text[i + 2] <= 0xaf)
        {
            const auto index = (std::size_t) ((unsigned char) text[i + 2] - 0x90);
            if (index < std::size (carried))
            {
                appendUtf8 (restored, carried[index]);
                i += 2;
                continue;
            }
        }
        restored += (char) b;
    }
    return juce::String (juce::CharPointer_UTF8 (restored.data()),
                         juce::CharPointer_UTF8 (restored.data() + restored.size()));
}

// Checks only XML's four white space characters. A run of them between elements is dropped by
// addText unless it came from a CDATA section.
bool isBlank (const std::string& text) noexcept
{
    return std::all_of (text.begin(), text.end(),
                        [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Receives expat's callbacks through the user-data pointer and builds the element tree as they
// arrive. It keeps one Level per open element, and text is gathered in text until the next tag or
// section boundary flushes it. A builder is used for a single run.
class TreeBuilder
{
public:
    TreeBuilder (const Limits& limitsToUse, bool textMayHoldStandIns, bool stopAfterRootStart = false)
        : limits (limitsToUse)
        , mayHoldStandIns (textMayHoldStandIns)
        , rootOnly (stopAfterRootStart)
    {
    }

    // After parsing, the checks run in a fixed order, and the first problem recorded wins. The
    // counts are copied into the document whatever the outcome, while the root is handed over only
    // on success.
    Document run (std::string_view input)
    {
        Document document;
        // A parser that cannot be created is reported as tooLarge with "out of memory", the same
        // as any other allocation failure.
        parser = XML_ParserCreate ("UTF-8");
        if (parser == nullptr)
        {
            document.problem = Problem::tooLarge;
            document.error = "out of memory";
            return document;
        }
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &TreeBuilder::startElement, &TreeBuilder::endElement);
        XML_SetCharacterDataHandler (parser, &TreeBuilder::characters);
        XML_SetCdataSectionHandler (parser, &TreeBuilder::startCdata, &TreeBuilder::endCdata);
        XML_SetStartDoctypeDeclHandler (parser, &TreeBuilder::doctype);
        XML_SetEntityDeclHandler (parser, &TreeBuilder::entityDeclaration);
        // Parameter entities are never expanded. The doctype handler rejects any document type
        // declaration in any case.
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);

        // Only the start of a text may be given when the root's start tag is all that is wanted, so the
        // parser is not told that the text ends there.
        const auto status = XML_Parse (parser, input.data(), (int) input.size(), rootOnly ? XML_FALSE : XML_TRUE);
        // The parse succeeded but never saw the root's start tag completed, so the bytes ended
        // inside it.
        if (problem == Problem::none && rootOnly && ! hasRootStart && status == XML_STATUS_OK)
            fail (Problem::malformed, "the root element's start tag is not complete");
        // The hasRootStart test excuses the parser error that follows XML_StopParser in root-only
        // mode. Errors already raised through fail keep their own message.
        if (problem == Problem::none && status != XML_STATUS_OK && ! hasRootStart)
            fail (Problem::malformed, juce::String (XML_ErrorString (XML_GetErrorCode (parser))) + " at line " +
                                          juce::String ((juce::int64) XML_GetCurrentLineNumber (parser)));
        // Going over a count does not stop the parse. Counting continues, and the refusal is only
        // recorded here, so the reported totals are real.
        if (problem == Problem::none && isOverCount)
            problem = Problem::tooMany;
        if (problem == Problem::none && root == nullptr)
            fail (Problem::malformed, "no root element");
        XML_ParserFree (parser);

        document.problem = problem;
        document.elements = elements;
        document.attributes = attributes;
        if (problem == Problem::tooMany && error.isEmpty())
            error = "more than " + juce::String (limits.maxElements) + " elements or " +
                    juce::String (limits.maxAttributes) + " attributes";
        document.error = error;
        if (problem == Problem::none)
            document.root = std::move (root);
        return document;
    }

private:
    // Children are kept in a vector and attached in reverse with prepend when their parent ends.
    // This gives document order without the list walk that append would do for each child.
    struct Level
    {
        juce::XmlElement* element;
        // Children wait here until their parent ends: the tree's own append walks the whole child list.
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    // Only the first problem is kept. The parser is stopped without the option to resume, so later
    // callbacks mostly stop as well.
    void fail (Problem what, const juce::String& message)
    {
        if (problem != Problem::none)
            return;
        problem = what;
        error = message;
        XML_StopParser (parser, XML_FALSE);
    }

    // Building stops on the first problem or count overrun, while onStart keeps counting for the
    // report.
    bool isBuilding() const noexcept { return problem == Problem::none && ! isOverCount; }

    // A stand-in takes three bytes where its character may take one: lengths are checked on what the
    // tree gets, with a bound three times the limit on the way there.
    std::size_t rawLimit (std::size_t limit) const noexcept
    {
        return mayHoldStandIns && limit < std::numeric_limits<std::size_t>::max() / 3 ? 3 * limit : limit;
    }

    void tooLong (const char* what, std::size_t limit)
    {
        fail (Problem::tooLong,
              juce::String (what) + " is longer than " + juce::String ((juce::int64) limit) + " bytes");
    }

    // Flushes the gathered text as a text element of the innermost open element and always clears
    // the buffer. The length limit is checked on the restored string, which is what the tree
    // holds.
    void addText (std::string& content, bool keepBlank)
    {
        if (! content.empty() && (keepBlank || ! isBlank (content)) && ! levels.empty())
        {
            auto value = toString (content.data(), content.size(), mayHoldStandIns);
            if (value.getNumBytesAsUTF8() > limits.maxTextBytes)
                return tooLong ("a text", limits.maxTextBytes);
            levels.back().children.push_back (
                std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (value)));
        }
        content.clear();
    }

    // Exceptions must not propagate into expat's C code. Any exception from building is therefore
    // recorded as tooLarge.
    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributeList)
    {
        auto& self = of (userData);
        if (self.problem != Problem::none)
            return;
        try
        {
            self.onStart (name, attributeList);
        }
        catch (...)
        {
            self.fail (Problem::tooLarge, "out of memory");
        }
    }

    void onStart (const XML_Char* name, const XML_Char** attributeList)
    {
        int count = 0;
        // expat passes attributes as a null-terminated list of name and value pairs.
        while (attributeList[2 * count] != nullptr)
            ++count;
        // The totals are raised before any limit check, so a refused document still reports the
        // elements and attributes it contained.
        ++elements;
        attributes += count;
        if (++depth > limits.maxDepth)
            return fail (Problem::tooDeep,
                         "elements are nested more than " + juce::String (limits.maxDepth) + " levels deep");
        if (count > limits.maxAttributesPerElement)
            return fail (Problem::tooMany,
                         "an element has more than " + juce::String (limits.maxAttributesPerElement) + " attributes");
        if (elements > limits.maxElements || attributes > limits.maxAttributes)
            isOverCount = true;
        if (! isBuilding())
            return;
        // Text before this start tag belongs to the parent ahead of the new child, so it is
        // flushed first.
        addText (text, false);

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        for (int i = 0; i < count; ++i)
        {
            const auto* value = attributeList[2 * i + 1];
            const auto length = std::strlen (value);
            if (length > rawLimit (limits.maxAttributeBytes))
                return tooLong ("an attribute value", limits.maxAttributeBytes);
            auto restored = toString (value, length, mayHoldStandIns);
            if (restored.getNumBytesAsUTF8() > limits.maxAttributeBytes)
                return tooLong ("an attribute value", limits.maxAttributeBytes);
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (attributeList[2 * i])), restored);
        }
        auto* raw = element.get();
        if (levels.empty())
            root = std::move (element);
        else
            levels.back().children.push_back (std::move (element));
        // raw stays valid after the move because only the unique_ptr moves, and the element itself
        // stays where it is.
        levels.push_back ({ raw, {} });
        if (rootOnly)
        {
            hasRootStart = true;
            // In root-only mode, nothing after the root's start tag is read, so the root comes
            // back with attributes and no children.
            XML_StopParser (parser, XML_FALSE);
        }
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& self = of (userData);
        // depth is reduced even when building has stopped, so it stays in step with onStart, which
        // raises depth before its checks.
        --self.depth;
        if (! self.isBuilding() || self.levels.empty())
            return;
        try
        {
            self.addText (self.text, false);
        }
        catch (...)
        {
            return self.fail (Problem::tooLarge, "out of memory");
        }
        auto& level = self.levels.back();
        for (auto child = level.children.rbegin(); child != level.children.rend(); ++child)
            level.element->prependChildElement (child->release());
        self.levels.pop_back();
    }

    static void XMLCALL characters (void* userData, const XML_Char* data, int length)
    {
        auto& self = of (userData);
        if (! self.isBuilding() || self.levels.empty())
            return;
        // expat may deliver one text in several pieces. The gathered total is checked before
        // appending, so an overlong text is never fully buffered.
        if (self.text.size() + (std::size_t) length > self.rawLimit (self.limits.maxTextBytes))
            return self.tooLong ("a text", self.limits.maxTextBytes);
        try
        {
            self.text.append (data, (std::size_t) length);
        }
        catch (...)
        {
            self.fail (Problem::tooLarge, "out of memory");
        }
    }

    static void XMLCALL startCdata (void* userData)
    {
        auto& self = of (userData);
        if (! self.isBuilding())
            return;
        try
        {
            // Text before a CDATA section is flushed here, so the section becomes a text element
            // of its own.
            self.addText (self.text, false);
        }
        catch (...)
        {
            self.fail (Problem::tooLarge, "out of memory");
        }
    }

    static void XMLCALL endCdata (void* userData)
    {
        auto& self = of (userData);
        if (! self.isBuilding() || self.levels.empty())
            return;
        try
        {
            // An empty section still stands as an empty text, as the framework reads one.
            if (self.text.empty())
                self.levels.back().children.push_back (
                    std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement ({})));
            else
                self.addText (self.text, true);
        }
        catch (...)
        {
            self.fail (Problem::tooLarge, "out of memory");
        }
    }

    // Any document type declaration is refused, internal subsets included. This rules out entities
    // other than the predefined ones.
    static void XMLCALL doctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).fail (Problem::declaration, "a document type declaration is not allowed");
    }

    static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                           const XML_Char*, const XML_Char*, const XML_Char*)
    {
        of (userData).fail (Problem::declaration, "an entity declaration is not allowed");
    }

    // A reference, so the Limits passed in must outlive the builder.
    const Limits& limits;
    const bool mayHoldStandIns;
    const bool rootOnly;
    bool hasRootStart = false;
    XML_Parser parser = nullptr;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<Level> levels;
    // Filled by characters and emptied by addText, always at element and CDATA boundaries.
    std::string text; // the text or CDATA section being read
    Problem problem = Problem::none;
    juce::String error;
    std::int64_t elements = 0, attributes = 0;
    int depth = 0;
    bool isOverCount = false;
};

// The bytes of a text up to its last complete UTF-8 sequence: a start read from a file may end inside one.
std::size_t wholeCharacters (const char* text, std::size_t size) noexcept
{
    // Steps back over up to three continuation bytes to the lead byte. For example, a text ending
    // in E2 82 has a three-byte lead at back 2, so the last two bytes are dropped. A text ending
    // in E2 82 AC is kept whole.
    for (std::size_t back = 1; back <= 4 && back <= size; ++back)
    {
        const auto b = (unsigned char) text[size - back];
        if ((b & 0xc0) == 0x80)
            continue;
        const std::size_t length = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

Document read (const void* bytes, std::size_t size, const Limits& limits, bool rootOnly)
{
    Document document;
    // Returns the document with the given problem and message, and with no root.
    const auto refuse = [&document] (Problem problem, const char* message)
    {
        document.problem = problem;
        document.error = message;
        return std::move (document);
    };
    // XML_Parse takes its length as an int, so larger inputs are refused as well as those over
    // maxBytes.
    if (size > limits.maxBytes || size > (std::size_t) std::numeric_limits<int>::max())
        return refuse (Problem::tooLarge, "the document is larger than its limit");
    if (bytes == nullptr && size > 0)
        return refuse (Problem::malformed, "no root element");
    const auto* text = static_cast<const char*> (bytes);
    // A cut-off character is trimmed before validation, so a start read from a file is not refused
    // as invalid UTF-8.
    if (rootOnly)
        size = wholeCharacters (text, size);
    const auto mark = text::byteOrderMarkLength (text, size);
    if (! text::isValidUtf8 (text + mark, size - mark))
        return refuse (Problem::notUtf8, "the text is not UTF-8");

    try
    {
        std::string rewritten;
        const auto carry = carryReferences ({ text + mark, size - mark }, rewritten);
        if (carry == Carry::refused)
            return refuse (Problem::malformed, "a noncharacter between U+FDD0 and U+FDEF");
        const auto isRewritten = carry == Carry::rewritten;
        TreeBuilder builder (limits, isRewritten, rootOnly);
        return builder.run (isRewritten ? std::string_view (rewritten) : std::string_view (text + mark, size - mark));
    }
    catch (...)
    {
        // Catches allocation failures while rewriting or setting up the builder.
        return refuse (Problem::tooLarge, "out of memory");
    }
}
} // namespace

// Parses the whole document, with carried references restored and the limits applied.
Document parse (const void* bytes, std::size_t size, const Limits& limits) { return read (bytes, size, limits, false); }

Document parseRootStart (const void* bytes, std::size_t size, const Limits& limits)
{
    // The same pipeline as parse, but the builder stops after the root's start tag. A trailing
    // partial character is allowed in the input.
    return read (bytes, size, limits, true);
}
} // namespace vesk::xml
