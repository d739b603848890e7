// Embedded catalogue: parsing the JSON once and answering lookups by pack id and name.
#include "presets/Catalog.h"
#include "presets/LeadingInt.h"

#include <BinaryData.h>

#include <cmath>
#include <limits>

namespace vesk::ui::library
{
namespace
{
    juce::StringArray stringsOf (const juce::var& list)
    {
        juce::StringArray strings;
        if (const auto* array = list.getArray())
            for (const auto& item : *array)
                strings.add (item.toString());
        return strings;
    }

    // Integers truncate, strings read their leading integer; out-of-range numbers saturate rather than
    // overflow the conversion.
    int rankOf (const juce::var& value)
    {
        if (value.isString())
            return vesk::ui::leadingInt (value.toString());
        const auto number = (double) value;
        if (std::isnan (number))
            return 0;
        return (int) std::clamp (std::trunc (number), (double) std::numeric_limits<int>::min(),
                                 (double) std::numeric_limits<int>::max());
    }

    // The framework's JSON reader recurses once per nested array or object, reads the digits of a number
    // into a 64-bit integer that overflows past 18 of them, and an exponent's into an int. The catalogue nests three levels and
    // holds small ranks; text beyond these limits is not a catalogue and is not handed to the reader.
    constexpr int nestingLimit = 64;
    constexpr int digitLimit = 18;
    constexpr int exponentDigitLimit = 4;

    // Walks the text as the reader does, so that what it counts as a string, a number or a bracket is what the
    // reader takes for one: strings open with either quote, and after a minus the reader skips white space and
    // takes the next character as the number's first digit, whatever it is (a quote there opens no string).
    bool isWithinReaderLimits (const juce::String& json)
    {
        int depth = 0, digits = 0;
        juce::juce_wchar quote = 0; // the open string's quote; 0 outside strings
        bool inExponent = false;
        juce::juce_wchar previous = 0;
        for (auto p = json.getCharPointer(); !p.isEmpty();)
        {
            auto c = p.getAndAdvance();
            if (quote != 0)
            {
                if (c == '\\' && ! p.isEmpty())
                    ++p;
                else if (c == quote)
                    quote = 0;
                previous = c;
                digits = 0;
                continue;
            }
            const bool isExponentSign = inExponent && (c == '+' || c == '-') && (previous == 'e' || previous == 'E');
            if (c == '-' && ! isExponentSign)
            {
                p = p.findEndOfWhitespace();
                if (p.isEmpty())
                    break;
                p.getAndAdvance();
                c = '0';
            }
            const bool isDigit = c >= '0' && c <= '9';
            // An exponent's digits are read into a plain int: four of them reach past any double.
            if ((c == 'e' || c == 'E') && ((previous >= '0' && previous <= '9') || previous == '.'))
                inExponent = true;
            else if (! isDigit && ! isExponentSign)
                inExponent = false;
            previous = c;
            digits = isDigit ? digits + 1 : 0;
            if (digits > (inExponent ? exponentDigitLimit : digitLimit))
                return false;
            if (c == '"' || c == '\'')
                quote = c;
            else if ((c == '[' || c == '{') && ++depth > nestingLimit)
                return false;
            else if (c == ']' || c == '}')
                --depth;
        }
        return true;
    }
} // namespace

juce::String Catalog::keyOf (const juce::String& pack, const juce::String& name) { return pack + "|" + name; }

Catalog Catalog::parse (const juce::String& json)
{
    Catalog catalog;
    if (!isWithinReaderLimits (json))
        return catalog;
    const auto root = juce::JSON::parse (json);
    if (!root.isObject())
        return catalog;

    catalog.tags = stringsOf (root["tags"]);

    if (auto* packs = root["packs"].getDynamicObject())
        for (const auto& property : packs->getProperties())
            catalog.packs[property.name.toString()] = { property.value["name"].toString(),
                                                        property.value["latest"].toString() };

    if (const auto* featured = root["featured"].getArray())
        for (const auto& item : *featured)
            catalog.featured.add (keyOf (item["pack"].toString(), item["name"].toString()));

    if (const auto* presets = root["presets"].getArray())
        for (const auto& item : *presets)
        {
            Entry entry;
            entry.type = item["type"].toString();
            entry.group = item["group"].toString();
            entry.desc = item["desc"].toString();
            if (auto* object = item.getDynamicObject(); object != nullptr && object->hasProperty ("rank"))
                entry.rank = rankOf (item["rank"]);
            entry.tags = stringsOf (item["tags"]);
            catalog.entries[keyOf (item["pack"].toString(), item["name"].toString())] = std::move (entry);
        }
    return catalog;
}

const Catalog& Catalog::shared()
{
    static const Catalog catalog =
        parse (juce::String::fromUTF8 (BinaryData::catalog_json, BinaryData::catalog_jsonSize));
    return catalog;
}
} // namespace vesk::ui::library
