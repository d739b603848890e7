// Preset sources: reading the per-preset text files, checking them and writing the embedded files.
#include "tools/presetgen/PresetSources.h"
#include "presets/LeadingInt.h"
#include "processor/ModKeys.h"
#include "processor/VeskAudioProcessor.h"
#include "sources/WavetableFactory.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace vesk::presetgen
{
namespace
{
    const juce::StringArray& sevenTypes()
    {
        static const juce::StringArray types { "Bass", "808", "Lead", "Pad", "Keys", "Pluck", "FX" };
        return types;
    }

    const juce::StringArray& legacyTags()
    {
        static const juce::StringArray tags { "Bass", "Lead", "Pad", "Keys", "Pluck", "FX", "Glass", "Learn" };
        return tags;
    }

    struct Record
    {
        juce::String type, group, desc, rank;
        juce::StringArray tags;
    };

    struct PresetSource
    {
        juce::String name;
        std::unique_ptr<juce::XmlElement> element;
        Record record;
    };

    struct BankSource
    {
        juce::String folderName;
        std::unique_ptr<juce::XmlElement> root;
        std::vector<PresetSource> presets;
    };

    struct CatalogSource
    {
        juce::String format, note;
        juce::StringArray tags;
        juce::StringArray groupIds;
        juce::Array<juce::var> groups, packs;
        juce::String initPack, initName;
        juce::StringArray featuredPacks, featuredNames;
    };

    bool isNumber (const juce::String& text)
    {
        return text.isNotEmpty() && text.containsOnly ("0123456789+-.eE") && std::isfinite (text.getDoubleValue());
    }

    bool isAttributeName (const juce::String& text)
    {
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
            if (const auto line = lines[i].trim(); line.isNotEmpty() && !line.startsWithChar ('#'))
                content.emplace_back (i + 1, line);
        return content;
    }

    bool splitKeyValue (const juce::String& line, juce::String& key, juce::String& value)
    {
        const auto colon = line.indexOf (": ");
        if (colon <= 0)
            return false;
        key = line.substring (0, colon).trim();
        value = line.substring (colon + 2).trim();
        return true;
    }

    juce::StringArray listOf (const juce::String& text, const char* separator)
    {
        juce::StringArray items;
        items.addTokens (text, separator, "");
        items.trim();
        return items;
    }

    PresetSource readPreset (const juce::File& file, juce::StringArray& problems)
    {
        PresetSource preset;
        preset.element = std::make_unique<juce::XmlElement> ("VESKPRESET");
        auto& element = *preset.element;
        for (const auto& [number, line] : contentLines (file))
        {
            const auto where = file.getFileName() + ":" + juce::String (number) + ": ";
            juce::StringArray tokens;
            tokens.addTokens (line, " \t", "");
            tokens.removeEmptyStrings();
            if (tokens[0] == "P")
            {
                if (tokens.size() != 3)
                    problems.add (where + "a parameter line is P, an id and a value");
                auto* child = element.createNewChildElement ("P");
                child->setAttribute ("id", tokens[1]);
                child->setAttribute ("v", tokens[2]);
            }
            else if (tokens[0] == "R")
            {
                if (tokens.size() < 5)
                    problems.add (where + "a route line is R, a slot, a source, a target and a depth");
                auto* child = element.createNewChildElement ("R");
                child->setAttribute ("slot", tokens[1]);
                child->setAttribute ("src", tokens[2]);
                child->setAttribute ("dst", tokens[3]);
                child->setAttribute ("depth", tokens[4]);
                for (int i = 5; i < tokens.size(); ++i)
                {
                    const auto option = tokens[i].upToFirstOccurrenceOf ("=", false, false);
                    if ((option == "curve" || option == "bipolar") && tokens[i].contains ("="))
                        child->setAttribute (option, tokens[i].fromFirstOccurrenceOf ("=", false, false));
                    else
                        problems.add (where + "unknown route option " + tokens[i]);
                }
            }
            else if (tokens[0] == "T")
            {
                const auto rest = line.substring (1).trim();
                auto* child = element.createNewChildElement ("T");
                child->setAttribute ("slot", rest.upToFirstOccurrenceOf (" ", false, false));
                child->setAttribute ("table", rest.fromFirstOccurrenceOf (" ", false, false).trim());
            }
            else
            {
                juce::String key, value;
                if (!splitKeyValue (line, key, value))
                    problems.add (where + "expected \"key: value\", P, R or T");
                else if (key.startsWith ("catalog."))
                {
                    const auto field = key.substring (8);
                    if (field == "type")
                        preset.record.type = value;
                    else if (field == "group")
                        preset.record.group = value;
                    else if (field == "desc")
                        preset.record.desc = value;
                    else if (field == "rank")
                        preset.record.rank = value;
                    else if (field == "tags")
                        preset.record.tags = listOf (value, ",");
                    else
                        problems.add (where + "unknown catalogue field " + field);
                }
                else if (!isAttributeName (key))
                    problems.add (where + "attribute names are letters and digits");
                else if (element.hasAttribute (key))
                    problems.add (where + "attribute " + key + " given twice");
                else
                    element.setAttribute (key, value);
            }
        }
        preset.name = element.getStringAttribute ("presetName");
        return preset;
    }

    BankSource readBank (const juce::File& sources, const juce::String& folderName, juce::StringArray& problems)
    {
        BankSource bank;
        bank.folderName = folderName;
        bank.root = std::make_unique<juce::XmlElement> ("VESKBANK");
        const auto folder = sources.getChildFile (folderName);
        const auto bankFile = folder.getChildFile ("bank.txt");
        if (!bankFile.existsAsFile())
        {
            problems.add (folderName + ": bank.txt is missing");
            return bank;
        }
        juce::StringArray listed;
        for (const auto& [number, line] : contentLines (bankFile))
        {
            juce::String key, value;
            const auto where = folderName + "/bank.txt:" + juce::String (number) + ": ";
            if (!splitKeyValue (line, key, value) || !isAttributeName (key))
                problems.add (where + "expected \"key: value\"");
            else if (key == "preset")
                listed.add (value);
            else
                bank.root->setAttribute (key, value);
        }
        for (const auto& name : listed)
        {
            const auto file = folder.getChildFile (name + ".txt");
            if (!file.existsAsFile())
            {
                problems.add (folderName + ": no source file for \"" + name + "\"");
                continue;
            }
            auto preset = readPreset (file, problems);
            if (preset.name != name)
                problems.add (folderName + "/" + file.getFileName() + ": presetName differs from the file name");
            bank.presets.push_back (std::move (preset));
        }
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.txt"))
            if (file.getFileName() != "bank.txt" && !listed.contains (file.getFileNameWithoutExtension()))
                problems.add (folderName + "/" + file.getFileName() + ": not listed in bank.txt");
        return bank;
    }

    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* made = new juce::DynamicObject();
        for (const auto& [name, value] : properties)
            made->setProperty (name, value);
        return juce::var (made);
    }

    juce::var stringArray (const juce::StringArray& strings)
    {
        juce::Array<juce::var> items;
        for (const auto& text : strings)
            items.add (text);
        return items;
    }

    CatalogSource readCatalog (const juce::File& file, juce::StringArray& problems)
    {
        CatalogSource catalog;
        if (!file.existsAsFile())
        {
            problems.add ("catalog.txt is missing");
            return catalog;
        }
        for (const auto& [number, line] : contentLines (file))
        {
            const auto where = "catalog.txt:" + juce::String (number) + ": ";
            juce::String key, value;
            if (!splitKeyValue (line, key, value))
            {
                problems.add (where + "expected \"key: value\"");
                continue;
            }
            const auto fields = listOf (value, "|");
            if (key == "format")
                catalog.format = value;
            else if (key == "note")
                catalog.note = value;
            else if (key == "tag")
            {
                if (catalog.tags.contains (value))
                    problems.add (where + "tag " + value + " given twice");
                catalog.tags.add (value);
            }
            else if (key == "group" && fields.size() == 3)
            {
                catalog.groupIds.add (fields[0]);
                catalog.groups.add (
                    object ({ { "id", fields[0] }, { "name", fields[1] }, { "order", fields[2].getIntValue() } }));
            }
            else if (key == "pack" && fields.size() == 3)
                catalog.packs.add (object ({ { "id", fields[0] }, { "name", fields[1] }, { "latest", fields[2] } }));
            else if (key == "init" && fields.size() == 2)
            {
                catalog.initPack = fields[0];
                catalog.initName = fields[1];
            }
            else if (key == "featured" && fields.size() == 2)
            {
                catalog.featuredPacks.add (fields[0]);
                catalog.featuredNames.add (fields[1]);
            }
            else
                problems.add (where + "unknown or malformed line");
        }
        return catalog;
    }

    bool isBankName (const juce::String& name)
    {
        return name.length() >= 7 && name.length() <= 18 &&
               name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
    }

    void checkBanks (const BankSource& main, const BankSource& additions, const CatalogSource& catalog,
                     juce::StringArray& problems)
    {
        VeskAudioProcessor vocabulary;
        const auto additionsHoldBasses = std::any_of (
            additions.presets.begin(), additions.presets.end(),
            [] (const PresetSource& preset) { return preset.element->getStringAttribute ("presetTag") == "Bass"; });
        std::set<juce::String> names;
        std::map<juce::String, std::vector<int>> ranksByType;
        for (const auto* bank : { &main, &additions })
            for (const auto& preset : bank->presets)
            {
                const auto& element = *preset.element;
                const auto where = bank->folderName + "/" + preset.name + ": ";
                if (!isBankName (preset.name))
                    problems.add (where + "names are 7 to 18 ASCII letters and spaces");
                if (!names.insert (preset.name).second)
                    problems.add (where + "the name is taken in the factory banks");
                if (!legacyTags().contains (element.getStringAttribute ("presetTag")))
                    problems.add (where + "presetTag is not one of the factory tags");
                for (int n = 1; n <= 4; ++n)
                    if (element.getStringAttribute ("macroName" + juce::String (n)).isEmpty())
                        problems.add (where + "macroName" + juce::String (n) + " is missing");
                if (bank == &additions && (!element.hasAttribute ("engine") || !element.hasAttribute ("recipe") ||
                                           element.hasAttribute ("mpe")))
                    problems.add (where + "additions presets carry \"engine\" and \"recipe\" and no \"mpe\"");
                if (element.hasAttribute ("mpe") && element.getStringAttribute ("mpe") != "1")
                    problems.add (where + "\"mpe\" is written \"1\"");

                const auto& record = preset.record;
                if (!sevenTypes().contains (record.type))
                    problems.add (where + "catalogue type is not one of the seven types");
                if (record.tags.size() < 1 || record.tags.size() > 4)
                    problems.add (where + "catalogue records carry one to four tags");
                for (const auto& tag : record.tags)
                    if (!catalog.tags.contains (tag))
                        problems.add (where + "tag " + tag + " is not in the vocabulary");
                if (!catalog.groupIds.contains (record.group))
                    problems.add (where + "group " + record.group + " is not a catalogue group");
                const auto isLegacyBass =
                    bank == &main && additionsHoldBasses && element.getStringAttribute ("presetTag") == "Bass";
                if (isLegacyBass && record.group != "legacy")
                    problems.add (where + "main-bank basses are listed in the group \"legacy\"");
                if (record.desc.isEmpty() || record.desc.length() > 40)
                    problems.add (where + "descriptions are 1 to 40 characters");
                if (!record.rank.containsOnly ("0123456789") || record.rank.isEmpty())
                    problems.add (where + "rank is a whole number");
                ranksByType[record.type].push_back (record.rank.getIntValue());

                for (const auto& problem : referenceProblems (element, vocabulary))
                    problems.add (where + problem);
            }

        for (auto& [type, ranks] : ranksByType)
        {
            std::sort (ranks.begin(), ranks.end());
            for (size_t i = 0; i < ranks.size(); ++i)
                if (ranks[i] != (int) i + 1)
                {
                    problems.add ("ranks of type " + type + " do not run from 1 without gaps");
                    break;
                }
        }

        const auto isFactoryPreset = [&names] (const juce::String& pack, const juce::String& name)
        { return pack.isEmpty() && names.count (name) > 0; };
        if (!isFactoryPreset (catalog.initPack, catalog.initName))
            problems.add ("catalog.txt: the start sound is not a factory preset");
        for (int i = 0; i < catalog.featuredNames.size(); ++i)
            if (!isFactoryPreset (catalog.featuredPacks[i], catalog.featuredNames[i]))
                problems.add ("catalog.txt: featured \"" + catalog.featuredNames[i] + "\" is not a factory preset");
    }

    juce::String bankText (BankSource& bank)
    {
        for (auto& preset : bank.presets)
            bank.root->addChildElement (preset.element.release());
        juce::XmlElement::TextFormat format;
        format.customHeader =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Made by vesk-presetgen from resources/src/" +
            bank.folderName + "; edit the sources, not this file. -->";
        format.newLineChars = "\n";
        format.lineWrapLength = 1 << 20;
        juce::MemoryOutputStream out;
        bank.root->writeTo (out, format);
        return out.toUTF8();
    }

    juce::String catalogText (const CatalogSource& catalog, const BankSource& main, const BankSource& additions)
    {
        const auto line = [] (const juce::var& value) { return juce::JSON::toString (value, true); };
        juce::StringArray featured, presets, groups;
        for (int i = 0; i < catalog.featuredNames.size(); ++i)
            featured.add ("    " + line (object ({ { "pack", catalog.featuredPacks[i] },
                                                   { "name", catalog.featuredNames[i] } })));
        for (const auto& group : catalog.groups)
            groups.add ("    " + line (group));
        for (const auto* bank : { &main, &additions })
            for (const auto& preset : bank->presets)
                presets.add ("    " + line (object ({ { "pack", "" },
                                                      { "name", preset.name },
                                                      { "type", preset.record.type },
                                                      { "tags", stringArray (preset.record.tags) },
                                                      { "group", preset.record.group },
                                                      { "desc", preset.record.desc },
                                                      { "rank", preset.record.rank.getIntValue() } })));
        auto* packs = new juce::DynamicObject();
        for (const auto& pack : catalog.packs)
            packs->setProperty (pack["id"].toString(),
                                object ({ { "name", pack["name"] }, { "latest", pack["latest"] } }));

        juce::String text;
        text << "{\n"
             << "  \"format\": " << catalog.format.getIntValue() << ",\n"
             << "  \"note\": " << line (catalog.note) << ",\n"
             << "  \"types\": " << line (stringArray (sevenTypes())) << ",\n"
             << "  \"tags\": " << line (stringArray (catalog.tags)) << ",\n"
             << "  \"groups\": [\n"
             << groups.joinIntoString (",\n") << "\n  ],\n"
             << "  \"packs\": " << line (juce::var (packs)) << ",\n"
             << "  \"init\": " << line (object ({ { "pack", catalog.initPack }, { "name", catalog.initName } }))
             << ",\n"
             << "  \"featured\": [\n"
             << featured.joinIntoString (",\n") << "\n  ],\n"
             << "  \"presets\": [\n"
             << presets.joinIntoString (",\n") << "\n  ]\n"
             << "}\n";
        return text;
    }
} // namespace

