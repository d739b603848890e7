// Fuzz target "bank", preset banks: the bytes as an expansion pack file (decoded and screened as the
// rescan does) and as an embedded bank; what is accepted must hold only what the screening allows.
#include "presets/ExpansionBank.h"
#include "presets/FactoryBank.h"
#include "sources/Utf8Text.h"
#include "tools/fuzz/FuzzTarget.h"

#include <BinaryData.h>

#include <set>

namespace
{
using vesk::fuzz::check;
using vesk::ui::ExpansionBank;

// Input that is not valid UTF-8 skips the pack checks, but every input also goes to the factory
// bank reader.
void run (const std::uint8_t* data, std::size_t size)
{
    if (const auto text = vesk::text::decodeUtf8 (data, size))
    {
        vesk::ui::ExpansionPack pack;
        const auto result = ExpansionBank::parseText (*text, pack);
        // A parse that succeeds must leave a document, and a refused one must not.
        check (result.wasOk() == (pack.document != nullptr), "a document exactly when the pack is taken");
        if (result.wasOk())
        {
            check (! pack.presets.empty() && pack.presets.size() <= 4096, "1 to 4096 presets");
            check (ExpansionBank::isValidName (pack.packName) && pack.packId.isNotEmpty(), "a valid identity");
            std::set<juce::String> names;
            for (const auto& preset : pack.presets)
            {
                check (ExpansionBank::isValidName (preset.name), "valid preset names");
                // Lower-cased names go into the set, so a second preset whose name differs only in
                // case fails the insert.
                check (names.insert (preset.name.toLowerCase()).second, "preset names unique ignoring case");
                // Presets point at elements inside pack.document, so each one must be a child of
                // it.
                check (pack.document->containsChildElement (preset.element), "presets inside the document");
            }
        }
        else
            check (result.getErrorMessage().isNotEmpty(), "a refused pack says why");
    }
    // Built straight from the raw bytes, whatever their encoding.
    const vesk::ui::FactoryBank::Bank bank (data, size);
    for (const auto& entry : bank)
        check (bank.document != nullptr && bank.document->containsChildElement (entry.element),
               "entries inside the bank's document");
}

void writeSeeds (const juce::File& folder)
{
    // The seed holds a second preset whose tag and name differ from the first only in case, plus a
    // comment and a CDATA section.
    folder.getChildFile ("pack.xml")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VESKBANK version=\"2\" packId=\"a.b\" "
                          "packName=\"Pack\" packVersion=\"1.0\" author=\"Me\">\n  <VESKPRESET presetName=\"Lead\" "
                          "presetTag=\"Lead\" mpe=\"1\" macroName1=\"Tone\"><P id=\"flt1Cutoff\" v=\"900\"/>"
                          "<R slot=\"0\" src=\"lfo1\" dst=\"flt1Cutoff\" depth=\"0.5\" curve=\"0.0\" bipolar=\"1\"/>"
                          "<T slot=\"1\" table=\"Init Saw\"/><T slot=\"4\" table=\"x\"/></VESKPRESET>\n"
                          "  <veskpreset presetName=\"lead\"/><!-- c --><![CDATA[x]]>\n</VESKBANK>\n");
    // The first presets of the embedded additions bank, as a pack.
    const juce::String additions (juce::CharPointer_UTF8 (BinaryData::factoryadditions_xml),
                                  juce::CharPointer_UTF8 (BinaryData::factoryadditions_xml +
                                                          std::min (BinaryData::factoryadditions_xmlSize, 6000)));
    // Cut after the last complete preset within the first 6000 bytes and then closed, so the seed
    // is a whole bank.
    folder.getChildFile ("additions.xml")
        .replaceWithText (additions.upToLastOccurrenceOf ("</VESKPRESET>", true, false) + "</VESKBANK>");
}
} // namespace

namespace vesk::fuzz
{
// Named bank, with nothing to set up before the first run.
extern const Target bankTarget { "bank", [] {}, run, writeSeeds };
} // namespace vesk::fuzz
