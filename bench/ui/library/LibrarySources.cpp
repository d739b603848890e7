// The benchmark library's temporary home: packs and user files written once.
#include "LibrarySources.h"
#include "presets/ExpansionBank.h"
#include "presets/PresetStore.h"
#include "presets/UserSoundCache.h"
#include "processor/VeskAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace vesk::bench
{
namespace
{
const char* const packTypes[] = { "Bass", "808", "Lead", "Pad", "Keys", "Pluck", "FX" };
const char* const packTags[] = { "Dark", "Bright", "Warm", "Clean", "Driven", "Glide", "Chord Glide", "Wide" };

juce::String packText (int pack)
{
    juce::MemoryOutputStream out;
    const auto id = "bench.pack" + juce::String (pack);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VESKBANK version=\"1\" packId=\"" << id
        << "\" packName=\"Pack " << juce::String (pack).paddedLeft ('0', 3) << "\" packVersion=\"1.0." << pack
        << "\">\n";
    for (int i = 0; i < LibrarySources::presetsPerPack; ++i)
    {
        const auto seed = pack * LibrarySources::presetsPerPack + i;
        out << "  <VESKPRESET presetName=\"Sound " << seed << "\" presetType=\"" << packTypes[seed % 7]
            << "\" presetTags=\"" << packTags[seed % 8] << "," << packTags[(seed / 8) % 8]
            << "\" presetDesc=\"Bench sound number " << seed << "\" macroName1=\"Tone\">\n"
            << "    <P id=\"flt1Cutoff\" v=\"" << (200 + seed % 5000) << "\"/>\n"
            << "    <R slot=\"0\" src=\"macro1\" dst=\"flt1Cutoff\" depth=\"0.25\" curve=\"0.0\" bipolar=\"0\"/>\n"
            << "  </VESKPRESET>\n";
    }
    out << "</VESKBANK>\n";
    return out.toUTF8();
}
} // namespace

LibrarySources& LibrarySources::get()
{
    static LibrarySources made;
    return made;
}

LibrarySources::LibrarySources()
    : home (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("vesk-library-bench", "", false))
{
    ::setenv ("TOLMAR_NO_UPDATE_CHECK", "1", 1);
    vesk::ui::ExpansionBank::overrideAccountHome (home.getFullPathName());
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    const auto packs = home.getChildFile ("Library/Tolmar Audio/Vesk/Expansions");
    packs.createDirectory();
    for (int i = 0; i < packFiles; ++i)
        packs.getChildFile ("pack" + juce::String (i) + ".xml").replaceWithText (packText (i));

    // Real state documents as the store writes them, with the own attributes the sound list reads; one
    // document is made and its type and tags are written into each copy.
    VeskAudioProcessor processor;
    auto document = vesk::ui::PresetStore::presetDocument (processor, "User", "@type@");
    document->setAttribute ("presetType", "@type@");
    document->setAttribute ("presetTags", "@tags@");
    const auto text = document->toString();
    const auto presets = vesk::ui::PresetStore::directory();
    for (int i = 0; i < userFiles; ++i)
        presets.getChildFile ("User " + juce::String (i).paddedLeft ('0', 4) + ".veskpreset")
            .replaceWithText (text.replace ("@type@", packTypes[i % 7])
                                  .replace ("@tags@", juce::String (packTags[i % 8]) + ", " + packTags[(i / 3) % 8]));

    // A user's presets were written long before the library opens: wait until the newest file has settled, or
    // the openings that follow would read the files written last again as possibly changed within the tick.
    juce::Thread::sleep ((int) (vesk::ui::library::UserSoundCache::settleNs / 1'000'000) + 100);
}

LibrarySources::~LibrarySources() { home.deleteRecursively(); }
} // namespace vesk::bench
