// The rules of the shipped bank and catalogue files, checked on the files' text as the plug-in embeds it.
#include "tools/presetgen/Conformance.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/presetgen/PresetSources.h"

#include <functional>
#include <map>
#include <set>

namespace vesk::presetgen
{
namespace
{
using Counts = std::map<juce::String, int>;

// The sixteen character tags, in the order the catalogue's "tags" array must list them; every
// record's tags must come from this list.
const juce::StringArray& characterTags()
{
    static const juce::StringArray tags { "Dark", "Bright",   "Warm",    "Clean", "Driven",      "Punchy",
                                          "Soft", "Evolving", "Wide",    "Glide", "Chord Glide", "Glass",
                                          "Sub",  "Growl",    "Ambient", "MPE" };
    return tags;
}

// The thirteen sources a bank route's "src" may name.
const juce::StringArray& routeSources()
{
    static const juce::StringArray sources { "chaos",    "env1",   "env2",    "lfo1",     "macro1",
                                             "macro2",   "macro3", "macro4",  "modWheel", "mpePressure",
                                             "mpeSlide", "random", "velocity" };
    return sources;
}

// The packId that the additions bank's root must carry.
constexpr auto additionsPackId = "tolmar.vesk.factory-additions";
// The pack id that every pack record in the catalogue must use, along with its group row and its
// packs entry.
constexpr auto calvarinPackId = "tolmar.vesk.calvarin";

// What each bank must hold and how its children are limited.
struct BankRules
{
    // The bank's file name, used as the prefix of its problem lines.
    const char* name;
    // Must equal the root's version attribute exactly, as a string.
    const char* version;
    // The exact number of VESKPRESET children.
    int presets;
    // The exact number of presets per presetTag; a tag absent from this map is a problem however
    // often it occurs.
    Counts tagCounts;
    // The exact number of presets that carry an mpe attribute.
    int mpeCount;
    juce::StringArray attributes; // in writing order, "mpe" optional where listed
    // Per-preset upper limits on P, R and T children; maxRoutes also bounds the route slot
    // numbers.
    int maxParameters, maxRoutes, maxTables;
    // The only slot values a T child may carry, each at most once per preset.
    juce::StringArray tableSlots;
    bool routesCarryCurveAndFlag; // every route writes curve "0.0" and a bipolar flag
};

// The tag counts add up to the preset count: 102 + 90 + 80 + 78 + 78 + 70 + 40 + 16 = 554. The
// main bank allows up to 25 parameters, 12 routes and one wavetable, in slot "1", and its routes
// carry no curve.
const BankRules& mainRules()
{
    static const BankRules rules { "factory-bank.xml",
                                   "1",
                                   554,
                                   { { "Pad", 102 },
                                     { "Bass", 90 },
                                     { "Lead", 80 },
                                     { "Keys", 78 },
                                     { "Glass", 78 },
                                     { "Pluck", 70 },
                                     { "FX", 40 },
                                     { "Learn", 16 } },
                                   28,
                                   { "presetName", "presetTag", "macroName1", "macroName2", "macroName3", "macroName4",
                                     "mpe" },
                                   25,
                                   12,
                                   1,
                                   { "1" },
                                   false };
    return rules;
}

// The tag counts give 74 + 19 + 12 + 12 + 12 = 129 presets. There are no MPE presets, and "mpe" is
// missing from the attribute list, so any mpe attribute here is reported as unexpected. Two
// wavetable slots are allowed, and checkBank uses this maxTables of 2 to tell this bank from the
// main one.
const BankRules& additionsRules()
{
    static const BankRules rules { "factory-additions.xml",
                                   "2",
                                   129,
                                   { { "Bass", 74 }, { "Lead", 19 }, { "Pad", 12 }, { "Keys", 12 }, { "Pluck", 12 } },
                                   0,
                                   { "presetName", "presetTag", "engine", "recipe", "macroName1", "macroName2",
                                     "macroName3", "macroName4" },
                                   68,
                                   8,
                                   2,
                                   { "1", "2" },
                                   true };
    return rules;
}

// Counts characters and allows only ASCII letters and spaces: "Warm Hall" (9) passes, while "Pad"
// (too short) and "Pad-One" (hyphen) fail.
bool isPresetName (const juce::String& name)
{
    return name.length() >= 7 && name.length() <= 18 &&
           name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
}

// The types a preset filed under each legacy tag may be listed as.
bool typeFitsTag (const juce::String& type, const juce::String& tag)
{
    // With tag Bass the type may be Bass or 808; with Glass it may be Keys, Pad or Pluck; with
    // Learn it may be any of the seven types. Every other tag, FX for one, needs a type equal to
    // the tag.
    if (tag == "Bass")
        return type == "Bass" || type == "808";
    if (tag == "Glass")
        return type == "Keys" || type == "Pad" || type == "Pluck";
    if (tag == "Learn")
        return soundTypes().contains (type);
    return type == tag;
}

// Adds every problem it finds rather than stopping at the first, so one run lists all of a bank's
// faults; only a missing or wrongly named root ends the check early.
void checkBank (const juce::XmlElement* root, const BankRules& rules, VeskAudioProcessor& vocabulary,
                juce::StringArray& problems)
{
    const juce::String file (rules.name);
    if (root == nullptr || root->getTagName() != "VESKBANK")
    {
        problems.add (file + ": not a VESKBANK document");
        return;
    }
    if (root->getStringAttribute ("version") != rules.version)
        problems.add (file + ": version is not " + rules.version);
    // Only the additions rules allow two tables, so the table limit tells the two banks apart.
    const auto isAdditions = rules.maxTables == 2;
    const juce::StringArray packAttributes { "packId", "packName", "packVersion", "author" };
    const juce::StringArray packValues { additionsPackId, "Vesk 1.0", "1.0.0", "Tolmar Audio" };
    // The additions root must carry all four attributes with exactly these values, and the main
    // root must carry none of them; an attribute that is present but empty still fails the
    // hasAttribute test.
    for (int i = 0; i < packAttributes.size(); ++i)
    {
        const auto expected = isAdditions ? packValues[i] : juce::String();
        if (root->getStringAttribute (packAttributes[i]) != expected ||
            root->hasAttribute (packAttributes[i]) != isAdditions)
            problems.add (file + ": " + packAttributes[i] + " is not as the bank needs it");
    }

    Counts tags;
    int presets = 0, mpe = 0;
    // Every child is examined; one that is not a VESKPRESET is reported and not counted among the
    // presets.
    for (const auto* preset : root->getChildIterator())
    {
        if (preset->getTagName() != "VESKPRESET")
        {
            problems.add (file + ": unexpected element <" + preset->getTagName() + ">");
            continue;
        }
        ++presets;
        const auto name = preset->getStringAttribute ("presetName");
        const auto where = file + ": " + name + ": ";
        // A missing presetTag is counted under the empty tag, which the totals below then report
        // as a tag the bank does not allow.
        ++tags[preset->getStringAttribute ("presetTag")];
        // Any attribute outside the bank's list is reported; only membership in the list matters
        // here, not its order.
        for (int i = 0; i < preset->getNumAttributes(); ++i)
            if (! rules.attributes.contains (preset->getAttributeName (i)))
                problems.add (where + "unexpected attribute " + preset->getAttributeName (i));
        // Every listed attribute except mpe must be present and not blank after trimming.
        for (const auto& attribute : rules.attributes)
            if (attribute != "mpe" && preset->getStringAttribute (attribute).trim().isEmpty())
                problems.add (where + attribute + " is missing");
        if (preset->hasAttribute ("mpe"))
        {
            ++mpe;
            if (preset->getStringAttribute ("mpe") != "1")
                problems.add (where + "\"mpe\" is written \"1\"");
        }
        if (isAdditions && preset->getStringAttribute ("engine") != "1.0")
            problems.add (where + "\"engine\" is \"1.0\"");

        int parameters = 0, routes = 0, tables = 0;
        std::set<juce::String> parameterIds, routeSlots, tableSlots, macroSources, routeSourcesUsed;
        for (const auto* child : preset->getChildIterator())
        {
            const auto tag = child->getTagName();
            if (tag == "P")
            {
                ++parameters;
                // insert reports false when the id was already seen, which catches a parameter set
                // twice.
                if (! parameterIds.insert (child->getStringAttribute ("id")).second)
                    problems.add (where + "parameter " + child->getStringAttribute ("id") + " is set twice");
            }
            else if (tag == "R")
            {
                ++routes;
                const auto slot = child->getStringAttribute ("slot");
                // A repeated slot, or one at or above maxRoutes, is reported; with 12 routes, the
                // main bank allows slots up to 11.
                if (! routeSlots.insert (slot).second || slot.getIntValue() >= rules.maxRoutes)
                    problems.add (where + "route slots are distinct and below " + juce::String (rules.maxRoutes));
                const auto source = child->getStringAttribute ("src");
                routeSourcesUsed.insert (source);
                if (! routeSources().contains (source))
                    problems.add (where + "route source " + source + " is not one the banks use");
                // A macro counts as routed only when its route's depth is non-zero.
                if (source.startsWith ("macro") && child->getDoubleAttribute ("depth") != 0.0)
                    macroSources.insert (source);
                // Additions routes must write curve exactly "0.0" and some bipolar attribute.
                // Main-bank routes must write no curve, and may write bipolar only as "0".
                if (rules.routesCarryCurveAndFlag)
                {
                    if (child->getStringAttribute ("curve") != "0.0" || ! child->hasAttribute ("bipolar"))
                        problems.add (where + "additions routes write curve \"0.0\" and a bipolar flag");
                }
                else if (child->hasAttribute ("curve") ||
                         (child->hasAttribute ("bipolar") && child->getStringAttribute ("bipolar") != "0"))
                    problems.add (where + "main-bank routes write no curve and only bipolar \"0\"");
            }
            else if (tag == "T")
            {
                ++tables;
                const auto slot = child->getStringAttribute ("slot");
                if (! rules.tableSlots.contains (slot) || ! tableSlots.insert (slot).second)
                    problems.add (where + "wavetable slot " + slot + " is not one this bank uses");
            }
            else
                problems.add (where + "unexpected child <" + tag + ">");
        }
        // This is checked once per preset, after its children are counted, so a preset over
        // several limits gets a single line.
        if (parameters > rules.maxParameters || routes > rules.maxRoutes || tables > rules.maxTables)
            problems.add (where + "more than " + juce::String (rules.maxParameters) + " P, " +
                          juce::String (rules.maxRoutes) + " R or " + juce::String (rules.maxTables) + " T");
        // In both banks, all four macros must drive at least one route with non-zero depth.
        for (int n = 1; n <= 4; ++n)
            if (macroSources.count ("macro" + juce::String (n)) == 0)
                problems.add (where + "macro " + juce::String (n) + " is named but routed to nothing");
        // A preset with the mpe attribute must route from mpePressure or mpeSlide.
        if (preset->hasAttribute ("mpe") && routeSourcesUsed.count ("mpePressure") == 0 &&
            routeSourcesUsed.count ("mpeSlide") == 0)
            problems.add (where + "an MPE preset routes pressure or slide");
        // Further problems come from referenceProblems and are prefixed with the file and the
        // preset's name.
        for (const auto& problem : referenceProblems (*preset, vocabulary))
            problems.add (where + problem);
    }
    if (presets != rules.presets)
        problems.add (file + ": " + juce::String (presets) + " presets, not " + juce::String (rules.presets));
    if (mpe != rules.mpeCount)
        problems.add (file + ": " + juce::String (mpe) + " MPE presets, not " + juce::String (rules.mpeCount));
    // Tags that occur in the bank but not in the rules are reported, along with how many presets
    // carry them.
    for (const auto& [tag, count] : tags)
        if (rules.tagCounts.count (tag) == 0)
            problems.add (file + ": " + juce::String (count) + " presets carry the tag \"" + tag + "\"");
    // operator[] yields 0 for a rules tag that no preset carries, so such a tag is reported as
    // having 0 presets.
    for (const auto& [tag, count] : rules.tagCounts)
        if (tags[tag] != count)
            problems.add (file + ": " + juce::String (tags[tag]) + " presets tagged " + tag + ", not " +
                          juce::String (count));
}

// A missing property reads as a void var, whose toString is empty, so absent strings compare as
// "".
juce::var property (const juce::var& object, const char* name) { return object.getProperty (name, {}); }

void checkCatalog (const juce::var& catalog, const juce::XmlElement* main, const juce::XmlElement* additions,
                   juce::StringArray& problems)
{
    // Nothing else is checked when the parsed catalogue is not an object, which includes the case
    // where parsing failed.
    if (! catalog.isObject())
    {
        problems.add ("catalog.json: not a JSON object");
        return;
    }
    // A value that is not an array gives an empty list, which then fails any comparison with a
    // non-empty expected list.
    const auto stringsOf = [] (const juce::var& array)
    {
        juce::StringArray strings;
        if (const auto* items = array.getArray())
            for (const auto& item : *items)
                strings.add (item.toString());
        return strings;
    };
    // isInt refuses a 1 written as the string "1" or as 1.0.
    if (! property (catalog, "format").isInt() || (int) property (catalog, "format") != 1)
        problems.add ("catalog.json: format is 1");
    // StringArray comparison goes element by element, so the types must appear in exactly
    // soundTypes' order.
    if (stringsOf (property (catalog, "types")) != soundTypes())
        problems.add ("catalog.json: the seven types in their order");
    if (stringsOf (property (catalog, "tags")) != characterTags())
        problems.add ("catalog.json: the 16 character tags in their order");

    const auto groups = property (catalog, "groups");
    // Each group is flattened to id|name|order|pack, and the three must appear in this order. A
    // group without a pack ends with "|", because the missing pack reads as empty.
    const juce::StringArray groupRows { "factory|Factory|0|", "calvarin|Calvarin|1|" + juce::String (calvarinPackId),
                                        "legacy|Legacy|9|" };
    juce::StringArray rows;
    if (const auto* items = groups.getArray())
        for (const auto& group : *items)
            rows.add (property (group, "id").toString() + "|" + property (group, "name").toString() + "|" +
                      property (group, "order").toString() + "|" + property (group, "pack").toString());
    if (rows != groupRows)
        problems.add ("catalog.json: the groups factory, calvarin and legacy");

    const auto packs = property (catalog, "packs");
    auto* packObject = packs.getDynamicObject();
    const auto calvarin = property (packs, calvarinPackId);
    // The packs object must have exactly one property, keyed by the pack's id, with the name and
    // latest version given here.
    if (packObject == nullptr || packObject->getProperties().size() != 1 ||
        property (calvarin, "name").toString() != "Calvarin" || property (calvarin, "latest").toString() != "2.1.0")
        problems.add ("catalog.json: one pack, Calvarin 2.1.0");
    const auto init = property (catalog, "init");
    // An empty pack marks the start sound as a factory preset.
    if (property (init, "pack").toString().isNotEmpty() || property (init, "name").toString() != "Slow Pour")
        problems.add ("catalog.json: the start sound is the factory preset Slow Pour");

    // The factory presets as the banks hold them.
    std::map<juce::String, juce::String> bankTag; // name -> presetTag, "" for additions basses' markers
    std::set<juce::String> mainNames, mpeNames;
    // A bank that failed to parse is skipped here, so every factory record then fails the name
    // lookup below.
    for (const auto* bank : { main, additions })
        if (bank != nullptr)
            for (const auto* preset : bank->getChildWithTagNameIterator ("VESKPRESET"))
            {
                const auto name = preset->getStringAttribute ("presetName");
                // The additions bank is read second, so a name found in both banks keeps the
                // additions bank's tag.
                bankTag[name] = preset->getStringAttribute ("presetTag");
                if (bank == main)
                    mainNames.insert (name);
                if (preset->hasAttribute ("mpe"))
                    mpeNames.insert (name);
            }

    std::set<juce::String> keys, factoryRecords, packNames;
    Counts groupCounts;
    std::map<juce::String, std::vector<int>> ranks;
    const auto* presets = property (catalog, "presets").getArray();
    // Without a presets array, the remaining catalogue checks, the featured sounds included, are
    // skipped.
    if (presets == nullptr)
    {
        problems.add ("catalog.json: no presets array");
        return;
    }
    for (const auto& record : *presets)
    {
        const auto pack = property (record, "pack").toString();
        const auto name = property (record, "name").toString();
        const auto type = property (record, "type").toString();
        const auto group = property (record, "group").toString();
        const auto desc = property (record, "desc").toString();
        const auto tags = stringsOf (property (record, "tags"));
        const auto where = "catalog.json: " + pack + "|" + name + ": ";
        // Records are keyed by pack|name, so a factory sound and a pack sound may share a name,
        // but no two records may share both.
        if (! keys.insert (pack + "|" + name).second)
            problems.add (where + "the key occurs twice");
        if (! soundTypes().contains (type))
            problems.add (where + "type " + type + " is not one of the seven");
        if (tags.size() < 1 || tags.size() > 4)
            problems.add (where + "one to four tags");
        // The second indexOf searches after the first occurrence. In Dark, Wide, Dark it finds
        // index 2, and the repeat is reported once for each copy.
        for (const auto& tag : tags)
            if (! characterTags().contains (tag) || tags.indexOf (tag, false, tags.indexOf (tag) + 1) >= 0)
                problems.add (where + "tag " + tag + " is not in the vocabulary or repeats");
        if (desc.isEmpty() || desc.length() > 40)
            problems.add (where + "descriptions are 1 to 40 characters");
        if (! property (record, "rank").isInt())
            problems.add (where + "the rank is a whole number");
        // Ranks are collected per type, across factory and pack records alike; a rank that is not
        // a whole number is still converted and collected.
        ranks[type].push_back ((int) property (record, "rank"));
        ++groupCounts[group];
        // An empty pack marks a factory record, which must match a preset in one of the banks.
        if (pack.isEmpty())
        {
            factoryRecords.insert (name);
            const auto tag = bankTag.find (name);
            if (tag == bankTag.end())
            {
                problems.add (where + "no factory preset has this name");
                // An unknown name skips the type, group and MPE checks for that record.
                continue;
            }
            if (! typeFitsTag (type, tag->second))
                problems.add (where + "type " + type + " does not fit the preset's tag " + tag->second);
            // Only main-bank presets tagged Bass count as legacy basses.
            const auto isLegacyBass = mainNames.count (name) > 0 && tag->second == "Bass";
            // Factory records may sit in factory or legacy. Main-bank basses must be in legacy and
            // additions presets in factory, so main-bank presets with other tags may be in either.
            if (group != "factory" && group != "legacy")
                problems.add (where + "factory presets are in the group factory or legacy");
            if (isLegacyBass && group != "legacy")
                problems.add (where + "main-bank basses are in the group legacy");
            if (mainNames.count (name) == 0 && group != "factory")
                problems.add (where + "additions presets are in the group factory");
            // The MPE tag must be present exactly when the bank preset carries the mpe attribute.
            if ((mpeNames.count (name) > 0) != tags.contains ("MPE"))
                problems.add (where + "the tag MPE marks exactly the MPE presets");
        }
        else
        {
            packNames.insert (name);
            if (pack != calvarinPackId || group != "calvarin")
                problems.add (where + "pack records belong to the Calvarin pack and group");
            if (! isPresetName (name))
                problems.add (where + "names are 7 to 18 ASCII letters and spaces");
        }
    }
    // 683 is the two banks' 554 + 129 presets, and 683 + 143 pack records gives the 826 total.
    if (presets->size() != 826 || factoryRecords.size() != 683 || packNames.size() != 143)
        problems.add ("catalog.json: 826 records, 683 factory and 143 of the pack");
    // Checks the other direction: every bank preset needs a catalogue record.
    for (const auto& [name, tag] : bankTag)
        if (factoryRecords.count (name) == 0)
            problems.add ("catalog.json: no record for the factory preset " + name);
    // Together, factory and legacy hold the 683 factory records (471 + 212); operator[] yields 0
    // for a group that never occurred.
    if (groupCounts["factory"] != 471 || groupCounts["legacy"] != 212 || groupCounts["calvarin"] != 143)
        problems.add ("catalog.json: groups factory 471, legacy 212, calvarin 143; have " +
                      juce::String (groupCounts["factory"]) + ", " + juce::String (groupCounts["legacy"]) + ", " +
                      juce::String (groupCounts["calvarin"]));
    // The sorted ranks must read 1, 2, …, n: {3, 1, 2} passes, while {1, 2, 2} fails at the third
    // place and {2, 3} fails at the first.
    for (auto& [type, typeRanks] : ranks)
    {
        std::sort (typeRanks.begin(), typeRanks.end());
        for (size_t i = 0; i < typeRanks.size(); ++i)
            if (typeRanks[i] != (int) i + 1)
            {
                problems.add ("catalog.json: ranks of type " + type + " do not run from 1 without gaps");
                break;
            }
    }

    const auto* featured = property (catalog, "featured").getArray();
    std::set<juce::String> featuredKeys;
    // The first 36 entries must be factory records and the remaining 16 pack records, each known
    // from the presets array and listed only once.
    if (featured == nullptr || featured->size() != 52)
        problems.add ("catalog.json: 52 featured sounds");
    else
        for (int i = 0; i < featured->size(); ++i)
        {
            const auto pack = property ((*featured)[i], "pack").toString();
            const auto name = property ((*featured)[i], "name").toString();
            const auto isFactory = i < 36;
            const auto known = isFactory ? (pack.isEmpty() && factoryRecords.count (name) > 0)
                                         : (pack == calvarinPackId && packNames.count (name) > 0);
            if (! known || ! featuredKeys.insert (pack + "|" + name).second)
                problems.add ("catalog.json: featured " + pack + "|" + name +
                              (isFactory ? " is not a factory preset" : " is not a pack sound") + " or repeats");
        }
    // Checked whenever the list is non-empty, even when its length was wrong.
    if (featured != nullptr && ! featured->isEmpty() &&
        (property ((*featured)[0], "name").toString() != "Slow Pour" ||
         property ((*featured)[0], "pack").toString().isNotEmpty()))
        problems.add ("catalog.json: Slow Pour is featured first");
}

// Reads one preset's parameters over the instrument's defaults.
class Settings
{
public:
    // A later P with the same id overwrites an earlier one; routes and tables are kept as plain
    // lists of their src, dst and table names.
    Settings (const juce::XmlElement& preset, VeskAudioProcessor& processor)
        : vocabulary (processor)
    {
        for (const auto* child : preset.getChildWithTagNameIterator ("P"))
            values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("v");
        for (const auto* child : preset.getChildWithTagNameIterator ("R"))
        {
            routeSources.add (child->getStringAttribute ("src"));
            routeTargets.add (child->getStringAttribute ("dst"));
        }
        for (const auto* child : preset.getChildWithTagNameIterator ("T"))
            tables.add (child->getStringAttribute ("table"));
    }

