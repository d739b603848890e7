// Fuzz target "catalogue", the preset catalogue's JSON: any UTF-8 text parses into a catalogue or an
// empty one.
#include "presets/Catalog.h"
#include "sources/Utf8Text.h"
#include "tools/fuzz/FuzzTarget.h"

#include <BinaryData.h>

namespace
{
void run (const std::uint8_t* data, std::size_t size)
{
    if (const auto text = vesk::text::decodeUtf8 (data, size))
    {
        const auto catalog = vesk::ui::library::Catalog::parse (*text);
        for (const auto& [key, entry] : catalog.entries)
            vesk::fuzz::check (key.containsChar ('|'), "keys hold the bar");
    }
}

void writeSeeds (const juce::File& folder)
{
    folder.getChildFile ("small.json")
        .replaceWithText (R"({"format": 1, "tags": ["Dark", 7], "packs": {"a.b": {"name": "A", "latest": "1.2"}},
"featured": [{"pack": "", "name": "Slow Pour"}], "presets": [{"pack": "", "name": "Slow Pour", "type": "Pad",
"tags": ["Warm"], "group": "factory", "desc": "Soft pad", "rank": 1.5}, {"name": "x", "rank": "12abc"}]})");
    // The head of the embedded catalogue, closed after its first records.
    const juce::String catalogue (
        juce::CharPointer_UTF8 (BinaryData::catalog_json),
        juce::CharPointer_UTF8 (BinaryData::catalog_json + std::min (BinaryData::catalog_jsonSize, 4000)));
    folder.getChildFile ("embedded-head.json")
        .replaceWithText (catalogue.upToLastOccurrenceOf ("}", true, false) + "]}");
}
} // namespace

namespace vesk::fuzz
{
extern const Target catalogueTarget { "catalogue", [] {}, run, writeSeeds };
} // namespace vesk::fuzz
