// Expansion pack parsing and validation: the screening every pack file passes before its presets are used.
#include "presets/ExpansionBank.h"
#include "presets/LeadingInt.h"
#include "sources/WavetableFactory.h"
#include "sources/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace vesk::ui
{
namespace
{
    // Counted in characters. It applies to pack names, preset names and the labels cut down in
    // parseText.
    constexpr int nameLimit = 80;
    constexpr int packIdLimit = 64;
    constexpr int packVersionLimit = 32;
    constexpr int authorLimit = 80;
    constexpr int parameterLimit = 512;
    constexpr int routeLimit = 96;
    constexpr int tableLimit = 8;

    // "factory" and "user" are refused in any letter case, so a pack id never matches those group
    // ids. Only ASCII letters, digits, '.', '-' and '_' pass: "my.pack-1" passes, and "my pack"
    // fails on the space.
    bool isValidPackId (const juce::String& id)
    {
        if (id.isEmpty() || id.length() > packIdLimit || id.equalsIgnoreCase ("factory") ||
            id.equalsIgnoreCase ("user"))
            return false;
        for (auto p = id.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            const auto isAllowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                   c == '.' || c == '-' || c == '_';
            if (!isAllowed)
                return false;
        }
        return true;
    }

    // Only ASCII digits count: "12rc" gives "12", and "rc1" gives "".
    juce::String leadingDigits (const juce::String& part)
    {
        int end = 0;
        while (end < part.length() && part[end] >= '0' && part[end] <= '9')
            ++end;
        return part.substring (0, end);
    }

    // The trimmed text is split at every dot and empty parts are kept: "1..2" gives ["1", "",
    // "2"], "1." gives ["1", ""], and blank text gives no parts.
    juce::StringArray versionParts (const juce::String& version)
    {
        const auto trimmed = version.trim();
        juce::StringArray parts;
        if (trimmed.isEmpty())
            return parts;
        int start = 0;
        for (;;)
        {
            const auto dot = trimmed.indexOfChar (start, '.');
            parts.add (trimmed.substring (start, dot < 0 ? trimmed.length() : dot));
            if (dot < 0)
                return parts;
            start = dot + 1;
        }
    }

    // What the first two steps look at, counted on the raw text before any parsing.
    struct RawCounts
    {
        bool hasDeclaration = false; // "<!" that starts neither "<!--" nor "<![CDATA["
        juce::int64 elements = 0;    // "<" directly followed by a letter, "_" or ":"
        juce::int64 attributes = 0;  // "=", any white space, then a quotation mark
    };

    // Counts raw UTF-8 bytes, so it can overcount: an `a="b"` inside ordinary text also counts as
    // an attribute. Closing tags "</" are not counted, since '/' is not a name start.
    RawCounts countRaw (const juce::String& text)
    {
        RawCounts counts;
        const auto* p = text.toRawUTF8();
        const auto* end = p + text.getNumBytesAsUTF8();
        // Checks the bytes left before memcmp, so a prefix near the end of the text is never read
        // past end.
        const auto startsWith = [&end] (const char* at, const char* ascii)
        {
            const auto length = std::strlen (ascii);
            return (std::size_t) (end - at) >= length && std::memcmp (at, ascii, length) == 0;
        };
        for (; p < end; ++p)
        {
            // A "<" as the very last byte is ignored.
            if (*p == '<' && p + 1 < end)
            {
                const auto next = (unsigned char) p[1];
                if (next == '!' && ! startsWith (p, "<!--") && ! startsWith (p, "<![CDATA["))
                    counts.hasDeclaration = true;
                // Every character outside ASCII counts as a letter: XML takes such characters as the
                // first of a name, so no element escapes the count.
                if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '_' || next == ':' ||
                    next >= 0xc0)
                    ++counts.elements;
            }
            else if (*p == '=')
            {
                // Skips white space after '=': `a = "x"` counts, and `a=x` does not.
                auto q = p + 1;
                while (q < end && (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r'))
                    ++q;
                if (q < end && (*q == '"' || *q == '\''))
                    ++counts.attributes;
            }
        }
        return counts;
    }

    // Built once; elements and attributes share treeLimit, and text bytes share byteLimit.
    const vesk::xml::Limits& packLimits()
    {
        static const vesk::xml::Limits limits = []
        {
            vesk::xml::Limits l;
            l.maxBytes = (std::size_t) ExpansionBank::byteLimit;
            l.maxElements = ExpansionBank::treeLimit;
            l.maxAttributes = ExpansionBank::treeLimit;
            l.maxTextBytes = (std::size_t) ExpansionBank::byteLimit;
            return l;
        }();
        return limits;
    }

    juce::String treeSizeReason (juce::int64 attributes, juce::int64 elements)
    {
        return "the file has " + juce::String (attributes) + " attributes and " + juce::String (elements) +
               " elements; a pack file may hold at most 65,536 of each (about 500 presets). Split the pack into "
               "several files";
    }
} // namespace

// Length is in characters, so "" fails, 80 characters pass and 81 fail. Any character below 32, or
// DEL, fails, including tab and newline.
bool ExpansionBank::isValidName (const juce::String& text)
{
    const auto length = text.length();
    if (length < 1 || length > nameLimit)
        return false;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 32 || c == 127)
            return false;
    }
    return true;
}