    // The preset's own value wins. Otherwise the parameter's default is used, converted from the
    // normalised 0–1 range to its real range. An id the processor does not know gives 0.
    double operator() (const juce::String& id) const
    {
        if (const auto found = values.find (id); found != values.end())
            return found->second;
        if (auto* parameter = vocabulary.parameterTree.getParameter (id))
            return parameter->convertFrom0to1 (parameter->getDefaultValue());
        return 0.0;
    }

    // on treats any value above 0.5 as set; is rounds to the nearest whole number, so 1.6 matches
    // index 2.
    bool on (const juce::String& id) const { return (*this) (id) > 0.5; }
    bool is (const juce::String& id, int index) const { return std::lround ((*this) (id)) == index; }

    // Whether oscillator n sounds at all.
    bool oscSounds (int n) const
    {
        const auto id = "osc" + juce::String (n);
        // A level of 0.01 or below still counts as sounding when a route targets that level.
        return on (id + "On") && ((*this) (id + "Level") > 0.01 || routeTargets.contains (id + "Level"));
    }

    // Only sounding oscillators 1 to 3 are offered to the test, which receives the prefix, such as
    // "osc2".
    bool anyOsc (const std::function<bool (const juce::String&)>& test) const
    {
        for (int n = 1; n <= 3; ++n)
            if (oscSounds (n) && test ("osc" + juce::String (n)))
                return true;
        return false;
    }

