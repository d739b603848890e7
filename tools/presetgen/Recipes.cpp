// Reading the family files, the bank lists and catalog.txt into presets and catalogue records.
#include "tools/presetgen/Recipes.h"

#include <algorithm>

namespace vesk::presetgen
{
namespace
{
using Attributes = std::vector<std::pair<juce::String, juce::String>>;

bool isAttributeName (const juce::String& text)
{
    // The first character must be a letter and every character an ASCII letter or digit: "cutoff2"
    // passes, while "2x" and "my-name" fail.
    return text.isNotEmpty() && juce::CharacterFunctions::isLetter (text[0]) &&
           text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

// Lines without comments or blanks, each with its number for messages.
std::vector<std::pair<int, juce::String>> contentLines (const juce::File& file)
{
    juce::StringArray lines;
    file.readLines (lines);
    std::vector<std::pair<int, juce::String>> content;
    for (int i = 0; i < lines.size(); ++i)
        if (const auto line = lines[i].trim(); line.isNotEmpty() && ! line.startsWithChar ('#'))
            content.emplace_back (i + 1, line);
    return content;
}

bool splitKeyValue (const juce::String& line, juce::String& key, juce::String& value)
{
    const auto colon = line.indexOf (":");
    // A colon at the start, or a space before the colon, means the line is not a key-value pair,
    // so "P a:b" is left to the P, R and T handling.
    if (colon <= 0 || line.substring (0, colon).containsChar (' '))
        return false;
    key = line.substring (0, colon).trim();
    value = line.substring (colon + 1).trim();
    return true;
}

juce::StringArray listOf (const juce::String& text, const char* separator)
{
    juce::StringArray items;
    // Splitting has no quote characters, so the separator always splits; each item is then
    // trimmed.
    items.addTokens (text, separator, "");
    items.trim();
    return items;
}

void setAttribute (Attributes& attributes, const juce::String& key, const juce::String& value)
{
    // Replacing in place keeps an attribute at the position where it first appeared.
    for (auto& [name, existing] : attributes)
        if (name == key)
        {
            existing = value;
            return;
        }
    attributes.emplace_back (key, value);
}

// Puts a child in place of the one with the same tag and key, or at the end.
void setChild (std::vector<Child>& children, Child child)
{
    // Children match on tag and key, where the key is the id for P and the slot for R and T, so a
    // variation's "P cutoff 0.3" replaces the shared line for cutoff.
    for (auto& existing : children)
        if (existing.tag == child.tag && existing.key == child.key)
        {
            existing = std::move (child);
            return;
        }
    children.push_back (std::move (child));
}

bool removeChild (std::vector<Child>& children, const juce::String& tag, const juce::String& key)
{
    const auto before = children.size();
    children.erase (std::remove_if (children.begin(), children.end(),
                                    [&] (const Child& c) { return c.tag == tag && c.key == key; }),
                    children.end());
    // Returns true only when at least one child was removed, which readFamily's callers use to
    // report a removal that matched nothing.
    return children.size() != before;
}

// One line of a family file applied to the preset being built.
void applyLine (Preset& preset, const juce::String& line, const juce::String& where, juce::StringArray& problems)
{
    juce::StringArray tokens;
    tokens.addTokens (line, " \t", "");
    tokens.removeEmptyStrings();
    // Content lines are never empty, so the first token is always present.
    const auto& head = tokens[0];
    if (head == "P")
    {
        // The problem is recorded but the child is still set, with missing tokens read as empty
        // strings.
        if (tokens.size() != 3)
            problems.add (where + "a parameter line is P, an id and a value");
        setChild (preset.children, { "P", tokens[1], { { "id", tokens[1] }, { "v", tokens[2] } } });
    }
    else if (head == "R")
    {
        if (tokens.size() < 5)
            problems.add (where + "a route line is R, a slot, a source, a target and a depth");
        Child route { "R",
                      tokens[1],
                      { { "slot", tokens[1] }, { "src", tokens[2] }, { "dst", tokens[3] }, { "depth", tokens[4] } } };
        // Tokens after the depth must be curve=VALUE or bipolar=VALUE, for example "curve=0.3";
        // each is added in the order written.
        for (int i = 5; i < tokens.size(); ++i)
        {
            // With no "=", this returns the whole token, so a bare "curve" fails the contains
            // check and is reported.
            const auto option = tokens[i].upToFirstOccurrenceOf ("=", false, false);
            if ((option == "curve" || option == "bipolar") && tokens[i].contains ("="))
                route.attributes.emplace_back (option, tokens[i].fromFirstOccurrenceOf ("=", false, false));
            else
                problems.add (where + "unknown route option " + tokens[i]);
        }
        setChild (preset.children, std::move (route));
    }
    else if (head == "T")
    {
        // Unlike P and R lines, the table name is everything after the slot, so "T 2 Glass Bell"
        // gives slot "2" and table "Glass Bell".
        const auto rest = line.substring (1).trim();
        const auto slot = rest.upToFirstOccurrenceOf (" ", false, false);
        setChild (
            preset.children,
            { "T", slot, { { "slot", slot }, { "table", rest.fromFirstOccurrenceOf (" ", false, false).trim() } } });
    }
    else if (head == "-P" || head == "-R" || head == "-T")
    {
        // A removal names the tag without its dash and the same key setChild uses: "-P id", "-R
        // slot" or "-T slot".
        if (tokens.size() != 2 || ! removeChild (preset.children, head.substring (1), tokens[1]))
            problems.add (where + "nothing to remove for " + line);
    }
    else
    {
        juce::String key, value;
        if (! splitKeyValue (line, key, value))
            problems.add (where + "expected \"key: value\", P, R, T or a removal");
        else if (key.startsWith ("catalog."))
        {
            // Dropping the eight characters of "catalog." leaves the field name.
            const auto field = key.substring (8);
            auto& record = preset.record;
            if (field == "type")
                record.type = value;
            else if (field == "group")
                record.group = value;
            else if (field == "desc")
                record.desc = value;
            else if (field == "tags")
                record.tags = listOf (value, ",");
            else
                problems.add (where + "unknown catalogue field " + field);
        }
        else if (key == "presetName" || ! isAttributeName (key))
            problems.add (where + "attribute names are letters and digits; the variation names the preset");
        else
            setAttribute (preset.attributes, key, value);
    }
}

// A family file: "family: NAME", the lines every variation shares, then "variation: NAME" blocks.
void readFamily (const juce::File& file, const juce::String& folderName, std::vector<Preset>& presets,
                 juce::StringArray& problems)
{
    // Lines before the first variation go into base, and each variation starts as a copy of base
    // as it stands at that point.
    Preset base;
    Preset* current = &base;
    std::vector<Preset> made;
    const auto lines = contentLines (file);
    for (const auto& [number, line] : lines)
    {
        const auto where = folderName + "/" + file.getFileName() + ":" + juce::String (number) + ": ";
        juce::String key, value;
        const auto isKeyValue = splitKeyValue (line, key, value);
        if (isKeyValue && key == "family")
        {
            // The family line must come first and only once, before any variation or shared line
            // has been applied to a variation.
            if (base.family.isNotEmpty() || ! made.empty() || current != &base)
                problems.add (where + "\"family:\" opens the file, once");
            base.family = value;
        }
        else if (isKeyValue && key == "variation")
        {
            if (base.family.isEmpty())
                problems.add (where + "a variation before \"family:\"");
            // current is re-pointed after every push_back, because growing made can move the
            // earlier elements.
            made.push_back (base);
            current = &made.back();
            current->name = value;
            // Dropping the last two characters strips the trailing ": " so that where reads as
            // file and line.
            current->where = where.dropLastCharacters (2);
            // presetName goes first among the attributes, ahead of any the variation or family
            // set.
            current->attributes.insert (current->attributes.begin(), { "presetName", value });
        }
        else
            applyLine (*current, line, where, problems);
    }
    if (made.empty())
        problems.add (folderName + "/" + file.getFileName() + ": a family makes at least one variation");
    // Presets join the bank in the order their variations appear, after those of earlier listed
    // files.
    for (auto& preset : made)
        presets.push_back (std::move (preset));
}

Bank readBank (const juce::File& sources, const juce::String& folderName, juce::StringArray& problems)
{
    Bank bank;
    bank.folderName = folderName;
    const auto folder = sources.getChildFile (folderName);
    const auto bankFile = folder.getChildFile ("bank.txt");
    // A missing bank.txt yields an empty bank with only its folder name set.
    if (! bankFile.existsAsFile())
    {
        problems.add (folderName + ": bank.txt is missing");
        return bank;
    }
    juce::StringArray listed;
    for (const auto& [number, line] : contentLines (bankFile))
    {
        juce::String key, value;
        const auto where = folderName + "/bank.txt:" + juce::String (number) + ": ";
        if (! splitKeyValue (line, key, value) || ! isAttributeName (key))
            problems.add (where + "expected \"key: value\"");
        else if (key == "family")
        {
            if (listed.contains (value))
                problems.add (where + value + " is listed twice");
            listed.add (value);
        }
        else
            setAttribute (bank.rootAttributes, key, value);
    }
    for (const auto& fileName : listed)
    {
        const auto file = folder.getChildFile (fileName);
        if (! file.existsAsFile())
            problems.add (folderName + ": the family file " + fileName + " is missing");
        else
            readFamily (file, folderName, bank.presets, problems);
    }
    // The search is not recursive: only .txt files directly in the folder must be listed.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.txt"))
        if (file.getFileName() != "bank.txt" && ! listed.contains (file.getFileName()))
            problems.add (folderName + "/" + file.getFileName() + ": not listed in bank.txt");
    return bank;
}

CatalogText readCatalog (const juce::File& file, juce::StringArray& problems)
{
    CatalogText catalog;
    if (! file.existsAsFile())
    {
        problems.add ("catalog.txt is missing");
        return catalog;
    }
    for (const auto& [number, line] : contentLines (file))
    {
        const auto where = "catalog.txt:" + juce::String (number) + ": ";
        juce::String key, value;
        if (! splitKeyValue (line, key, value))
        {
            problems.add (where + "expected \"key: value\"");
            continue;
        }
        // Fields are split on '|' and trimmed, and the count then decides whether a line is well
        // formed.
        const auto fields = listOf (value, "|");
        if (key == "format")
            catalog.format = value;
        else if (key == "note")
            catalog.note = value;
        else if (key == "tag")
            catalog.tags.add (value);
        else if (key == "group" && (fields.size() == 3 || fields.size() == 4))
            catalog.groups.push_back ({ fields[0], fields[1], fields[3], fields[2].getIntValue() });
        else if (key == "pack" && fields.size() == 3)
            catalog.packs.push_back ({ fields[0], fields[1], fields[2] });
        else if (key == "init" && fields.size() == 2)
        {
            catalog.initPack = fields[0];
            catalog.initName = fields[1];
        }
        else if (key == "featured" && fields.size() == 2)
            catalog.featured.emplace_back (fields[0], fields[1]);
        else if (key == "sound" && fields.size() == 5)
        {
            // A sound line is pack|name|type|tags|desc, and its group is filled in below from the
            // groups of its pack.
            Record record { fields[0], fields[1], fields[2], {}, fields[4], listOf (fields[3], ",") };
            // Only groups read so far are searched, so a pack's group line must come before its
            // sound lines; when several match, the last one wins.
            for (const auto& group : catalog.groups)
                if (group.pack == record.pack && record.pack.isNotEmpty())
                    record.group = group.id;
            if (record.group.isEmpty())
                problems.add (where + "no group is listed for the pack " + record.pack);
            catalog.packSounds.push_back (record);
        }
        else
            problems.add (where + "unknown or malformed line");
    }
    return catalog;
}
} // namespace

juce::String Preset::attribute (const juce::String& key) const
{
    for (const auto& [attributeName, value] : attributes)
        if (attributeName == key)
            return value;
    return {};
}

double Preset::parameter (const juce::String& id, double fallback) const
{
    for (const auto& child : children)
        if (child.tag == "P" && child.key == id)
            return child.attributes[1].second.getDoubleValue();
    return fallback;
}

Sources readSources (const juce::File& folder, juce::StringArray& problems)
{
    Sources sources;
    sources.main = readBank (folder, "factory-bank", problems);
    sources.additions = readBank (folder, "factory-additions", problems);
    sources.catalog = readCatalog (folder.getChildFile ("catalog.txt"), problems);
    for (auto* bank : { &sources.main, &sources.additions })
        for (auto& preset : bank->presets)
            preset.record.name = preset.name;
    return sources;
}
} // namespace vesk::presetgen