// Returns empty text for a usable preset and a reason for a rejected one. Bad <T> children are
// removed with a note instead of rejecting the preset.
juce::String ExpansionBank::validatePresetBody (juce::XmlElement& preset, const juce::String& name,
                                                juce::StringArray& notes)
{
    // Tags are matched ignoring case, so "p" and "P" both count.
    int parameters = 0, routes = 0, tables = 0;
    for (const auto* child : preset.getChildIterator())
    {
        const auto tag = child->getTagName();
        parameters += tag.equalsIgnoreCase ("P") ? 1 : 0;
        routes += tag.equalsIgnoreCase ("R") ? 1 : 0;
        tables += tag.equalsIgnoreCase ("T") ? 1 : 0;
    }
    const auto overLimit = [] (int count, const char* tag, int limit)
    { return juce::String (count) + " <" + tag + "> entries (at most " + juce::String (limit) + ")"; };
    // Checked in the order P, R, T; only the first count over its limit is reported.
    if (parameters > parameterLimit)
        return overLimit (parameters, "P", parameterLimit);
    if (routes > routeLimit)
        return overLimit (routes, "R", routeLimit);
    if (tables > tableLimit)
        return overLimit (tables, "T", tableLimit);

    // Collected first: indexing a child list from the end would cost a walk per child.
    std::vector<juce::XmlElement*> tableChildren;
    for (auto* child : preset.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("T"))
            tableChildren.push_back (child);
    // Pointers were collected first, so removing one child leaves the rest valid; walking
    // backwards lists the notes last <T> first.
    for (auto it = tableChildren.rbegin(); it != tableChildren.rend(); ++it)
    {
        auto* child = *it;
        const auto slot = child->getStringAttribute ("slot");
        const auto table = child->getStringAttribute ("table");
        // A missing slot attribute counts as 0 and so fails the 1-3 range.
        const auto slotNumber = child->hasAttribute ("slot") ? leadingInt (slot) : 0;
        juce::String reason;
        if (slotNumber < 1 || slotNumber > 3)
            reason = "no such oscillator slot";
        else if (!vesk::WavetableFactory::has (table))
            reason = "no such wavetable";
        if (reason.isEmpty())
            continue;
        // The note cuts the table name to 40 characters.
        notes.add (name + ": dropped <T slot=\"" + slot + "\" table=\"" + table.substring (0, 40) + "\">, " + reason);
        // Deleting the element leaves its pointer in tableChildren unused, since the loop has
        // moved past it.
        preset.removeChildElement (child, true);
    }
    return {};
}

// Returns 1, -1 or 0, part by part. Leading numbers are compared as digit strings with leading
// zeros removed, longer first, so "10" beats "9", "007" equals "7", and huge numbers cannot
// overflow. A part with no suffix beats one with a suffix, so "1.0" beats "1.0beta". Other
// suffixes compare naturally, ignoring case.
int ExpansionBank::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = versionParts (a);
    const auto partsB = versionParts (b);
    // An index past the end of a StringArray gives empty text, so "2" equals "2.0".
    for (int i = 0; i < std::max (partsA.size(), partsB.size()); ++i)
    {
        const auto partA = partsA[i];
        const auto partB = partsB[i];
        const auto digitsA = leadingDigits (partA);
        const auto digitsB = leadingDigits (partB);
        const auto numberA = digitsA.trimCharactersAtStart ("0");
        const auto numberB = digitsB.trimCharactersAtStart ("0");
        if (numberA.length() != numberB.length())
            return numberA.length() > numberB.length() ? 1 : -1;
        if (numberA != numberB)
            return numberA.compare (numberB) > 0 ? 1 : -1;
        const auto restA = partA.substring (digitsA.length());
        const auto restB = partB.substring (digitsB.length());
        if (restA == restB)
            continue;
        if (restA.isEmpty() != restB.isEmpty())
            return restA.isEmpty() ? 1 : -1;
        const auto order = restA.compareNatural (restB, false);
        if (order != 0)
            return order > 0 ? 1 : -1;
    }
    return 0;
}

