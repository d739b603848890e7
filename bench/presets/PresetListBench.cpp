// Benchmarks of the preset sources: the full ordered list with 683 factory presets, 256 pack files and
// 1,000 user files, the sound list built over it, and parsing a bank of 683 presets.
#include "presets/Catalog.h"
#include "presets/ExpansionBank.h"
#include "presets/FactoryBank.h"
#include "presets/Library.h"
#include "presets/PresetCatalog.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace
{
constexpr int mainPresets = 554, additionsPresets = 129, packFiles = 256, presetsPerPack = 8, userFiles = 1000;

// A preset element shaped like the factory ones: about twenty values and six routes.
void writePreset (juce::MemoryOutputStream& out, const juce::String& name, const char* tag, int seed)
{
    static const char* const ids[] = { "osc1Level", "osc1UniCount", "osc1UniDetune", "osc2On",    "osc2Level",
                                       "osc2Fine",  "flt1Cutoff",   "flt1Reso",      "flt1Model", "env1Attack",
                                       "env1Decay", "env1Sustain",  "env1Release",   "env2Decay", "lfo1RateHz",
                                       "subOn",     "subLevel",     "fxRevOn",       "revMix",    "fxDlyOn" };
    static const char* const targets[] = { "flt1Cutoff", "flt1Reso", "osc1WtPos", "env1Release", "subLevel", "drift" };
    out << "  <VESKPRESET presetName=\"" << name << "\" presetTag=\"" << tag
        << "\" macroName1=\"Tone\" macroName2=\"Drive\" macroName3=\"Space\" macroName4=\"Motion\">\n";
    for (int i = 0; i < 20; ++i)
        out << "    <P id=\"" << ids[i] << "\" v=\"" << juce::String (((seed * 7 + i * 13) % 100) / 100.0, 2)
            << "\"/>\n";
    for (int i = 0; i < 6; ++i)
        out << "    <R slot=\"" << i << "\" src=\"macro" << (i % 4 + 1) << "\" dst=\"" << targets[i]
            << "\" depth=\"0.25\" curve=\"0.0\" bipolar=\"0\"/>\n";
    out << "  </VESKPRESET>\n";
}

juce::String bankText (const juce::String& rootAttributes, const juce::String& prefix, int count, const char* tag)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VESKBANK " << rootAttributes << ">\n";
    for (int i = 0; i < count; ++i)
        writePreset (out, prefix + juce::String (i).paddedLeft ('0', 4), i % 3 == 0 ? "Bass" : tag, i);
    out << "</VESKBANK>\n";
    return out.toUTF8();
}

// One temporary home holding the packs and the user files, and a factory list of 683 presets, made once.
struct Sources
{
    Sources()
        : home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("vesk-presets-bench", "", false))
        , mainText (bankText ("version=\"1\"", "Main ", mainPresets, "Pad"))
        , additionsText (bankText ("version=\"2\" packId=\"tolmar.vesk.factory-additions\" packName=\"Vesk 1.0\"",
                                   "Added ", additionsPresets, "Lead"))
        , main (mainText.toRawUTF8(), mainText.getNumBytesAsUTF8())
        , additions (additionsText.toRawUTF8(), additionsText.getNumBytesAsUTF8())
        , factory (vesk::ui::FactoryBank::merge (main, additions))
    {
        vesk::ui::ExpansionBank::overrideAccountHome (home.getFullPathName());
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        const auto packs = home.getChildFile ("Library/Tolmar Audio/Vesk/Expansions");
        packs.createDirectory();
        for (int i = 0; i < packFiles; ++i)
        {
            const auto id = "bench.pack" + juce::String (i);
            packs.getChildFile (id + ".xml")
                .replaceWithText (bankText ("version=\"1\" packId=\"" + id + "\" packName=\"Pack " + juce::String (i) +
                                                "\" packVersion=\"1.0." + juce::String (i) + "\"",
                                            "Sound ", presetsPerPack, "Keys"));
        }

        // A state document as the store writes it, copied to every user file.
        juce::String stateText;
        {
            juce::ScopedJuceInitialiser_GUI framework;
            VeskAudioProcessor processor;
            stateText = vesk::ui::PresetStore::presetDocument (processor, "User", "Pad")->toString();
        }
        const auto presets = vesk::ui::PresetStore::directory();
        for (int i = 0; i < userFiles; ++i)
            presets.getChildFile ("User " + juce::String (i).paddedLeft ('0', 4) + ".veskpreset")
                .replaceWithText (stateText);
    }

    ~Sources() { home.deleteRecursively(); }

    juce::File home;
    juce::String mainText, additionsText;
    vesk::ui::FactoryBank::Bank main, additions;
    std::vector<vesk::ui::FactoryBank::Entry> factory;
};

Sources& sources()
{
    static Sources made;
    return made;
}

// Unchanged folders: the pack check costs one listing and one status query per file, nothing is parsed.
void orderedListUnchanged (benchmark::State& state)
{
    auto& made = sources();
    vesk::ui::ExpansionBank bank;
    bank.refreshIfChanged();
    for (auto _ : state)
        benchmark::DoNotOptimize (vesk::ui::PresetCatalog::ordered (made.factory, bank));
    state.counters["items"] = (double) vesk::ui::PresetCatalog::ordered (made.factory, bank).size();
}

// The first list of a process, or the first after a pack changed: every pack file is read and screened.
void orderedListWithRescan (benchmark::State& state)
{
    auto& made = sources();
    for (auto _ : state)
    {
        vesk::ui::ExpansionBank bank;
        benchmark::DoNotOptimize (vesk::ui::PresetCatalog::ordered (made.factory, bank));
    }
}

// The library's refresh over that list: every user file is read and parsed.
void soundListOverOrderedList (benchmark::State& state)
{
    auto& made = sources();
    vesk::ui::ExpansionBank bank;
    const auto items = vesk::ui::PresetCatalog::ordered (made.factory, bank);
    const auto& catalog = vesk::ui::library::Catalog::shared();
    for (auto _ : state)
    {
        vesk::ui::library::Library library;
        library.rebuild (catalog, items);
        benchmark::DoNotOptimize (library.sounds.data());
    }
}

void factoryBankParse (benchmark::State& state)
{
    const auto& text = sources().mainText;
    for (auto _ : state)
    {
        vesk::ui::FactoryBank::Bank bank (text.toRawUTF8(), text.getNumBytesAsUTF8());
        benchmark::DoNotOptimize (bank.entries.data());
    }
    state.counters["presets"] = mainPresets;
}
} // namespace

BENCHMARK (orderedListUnchanged)->Unit (benchmark::kMillisecond);
BENCHMARK (orderedListWithRescan)->Unit (benchmark::kMillisecond);
BENCHMARK (soundListOverOrderedList)->Unit (benchmark::kMillisecond);
BENCHMARK (factoryBankParse)->Unit (benchmark::kMillisecond);
