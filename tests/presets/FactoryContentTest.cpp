// The committed bank and catalogue files: made by the generator from their sources, and using only what the
// instrument knows.
#include "TempHome.h"
#include "presets/Catalog.h"
#include "presets/FactoryBank.h"
#include "presets/Library.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/presetgen/PresetSources.h"

#include "support/TempFolder.h"
#include <BinaryData.h>

#include <gtest/gtest.h>

using vesk::ui::FactoryBank;

namespace
{
const juce::File sourceRoot (VESK_SOURCE_DIR);
}

TEST (FactoryContent, CommittedFilesAreWhatTheGeneratorMakesFromTheSources)
{
    const auto generated = vesk::presetgen::generate (sourceRoot.getChildFile ("resources/src"));
    EXPECT_TRUE (generated.problems.isEmpty()) << generated.problems.joinIntoString ("\n");
    EXPECT_EQ (sourceRoot.getChildFile ("resources/factory-bank.xml").loadFileAsString(), generated.factoryBank);
    EXPECT_EQ (sourceRoot.getChildFile ("resources/factory-additions.xml").loadFileAsString(),
               generated.factoryAdditions);
    EXPECT_EQ (sourceRoot.getChildFile ("resources/catalog.json").loadFileAsString(), generated.catalog);

    // And the build embeds the committed files as they are.
    EXPECT_EQ (juce::String::fromUTF8 (BinaryData::catalog_json, BinaryData::catalog_jsonSize), generated.catalog);
    EXPECT_EQ (juce::String::fromUTF8 (BinaryData::factorybank_xml, BinaryData::factorybank_xmlSize),
               generated.factoryBank);
}

TEST (FactoryContent, GeneratorReportsUnknownReferencesAndBrokenRules)
{
    VeskAudioProcessor vocabulary;
    const auto preset = juce::parseXML (R"(<VESKPRESET>
        <P id="flt1Cutoff" v="900"/><P id="flt1cutoff" v="900"/><P id="flt1Cutoff" v="30000"/>
        <R slot="0" src="lfo1" dst="flt1Cutoff" depth="0.5"/><R slot="48" src="LFO1" dst="osc1Pitchy" depth="2"/>
        <T slot="4" table="No Such Table"/><X/></VESKPRESET>)");
    ASSERT_NE (preset, nullptr);
    const auto problems = vesk::presetgen::referenceProblems (*preset, vocabulary);
    EXPECT_EQ (problems.size(), 9) << problems.joinIntoString ("\n");

    // A copy of the sources with one rule broken in each file is refused.
    const auto copy = vesk::test::createUniqueTempFolder ("vesk-presetgen-sources");
    ASSERT_TRUE (sourceRoot.getChildFile ("resources/src").copyDirectoryTo (copy));
    const auto slowPour = copy.getChildFile ("factory-additions/Slow Pour.txt");
    slowPour.replaceWithText (slowPour.loadFileAsString().replace ("catalog.rank: 1", "catalog.rank: 7") +
                              "\nP noSuchParameter 1\n");
    copy.getChildFile ("factory-bank/Stray Preset.txt").replaceWithText ("presetName: Stray Preset\n");
    const auto broken = vesk::presetgen::generate (copy);
    copy.deleteRecursively();
    EXPECT_TRUE (broken.problems.joinIntoString ("\n").contains ("no parameter has the id noSuchParameter"));
    EXPECT_TRUE (broken.problems.joinIntoString ("\n").contains ("ranks of type Pad"));
    EXPECT_TRUE (broken.problems.joinIntoString ("\n").contains ("Stray Preset.txt: not listed"));
}