juce::StringArray referenceProblems (const juce::XmlElement& preset, VeskAudioProcessor& vocabulary)
{
    juce::StringArray problems;
    const auto inRange = [] (const juce::String& text, double low, double high)
    { return isNumber (text) && text.getDoubleValue() >= low && text.getDoubleValue() <= high; };
    for (const auto* child : preset.getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag.equalsIgnoreCase ("P"))
        {
            const auto id = child->getStringAttribute ("id");
            const auto value = child->getStringAttribute ("v");
            if (auto* parameter = vocabulary.parameterTree.getParameter (id))
            {
                const auto range = parameter->getNormalisableRange();
                if (!inRange (value, range.start, range.end))
                    problems.add ("parameter " + id + " value " + value + " is outside " + juce::String (range.start) +
                                  " .. " + juce::String (range.end));
            }
            else
                problems.add ("no parameter has the id " + id);
        }
        else if (tag.equalsIgnoreCase ("R"))
        {
            const auto slot = child->getStringAttribute ("slot");
            if (!slot.containsOnly ("0123456789") || slot.isEmpty() || slot.getIntValue() > 47)
                problems.add ("route slot " + slot + " is not 0..47");
            if (vesk::modkeys::sourceIndex (child->getStringAttribute ("src")) == 0)
                problems.add ("no modulation source has the key " + child->getStringAttribute ("src"));
            if (vesk::modkeys::targetIndex (child->getStringAttribute ("dst")) < 0)
                problems.add ("no modulation target has the key " + child->getStringAttribute ("dst"));
            if (!inRange (child->getStringAttribute ("depth"), -1.0, 1.0))
                problems.add ("route depth " + child->getStringAttribute ("depth") + " is not -1..1");
            if (child->hasAttribute ("curve") && !inRange (child->getStringAttribute ("curve"), -1.0, 1.0))
                problems.add ("route curve " + child->getStringAttribute ("curve") + " is not -1..1");
            if (child->hasAttribute ("bipolar") && child->getStringAttribute ("bipolar") != "0" &&
                child->getStringAttribute ("bipolar") != "1")
                problems.add ("route bipolar flag is written \"0\" or \"1\"");
        }
        else if (tag.equalsIgnoreCase ("T"))
        {
            const auto slot = child->getStringAttribute ("slot");
            if (slot != "1" && slot != "2" && slot != "3")
                problems.add ("oscillator slot " + slot + " is not 1, 2 or 3");
            if (!vesk::WavetableFactory::has (child->getStringAttribute ("table")))
                problems.add ("no wavetable is named " + child->getStringAttribute ("table"));
        }
        else
            problems.add ("unexpected child <" + tag + ">");
    }
    return problems;
}

Generated generate (const juce::File& sources)
{
    Generated generated;
    auto main = readBank (sources, "factory-bank", generated.problems);
    auto additions = readBank (sources, "factory-additions", generated.problems);
    const auto catalog = readCatalog (sources.getChildFile ("catalog.txt"), generated.problems);
    checkBanks (main, additions, catalog, generated.problems);
    generated.catalog = catalogText (catalog, main, additions);
    generated.factoryBank = bankText (main);
    generated.factoryAdditions = bankText (additions);
    return generated;
}
} // namespace vesk::presetgen
