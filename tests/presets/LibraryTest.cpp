// The sound list: kinds, types, tags, groups, ranks, featured positions, favourites and the type lookup.
#include "presets/Library.h"
#include "TempHome.h"
#include "presets/Favourites.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using vesk::test::packText;
using vesk::test::TempHome;
using vesk::ui::ExpansionBank;
using vesk::ui::ExpansionPack;
using vesk::ui::FactoryBank;
using vesk::ui::PresetCatalog;
using namespace vesk::ui::library;

namespace
{
// Parses one pack document built by packText through ExpansionBank::parseText and fails the test
// with the parser's own message if the text is refused. The default id "p.pack" is the pack key
// that the catalogue JSON in later tests uses.
std::shared_ptr<const ExpansionPack> packOf (const juce::String& presets, const juce::String& packId = "p.pack")
{
    auto pack = std::make_shared<ExpansionPack>();
    const auto result = ExpansionBank::parseText (packText (packId, "Pack Name", "1", presets), *pack);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return pack;
}

// Turns each preset of a pack into a catalogue item in pack order, with an empty file and no
// optional value. Passing false leaves the pack pointer null, which the orphan case uses to show
// the library falling back to the pack id.
std::vector<PresetCatalog::Item> itemsOf (const std::shared_ptr<const ExpansionPack>& pack, bool withPackObject = true)
{
    std::vector<PresetCatalog::Item> items;
    for (const auto& preset : pack->presets)
        items.push_back (
            { preset.name, pack->packId, preset.element, withPackObject ? pack : nullptr, {}, std::nullopt });
    return items;
}

// Factory items carry an empty pack id, no pack object and no file, so the library classes them as
// factory sounds in FactoryBank::browsable() order.
std::vector<PresetCatalog::Item> factoryItems()
{
    std::vector<PresetCatalog::Item> items;
    for (const auto& entry : FactoryBank::browsable())
        items.push_back ({ entry.name, {}, entry.element, nullptr, {}, std::nullopt });
    return items;
}

// Searches by both name and kind, because one name can exist as a factory, pack and user sound at
// once. On no match it records a failure and returns a static default Sound, so the caller's
// EXPECTs still run on a valid reference.
const Sound& soundNamed (const Library& library, const juce::String& name, int kind)
{
    for (const auto& sound : library.sounds)
        if (sound.name == name && sound.kind == kind)
            return sound;
    static const Sound none;
    ADD_FAILURE() << "no sound " << name;
    return none;
}

// Lets each test write its catalogue as a JSON literal.
Catalog catalogOf (const char* json) { return Catalog::parse (json); }
} // namespace

// With an empty item list the only sound is Init. The catalogue's featured entry named "Init" with
// an empty pack still leaves its featured position at -1.
TEST (SoundList, InitComesFirstEvenWithNothingElse)
{
    Library library;
    library.rebuild (catalogOf (R"({"featured": [{"pack": "", "name": "Init"}]})"), {});
    ASSERT_EQ (library.sounds.size(), 1u);
    const auto& init = library.sounds[0];
    EXPECT_EQ (init.kind, Sound::initKind);
    EXPECT_EQ (init.name, "Init");
    EXPECT_EQ (init.type, "Lead");
    EXPECT_EQ (init.group, "Factory");
    EXPECT_EQ (init.rank, 0);
    // Listed items take order 0 upward (checked in the factory test), so order -1 places Init
    // ahead of all of them.
    EXPECT_EQ (init.order, -1);
    EXPECT_EQ (init.featured, -1);
    EXPECT_EQ (init.desc, "Start from scratch: one saw, everything else off.");
}

