// The ordered preset list: factory presets, then pack presets, then user files.
#include "presets/PresetCatalog.h"
#include "TempHome.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

using vesk::test::packText;
using vesk::test::TempHome;
using vesk::ui::ExpansionBank;
using vesk::ui::FactoryBank;
using vesk::ui::PresetCatalog;

// In an empty home, ordered() returns exactly the factory list. Passing the bank makes it scan,
// which sets bank.scanned.
TEST (OrderedList, WithoutPacksOrUserFilesItIsTheFactoryList)
{
    TempHome home;
    ExpansionBank bank;
    const auto& factory = FactoryBank::browsable();
    const auto items = PresetCatalog::ordered (factory, bank);
    EXPECT_TRUE (bank.scanned);
    ASSERT_EQ (items.size(), factory.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (factory[i].name);
        EXPECT_EQ (items[i].name, factory[i].name);
        EXPECT_EQ (items[i].element, factory[i].element);
        EXPECT_TRUE (items[i].packId.isEmpty());
        EXPECT_EQ (items[i].pack, nullptr);
        EXPECT_EQ (items[i].file, juce::File());
    }
}

TEST (OrderedList, FactoryThenPacksThenUserFilesNothingMerged)
{
    TempHome home;
    TempHome::write (
        home.expansions().getChildFile ("z.xml"),
        packText ("z.pack", "Alpha", "1", "<VESKPRESET presetName=\"Slow Pour\"/><VESKPRESET presetName=\"Two\"/>"));
    TempHome::write (home.expansions().getChildFile ("a.xml"),
                     packText ("a.pack", "Beta", "1", "<VESKPRESET presetName=\"Three\"/>"));
    // A user file named like a factory preset is listed separately, not merged.
    TempHome::write (home.presets().getChildFile ("Slow Pour.veskpreset"), "<VESK/>");
    TempHome::write (home.presets().getChildFile ("mine.veskpreset"), "<VESK/>");

    const auto items = PresetCatalog::ordered();
    const auto factoryCount = FactoryBank::browsable().size();
    // Three pack presets and two user files follow the factory entries.
    ASSERT_EQ (items.size(), factoryCount + 5);

    juce::StringArray described;
    for (size_t i = factoryCount; i < items.size(); ++i)
    {
        const auto& item = items[i];
        described.add (item.name + " [" + item.packId + "] " + (item.file != juce::File() ? "file" : "element"));
        // Each item carries exactly one source: a parsed element or a file.
        EXPECT_EQ (item.element != nullptr, item.file == juce::File());
        EXPECT_EQ (item.pack != nullptr, item.packId.isNotEmpty());
        if (item.pack != nullptr)
        {
            EXPECT_EQ (item.pack->packId, item.packId);
        }
    }
    // Packs by pack name (Alpha before Beta), presets in file order; user files by path ignoring case.
    EXPECT_EQ (described, juce::StringArray ("Slow Pour [z.pack] element", "Two [z.pack] element",
                                             "Three [a.pack] element", "mine [] file", "Slow Pour [] file"));
    // The first "Slow Pour" is the factory one, with no pack id and its own element, which shows
    // the factory list comes first.
    const auto firstSlowPour =
        std::find_if (items.begin(), items.end(), [] (const auto& i) { return i.name == "Slow Pour"; });
    ASSERT_NE (firstSlowPour, items.end());
    EXPECT_TRUE (firstSlowPour->packId.isEmpty());
    EXPECT_NE (firstSlowPour->element, nullptr);
}

TEST (OrderedList, PackItemsStayValidAfterTheirPackIsDropped)
{
    TempHome home;
    const auto file = TempHome::write (home.expansions().getChildFile ("p.xml"),
                                       packText ("p", "P", "1", "<VESKPRESET presetName=\"Held\"/>"));
    ExpansionBank bank;
    const auto first = PresetCatalog::ordered ({}, bank);
    ASSERT_EQ (first.size(), 1u);
    // The raw pointer is kept so that a later call can be compared against it.
    const auto* firstPack = first[0].pack.get();

    EXPECT_EQ (PresetCatalog::ordered ({}, bank)[0].pack.get(), firstPack); // unchanged: no second parse
    ASSERT_TRUE (file.deleteFile());
    // Once the file is deleted, the next scan drops the pack from the list.
    EXPECT_TRUE (PresetCatalog::ordered ({}, bank).empty());
    // The earlier item still holds its pack by shared pointer, so its element stays readable.
    EXPECT_EQ (first[0].element->getStringAttribute ("presetName"), "Held");
}
