// Fuzz target "favourites", the favourites file: the bytes as the file in a throw-away home; every key
// read back is one trimmed, non-empty line.
#include "presets/Favourites.h"
#include "tools/fuzz/FuzzTarget.h"

namespace
{
using vesk::fuzz::check;

juce::File* file = nullptr;

void run (const std::uint8_t* data, std::size_t size)
{
    check (file->replaceWithData (data, size), "the favourites file is written");
    for (const auto& key : vesk::ui::library::Favourites::read())
        check (key.isNotEmpty() && key == key.trim() && ! key.containsAnyOf ("\r\n"), "keys are trimmed lines");
}

void writeSeeds (const juce::File& folder)
{
    folder.getChildFile ("keys.txt").replaceWithText ("|Slow Pour\ntolmar.vesk.calvarin|Star\r\nuser|Mine\r  \n");
    folder.getChildFile ("marked.txt").replaceWithText (juce::String::fromUTF8 ("\xef\xbb\xbf|Caf\xc3\xa9\n"));
}
} // namespace

namespace vesk::fuzz
{
extern const Target favouritesTarget { "favourites",
                                       [] { file = new juce::File (vesk::ui::library::Favourites::file()); }, run,
                                       writeSeeds };
} // namespace vesk::fuzz
