// The embedded resource table, bank parsing and the merged factory list with its "Legacy Bass" rule.
#include "presets/FactoryBank.h"
#include "TempHome.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using vesk::ui::FactoryBank;

namespace
{
// The size is strlen's, so the terminating NUL is not handed to the parser.
FactoryBank::Bank bankOf (const char* text) { return FactoryBank::Bank (text, std::strlen (text)); }

// The lookup hash as the resource table defines it: h = 31 h + b over the name's bytes as signed 8-bit values.
std::uint32_t resourceHash (const char* name)
{
    std::uint32_t hash = 0;
    for (; *name != 0; ++name)
        hash = 31u * hash + (std::uint32_t) (std::int32_t) (signed char) *name;
    return hash;
}
} // namespace

TEST (ResourceTable, NamesLookUpTheirArraysAndNothingElse)
{
    const struct
    {
        const char* name;
        const char* data;
        int size;
        const char* fileName;
    } resources[] = { { "factorybank_xml", BinaryData::factorybank_xml, BinaryData::factorybank_xmlSize,
                        "factory-bank.xml" },
                      { "factoryadditions_xml", BinaryData::factoryadditions_xml, BinaryData::factoryadditions_xmlSize,
                        "factory-additions.xml" },
                      { "catalog_json", BinaryData::catalog_json, BinaryData::catalog_jsonSize, "catalog.json" },
                      { "tolmar_logo_png", BinaryData::tolmar_logo_png, BinaryData::tolmar_logo_pngSize,
                        "tolmar_logo.png" } };

    // The loop below indexes the lists 0 to 3, so the table must hold exactly these four.
    ASSERT_EQ (BinaryData::namedResourceListSize, 4);
    // Index i must match the order of namedResourceList and originalFilenames.
    for (int i = 0; i < 4; ++i)
    {
        const auto& resource = resources[i];
        SCOPED_TRACE (resource.name);
        // Starting at -1 shows that the lookup wrote the size.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (resource.name, size), resource.data);
        EXPECT_EQ (size, resource.size);
        EXPECT_GT (size, 0);
        EXPECT_STREQ (BinaryData::namedResourceList[i], resource.name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resource.fileName);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resource.name), resource.fileName);
    }

    // Original file names, an empty name, a change of case and a trailing space all miss, and a
    // miss sets size to 0.
    for (const char* other : { "catalog.json", "factory-bank.xml", "", "CATALOG_JSON", "catalog_json " })
    {
        SCOPED_TRACE (other);
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (other, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (other), nullptr);
    }
    int size = -1;
    // A null name is answered like an unknown one.
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (ResourceTable, TheHashAloneSelectsTheResource)
{
    // "catalog_json" with its last two bytes swapped for a pair of equal hash weight: 31·'o' + 'n' is
    // 31·'p' + 'O', so the lookup answers although the name differs.
    const char* twin = "catalog_jspO";
    ASSERT_EQ (resourceHash (twin), resourceHash ("catalog_json"));
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (twin, size), BinaryData::catalog_json);
    EXPECT_EQ (size, BinaryData::catalog_jsonSize);
    // The file-name lookup answers null for the twin, so it does not go by the hash alone.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (twin), nullptr);
}

TEST (FactoryBank, ReadsPresetElementsInDocumentOrderWhateverTheRoot)
{
    // The root's name does not matter. Preset elements match VESKPRESET ignoring case, while
    // PRESET, the text and the comment are skipped.
    const auto bank = bankOf (R"(<?xml version="1.0" encoding="UTF-8"?>
        <!-- a comment -->
        <somebank version="1">
          <VESKPRESET presetName="One" presetTag="Bass" mpe="2"/>
          <PRESET presetName="Not a preset"/>
          <VeskPreset presetName="Two" presetTag="bass" mpe="yes"/>
          text between
          <veskpreset presetName="One" mpe=" 1x"/>
          <VESKPRESET/>
        </somebank>)");
    ASSERT_NE (bank.document, nullptr);
    ASSERT_EQ (bank.size(), 4u);
    const struct
    {
        const char* name;
        const char* tag;
        bool mpe;
    } expected[] = { { "One", "Bass", true }, { "Two", "bass", false }, { "One", "", true }, { "", "", false } };
    for (size_t i = 0; i < bank.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (bank[i].name, expected[i].name);
        EXPECT_EQ (bank[i].tag, expected[i].tag);
        EXPECT_EQ (bank[i].mpe, expected[i].mpe);
        ASSERT_NE (bank[i].element, nullptr);
        // Entries point into the bank's own document, which must outlive them.
        EXPECT_TRUE (bank.document->containsChildElement (bank[i].element));
    }
}

