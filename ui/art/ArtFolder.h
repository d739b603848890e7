// The versioned artwork folder of the installed plug-in: found once per process, then listed and read by name.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace vesk::ui::art
{
struct Resolved
{
    juce::File dir;      // the accepted artwork folder; empty when none was found
    juce::String source; // "beside the binary", "a loaded Vesk bundle" or "an installed bundle"
};

/** The one search result of the process. The first call searches (on whatever thread calls it first) and may
    write one line to standard error; later calls return at once. */
const Resolved& resolved();

/** Names (no paths) of the art files directly in the folder, in natural order; listed once per process. */
const juce::StringArray& artFileNames();

/** The bytes of one file of the artwork folder; empty on any failure. The first miss of the process is
    logged on standard error, later ones are silent. */
juce::MemoryBlock readArtFile (const juce::String& fileName);

namespace detail
{
using LineWriter = std::function<void (const juce::String&)>;

/** Where the search looks, in its order. The process takes them from the platform; tests make their own. */
struct SearchPlaces
{
    juce::File executable;                    // the plug-in's own binary; an empty path skips the first step
    juce::StringArray loadedImages;           // every loaded executable and library, in load order
    juce::Array<juce::File> installedBundles; // standard install places, tried in this order
};

/** The places of this process: its binary, the loaded-image list and the standard bundles under `home`. */
SearchPlaces processPlaces (const juce::File& home);

/** The standard plug-in and application bundles, in the order the search tries them. */
juce::Array<juce::File> installedBundles (const juce::File& home);

/** The innermost "Vesk Synthesizer" bundle on a loaded image's path, or an empty file. */
juce::File bundleOfImage (const juce::String& imagePath);

/** Where a bundle keeps its artwork: "Resources/ui" inside its "Contents" folder, or directly inside an LV2
    bundle, which has none. */
juce::File artFolderOfBundle (const juce::File& bundle);

/** True when the folder holds "contracts.json" and a version file reading this art version. */
bool isThisVersion (const juce::File& folder);

/** The search alone, without any output. */
Resolved search (const SearchPlaces& places);

/** The search with its one line: reports the outcome through `writeLine` and clears the folder of a result
    that is not usable. */
Resolved resolveAndReport (const SearchPlaces& places, bool artLogRequested, const LineWriter& writeLine);

/** The art files directly in `dir`, sorted naturally. */
juce::StringArray listArtFiles (const juce::File& dir);

/** Reads `fileName` from `dir`; a miss is reported through `writeLine` only when `logged` was still false. */
juce::MemoryBlock readArtFileIn (const juce::File& dir, const juce::String& fileName, std::atomic<bool>& logged,
                                 const LineWriter& writeLine);

/** Writes one line to standard error and flushes it; control characters are shown as "?". */
void writeToStandardError (const juce::String& line);

/** The largest art file that is read; anything bigger counts as unreadable. */
constexpr juce::int64 maxArtFileBytes = 64 * 1024 * 1024;
} // namespace detail
} // namespace vesk::ui::art