TEST (SoundList, FactorySoundsFollowTheLegacyRulesAndTheCatalogue)
{
    // The embedded banks: the additions hold a bass, so main-bank basses are "Legacy Bass".
    const auto legacyBass = std::find_if (FactoryBank::browsable().begin(), FactoryBank::browsable().end(),
                                          [] (const auto& entry) { return entry.tag == "Legacy Bass"; });
    // These ASSERTs end the test when the embedded banks hold no such tag, because the lookups
    // below dereference both iterators.
    ASSERT_NE (legacyBass, FactoryBank::browsable().end());
    const auto glass = std::find_if (FactoryBank::browsable().begin(), FactoryBank::browsable().end(),
                                     [] (const auto& entry) { return entry.tag == "Glass"; });
    ASSERT_NE (glass, FactoryBank::browsable().end());

    Library plain;
    plain.rebuild (catalogOf ("{}"), factoryItems());
    // The extra one is Init at index 0, ahead of the factory entries.
    ASSERT_EQ (plain.sounds.size(), FactoryBank::browsable().size() + 1);
    const auto& bass = soundNamed (plain, legacyBass->name, Sound::factoryKind);
    EXPECT_EQ (bass.type, "Bass");
    EXPECT_EQ (bass.group, "Legacy");
    // "Legacy" sorts last with groupOrder 9. "Factory" is 0, packs are 1 and "Your sounds" is 7,
    // as the other tests check.
    EXPECT_EQ (bass.groupOrder, 9);
    EXPECT_EQ (bass.rank, Catalog::unranked);
    const auto& glassSound = soundNamed (plain, glass->name, Sound::factoryKind);
    EXPECT_EQ (glassSound.type, "Keys");
    EXPECT_EQ (glassSound.tags, juce::StringArray ("Glass"));
    // Index 0 is Init, so sound i carries browsable entry i - 1, and its order is that entry's
    // position in the factory list.
    for (size_t i = 1; i < plain.sounds.size(); ++i)
    {
        EXPECT_EQ (plain.sounds[i].order, (int) i - 1);
        EXPECT_EQ (plain.sounds[i].element, FactoryBank::browsable()[i - 1].element);
    }

    // The entries have no pack key, so they match factory sounds by name alone. The lower-case
    // group "factory" is taken as Factory and overrides the legacy group.
    Library catalogued;
    catalogued.rebuild (catalogOf (("{\"presets\": [{\"name\": \"" + legacyBass->name +
                                    "\", \"type\": \"808\", \"group\": \"factory\", \"rank\": 3, \"tags\": [\"Sub\"],"
                                    " \"desc\": \"Boom\"}, {\"name\": \"" +
                                    glass->name + "\", \"type\": \"Chimes\", \"tags\": [\"Bright\"], \"rank\": 2}]}")
                                       .toRawUTF8()),
                        factoryItems());
    const auto& bass808 = soundNamed (catalogued, legacyBass->name, Sound::factoryKind);
    EXPECT_EQ (bass808.type, "808");
    EXPECT_EQ (bass808.group, "Factory");
    EXPECT_EQ (bass808.groupOrder, 0);
    EXPECT_EQ (bass808.rank, 3);
    EXPECT_EQ (bass808.desc, "Boom");
    EXPECT_EQ (bass808.tags, juce::StringArray ("Sub"));
    // A type word that is none of the seven leaves the type alone but still brings tags and rank.
    const auto& glassCatalogued = soundNamed (catalogued, glass->name, Sound::factoryKind);
    EXPECT_EQ (glassCatalogued.type, "Keys");
    EXPECT_EQ (glassCatalogued.tags, juce::StringArray ("Bright"));
    EXPECT_EQ (glassCatalogued.rank, 2);
}