// Steps run in order: raw counts, a bounded parse, root checks, then each preset. pack may be
// partly filled on failure; the caller discards it then.
juce::Result ExpansionBank::parseText (const juce::String& text, ExpansionPack& pack)
{
    const auto raw = countRaw (text);
    // Declarations are refused before parsing, so the parser never expands them.
    if (raw.hasDeclaration)
        return juce::Result::fail ("DTD or entity declarations are not allowed in a pack file");
    if (raw.attributes > treeLimit || raw.elements > treeLimit)
        return juce::Result::fail (treeSizeReason (raw.attributes, raw.elements));

    auto parsed = vesk::xml::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), packLimits());
    using vesk::xml::Problem;
    switch (parsed.problem)
    {
    case Problem::none:
        break;
    case Problem::malformed:
    case Problem::notUtf8:
        return juce::Result::fail ("not well-formed XML (" + parsed.error + ")");
    case Problem::declaration:
        return juce::Result::fail ("DTD or entity declarations are not allowed in a pack file");
    // When the parser reports too many items but neither of its counts passes treeLimit, its own
    // message is used.
    case Problem::tooMany:
        // The raw count sees every start tag and assignment; the parser's counts are the backstop.
        if (parsed.elements > treeLimit || parsed.attributes > treeLimit)
            return juce::Result::fail (treeSizeReason (std::max<juce::int64> (raw.attributes, parsed.attributes),
                                                       std::max<juce::int64> (raw.elements, parsed.elements)));
        return juce::Result::fail (parsed.error);
    case Problem::tooDeep:
    case Problem::tooLong:
    case Problem::tooLarge:
        return juce::Result::fail (parsed.error);
    }
    // Presets keep pointers into this tree, so it is moved into pack.document once the pack is
    // accepted.
    auto document = std::move (parsed.root);
    if (!document->getTagName().equalsIgnoreCase ("VESKBANK"))
        return juce::Result::fail ("root element is <" + document->getTagName() + ">, not <VESKBANK>");
    if (!document->hasAttribute ("version"))
        return juce::Result::fail ("VESKBANK has no version");
    const auto versionText = document->getStringAttribute ("version");
    // With highestVersion 3, "2" passes, while "0" and "4" fail.
    const auto version = leadingInt (versionText);
    if (version < 1 || version > highestVersion)
        return juce::Result::fail ("bank format version " + versionText +
                                   " is not supported by this Vesk (it reads versions 1-" +
                                   juce::String (highestVersion) + ")");
    // Trimmed before checking, so " abc " is accepted as "abc".
    const auto packId = document->getStringAttribute ("packId").trim();
    if (!isValidPackId (packId))
        return juce::Result::fail ("packId is missing or invalid (use 1-64 letters, digits, '.', '-' or '_')");
    const auto packName = document->getStringAttribute ("packName").trim();
    if (!isValidName (packName))
        return juce::Result::fail ("packName is missing or longer than " + juce::String (nameLimit) + " characters");

    pack.packId = packId;
    pack.packName = packName;
    // Optional fields are cut to length, never rejected.
    pack.packVersion = document->getStringAttribute ("packVersion").trim().substring (0, packVersionLimit);
    pack.author = document->getStringAttribute ("author").trim().substring (0, authorLimit);
    // Cleared so that a reused pack does not keep earlier presets, notes or counts.
    pack.presets.clear();
    pack.notes.clear();
    pack.skipped = 0;

    // The first of "Bass" and "bass" is kept, and the later one is skipped.
    std::set<juce::String> acceptedNames; // lower-cased
    for (auto* preset : document->getChildIterator())
    {
        if (!preset->getTagName().equalsIgnoreCase ("VESKPRESET"))
            continue;
        const auto name = preset->getStringAttribute ("presetName").trim();
        // Presets past presetLimit are only counted as skipped, with no note of their own.
        if (!isValidName (name) || acceptedNames.count (name.toLowerCase()) > 0 ||
            (int) pack.presets.size() >= presetLimit)
        {
            ++pack.skipped;
            continue;
        }
        const auto reason = validatePresetBody (*preset, name, pack.notes);
        if (reason.isNotEmpty())
        {
            ++pack.skipped;
            pack.notes.add (name + ": " + reason);
            continue;
        }
        // Over-long labels are cut on the element itself, so later readers of Entry::element see
        // the shortened text.
        for (const char* attribute : { "macroName1", "macroName2", "macroName3", "macroName4", "presetTag" })
        {
            const auto value = preset->getStringAttribute (attribute);
            if (value.length() > nameLimit)
                preset->setAttribute (attribute, value.substring (0, nameLimit));
        }
        acceptedNames.insert (name.toLowerCase());
        // A missing presetTag gives "Init", while an empty one stays empty. mpe is true for any
        // non-zero leading number.
        pack.presets.push_back ({ name,
                                  preset->hasAttribute ("presetTag") ? preset->getStringAttribute ("presetTag").trim()
                                                                     : juce::String ("Init"),
                                  leadingInt (preset->getStringAttribute ("mpe")) != 0, preset });
    }
    // A pack with no accepted preset fails, even if it is otherwise valid.
    if (pack.presets.empty())
        return juce::Result::fail ("the pack holds no usable VESKPRESET");
    pack.document = std::move (document);
    return juce::Result::ok();
}
} // namespace vesk::ui
