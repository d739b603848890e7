// The shipped bank and catalogue files: made by the generator from their sources, and following every count
// and rule of the factory content.
#include "presets/FactoryBank.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/presetgen/Conformance.h"
#include "tools/presetgen/PresetSources.h"

#include "support/TempFolder.h"
#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
// VESK_SOURCE_DIR is a compile-time path to the source tree, where the committed resource files
// and their sources are read.
const juce::File sourceRoot (VESK_SOURCE_DIR);

// Decodes the three embedded arrays as UTF-8 using their explicit sizes, so the tests see exactly
// the bytes built into the binary.
vesk::presetgen::ShippedFiles embeddedFiles()
{
    return { juce::String::fromUTF8 (BinaryData::factorybank_xml, BinaryData::factorybank_xmlSize),
             juce::String::fromUTF8 (BinaryData::factoryadditions_xml, BinaryData::factoryadditions_xmlSize),
             juce::String::fromUTF8 (BinaryData::catalog_json, BinaryData::catalog_jsonSize) };
}
} // namespace

// Both the committed files and the embedded copies must equal the generator's output, so editing
// either one without its sources fails.
TEST (FactoryContent, CommittedFilesAreWhatTheGeneratorMakesFromTheSources)
{
    const auto generated = vesk::presetgen::generate (sourceRoot.getChildFile ("resources/src"));
    EXPECT_TRUE (generated.problems.isEmpty()) << generated.problems.joinIntoString ("\n");
    const auto embedded = embeddedFiles();
    EXPECT_EQ (sourceRoot.getChildFile ("resources/factory-bank.xml").loadFileAsString(), generated.factoryBank);
    EXPECT_EQ (sourceRoot.getChildFile ("resources/factory-additions.xml").loadFileAsString(),
               generated.factoryAdditions);
    EXPECT_EQ (sourceRoot.getChildFile ("resources/catalog.json").loadFileAsString(), generated.catalog);
    EXPECT_EQ (embedded.factoryBank, generated.factoryBank);
    EXPECT_EQ (embedded.factoryAdditions, generated.factoryAdditions);
    EXPECT_EQ (embedded.catalog, generated.catalog);
}

TEST (FactoryContent, EmbeddedFilesFollowEveryCountAndRule)
{
    // The counts and rules are checked on the embedded text, the same text the plug-in loads.
    const auto problems = vesk::presetgen::conformanceProblems (embeddedFiles());
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");

    // What the plug-in makes of them: 683 browsable presets, the start sound in the additions, and the
    // main-bank basses listed as legacy because the additions hold basses.
    const auto& list = vesk::ui::FactoryBank::browsable();
    EXPECT_EQ (list.size(), 683u);
    const auto* start = vesk::ui::FactoryBank::findByName ("Slow Pour");
    ASSERT_NE (start, nullptr);
    EXPECT_TRUE (vesk::ui::FactoryBank::additions().document->containsChildElement (start));
    // 90 main-bank presets are tagged "Bass" and so are listed as "Legacy Bass".
    EXPECT_EQ (std::count_if (list.begin(), list.end(), [] (const auto& e) { return e.tag == "Legacy Bass"; }), 90);
}

TEST (FactoryContent, EveryEngineFeatureIsUsedByAPreset)
{
    const auto files = embeddedFiles();
    const auto main = juce::parseXML (files.factoryBank);
    const auto additions = juce::parseXML (files.factoryAdditions);
    ASSERT_TRUE (main != nullptr && additions != nullptr);
    // featureUse maps each engine feature to how many presets use it, and every count must be
    // above zero.
    for (const auto& [feature, count] : vesk::presetgen::featureUse (*main, *additions))
        EXPECT_GT (count, 0) << feature;
}

TEST (FactoryContent, BrokenRulesAreReportedWithWhereTheyAre)
{
    // The processor supplies the parameter vocabulary that references are checked against.
    VeskAudioProcessor vocabulary;
    const auto preset = juce::parseXML (R"(<VESKPRESET>
        <P id="flt1Cutoff" v="900"/><P id="flt1cutoff" v="900"/><P id="flt1Cutoff" v="30000"/>
        <R slot="0" src="lfo1" dst="flt1Cutoff" depth="0.5"/><R slot="48" src="LFO1" dst="osc1Pitchy" depth="2"/>
        <T slot="4" table="No Such Table"/><X/></VESKPRESET>)");
    ASSERT_NE (preset, nullptr);
    // The nine problems come from the preset's broken ids, values, routes, table and element.
    EXPECT_EQ (vesk::presetgen::referenceProblems (*preset, vocabulary).size(), 9);

    // A copy of the sources with rules broken in a family file and in the bank list.
    const auto copy = vesk::test::createUniqueTempFolder ("vesk-presetgen-sources");
    ASSERT_TRUE (sourceRoot.getChildFile ("resources/src").copyDirectoryTo (copy));
    const auto family = copy.getChildFile ("factory-additions/slow-pour.txt");
    family.replaceWithText (family.loadFileAsString().replace (
        "variation: Slow Pour",
        "variation: Slow Pour\nP noSuchParameter 1\nR 7 aftertouch flt1Cutoff 0.5 curve=0.0 bipolar=0\n-R 2\n-R 5"));
    const auto bankList = copy.getChildFile ("factory-bank/bank.txt");
    // Removing lessons.txt from the list leaves that family unlisted.
    bankList.replaceWithText (bankList.loadFileAsString().replace ("family: lessons.txt\n", ""));
    copy.getChildFile ("factory-bank/stray.txt").replaceWithText ("family: Stray\nvariation: Stray Preset\n");
    const auto broken = vesk::presetgen::generate (copy).problems.joinIntoString ("\n");
    // The copy is removed before the checks, so a failed expectation does not leave it behind.
    copy.deleteRecursively();
    for (const auto* expected :
         { "Slow Pour: no parameter has the id noSuchParameter", "route source aftertouch is not one the banks use",
           "Slow Pour: macro 2 is named but routed to nothing", "stray.txt: not listed in bank.txt",
           "lessons.txt: not listed in bank.txt", "0 presets tagged Learn, not 16",
           "no preset uses the sample engine" })
        EXPECT_TRUE (broken.contains (expected)) << expected << "\n" << broken;
}