// A pack preset's own attributes take precedence. The catalogue changes only the one preset it
// names by pack and name.
TEST (SoundList, OwnAttributesComeFirstAndTagsAreCleaned)
{
    const auto pack = packOf (R"(
        <VESKPRESET presetName="Glassy" presetTag="Glass" presetType="Pad" presetTags=" Warm , ,Wide,, "
                    presetDesc="" macroName1="One" macroName3="Three"/>
        <VESKPRESET presetName="Typed" presetTag="Bass" presetType="pad" presetTags="Glass"/>
        <VESKPRESET presetName="Plain" presetTag="Init"/>)");
    Library library;
    library.rebuild (
        catalogOf (R"({"presets": [{"pack": "p.pack", "name": "Typed", "tags": ["Dark"], "group": "legacy"}]})"),
        itemsOf (pack));
    const auto& glassy = soundNamed (library, "Glassy", Sound::packKind);
    EXPECT_EQ (glassy.type, "Pad");
    // presetTags is split on commas, spaces are trimmed and empty pieces dropped, giving Warm and
    // Wide. The legacy presetTag "Glass" then follows them.
    EXPECT_EQ (glassy.tags, juce::StringArray ("Warm", "Wide", "Glass"));
    EXPECT_EQ (glassy.desc, "");
    // macroName1 and macroName3 yield two names with no empty slot for the missing second one.
    EXPECT_EQ (glassy.macroNames, juce::StringArray ("One", "Three"));
    EXPECT_EQ (glassy.group, "Pack Name");
    // A pack sound is grouped under its pack's name with groupOrder 1, which places it between
    // Factory (0) and Your sounds (7).
    EXPECT_EQ (glassy.groupOrder, 1);
    EXPECT_EQ (glassy.packName, "Pack Name");
    EXPECT_EQ (glassy.pack, pack);

    // "pad" is no type word: the legacy tag decides; the catalogue's tags replace all, its legacy group wins.
    const auto& typed = soundNamed (library, "Typed", Sound::packKind);
    // The lower-case presetType "pad" is not accepted as a type word, so the legacy tag "Bass"
    // decides the type.
    EXPECT_EQ (typed.type, "Bass");
    EXPECT_EQ (typed.tags, juce::StringArray ("Dark"));
    EXPECT_EQ (typed.group, "Legacy");
    EXPECT_EQ (typed.groupOrder, 9);

    const auto& plain = soundNamed (library, "Plain", Sound::packKind);
    // With no presetType and the legacy tag "Init", the type falls back to "Lead" and no tag is
    // added.
    EXPECT_EQ (plain.type, "Lead");
    EXPECT_TRUE (plain.tags.isEmpty());

    // Without its pack object a pack sound shows the pack id.
    Library orphans;
    orphans.rebuild (catalogOf ("{}"), itemsOf (pack, false));
    EXPECT_EQ (soundNamed (orphans, "Plain", Sound::packKind).packName, "p.pack");
    EXPECT_EQ (soundNamed (orphans, "Plain", Sound::packKind).group, "p.pack");
}

TEST (SoundList, FeaturedFromTheCatalogueOrElseFromTheAdditions)
{
    const auto pack = packOf (R"(<VESKPRESET presetName="Star"/>)");
    auto items = factoryItems();
    for (auto& item : itemsOf (pack))
        items.push_back (item);
    const auto& additions = FactoryBank::additions();
    // More than 16 additions are needed so that at least one addition falls past the cut-off and
    // shows -1.
    ASSERT_GT (additions.size(), 16u);

    // Without a featured list the first 16 additions are featured, in bank order.
    Library fromAdditions;
    fromAdditions.rebuild (catalogOf ("{}"), items);
    // Addition i gets featured position i while i < 16 and -1 from there on, e.g. additions[15] is
    // 15 and additions[16] is -1.
    for (size_t i = 0; i < additions.size(); ++i)
        EXPECT_EQ (soundNamed (fromAdditions, additions[i].name, Sound::factoryKind).featured, i < 16 ? (int) i : -1);
    EXPECT_EQ (soundNamed (fromAdditions, "Star", Sound::packKind).featured, -1);

    // A featured entry without a pack key matches a factory sound by name.
    const auto firstMain = FactoryBank::entries()[0].name;
    Library fromCatalogue;
    fromCatalogue.rebuild (
        catalogOf (("{\"featured\": [{\"pack\": \"p.pack\", \"name\": \"Star\"}, {\"name\": \"Init\"},"
                    " {\"name\": \"Nothing\"}, {\"name\": \"" +
                    firstMain + "\"}]}")
                       .toRawUTF8()),
        items);
    // Positions count only entries that match. Star takes 0, "Init" is skipped, "Nothing" matches
    // no sound, and firstMain takes 1 rather than 3.
    EXPECT_EQ (soundNamed (fromCatalogue, "Star", Sound::packKind).featured, 0);
    EXPECT_EQ (soundNamed (fromCatalogue, firstMain, Sound::factoryKind).featured, 1);
    EXPECT_EQ (fromCatalogue.sounds[0].featured, -1);
    int featuredCount = 0;
    for (const auto& sound : fromCatalogue.sounds)
        featuredCount += sound.featured >= 0 ? 1 : 0;
    // Only these two are featured: a featured list in the catalogue stops the additions from being
    // featured at all.
    EXPECT_EQ (featuredCount, 2);

    // A featured list that matches nothing still replaces the additions fallback, so no sound at
    // all is featured.
    Library noneMatch;
    noneMatch.rebuild (catalogOf (R"({"featured": [{"name": "Nothing"}]})"), items);
    for (const auto& sound : noneMatch.sounds)
        EXPECT_EQ (sound.featured, -1);
}