TEST (FactoryBank, TextThatIsEmptyOrDoesNotParseGivesNoEntries)
{
    const char garbage[] = "<VESKBANK><VESKPRESET presetName=\"x\">";
    const char withNul[] = "\0<VESKBANK><VESKPRESET presetName=\"x\"/></VESKBANK>";
    // Null data, a zero size, unclosed XML and a leading NUL each give no document.
    for (const auto& bank :
         { FactoryBank::Bank (nullptr, 10), FactoryBank::Bank (garbage, 0),
           FactoryBank::Bank (garbage, sizeof (garbage) - 1), FactoryBank::Bank (withNul, sizeof (withNul) - 1) })
    {
        EXPECT_EQ (bank.document, nullptr);
        EXPECT_TRUE (bank.empty());
    }
    // Only `size` bytes are read: the same text cut short does not parse.
    const char text[] = "<B><VESKPRESET presetName=\"a\"/><VESKPRESET presetName=\"b\"/></B>";
    EXPECT_EQ (FactoryBank::Bank (text, sizeof (text) - 1).size(), 2u);
    const char cut[] = "<B><VESKPRESET presetName=\"a\"/>";
    EXPECT_EQ (FactoryBank::Bank (text, sizeof (cut) - 1).size(), 0u); // no "</B>" within the bytes read
}

TEST (FactoryBank, MainBankBassesBecomeLegacyBassOnlyBesideAdditionsBasses)
{
    const auto main = bankOf (R"(<VESKBANK>
        <VESKPRESET presetName="A" presetTag="Bass"/>
        <VESKPRESET presetName="B" presetTag="bass"/>
        <VESKPRESET presetName="C" presetTag="Lead"/>
        <VESKPRESET presetName="D" presetTag="Bass "/>
      </VESKBANK>)");
    const auto withBass = bankOf (R"(<VESKBANK><VESKPRESET presetName="E" presetTag="Pad"/>
                                     <VESKPRESET presetName="F" presetTag="Bass"/></VESKBANK>)");
    const auto withoutBass = bankOf (R"(<VESKBANK><VESKPRESET presetName="E" presetTag="BASS"/></VESKBANK>)");

    // merge appends the additions after the main bank. Main-bank tags exactly "Bass" become
    // "Legacy Bass" because the additions hold an exact "Bass" tag; "bass" and "Bass " stay as
    // they are.
    const auto merged = FactoryBank::merge (main, withBass);
    ASSERT_EQ (merged.size(), 6u);
    const char* names[] = { "A", "B", "C", "D", "E", "F" };
    const char* tags[] = { "Legacy Bass", "bass", "Lead", "Bass ", "Pad", "Bass" };
    for (size_t i = 0; i < merged.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (merged[i].name, names[i]);
        EXPECT_EQ (merged[i].tag, tags[i]);
        // Merged entries share element pointers with their source banks.
        EXPECT_EQ (merged[i].element, i < 4 ? main[i].element : withBass[i - 4].element);
    }
    EXPECT_EQ (main[0].tag, "Bass"); // the bank itself keeps its tag

    const auto plain = FactoryBank::merge (main, withoutBass);
    ASSERT_EQ (plain.size(), 5u);
    // An additions tag of "BASS" does not count as a bass, so no main-bank tag is changed.
    EXPECT_EQ (plain[0].tag, "Bass");
}

TEST (FactoryBank, ProcessWideBanksAreBuiltOnceEvenFromRacingThreads)
{
    const std::vector<FactoryBank::Entry>* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back ([&slot] { slot = &FactoryBank::browsable(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto* list : seen)
        EXPECT_EQ (list, &FactoryBank::browsable());
    // Repeated calls return the same object, not a rebuilt one.
    EXPECT_EQ (&FactoryBank::entries(), &FactoryBank::entries());
    EXPECT_EQ (&FactoryBank::additions(), &FactoryBank::additions());

    const auto& list = FactoryBank::browsable();
    const auto& main = FactoryBank::entries();
    const auto& additions = FactoryBank::additions();
    // browsable() is the main bank followed by the additions, with the same element pointers.
    ASSERT_EQ (list.size(), main.size() + additions.size());
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ (list[i].element, i < main.size() ? main[i].element : additions[i - main.size()].element);
}

TEST (FactoryBank, FindByNameLooksInTheAdditionsFirstAndMatchesExactly)
{
    for (const auto* bank : { &FactoryBank::additions(), &FactoryBank::entries() })
        for (const auto& entry : *bank)
        {
            SCOPED_TRACE (entry.name);
            // Each name finds its own element. Upper-cased or space-prefixed names find nothing,
            // so matching is exact and case-sensitive.
            EXPECT_EQ (FactoryBank::findByName (entry.name), entry.element);
            EXPECT_EQ (FactoryBank::findByName (entry.name.toUpperCase()), nullptr);
            EXPECT_EQ (FactoryBank::findByName (" " + entry.name), nullptr);
        }
    // An empty name finds nothing.
    EXPECT_EQ (FactoryBank::findByName ({}), nullptr);
}
