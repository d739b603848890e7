// Strict readers of Scala scale and keyboard mapping texts: limits, tokens, numbers and messages.
#include "sources/Scala.h"
#include "sources/Utf8Text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vesk::scala
{
namespace
{
    // The limit is in UTF-8 bytes, not characters, and contentLines checks it only after the text
    // has passed the UTF-8 check.
    constexpr size_t maxTextBytes = 65536;
    // Counts every piece the split produces, comment and blank lines included, and the empty piece
    // after a trailing line break as well.
    constexpr int maxLines = 8192;
    constexpr int maxDegrees = 1024;
    // A scale degree beyond plus or minus this many cents is refused as a bad degree.
    constexpr double maxAbsCents = 19200.0; // 16 octaves either way

    // The position counts degrees read so far, starting at 1, not file lines, so skipped blank
    // lines do not shift it.
    juce::String degreeMessage (int position)
    {
        return "degree " + juce::String (position) + " is not a cents value or ratio";
    }

    // A token with a point is taken as cents as written, sign and exponent allowed. Any other
    // token is a ratio "n/d" or a whole number "n" read as n/1, each part 1 to 2147483647. So "5"
    // means a ratio of 5, not 5 cents, and "1e3" without a point is refused.
    bool readDegree (const juce::String& token, double& cents)
    {
        if (token.containsChar ('.'))
            return detail::parseDouble (token, cents);

        std::int64_t numerator = 0, denominator = 1;
        if (token.containsChar ('/'))
        {
            if (!detail::parseInt (token.upToFirstOccurrenceOf ("/", false, false), 1, 2147483647, numerator) ||
                !detail::parseInt (token.fromFirstOccurrenceOf ("/", false, false), 1, 2147483647, denominator))
                return false;
        }
        else if (!detail::parseInt (token, 1, 2147483647, numerator))
        {
            return false;
        }
        // For example "3/2" gives 1200 * log2 (1.5), about 701.955 cents, and "1/2" gives -1200;
        // both parts are at least 1, so the logarithm is finite.
        cents = 1200.0 * std::log2 ((double) numerator / (double) denominator);
        return true;
    }
} // namespace

// The last degree, 1200, is the period, which parseScl requires to be above the root.
Scale defaultScale()
{
    Scale scale;
    scale.description = "12-TET";
    for (int k = 1; k <= 12; ++k)
        scale.cents.push_back (100.0 * k);
    return scale;
}

// Everything is read into a local Scale, so on any refusal the caller's scale is left as it was.
bool parseScl (const juce::String& text, Scale& scale, juce::String& error)
{
    juce::StringArray lines;
    // Comment lines are already gone here but blank lines are not, so the first remaining line is
    // the description even when it is empty.
    if (!detail::contentLines (text, lines, error))
        return false;
    if (lines.size() < 2)
    {
        error = "missing description or note count";
        return false;
    }

    Scale read;
    read.description = lines[0].trim().substring (0, 256);
    std::int64_t count = 0;
    // Only the first token counts, so text after the number on the same line is ignored; a count
    // of 0 is refused.
    if (!detail::parseInt (detail::firstToken (lines[1]), 1, maxDegrees, count))
    {
        error = "note count must be 1 to " + juce::String (maxDegrees);
        return false;
    }

    read.cents.reserve ((size_t) count);
    // Reading stops as soon as count degrees have been read, so any lines after them are ignored;
    // blank lines between degrees are skipped.
    for (int line = 2; line < lines.size() && (std::int64_t) read.cents.size() < count; ++line)
    {
        if (lines[line].trim().isEmpty())
            continue;
        const int position = (int) read.cents.size() + 1;
        double cents = 0.0;
        if (!readDegree (detail::firstToken (lines[line]), cents) || !std::isfinite (cents) ||
            std::abs (cents) > maxAbsCents)
        {
            error = degreeMessage (position);
            return false;
        }
        read.cents.push_back (cents);
    }
    if ((std::int64_t) read.cents.size() < count)
    {
        error = "fewer degrees than the note count";
        return false;
    }
    // There is at least one degree here because count is at least 1; a last degree of zero or
    // below is refused.
    if (!(read.cents.back() > 0.0))
    {
        error = "the period (last degree) must be above the root";
        return false;
    }
    scale = std::move (read);
    return true;
}

bool parseKbm (const juce::String& text, KeyMap& keyMap, juce::String& error)
{
    juce::StringArray all;
    if (!detail::contentLines (text, all, error))
        return false;
    // Unlike the scale reader, blank lines are dropped here, so the seven header values are the
    // first seven non-blank, non-comment lines.
    juce::StringArray lines;
    for (const auto& line : all)
        if (line.trim().isNotEmpty())
            lines.add (line);
    if (lines.size() < 7)
    {
        error = "missing header lines";
        return false;
    }

    KeyMap read;
    struct Field
    {
        int* target;
        std::int64_t maximum;
        const char* name;
    };
    // The table order is the file order. Every field has a minimum of 0, and map size may be 0,
    // which means a linear mapping.
    const Field fields[] = { { &read.mapSize, 1024, "map size" },
                             { &read.firstNote, 127, "first note" },
                             { &read.lastNote, 127, "last note" },
                             { &read.middleNote, 127, "middle note" },
                             { &read.referenceNote, 127, "reference note" } };
    int line = 0;
    for (const auto& field : fields)
    {
        std::int64_t value = 0;
        // The shared line index advances with each field, and the frequency and octave degree
        // below continue from it.
        if (!detail::parseInt (detail::firstToken (lines[line++]), 0, field.maximum, value))
        {
            error = juce::String (field.name) + " is out of range";
            return false;
        }
        *field.target = (int) value;
    }
    double frequency = 0.0;
    // parseDouble takes whole numbers too, so "440" is accepted just like "440.0".
    if (!detail::parseDouble (detail::firstToken (lines[line++]), frequency) || frequency < 1.0 || frequency > 20000.0)
    {
        error = "reference frequency must be 1 Hz to 20 kHz";
        return false;
    }
    read.referenceFrequency = frequency;
    std::int64_t octave = 0;
    if (!detail::parseInt (detail::firstToken (lines[line++]), 0, 16384, octave))
    {
        error = "formal octave degree is out of range";
        return false;
    }
    read.octaveDegree = (int) octave;
    // Equal first and last notes are allowed: one key then lies in the tuned range.
    if (read.firstNote > read.lastNote)
    {
        error = "first note is above last note";
        return false;
    }

    read.mapping.reserve ((size_t) read.mapSize);
    for (; line < lines.size(); ++line)
    {
        // This check runs before each entry, so with a map size of 0 any mapping line at all is
        // refused.
        if ((int) read.mapping.size() == read.mapSize)
        {
            error = "more mapping entries than the map size";
            return false;
        }
        const auto token = detail::firstToken (lines[line]);
        std::int64_t degree = 0;
        // The comparison is exact, so only a bare "x" or "X" token marks an unmapped key.
        if (token == "x" || token == "X")
        {
            read.mapping.push_back (kUnmappedKey);
        }
        else if (detail::parseInt (token, -16384, 16384, degree))
        {
            read.mapping.push_back ((int) degree);
        }
        else
        {
            error = "mapping entry " + juce::String ((int) read.mapping.size() + 1) + " is not a degree or x";
            return false;
        }
    }
    // Fewer entries than the map size are padded as unmapped; for example, a map size of 12 with 7
    // entries leaves the last 5 keys silent.
    read.mapping.resize ((size_t) read.mapSize, kUnmappedKey);
    keyMap = std::move (read);
    return true;
}

namespace detail
{
    bool contentLines (const juce::String& text, juce::StringArray& lines, juce::String& error)
    {
        // The string's own bytes are checked before any line is cut from them: a string made from a file
        // without checking may hold a sequence that runs past its end, which the framework's string
        // functions would read beyond. Anything that is not strict UTF-8, a zero byte included, is no text.
        const char* bytes = text.toRawUTF8();
        // The count is in UTF-8 bytes and is used for both the validity check and the size limit.
        const size_t count = std::strlen (bytes);
        if (!vesk::text::isValidUtf8 (bytes, count))
        {
            error = "not a text file";
            return false;
        }
        if (count > maxTextBytes)
        {
            error = "file is larger than 64 KB";
            return false;
        }

        juce::StringArray split;
        size_t start = 0;
        // The loop runs to count inclusive so that the piece after the last break is also added.
        // "a\r\nb" gives "a" and "b" because CR LF is one break; "a\r\rb" gives "a", "" and "b";
        // "a\n" gives "a" and "".
        for (size_t i = 0; i <= count; ++i)
        {
            const bool atEnd = i == count;
            if (!atEnd && bytes[i] != '\n' && bytes[i] != '\r')
                continue;
            // The limit is checked before each piece is added, so at most 8192 pieces are ever
            // stored.
            if (split.size() == maxLines)
            {
                error = "file has too many lines";
                return false;
            }
            split.add (juce::String::fromUTF8 (bytes + start, (int) (i - start)));
            if (!atEnd && bytes[i] == '\r' && i + 1 < count && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }

        // The output is touched only on success. Only a "!" in the very first column marks a
        // comment, so " !x" stays as a line.
        lines.clearQuick();
        for (const auto& line : split)
            if (!line.startsWithChar ('!'))
                lines.add (line);
        return true;
    }

    // The result is the leading run of the trimmed line before any space, tab or "!". For example
    // "700.0 ! fifth" gives "700.0" and "3/2!x" gives "3/2".
    juce::String firstToken (const juce::String& line)
    {
        return line.trim()
            .upToFirstOccurrenceOf (" ", false, false)
            .upToFirstOccurrenceOf ("\t", false, false)
            .upToFirstOccurrenceOf ("!", false, false);
    }

    bool parseInt (const juce::String& text, std::int64_t minimum, std::int64_t maximum, std::int64_t& out)
    {
        // One leading "+" or "-" is removed, so "--5" and a bare "-" fail the digit check.
        auto digits = text.trim();
        const bool negative = digits.startsWithChar ('-');
        if (negative || digits.startsWithChar ('+'))
            digits = digits.substring (1);
        // At most 12 digits keeps the magnitude below 10^12, so neither the conversion nor the
        // negation can overflow.
        if (digits.isEmpty() || digits.length() > 12 || !digits.containsOnly ("0123456789"))
            return false;
        const auto magnitude = digits.getLargeIntValue();
        out = negative ? -magnitude : magnitude;
        return out >= minimum && out <= maximum;
    }

    bool parseDouble (const juce::String& text, double& out)
    {
        const auto trimmed = text.trim();
        // The character filter shuts out "inf", "nan" and hexadecimal, and since every character
        // allowed is ASCII, the byte length below equals this length.
        if (trimmed.isEmpty() || trimmed.length() > 40 || !trimmed.containsOnly ("0123456789.+-eE"))
            return false;
        const char* first = trimmed.toRawUTF8();
        const char* last = first + std::strlen (first);
        // The standard reader takes no "+" sign: skip one, but not in front of another sign.
        if (*first == '+')
        {
            ++first;
            if (first == last || *first == '+' || *first == '-')
                return false;
        }
        double value = 0.0;
        // The whole text must be consumed, so "1e" fails with end at the "e". An overflowing value
        // such as "1e999" gives a non-zero status and is refused.
        const auto [end, status] = std::from_chars (first, last, value, std::chars_format::general);
        if (status != std::errc() || end != last || !std::isfinite (value))
            return false;
        out = value;
        return true;
    }
} // namespace detail
} // namespace vesk::scala