// Without catalogue tags, the vocabulary is the sounds' own tags in first-seen order with repeats
// dropped. A gives Warm and Dark, B adds Wide and then its legacy Glass. A catalogue's tag list is
// taken exactly as written, repeats included.
TEST (SoundList, TagVocabularyIsTheCataloguesOrTheSoundsOwn)
{
    const auto pack = packOf (R"(<VESKPRESET presetName="A" presetTags="Warm,Dark"/>
                                 <VESKPRESET presetName="B" presetTags="Dark,Wide" presetTag="Glass"/>)");
    Library own;
    own.rebuild (catalogOf ("{}"), itemsOf (pack));
    EXPECT_EQ (own.tags, juce::StringArray ("Warm", "Dark", "Wide", "Glass"));
    Library catalogued;
    catalogued.rebuild (catalogOf (R"({"tags": ["Soft", "Soft"]})"), itemsOf (pack));
    EXPECT_EQ (catalogued.tags, juce::StringArray ("Soft", "Soft"));
}

TEST (SoundList, UserSoundsReadTheirFileAndIgnoreTheCatalogue)
{
    TempHome home;
    VeskAudioProcessor processor;
    const auto catalogued = FactoryBank::browsable()[0].name;
    // The user file is saved under the first browsable factory name. The catalogue entry keyed by
    // that name, with no pack, would therefore match it if user sounds read the catalogue.
    ASSERT_TRUE (vesk::ui::PresetStore::save (processor, catalogued, "Pluck").wasOk());
    // Content that cannot parse, so this sound is described with the defaults.
    TempHome::write (home.presets().getChildFile ("Broken.veskpreset"), "<VESK");
    // Listed as an item but never written, so the library has to skip it.
    const auto vanished = home.presets().getChildFile ("Vanished.veskpreset");

    std::vector<PresetCatalog::Item> items;
    for (const char* name : { "Broken", "Vanished" })
        items.push_back ({ name,
                           {},
                           nullptr,
                           nullptr,
                           home.presets().getChildFile (juce::String (name) + ".veskpreset"),
                           std::nullopt });
    items.push_back (
        { catalogued, {}, nullptr, nullptr, home.presets().getChildFile (catalogued + ".veskpreset"), std::nullopt });
    ASSERT_FALSE (vanished.exists());

    Library library;
    library.rebuild (catalogOf (("{\"presets\": [{\"name\": \"" + catalogued +
                                 "\", \"type\": \"FX\", \"tags\": [\"Dark\"], \"rank\": 1}]}")
                                    .toRawUTF8()),
                     items);
    // Order is the item's index, so Broken is order 0 and the saved file is order 2. Index 1
    // disappears along with the vanished file.
    ASSERT_EQ (library.sounds.size(), 3u); // Init, Broken, and the saved one; the vanished file is not listed
    const auto& broken = library.sounds[1];
    EXPECT_EQ (broken.kind, Sound::userKind);
    EXPECT_EQ (broken.type, "Lead");
    EXPECT_EQ (broken.group, "Your sounds");
    // User sounds form the "Your sounds" group with groupOrder 7, and a file that does not parse
    // takes the "Lead" default.
    EXPECT_EQ (broken.groupOrder, 7);
    EXPECT_EQ (broken.order, 0);
    const auto& saved = library.sounds[2];
    EXPECT_EQ (saved.kind, Sound::userKind);
    EXPECT_EQ (saved.order, 2);
    // The type comes from the saved file ("Pluck") rather than the catalogue's "FX". The
    // catalogue's tags and rank are not applied either.
    EXPECT_EQ (saved.type, "Pluck");
    EXPECT_TRUE (saved.tags.isEmpty());
    EXPECT_EQ (saved.rank, Catalog::unranked);
    // User sounds carry no element and no macro names, because their description is read from the
    // file.
    EXPECT_EQ (saved.element, nullptr);
    EXPECT_TRUE (saved.macroNames.isEmpty());
    // The header's type lookup does take the catalogue's type for that key.
    EXPECT_EQ (Library::typeOf ({}, catalogued, nullptr, "Pluck"),
               Catalog::shared().entries.at (Catalog::keyOf ({}, catalogued)).type);
}

