// Strict, depth-bounded JSON reading into the framework's value type.
#include "ui/art/BoundedJson.h"

#include <charconv>
#include <limits>
#include <string>

namespace vesk::ui::art
{
namespace
{
// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8 (const unsigned char* text, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        const auto lead = text[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // The lead narrows the second byte's range: E0 needs A0..BF (no overlong three-byte
        // forms), ED 80..9F (no surrogates), F0 90..BF (no overlong four-byte forms), F4 80..8F
        // (nothing above U+10FFFF). Leads C0, C1 and F5 and above are refused, and later bytes
        // must be 80..BF.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xbf; // allowed range of the second byte
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        }
        else
            return false;
        // The length test comes first, so a sequence cut off by the end of the input is refused
        // before any of its bytes is read.
        if (size - i < length || text[i + 1] < low || text[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k)
            if (text[i + k] < 0x80 || text[i + k] > 0xbf)
                return false;
        i += length;
    }
    return true;
}

// Callers pass only code points up to U+10FFFF and never a lone surrogate. Example: U+00E9 gives
// C3 A9.
void appendUtf8 (std::string& out, juce::uint32 codePoint)
{
    if (codePoint < 0x80)
        out += (char) codePoint;
    else if (codePoint < 0x800)
    {
        out += (char) (0xc0 | (codePoint >> 6));
        out += (char) (0x80 | (codePoint & 0x3f));
    }
    else if (codePoint < 0x10000)
    {
        out += (char) (0xe0 | (codePoint >> 12));
        out += (char) (0x80 | ((codePoint >> 6) & 0x3f));
        out += (char) (0x80 | (codePoint & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (codePoint >> 18));
        out += (char) (0x80 | ((codePoint >> 12) & 0x3f));
        out += (char) (0x80 | ((codePoint >> 6) & 0x3f));
        out += (char) (0x80 | (codePoint & 0x3f));
    }
}

// Recursive descent over the whole buffer: position only moves forward, each method starts on its
// token's first byte and leaves position after it, and any failure returns empty up the chain, so
// the whole document fails.
class Reader
{
public:
    Reader (const unsigned char* input, size_t inputSize, int depthLimit)
        : text (input)
        , size (inputSize)
        , maxDepth (depthLimit)
    {
    }

    std::optional<juce::var> document()
    {
        // A leading byte-order mark is skipped; anything left after the value and trailing
        // whitespace fails the document.
        if (size >= 3 && text[0] == 0xef && text[1] == 0xbb && text[2] == 0xbf)
            position = 3;
        auto result = value (0);
        skipSpace();
        if (! result || position != size)
            return std::nullopt;
        return result;
    }

private:
    const unsigned char* text;
    size_t size;
    size_t position = 0;
    int maxDepth;

    bool atEnd() const { return position >= size; }
    unsigned char peek() const { return text[position]; }

    void skipSpace()
    {
        while (! atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++position;
    }

    bool consumeWord (const char* word)
    {
        const auto length = std::char_traits<char>::length (word);
        if (size - position < length || std::char_traits<char>::compare ((const char*) text + position, word, length))
            return false;
        position += length;
        return true;
    }

    // depth counts the containers around the value, and each '{' or '[' adds one before the check:
    // with maxDepth 2, '[[1]]' reads and '[[[1]]]' is refused.
    std::optional<juce::var> value (int depth)
    {
        skipSpace();
        if (atEnd())
            return std::nullopt;
        switch (peek())
        {
        case '{':
            return object (depth + 1);
        case '[':
            return array (depth + 1);
        case '"':
            if (auto s = string())
                return juce::var (*s);
            return std::nullopt;
        case 't':
            return consumeWord ("true") ? std::optional<juce::var> (juce::var (true)) : std::nullopt;
        case 'f':
            return consumeWord ("false") ? std::optional<juce::var> (juce::var (false)) : std::nullopt;
        case 'n':
            return consumeWord ("null") ? std::optional<juce::var> (juce::var()) : std::nullopt;
        default:
            // Every other byte goes to number, which refuses anything that does not start a
            // number.
            return number();
        }
    }

    std::optional<juce::var> object (int depth)
    {
        if (depth > maxDepth)
            return std::nullopt;
        ++position; // '{'
        // The object is reference counted, so the var returned below keeps it alive after result
        // goes out of scope.
        juce::DynamicObject::Ptr result (new juce::DynamicObject());
        skipSpace();
        if (! atEnd() && peek() == '}')
        {
            ++position;
            return juce::var (result.get());
        }
        for (;;)
        {
            skipSpace();
            if (atEnd() || peek() != '"')
                return std::nullopt;
            auto key = string();
            // Empty keys are refused; a repeated key keeps its last value, since setProperty
            // replaces the earlier one.
            if (! key || key->isEmpty())
                return std::nullopt;
            skipSpace();
            if (atEnd() || peek() != ':')
                return std::nullopt;
            ++position;
            auto item = value (depth);
            if (! item)
                return std::nullopt;
            result->setProperty (juce::Identifier (*key), *item);
            skipSpace();
            if (atEnd())
                return std::nullopt;
            if (peek() == '}')
            {
                ++position;
                return juce::var (result.get());
            }
            // After a comma a key must follow, so a trailing comma fails.
            if (peek() != ',')
                return std::nullopt;
            ++position;
        }
    }

    std::optional<juce::var> array (int depth)
    {
        if (depth > maxDepth)
            return std::nullopt;
        ++position; // '['
        juce::Array<juce::var> items;
        skipSpace();
        if (! atEnd() && peek() == ']')
        {
            ++position;
            return juce::var (items);
        }
        for (;;)
        {
            // After a comma a value must follow; ']' is tried as a number and fails, so a trailing
            // comma is refused.
            auto item = value (depth);
            if (! item)
                return std::nullopt;
            items.add (std::move (*item));
            skipSpace();
            if (atEnd())
                return std::nullopt;
            if (peek() == ']')
            {
                ++position;
                return juce::var (items);
            }
            if (peek() != ',')
                return std::nullopt;
            ++position;
        }
    }

    std::optional<juce::uint32> hexQuad()
    {
        // Four hex digits must remain. A failure part way leaves position moved, but the whole
        // string fails then anyway.
        if (size - position < 4)
            return std::nullopt;
        juce::uint32 result = 0;
        for (int i = 0; i < 4; ++i)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (text[position++]);
            if (digit < 0)
                return std::nullopt;
            result = result * 16 + (juce::uint32) digit;
        }
        return result;
    }

    // Bytes are copied raw, since the buffer is already checked as UTF-8, and escapes are decoded
    // into them; the String is made only at the closing quote. Raw bytes below 0x20 are refused.
    std::optional<juce::String> string()
    {
        ++position; // '"'
        std::string bytes;
        for (;;)
        {
            if (atEnd())
                return std::nullopt;
            const auto c = text[position++];
            if (c == '"')
                return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
            if (c < 0x20)
                return std::nullopt;
            if (c != '\\')
            {
                bytes += (char) c;
                continue;
            }
            if (atEnd())
                return std::nullopt;
            switch (text[position++])
            {
            case '"':
                bytes += '"';
                break;
            case '\\':
                bytes += '\\';
                break;
            case '/':
                bytes += '/';
                break;
            case 'b':
                bytes += '\b';
                break;
            case 'f':
                bytes += '\f';
                break;
            case 'n':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'u':
            {
                auto codePoint = hexQuad();
                if (! codePoint || *codePoint == 0 || (*codePoint >= 0xdc00 && *codePoint <= 0xdfff))
                    return std::nullopt;
                if (*codePoint >= 0xd800 && *codePoint <= 0xdbff)
                {
                    if (! consumeWord ("\\u"))
                        return std::nullopt;
                    const auto low = hexQuad();
                    if (! low || *low < 0xdc00 || *low > 0xdfff)
                        return std::nullopt;
                    codePoint = 0x10000 + ((*codePoint - 0xd800) << 10) + (*low - 0xdc00);
                }
                appendUtf8 (bytes, *codePoint);
                break;
            }
            default:
                return std::nullopt;
            }
        }
    }

    // At least one digit is needed, and all of them are consumed.
    bool digitsFollow()
    {
        if (atEnd() || ! juce::CharacterFunctions::isDigit ((char) peek()))
            return false;
        while (! atEnd() && juce::CharacterFunctions::isDigit ((char) peek()))
            ++position;
        return true;
    }

    // Follows JSON's number grammar: an optional minus, then a single 0 or a run of digits, so
    // '01' stops after the 0 and the leftover '1' fails the document. '.' and an exponent need
    // digits after them, and '+1' or '.5' fail at once.
    std::optional<juce::var> number()
    {
        const auto start = position;
        if (! atEnd() && peek() == '-')
            ++position;
        if (! atEnd() && peek() == '0')
            ++position;
        else if (! digitsFollow())
            return std::nullopt;
        bool isWhole = true;
        if (! atEnd() && peek() == '.')
        {
            ++position;
            isWhole = false;
            if (! digitsFollow())
                return std::nullopt;
        }
        if (! atEnd() && (peek() == 'e' || peek() == 'E'))
        {
            ++position;
            isWhole = false;
            if (! atEnd() && (peek() == '+' || peek() == '-'))
                ++position;
            if (! digitsFollow())
                return std::nullopt;
        }
        const auto* first = (const char*) text + start;
        const auto* last = (const char*) text + position;
        // Whole numbers become int when they fit, else 64-bit: 3000000000 is an int64. A number
        // beyond 64 bits makes from_chars fail and is read as a double instead; 1e3 is always a
        // double.
        if (isWhole)
        {
            juce::int64 whole = 0;
            if (std::from_chars (first, last, whole).ec == std::errc())
            {
                if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
                    return juce::var ((int) whole);
                return juce::var (whole);
            }
        }
        // A magnitude beyond the range of double is refused rather than guessed.
        double real = 0.0;
        // ptr must reach last, so the double covers exactly the text the grammar above accepted.
        const auto parsed = std::from_chars (first, last, real);
        if (parsed.ec != std::errc() || parsed.ptr != last)
            return std::nullopt;
        return juce::var (real);
    }
};
} // namespace

std::optional<juce::var> parseBoundedJson (const void* data, size_t size, const JsonLimits& limits)
{
    // Null, empty or oversized input is refused before reading. The encoding is checked over the
    // whole buffer first, which lets the reader copy string bytes without decoding them.
    if (data == nullptr || size == 0 || size > limits.maxBytes)
        return std::nullopt;
    const auto* text = static_cast<const unsigned char*> (data);
    if (! isValidUtf8 (text, size))
        return std::nullopt;
    return Reader (text, size, limits.maxDepth).document();
}
} // namespace vesk::ui::art