TEST (FactoryContent, BanksFollowTheBankFormatAndHoldTheStartSound)
{
    const auto& main = FactoryBank::entries();
    const auto& additions = FactoryBank::additions();
    ASSERT_FALSE (main.empty());
    ASSERT_FALSE (additions.empty());
    EXPECT_EQ (main.document->getStringAttribute ("version"), "1");
    EXPECT_EQ (additions.document->getStringAttribute ("version"), "2");
    EXPECT_EQ (additions.document->getStringAttribute ("packId"), "tolmar.vesk.factory-additions");
    EXPECT_EQ (additions.document->getStringAttribute ("packName"), "Vesk 1.0");

    const auto* start = FactoryBank::findByName ("Slow Pour");
    ASSERT_NE (start, nullptr);
    EXPECT_TRUE (additions.document->containsChildElement (start));

    // Unique names of 7 to 18 ASCII letters and spaces across both banks; additions carry "engine" and
    // "recipe" and no "mpe".
    juce::StringArray names;
    for (const auto* bank : { &main, &additions })
        for (const auto& entry : *bank)
        {
            SCOPED_TRACE (entry.name);
            EXPECT_TRUE (entry.name.length() >= 7 && entry.name.length() <= 18 &&
                         entry.name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ "));
            EXPECT_FALSE (names.contains (entry.name));
            names.add (entry.name);
            for (int n = 1; n <= 4; ++n)
                EXPECT_TRUE (entry.element->hasAttribute ("macroName" + juce::String (n)));
            if (bank == &additions)
            {
                EXPECT_TRUE (entry.element->hasAttribute ("engine") && entry.element->hasAttribute ("recipe") &&
                             ! entry.element->hasAttribute ("mpe"));
            }
        }

    // The stand-in content exercises the merge rule: additions hold a bass, so main-bank basses are legacy.
    const auto& list = FactoryBank::browsable();
    const auto legacy = std::count_if (list.begin(), list.end(), [] (const auto& e) { return e.tag == "Legacy Bass"; });
    const auto mainBasses = std::count_if (main.begin(), main.end(), [] (const auto& e) { return e.tag == "Bass"; });
    EXPECT_GT (mainBasses, 0);
    EXPECT_EQ (legacy, mainBasses);
}

TEST (FactoryContent, EveryPresetUsesOnlyKnownParametersRoutesAndTables)
{
    VeskAudioProcessor vocabulary;
    for (const auto& entry : FactoryBank::browsable())
    {
        SCOPED_TRACE (entry.name);
        const auto problems = vesk::presetgen::referenceProblems (*entry.element, vocabulary);
        EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
    }
}

TEST (FactoryContent, CatalogueDescribesEveryFactoryPresetWithRanksWithoutGaps)
{
    const auto& catalog = vesk::ui::library::Catalog::shared();
    const auto& list = FactoryBank::browsable();
    EXPECT_EQ (catalog.entries.size(), list.size());
    EXPECT_EQ (catalog.featured[0], "|Slow Pour");
    EXPECT_EQ (catalog.tags.size(), 16);
    std::map<juce::String, std::vector<int>> ranks;
    for (const auto& entry : list)
    {
        SCOPED_TRACE (entry.name);
        const auto found = catalog.entries.find (vesk::ui::library::Catalog::keyOf ({}, entry.name));
        ASSERT_NE (found, catalog.entries.end());
        const auto& record = found->second;
        EXPECT_TRUE (vesk::ui::library::types().contains (record.type));
        EXPECT_TRUE (record.tags.size() >= 1 && record.tags.size() <= 4);
        for (const auto& tag : record.tags)
            EXPECT_TRUE (catalog.tags.contains (tag));
        EXPECT_TRUE (record.desc.isNotEmpty() && record.desc.length() <= 40);
        EXPECT_EQ (record.group, entry.tag == "Legacy Bass" ? "legacy" : "factory");
        ranks[record.type].push_back (record.rank);
    }
    for (auto& [type, ranksOfType] : ranks)
    {
        SCOPED_TRACE (type);
        std::sort (ranksOfType.begin(), ranksOfType.end());
        for (size_t i = 0; i < ranksOfType.size(); ++i)
            EXPECT_EQ (ranksOfType[i], (int) i + 1);
    }
    for (const auto& key : catalog.featured)
        EXPECT_TRUE (catalog.entries.count (key) > 0) << key;
}