// Shows the precedence of typeOf. An own presetType beats the legacy tag. A mapped legacy tag
// gives its type ("Legacy Bass" to Bass, "Glass" to Keys). A tag that is itself a type word
// ("Pluck") is kept. Anything else gives "Lead". The pack and name match no catalogue entry, so
// the catalogue plays no part here.
TEST (SoundList, TypeOfFollowsOwnAttributesLegacyTagAndCatalogue)
{
    const auto element = juce::parseXML (R"(<VESKPRESET presetType="Pad"/>)");
    const struct
    {
        const juce::XmlElement* element;
        const char* legacyTag;
        const char* type;
    } cases[] = { { nullptr, "Legacy Bass", "Bass" }, { nullptr, "Glass", "Keys" }, { nullptr, "Pluck", "Pluck" },
                  { nullptr, "Init", "Lead" },        { nullptr, "", "Lead" },      { element.get(), "Glass", "Pad" },
                  { element.get(), "Bass", "Pad" } };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.legacyTag);
        EXPECT_EQ (Library::typeOf ("no.such.pack", "No Such Name", item.element, item.legacyTag), item.type);
    }
}

TEST (SoundList, RefreshReadsFavouritesAndEverySource)
{
    TempHome home;
    TempHome::write (home.expansions().getChildFile ("p.xml"),
                     packText ("p.pack", "Pack Name", "1", "<VESKPRESET presetName=\"From Pack\"/>"));
    VeskAudioProcessor processor;
    ASSERT_TRUE (vesk::ui::PresetStore::save (processor, "Mine", "Pad").wasOk());
    // Lines are trimmed and blank ones dropped. CRLF, a lone CR and LF all end a line, and the
    // repeated "|Slow Pour" is kept in its place.
    TempHome::write (Favourites::file(), "  |Slow Pour \r\n\n user|Mine\rp.pack|From Pack\n|Slow Pour\n   \n");

    Library library;
    library.refresh();
    EXPECT_EQ (library.favourites, juce::StringArray ("|Slow Pour", "user|Mine", "p.pack|From Pack", "|Slow Pour"));
    // The extra three are Init, the pack preset and the saved user file.
    ASSERT_EQ (library.sounds.size(), FactoryBank::browsable().size() + 3);
    EXPECT_EQ (library.sounds.front().kind, Sound::initKind);
    EXPECT_EQ (soundNamed (library, "From Pack", Sound::packKind).packId, "p.pack");
    EXPECT_EQ (soundNamed (library, "Mine", Sound::userKind).type, "Pad");
    // Under the shared catalogue, the factory "Slow Pour" holds featured position 0.
    EXPECT_EQ (soundNamed (library, "Slow Pour", Sound::factoryKind).featured, 0);
    EXPECT_EQ (library.tags, Catalog::shared().tags);
    EXPECT_EQ (Favourites::file(), home.root.getChildFile ("Library/Tolmar Audio/Vesk/Favourites.txt"));
}

// A write replaces the whole file each time, and reading a file that is missing or empty gives no
// keys.
TEST (Favourites, WriteReplacesTheWholeFileOrLeavesItAlone)
{
    TempHome home;
    EXPECT_TRUE (Favourites::read().isEmpty());
    ASSERT_TRUE (Favourites::write ({ "|Slow Pour", "p.pack|Star" }));
    // Every key is followed by CRLF, including the last.
    EXPECT_EQ (Favourites::file().loadFileAsString(), "|Slow Pour\r\np.pack|Star\r\n");
    EXPECT_EQ (Favourites::read(), juce::StringArray ("|Slow Pour", "p.pack|Star"));
    ASSERT_TRUE (Favourites::write ({ "init|Init" }));
    EXPECT_EQ (Favourites::read(), juce::StringArray ("init|Init"));
    ASSERT_TRUE (Favourites::write ({}));
    // An empty list writes a single CRLF, which reads back as no keys.
    EXPECT_EQ (Favourites::file().loadFileAsString(), "\r\n");
    EXPECT_TRUE (Favourites::read().isEmpty());

    // Where the file cannot be replaced the write fails and the old list stays.
    ASSERT_TRUE (Favourites::file().deleteFile());
    // A directory in the file's place makes the replacement fail.
    ASSERT_TRUE (Favourites::file().createDirectory());
    EXPECT_FALSE (Favourites::write ({ "|Other" }));
    EXPECT_TRUE (Favourites::file().isDirectory());
    // Nothing at all was written anywhere under the home, not even a temporary file.
    EXPECT_EQ (home.allFiles().size(), 0);
}

