// Expansion pack parsing and validation: the screening every pack file passes before its presets are used.
#include "presets/ExpansionBank.h"
#include "presets/LeadingInt.h"
#include "presets/XmlScan.h"
#include "sources/WavetableFactory.h"

#include <set>
#include <vector>

namespace vesk::ui
{
namespace
{
    constexpr int nameLimit = 80;
    constexpr int packIdLimit = 64;
    constexpr int packVersionLimit = 32;
    constexpr int authorLimit = 80;
    constexpr int parameterLimit = 512;
    constexpr int routeLimit = 96;
    constexpr int tableLimit = 8;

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

    juce::String leadingDigits (const juce::String& part)
    {
        int end = 0;
        while (end < part.length() && part[end] >= '0' && part[end] <= '9')
            ++end;
        return part.substring (0, end);
    }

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
} // namespace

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

juce::String ExpansionBank::validatePresetBody (juce::XmlElement& preset, const juce::String& name,
                                                juce::StringArray& notes)
{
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
    for (auto it = tableChildren.rbegin(); it != tableChildren.rend(); ++it)
    {
        auto* child = *it;
        const auto slot = child->getStringAttribute ("slot");
        const auto table = child->getStringAttribute ("table");
        const auto slotNumber = child->hasAttribute ("slot") ? leadingInt (slot) : 0;
        juce::String reason;
        if (slotNumber < 1 || slotNumber > 3)
            reason = "no such oscillator slot";
        else if (!vesk::WavetableFactory::has (table))
            reason = "no such wavetable";
        if (reason.isEmpty())
            continue;
        notes.add (name + ": dropped <T slot=\"" + slot + "\" table=\"" + table.substring (0, 40) + "\">, " + reason);
        preset.removeChildElement (child, true);
    }
    return {};
}

int ExpansionBank::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = versionParts (a);
    const auto partsB = versionParts (b);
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

juce::Result ExpansionBank::parseText (const juce::String& text, ExpansionPack& pack)
{
    const auto scan = XmlScan::of (text);
    if (scan.hasDeclaration)
        return juce::Result::fail ("DTD or entity declarations are not allowed in a pack file");

    // The raw counts are what the limits are stated in; the parser's own counts catch markup that the raw
    // count misses ("< a" and attributes behind a comment are still elements and attributes to it).
    const auto attributes = std::max (scan.rawAttributes, scan.parsedAttributes);
    const auto elements = std::max (scan.rawElements, scan.parsedElements);
    if (attributes > treeLimit || elements > treeLimit)
        return juce::Result::fail ("the file has " + juce::String (attributes) + " attributes and " +
                                   juce::String (elements) +
                                   " elements; a pack file may hold at most 65,536 of each (about 500 "
                                   "presets). Split the pack into several files");
    if (scan.isTooDeep())
        return juce::Result::fail ("elements are nested more than " + juce::String (XmlScan::depthLimit) +
                                   " levels deep");
    if (scan.unterminated.isNotEmpty())
        return juce::Result::fail ("not well-formed XML (" + scan.unterminated + ")");

    juce::XmlDocument parser (text);
    auto document = parser.getDocumentElement();
    if (document == nullptr)
    {
        const auto error = parser.getLastParseError();
        return juce::Result::fail (
            "not well-formed XML" +
            (error.isEmpty() ? juce::String() : " (" + error.upToFirstOccurrenceOf ("\n", false, false) + ")"));
    }
    if (!document->getTagName().equalsIgnoreCase ("VESKBANK"))
        return juce::Result::fail ("root element is <" + document->getTagName() + ">, not <VESKBANK>");
    if (!document->hasAttribute ("version"))
        return juce::Result::fail ("VESKBANK has no version");
    const auto versionText = document->getStringAttribute ("version");
    const auto version = leadingInt (versionText);
    if (version < 1 || version > highestVersion)
        return juce::Result::fail ("bank format version " + versionText +
                                   " is not supported by this Vesk (it reads versions 1-" +
                                   juce::String (highestVersion) + ")");
    const auto packId = document->getStringAttribute ("packId").trim();
    if (!isValidPackId (packId))
        return juce::Result::fail ("packId is missing or invalid (use 1-64 letters, digits, '.', '-' or '_')");
    const auto packName = document->getStringAttribute ("packName").trim();
    if (!isValidName (packName))
        return juce::Result::fail ("packName is missing or longer than " + juce::String (nameLimit) + " characters");

    pack.packId = packId;
    pack.packName = packName;
    pack.packVersion = document->getStringAttribute ("packVersion").trim().substring (0, packVersionLimit);
    pack.author = document->getStringAttribute ("author").trim().substring (0, authorLimit);
    pack.presets.clear();
    pack.notes.clear();
    pack.skipped = 0;

    std::set<juce::String> acceptedNames; // lower-cased
    for (auto* preset : document->getChildIterator())
    {
        if (!preset->getTagName().equalsIgnoreCase ("VESKPRESET"))
            continue;
        const auto name = preset->getStringAttribute ("presetName").trim();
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
        for (const char* attribute : { "macroName1", "macroName2", "macroName3", "macroName4", "presetTag" })
        {
            const auto value = preset->getStringAttribute (attribute);
            if (value.length() > nameLimit)
                preset->setAttribute (attribute, value.substring (0, nameLimit));
        }
        acceptedNames.insert (name.toLowerCase());
        pack.presets.push_back ({ name,
                                  preset->hasAttribute ("presetTag") ? preset->getStringAttribute ("presetTag").trim()
                                                                     : juce::String ("Init"),
                                  leadingInt (preset->getStringAttribute ("mpe")) != 0, preset });
    }
    if (pack.presets.empty())
        return juce::Result::fail ("the pack holds no usable VESKPRESET");
    pack.document = std::move (document);
    return juce::Result::ok();
}
} // namespace vesk::ui