    // Only filters 1 and 2 whose On parameter is set are tested, each by its prefix, such as
    // "flt1".
    bool anyFilter (const std::function<bool (const juce::String&)>& test) const
    {
        for (int n = 1; n <= 2; ++n)
            if (on ("flt" + juce::String (n) + "On") && test ("flt" + juce::String (n)))
                return true;
        return false;
    }

    juce::StringArray routeSources, routeTargets, tables;

private:
    std::map<juce::String, double> values;
    VeskAudioProcessor& vocabulary;
};

using Feature = std::pair<juce::String, std::function<bool (const Settings&, const juce::XmlElement&)>>;

// Each entry names a setting or combination of settings and tests a preset for it.
// conformanceProblems reports every entry that no factory preset uses, and featureUse counts the
// entries in this list's order.
std::vector<Feature> features()
{
    std::vector<Feature> list;
    // Builds a test for engine index n on any sounding oscillator. Index 0 gets its own entry
    // below, because it also needs a table.
    const auto engine = [] (int index)
    {
        return [index] (const Settings& s, const juce::XmlElement&)
        { return s.anyOsc ([&] (auto o) { return s.is (o + "Engine", index); }); };
    };
    // The wavetable entry needs both an oscillator on engine 0 and at least one T element in the
    // preset.
    list.push_back ({ "wavetable engine with a table of its own", [] (const Settings& s, const juce::XmlElement&)
                      { return s.anyOsc ([&] (auto o) { return s.is (o + "Engine", 0); }) && ! s.tables.isEmpty(); } });
    list.push_back ({ "analog engine", engine (1) });
    list.push_back ({ "sample engine", engine (2) });
    list.push_back ({ "unison", [] (const Settings& s, const juce::XmlElement&)
                      { return s.anyOsc ([&] (auto o) { return s (o + "UniCount") >= 2; }); } });
    list.push_back ({ "FM", [] (const Settings& s, const juce::XmlElement&)
                      {
                          return s.anyOsc (
                              [&] (auto o)
                              {
                                  // FM is counted only with ring modulation off, while the ring
                                  // entry needs it on, so the two never count the same oscillator.
                                  return s (o + "FmSource") >= 1 && ! s.on (o + "RingOn") &&
                                         (s (o + "FmAmt") > 0.01 || s.routeTargets.contains (o + "FmAmt"));
                              });
                      } });
    list.push_back ({ "ring modulation", [] (const Settings& s, const juce::XmlElement&)
                      { return s.anyOsc ([&] (auto o) { return s.on (o + "RingOn") && s (o + "FmSource") >= 1; }); } });
    list.push_back ({ "hard sync", [] (const Settings& s, const juce::XmlElement&)
                      { return s.anyOsc ([&] (auto o) { return s.on (o + "SyncOn"); }); } });
    list.push_back ({ "sub oscillator", [] (const Settings& s, const juce::XmlElement&) { return s.on ("subOn"); } });
    list.push_back ({ "noise", [] (const Settings& s, const juce::XmlElement&) { return s.on ("noiseOn"); } });
    const juce::StringArray models { "SVF", "Ladder", "Comb", "Formant", "Glass" };
    // Each model's position is the value it matches: Comb is index 2, so it matches a filter whose
    // Model value rounds to 2.
    for (int m = 0; m < models.size(); ++m)
        list.push_back ({ "filter model " + models[m], [m] (const Settings& s, const juce::XmlElement&)
                          { return s.anyFilter ([&] (auto f) { return s.is (f + "Model", m); }); } });
    const juce::StringArray drives { "Soft", "Tube", "Hard", "Fold", "Fuzz", "Even" };
    // Drive types count only while the drive is on, and match index d by position, as the filter
    // models do.
    for (int d = 0; d < drives.size(); ++d)
        list.push_back ({ "drive type " + drives[d], [d] (const Settings& s, const juce::XmlElement&)
                          { return s.on ("drvOn") && s.is ("drvType", d); } });
    list.push_back ({ "arpeggiator", [] (const Settings& s, const juce::XmlElement&) { return s.on ("arpOn"); } });
    list.push_back ({ "chord glide", [] (const Settings& s, const juce::XmlElement&)
                      { return s.on ("polyGlide") && s ("glideTime") > 0.0; } });
    list.push_back ({ "MPE", [] (const Settings&, const juce::XmlElement& p) { return p.hasAttribute ("mpe"); } });
    // These entries are labelled with the parameter id itself.
    for (const auto* effect :
         { "fxEqOn", "fxCmpOn", "fxSatOn", "fxChoOn", "fxPhsOn", "fxFlgOn", "fxDlyOn", "fxRevOn", "fxUtlOn" })
        list.push_back ({ effect, [id = juce::String (effect)] (const Settings& s, const juce::XmlElement&)
                          { return s.on (id); } });
    list.push_back ({ "OTT compression", [] (const Settings& s, const juce::XmlElement&)
                      { return s.on ("fxCmpOn") && s.is ("cmpMode", 1); } });
    for (int t = 0; t < 4; ++t)
        list.push_back ({ "saturation type " + juce::String (t), [t] (const Settings& s, const juce::XmlElement&)
                          { return s.on ("fxSatOn") && s.is ("satType", t); } });
    // The reverb's spaces as the size and decay make them, and the three shimmer intervals.
    list.push_back ({ "reverb: small room", [] (const Settings& s, const juce::XmlElement&)
                      { return s.on ("fxRevOn") && s ("revSize") <= 0.3 && s ("revDecay") <= 1.2; } });
    // The reverb bands do not overlap. Size 0.9 with decay 10 is a vast space only, since a hall
    // stops below 0.85, and size 0.4 matches no band at all.
    list.push_back ({ "reverb: hall", [] (const Settings& s, const juce::XmlElement&) {
                         return s.on ("fxRevOn") && s ("revSize") >= 0.5 && s ("revSize") < 0.85 &&
                                s ("revDecay") >= 2.0;
                     } });
    list.push_back ({ "reverb: vast space", [] (const Settings& s, const juce::XmlElement&)
                      { return s.on ("fxRevOn") && s ("revSize") >= 0.85 && s ("revDecay") >= 8.0; } });
    // A shimmer interval counts only when the shimmer amount is above 0.05.
    for (int i = 0; i < 3; ++i)
        list.push_back ({ "reverb shimmer interval " + juce::String (i),
                          [i] (const Settings& s, const juce::XmlElement&)
                          { return s.on ("fxRevOn") && s ("revShimmer") > 0.05 && s.is ("revShimmerInt", i); } });
    // Warp modes 1 to 7 are listed; mode 0 has no entry.
    for (int w = 1; w < 8; ++w)
        list.push_back ({ "wavetable warp mode " + juce::String (w), [w] (const Settings& s, const juce::XmlElement&)
                          {
                              return s.anyOsc (
                                  [&] (auto o)
                                  {
                                      return s.is (o + "Engine", 0) && s.is (o + "WtWarpMode", w) &&
                                             (s (o + "WtWarpAmt") > 0.01 || s.routeTargets.contains (o + "WarpAmt"));
                                  });
                          } });
    // Routings 1 and 2 count only when the second filter is on; routing 0 has no entry.
    for (int r = 1; r < 3; ++r)
        list.push_back ({ "filter routing " + juce::String (r), [r] (const Settings& s, const juce::XmlElement&)
                          { return s.on ("flt2On") && s.is ("fltRouting", r); } });
    list.push_back (
        { "mono voice", [] (const Settings& s, const juce::XmlElement&) { return s.is ("voiceMode", 1); } });
    list.push_back (
        { "legato voice", [] (const Settings& s, const juce::XmlElement&) { return s.is ("voiceMode", 2); } });
    // The absolute value counts a pitch envelope in either direction, so -0.6 qualifies just as
    // 0.6 does.
    list.push_back ({ "pitch envelope",
                      [] (const Settings& s, const juce::XmlElement&) { return std::abs (s ("pEnvAmt")) > 0.5; } });
    list.push_back ({ "looping envelope", [] (const Settings& s, const juce::XmlElement&)
                      { return s.on ("env2Loop") || s.on ("env3Loop"); } });
    list.push_back ({ "clipper", [] (const Settings& s, const juce::XmlElement&) { return s.on ("clipOn"); } });
    list.push_back (
        { "bass mono", [] (const Settings& s, const juce::XmlElement&) { return s ("bassMonoHz") > 0.0; } });
    list.push_back (
        { "filter FM", [] (const Settings& s, const juce::XmlElement&)
          { return s.anyFilter ([&] (auto f) { return s (f + "OscFmSource") >= 1 && s (f + "OscFmAmt") > 0.01; }); } });
    list.push_back ({ "noise filter", [] (const Settings& s, const juce::XmlElement&)
                      { return s.on ("noiseOn") && s ("noiseFiltType") >= 1; } });
    list.push_back ({ "unison octave stack", [] (const Settings& s, const juce::XmlElement&) {
                         return s.anyOsc ([&] (auto o) { return s (o + "UniCount") >= 2 && s.is (o + "UniStack", 1); });
                     } });
    list.push_back ({ "unison fifth stack", [] (const Settings& s, const juce::XmlElement&) {
                         return s.anyOsc ([&] (auto o) { return s (o + "UniCount") >= 2 && s.is (o + "UniStack", 2); });
                     } });
    // Sample and hold needs lfo1 routed somewhere and its shape set to index 4.
    list.push_back ({ "LFO sample and hold", [] (const Settings& s, const juce::XmlElement&)
                      { return s.routeSources.contains ("lfo1") && s.is ("lfo1Shape", 4); } });
    list.push_back ({ "chaos source",
                      [] (const Settings& s, const juce::XmlElement&) { return s.routeSources.contains ("chaos"); } });
    list.push_back ({ "random source",
                      [] (const Settings& s, const juce::XmlElement&) { return s.routeSources.contains ("random"); } });
    list.push_back ({ "mod wheel", [] (const Settings& s, const juce::XmlElement&)
                      { return s.routeSources.contains ("modWheel"); } });
    return list;
}
} // namespace

// The seven sound types, in the order the catalogue's types array must list them; these are also
// the types a Learn-tagged preset may have.
const juce::StringArray& soundTypes()
{
    static const juce::StringArray types { "Bass", "808", "Lead", "Pad", "Keys", "Pluck", "FX" };
    return types;
}

// A preset counts once for every feature it shows, so the counts can add up to more than the
// number of presets.
std::vector<std::pair<juce::String, int>> featureUse (const juce::XmlElement& main, const juce::XmlElement& additions)
{
    // The processor is created only to supply parameter defaults to Settings.
    VeskAudioProcessor vocabulary;
    auto list = features();
    std::vector<std::pair<juce::String, int>> use;
    for (const auto& feature : list)
        use.emplace_back (feature.first, 0);
    for (const auto* bank : { &main, &additions })
        for (const auto* preset : bank->getChildWithTagNameIterator ("VESKPRESET"))
        {
            const Settings settings (*preset, vocabulary);
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].second (settings, *preset))
                    ++use[i].second;
        }
    return use;
}