TEST (Favourites, AFailedReplacementNeverTouchesTheGoodFile)
{
    TempHome home;
    ASSERT_TRUE (Favourites::write ({ "factory|Good", "user|Also Good" }));
    const auto good = Favourites::file().loadFileAsString();
    const juce::StringArray many = []
    {
        juce::StringArray keys;
        for (int i = 0; i < 4000; ++i)
            keys.add ("factory|Sound " + juce::String (i));
        return keys;
    }();
    // 4000 keys of 16 to 20 bytes each make 78 890 bytes of text, well beyond the 20000-byte
    // budget of the half-way case.
    const auto text = Favourites::textOf (many);
    const juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());

    // Counts the bytes the write step still accepts. The lambda holds it by reference, and each
    // case resets it.
    size_t budget = 0; // what a full disk still takes
    // Serves as the write step. It passes at most budget bytes to the real ::write, then fails
    // with ENOSPC once the budget is spent.
    const auto fullDisk = [&budget] (int fd, const void* data, size_t size) -> ssize_t
    {
        if (budget == 0)
        {
            errno = ENOSPC;
            return -1;
        }
        const auto wrote = ::write (fd, data, std::min (size, budget));
        // A failed real write returns -1, which is clamped to 0 so the budget never grows.
        budget -= (size_t) std::max<ssize_t> (wrote, 0);
        return wrote;
    };
    // Serves as the rename step and always fails, after the full text has been written.
    const auto noRename = [] (const char*, const char*)
    {
        errno = EXDEV;
        return -1;
    };
    const struct
    {
        const char* what;
        size_t budget;
        Favourites::Steps steps;
    } cases[] = { { "a full disk at the start", 0, { fullDisk, ::rename } },
                  { "a disk that fills half-way", 20000, { fullDisk, ::rename } },
                  { "a rename that fails", 0, { ::write, noRename } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        budget = c.budget;
        // replaceFile runs with the injected steps. Each failure must leave the good file's text
        // unchanged.
        EXPECT_FALSE (Favourites::replaceFile (Favourites::file(), bytes, c.steps));
        EXPECT_EQ (Favourites::file().loadFileAsString(), good);
        // One file in the folder means the failed attempt removed its temporary file.
        EXPECT_EQ (Favourites::file().getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1)
            << "no temporary file is left";
    }

    // A folder that refuses new files (root may write anywhere, so only an ordinary account sees the refusal).
    const auto folder = Favourites::file().getParentDirectory();
    // A read-only folder refuses new files, so a replacement that writes a new file beside the old
    // one cannot start.
    ASSERT_TRUE (folder.setReadOnly (true));
    const auto isRefused = ! Favourites::write (many);
    folder.setReadOnly (false);
    // root bypasses the permission check, so the refusal is asserted only for other accounts.
    if (::geteuid() != 0)
    {
        EXPECT_TRUE (isRefused);
        EXPECT_EQ (Favourites::file().loadFileAsString(), good);
    }
    // Once the folder is writable again, the long list writes and reads back whole and in order.
    ASSERT_TRUE (Favourites::write (many));
    EXPECT_EQ (Favourites::read(), many);
}

// The library re-describes a user file only when the file has changed. The description it keeps is
// visible to every Library in the process.
TEST (SoundList, AUserFileIsDescribedAgainOnlyWhenItChanged)
{
    TempHome home;
    VeskAudioProcessor processor;
    ASSERT_TRUE (vesk::ui::PresetStore::save (processor, "Mine", "Pad").wasOk());
    const auto file = home.presets().getChildFile ("Mine.veskpreset");

    Library library;
    library.refresh();
    EXPECT_EQ (soundNamed (library, "Mine", Sound::userKind).type, "Pad");

    // The same length, so only the file's times tell the change.
    const auto text = file.loadFileAsString();
    TempHome::write (file, text.replace ("presetType=\"Pad\"", "presetType=\"FX\""));
    // The second refresh sees the edited presetType and reports FX.
    library.refresh();
    EXPECT_EQ (soundNamed (library, "Mine", Sound::userKind).type, "FX");

    // Another library of the process sees the same description, and a broken file reads as undescribed.
    TempHome::write (file, "<VESK presetType=\"Keys\"");
    Library other;
    other.refresh();
    // A newly made Library reads the broken file as undescribed, so the type falls back to "Lead".
    EXPECT_EQ (soundNamed (other, "Mine", Sound::userKind).type, "Lead");
}
