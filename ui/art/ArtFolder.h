// The versioned artwork folder of the installed plug-in: found once per process, then read by name.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::ui::art
{
struct Resolved
{
    juce::File dir;      // the accepted artwork folder; empty when none was found
    juce::String source; // "beside the binary", "a loaded Vesk bundle" or "an installed bundle"
};

/** The one search result of the process; the first call searches and may write one line to stderr. */
const Resolved& resolved();

/** True when the folder holds "contracts.json" and a version file reading this art version. */
bool isThisVersion (const juce::File& folder);

/** Names of the art files directly in the folder, in natural order; listed once per process. */
const juce::StringArray& artFileNames();

/** The bytes of one art file; empty on any failure. The first miss of the process is logged. */
juce::MemoryBlock readArtFile (const juce::String& fileName);

namespace detail
{
/** The search itself, from the executable's file and the paths of the loaded images; for tests. */
Resolved search (const juce::File& executable, const juce::StringArray& loadedImages, const juce::File& home);

/** The bundle folder a loaded image lies in, or an empty file. */
juce::File bundleOfImage (const juce::String& imagePath);

/** The line the search writes to stderr for this result, empty when it writes none. */
juce::String searchLine (const Resolved& result, bool artLogRequested);
} // namespace detail
} // namespace vesk::ui::art
