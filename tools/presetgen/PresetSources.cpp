// Preset sources: ranking the catalogue records and writing the two bank files and the catalogue.
#include "tools/presetgen/PresetSources.h"
#include "processor/ModKeys.h"
#include "processor/VeskAudioProcessor.h"
#include "sources/WavetableFactory.h"
#include "tools/presetgen/Conformance.h"
#include "tools/presetgen/Recipes.h"

#include <cmath>
#include <map>

namespace vesk::presetgen
{
namespace
{
bool isNumber (const juce::String& text)
{
    // The character check rejects words such as "nan" or "inf", and isfinite rejects text that
    // parses to infinity; "0.5" and "-1e-3" pass.
    return text.isNotEmpty() && text.containsOnly ("0123456789+-.eE") && std::isfinite (text.getDoubleValue());
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The var takes a reference-counted hold on the object, so the bare new is released when the
    // last var goes.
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
    // The Array<var> converts to a var holding a JSON array, so tags and types are written as
    // ["a", "b"].
    return items;
}

juce::String bankText (const Bank& bank)
{
    juce::XmlElement root ("VESKBANK");
    // Attributes are written in vector order, which is the order of first appearance in the
    // sources, so the output text is stable between runs.
    for (const auto& [key, value] : bank.rootAttributes)
        root.setAttribute (key, value);
    for (const auto& preset : bank.presets)
    {
        auto* element = root.createNewChildElement ("VESKPRESET");
        for (const auto& [key, value] : preset.attributes)
            element->setAttribute (key, value);
        for (const auto& child : preset.children)
        {
            // Children keep their vector order; setChild replaces in place, so an overridden line
            // keeps the position of the line it overrides.
            auto* made = element->createNewChildElement (child.tag);
            for (const auto& [key, value] : child.attributes)
                made->setAttribute (key, value);
        }
    }
    juce::XmlElement::TextFormat format;
    // The custom header replaces the default XML declaration and names the source folder that the
    // file is made from.
    format.customHeader =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Made by vesk-presetgen from resources/src/" +
        bank.folderName + "; edit the sources, not this file. -->";
    format.newLineChars = "\n";
    // A wrap length of 1 << 20 characters keeps each element and its attributes on one line, so
    // diffs of the bank stay line by line.
    format.lineWrapLength = 1 << 20;
    juce::MemoryOutputStream out;
    root.writeTo (out, format);
    return out.toUTF8();
}

// Every record of the catalogue in file order: both banks, then what the packs deliver.
std::vector<Record> allRecords (const Sources& sources)
{
    // The order is main bank, then additions, then pack sounds; ranksOf relies on main coming
    // first, and the catalogue's presets array is written in this order.
    std::vector<Record> records;
    for (const auto* bank : { &sources.main, &sources.additions })
        for (const auto& preset : bank->presets)
            records.push_back (preset.record);
    for (const auto& record : sources.catalog.packSounds)
        records.push_back (record);
    return records;
}

/** Ranks within each type, best first: the featured sounds in their order, then the additions, the main
    bank's current sounds, the pack sounds and last the legacy sounds, each in file order. */
std::map<juce::String, int> ranksOf (const Sources& sources)
{
    // The key joins pack and name with "|", so the same name in two packs gives two entries.
    const auto keyOf = [] (const juce::String& pack, const juce::String& name) { return pack + "|" + name; };
    std::map<juce::String, int> tier;
    const auto mainCount = (int) sources.main.presets.size();
    int index = 0;
    for (const auto& record : allRecords (sources))
    {
        // Since allRecords lists the main bank first, the first mainCount records are exactly the
        // main bank's presets.
        const auto isMain = index++ < mainCount;
        // Tiers: legacy 3, any pack sound 2, main bank 1, additions 0; a legacy record counts as 3
        // even when it is in a pack or a bank.
        const auto group = record.group == "legacy" ? 3 : (record.pack.isNotEmpty() ? 2 : (isMain ? 1 : 0));
        // A later record with the same pack and name overwrites the earlier tier.
        tier[keyOf (record.pack, record.name)] = group;
    }
    std::vector<std::pair<std::pair<int, int>, Record>> ordered;
    int position = 0;
    std::map<juce::String, int> featuredAt;
    for (size_t i = 0; i < sources.catalog.featured.size(); ++i)
        featuredAt.emplace (keyOf (sources.catalog.featured[i].first, sources.catalog.featured[i].second), (int) i);
    for (const auto& record : allRecords (sources))
    {
        const auto key = keyOf (record.pack, record.name);
        const auto featured = featuredAt.find (key);
        // Featured sounds get -1000 plus their index, so the third featured sound sorts at -998,
        // ahead of every tier from 0 up.
        const auto first = featured != featuredAt.end() ? -1000 + featured->second : tier[key];
        // The running position breaks ties inside a tier, so plain std::sort on the pair still
        // keeps file order.
        ordered.push_back ({ { first, position++ }, record });
    }
    std::sort (ordered.begin(), ordered.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::map<juce::String, int> nextRank, ranks;
    for (const auto& [order, record] : ordered)
        ranks[keyOf (record.pack, record.name)] = ++nextRank[record.type];
    return ranks;
}

juce::String catalogText (const Sources& sources)
{
    const auto& catalog = sources.catalog;
    // With allOnOneLine set to true, each JSON value is written on a single line, which gives one
    // line per catalogue entry.
    const auto line = [] (const juce::var& value) { return juce::JSON::toString (value, true); };
    const auto ranks = ranksOf (sources);
    juce::StringArray featured, presets, groups, types;
    for (const auto& [pack, name] : catalog.featured)
        featured.add ("    " + line (object ({ { "pack", pack }, { "name", name } })));
    for (const auto& group : catalog.groups)
    {
        // Order is written as a number; the pack key appears only for groups that belong to a
        // pack.
        auto made = object ({ { "id", group.id }, { "name", group.name }, { "order", group.order } });
        if (group.pack.isNotEmpty())
            made.getDynamicObject()->setProperty ("pack", group.pack);
        groups.add ("    " + line (made));
    }
    for (const auto& record : allRecords (sources))
    {
        // ranksOf builds its keys from the same allRecords list, so every record finds a rank
        // here.
        const auto rank = ranks.find (record.pack + "|" + record.name);
        presets.add ("    " + line (object ({ { "pack", record.pack },
                                              { "name", record.name },
                                              { "type", record.type },
                                              { "tags", stringArray (record.tags) },
                                              { "group", record.group },
                                              { "desc", record.desc },
                                              { "rank", rank != ranks.end() ? rank->second : 0 } })));
    }
    // Packs are written as one object keyed by pack id, so a repeated id keeps the later pack's
    // name and latest value.
    auto* packs = new juce::DynamicObject();
    for (const auto& pack : catalog.packs)
        packs->setProperty (pack.id, object ({ { "name", pack.name }, { "latest", pack.latest } }));

    juce::String text;
    // The top level is built by hand to fix its key order and layout; format goes through
    // getIntValue, so text that is not a number is written as 0.
    text << "{\n"
         << "  \"format\": " << catalog.format.getIntValue() << ",\n"
         << "  \"note\": " << line (catalog.note) << ",\n"
         << "  \"types\": " << line (stringArray (soundTypes())) << ",\n"
         << "  \"tags\": " << line (stringArray (catalog.tags)) << ",\n"
         << "  \"groups\": [\n"
         << groups.joinIntoString (",\n") << "\n  ],\n"
         << "  \"packs\": " << line (juce::var (packs)) << ",\n"
         << "  \"init\": " << line (object ({ { "pack", catalog.initPack }, { "name", catalog.initName } })) << ",\n"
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
    // Both bounds are inclusive, and text that fails isNumber is out of range whatever its value.
    const auto inRange = [] (const juce::String& text, double low, double high)
    { return isNumber (text) && text.getDoubleValue() >= low && text.getDoubleValue() <= high; };
    for (const auto* child : preset.getChildIterator())
    {
        const auto tag = child->getTagName();
        if (tag.equalsIgnoreCase ("P"))
        {
            const auto id = child->getStringAttribute ("id");
            const auto value = child->getStringAttribute ("v");
            // An id that no parameter has gives null here and is reported below.
            if (auto* parameter = vocabulary.parameterTree.getParameter (id))
            {
                const auto range = parameter->getNormalisableRange();
                // Values are checked in the parameter's own units against its full range; with a
                // range of 0..1, "1.2" is reported.
                if (! inRange (value, range.start, range.end))
                    problems.add ("parameter " + id + " value " + value + " is outside " + juce::String (range.start) +
                                  " .. " + juce::String (range.end));
            }
            else
                problems.add ("no parameter has the id " + id);
        }
        else if (tag.equalsIgnoreCase ("R"))
        {
            const auto slot = child->getStringAttribute ("slot");
            // The character set turns away "-1" and "1.5", isEmpty catches a missing slot, and the
            // bound catches "48".
            if (! slot.containsOnly ("0123456789") || slot.isEmpty() || slot.getIntValue() > 47)
                problems.add ("route slot " + slot + " is not 0..47");
            // A source index of 0 is taken to mean the key names no source, while for targets any
            // negative index means the same.
            if (vesk::modkeys::sourceIndex (child->getStringAttribute ("src")) == 0)
                problems.add ("no modulation source has the key " + child->getStringAttribute ("src"));
            if (vesk::modkeys::targetIndex (child->getStringAttribute ("dst")) < 0)
                problems.add ("no modulation target has the key " + child->getStringAttribute ("dst"));
            if (! inRange (child->getStringAttribute ("depth"), -1.0, 1.0))
                problems.add ("route depth " + child->getStringAttribute ("depth") + " is not -1..1");
            if (child->hasAttribute ("curve") && ! inRange (child->getStringAttribute ("curve"), -1.0, 1.0))
                problems.add ("route curve " + child->getStringAttribute ("curve") + " is not -1..1");
            // The attribute is optional, but when present it must be exactly "0" or "1"; "true" is
            // reported.
            if (child->hasAttribute ("bipolar") && child->getStringAttribute ("bipolar") != "0" &&
                child->getStringAttribute ("bipolar") != "1")
                problems.add ("route bipolar flag is written \"0\" or \"1\"");
        }
        else if (tag.equalsIgnoreCase ("T"))
        {
            const auto slot = child->getStringAttribute ("slot");
            // Slots are compared as text, so "01" is reported even though it reads as 1.
            if (slot != "1" && slot != "2" && slot != "3")
                problems.add ("oscillator slot " + slot + " is not 1, 2 or 3");
            if (! vesk::WavetableFactory::has (child->getStringAttribute ("table")))
                problems.add ("no wavetable is named " + child->getStringAttribute ("table"));
        }
        else
            problems.add ("unexpected child <" + tag + ">");
    }
    return problems;
}

Generated generate (const juce::File& folder)
{
    Generated generated;
    // Reading problems do not stop generation, so conformance problems are added to the same list
    // and both are reported in one run.
    const auto sources = readSources (folder, generated.problems);
    generated.factoryBank = bankText (sources.main);
    generated.factoryAdditions = bankText (sources.additions);
    generated.catalog = catalogText (sources);
    // The checks read the generated text itself, not the sources, so they judge exactly what would
    // be written.
    generated.problems.addArray (
        conformanceProblems ({ generated.factoryBank, generated.factoryAdditions, generated.catalog }));
    return generated;
}
} // namespace vesk::presetgen