// An empty result means the files conform. A bank that fails to parse yields a null root, which
// checkBank reports as not a VESKBANK document.
juce::StringArray conformanceProblems (const ShippedFiles& files)
{
    juce::StringArray problems;
    VeskAudioProcessor vocabulary;
    const auto main = juce::parseXML (files.factoryBank);
    const auto additions = juce::parseXML (files.factoryAdditions);
    checkBank (main.get(), mainRules(), vocabulary, problems);
    checkBank (additions.get(), additionsRules(), vocabulary, problems);

    // Names must be well formed and unique across both banks together, not only within each bank.
    std::set<juce::String> names;
    bool slowPourInAdditions = false;
    for (const auto* bank : { main.get(), additions.get() })
        if (bank != nullptr)
            for (const auto* preset : bank->getChildWithTagNameIterator ("VESKPRESET"))
            {
                const auto name = preset->getStringAttribute ("presetName");
                if (! isPresetName (name))
                    problems.add ("\"" + name + "\": names are 7 to 18 ASCII letters and spaces");
                if (! names.insert (name).second)
                    problems.add ("\"" + name + "\": the name occurs twice in the factory banks");
                // The start sound must be found in the additions bank; finding it only in the main
                // bank does not count.
                slowPourInAdditions = slowPourInAdditions || (bank == additions.get() && name == "Slow Pour");
            }
    if (! slowPourInAdditions)
        problems.add ("the start sound Slow Pour is not in the additions bank");

    // A parse failure gives a var that is not an object, which checkCatalog reports before it
    // stops.
    checkCatalog (juce::JSON::parse (files.catalog), main.get(), additions.get(), problems);

    // The feature counts need both banks, so they are skipped when either bank failed to parse.
    if (main != nullptr && additions != nullptr)
        for (const auto& [feature, count] : featureUse (*main, *additions))
            if (count == 0)
                problems.add ("no preset uses the " + feature);
    return problems;
}
} // namespace vesk::presetgen
