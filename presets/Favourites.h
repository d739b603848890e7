// The favourites file: one key per line ("factory|", "user|", "init|" or a pack id and "|", then a name).
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::ui::library
{
class Favourites
{
public:
    /** "Favourites.txt" beside the writable user preset folder (finding it may create that folder). */
    static juce::File file();

    /** The keys in file order, trimmed, blank lines left out, duplicates kept; none when the file is missing. */
    static juce::StringArray read();

    /** Replaces the file with `keys`, one per line. A write that fails leaves the file as it was and returns
        false, so the caller can take back the star it just drew. */
    static bool write (const juce::StringArray& keys);
};
} // namespace vesk::ui::library
