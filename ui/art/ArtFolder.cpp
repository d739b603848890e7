// Artwork folder search, listing and file reading.
#include "ui/art/ArtFolder.h"
#include "presets/FileReading.h"

#include <cstdio>
#include <cstdlib>
#include <link.h>
#include <string>

namespace vesk::ui::art
{
namespace
{
const juce::String bundleName = "Vesk Synthesizer";
// The text the version file must hold, after trimming, for a loaded or installed bundle's artwork
// to count; the folder beside the binary needs only contracts.json.
const char* const artVersion = "1.1.1";
// Used only when no place gave a folder at all.
const char* const notFoundDetail =
    "looked beside the binary, in loaded Vesk bundles and in the standard plug-in folders";

// The version file holds a few bytes; a bigger one is not ours.
constexpr juce::int64 maxVersionFileBytes = 4096;

// An empty path is refused before the file system is touched; contracts.json alone is what marks
// an artwork folder.
bool holdsContracts (const juce::File& folder)
{
    return folder.getFullPathName().isNotEmpty() && folder.isDirectory() &&
           folder.getChildFile ("contracts.json").existsAsFile();
}

// The images the dynamic linker has loaded, in its order; the main program's own entry has no name.
juce::StringArray loadedImagePaths()
{
    juce::StringArray paths;
    // The callback cannot capture, so the list travels through the data pointer; returning 0 keeps
    // the walk going over every loaded object.
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data)
        {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
                static_cast<juce::StringArray*> (data)->add (juce::String::fromUTF8 (info->dlpi_name));
            return 0;
        },
        &paths);
    return paths;
}

// A name that could leave the folder is never opened.
bool isPlainFileName (const juce::String& name)
{
    // Any '..' is refused, even inside 'a..png', and so are slashes of both kinds, so a name
    // cannot reach outside the folder.
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && ! name.contains ("..");
}
} // namespace

namespace detail
{
juce::Array<juce::File> installedBundles (const juce::File& home)
{
    const auto library = juce::File ("/Library");
    const auto userLibrary = home.getChildFile ("Library");
    // The search order is the list order: system plug-in folders before the user's, then the
    // application folder, then the Linux folders.
    return {
        library.getChildFile ("Audio/Plug-Ins/Components").getChildFile (bundleName + ".component"),
        library.getChildFile ("Audio/Plug-Ins/VST3").getChildFile (bundleName + ".vst3"),
        userLibrary.getChildFile ("Audio/Plug-Ins/Components").getChildFile (bundleName + ".component"),
        userLibrary.getChildFile ("Audio/Plug-Ins/VST3").getChildFile (bundleName + ".vst3"),
        juce::File ("/Library/Application Support/Avid/Audio/Plug-Ins").getChildFile (bundleName + ".aaxplugin"),
        juce::File ("/Applications").getChildFile (bundleName + ".app"),
        // The Linux plug-in folders, user first as hosts search them.
        home.getChildFile (".vst3").getChildFile (bundleName + ".vst3"),
        juce::File ("/usr/lib/vst3").getChildFile (bundleName + ".vst3"),
        juce::File ("/usr/local/lib/vst3").getChildFile (bundleName + ".vst3"),
        home.getChildFile (".lv2").getChildFile (bundleName + ".lv2"),
        juce::File ("/usr/lib/lv2").getChildFile (bundleName + ".lv2"),
        juce::File ("/usr/local/lib/lv2").getChildFile (bundleName + ".lv2"),
    };
}

SearchPlaces processPlaces (const juce::File& home)
{
    // In a plug-in the framework names the plug-in's own shared object here (it asks dladdr about itself).
    return { juce::File::getSpecialLocation (juce::File::currentExecutableFile), loadedImagePaths(),
             installedBundles (home) };
}

juce::File bundleOfImage (const juce::String& imagePath)
{
    // A bare library name with no path cannot lead to a bundle, so only absolute or home-relative
    // paths are walked.
    if (! (imagePath.startsWith ("/") || imagePath.startsWith ("~")))
        return {};
    static const char* const contentsExtensions[] = { ".component", ".vst3", ".aaxplugin", ".app" };
    juce::File folder (imagePath);
    juce::String childName;
    // Walks up toward the root and remembers the child it came from. A .component, .vst3,
    // .aaxplugin or .app folder of this name counts only when entered from its Contents child, and
    // an .lv2 folder from any child; the first match going up is the innermost bundle.
    while (folder.getFullPathName().isNotEmpty())
    {
        const auto name = folder.getFileName();
        if (childName.equalsIgnoreCase ("Contents"))
            for (auto* extension : contentsExtensions)
                if (name.equalsIgnoreCase (bundleName + extension))
                    return folder;
        // An LV2 bundle holds its binary directly, without a "Contents" folder.
        if (childName.isNotEmpty() && name.equalsIgnoreCase (bundleName + ".lv2"))
            return folder;
        const auto parent = folder.getParentDirectory();
        // The root is its own parent, so the walk always ends.
        if (parent.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
            break;
        childName = name;
        folder = parent;
    }
    return {};
}

juce::File artFolderOfBundle (const juce::File& bundle)
{
    const auto resources = bundle.getFileExtension().equalsIgnoreCase (".lv2")
                               ? bundle.getChildFile ("Resources")
                               : bundle.getChildFile ("Contents").getChildFile ("Resources");
    return resources.getChildFile ("ui");
}

bool isThisVersion (const juce::File& folder)
{
    if (! holdsContracts (folder))
        return false;
    return readRegularFileAsText (folder.getChildFile ("vesk-art-version.txt"), maxVersionFileBytes).trim() ==
           artVersion;
}

Resolved search (const SearchPlaces& places)
{
    // The folder beside the binary is tried first and accepted on contracts.json alone; loaded and
    // installed bundles must also carry this version.
    if (places.executable.getFullPathName().isNotEmpty())
    {
        const auto folder = places.executable.getParentDirectory();
        // The first is a bundle's own artwork when the binary sits one folder below "Contents"; the second
        // is the folder a standalone program or an LV2 bundle carries beside its binary.
        for (const auto& candidate : { folder.getParentDirectory().getChildFile ("Resources").getChildFile ("ui"),
                                       folder.getChildFile ("Resources").getChildFile ("ui") })
            if (holdsContracts (candidate))
                return { candidate, "beside the binary" };
    }

    for (const auto& image : places.loadedImages)
    {
        const auto bundle = bundleOfImage (image);
        // Loaded images are tried in load order, and a bundle must still exist on disk.
        if (bundle.getFullPathName().isNotEmpty() && bundle.exists() && isThisVersion (artFolderOfBundle (bundle)))
            return { artFolderOfBundle (bundle), "a loaded Vesk bundle" };
    }

    for (const auto& bundle : places.installedBundles)
        if (isThisVersion (artFolderOfBundle (bundle)))
            return { artFolderOfBundle (bundle), "an installed bundle" };
    return {};
}

Resolved resolveAndReport (const SearchPlaces& places, bool artLogRequested, const LineWriter& writeLine)
{
    auto result = search (places);
    // An empty result fails here, which leads to the one warning line; the success line is written
    // only when logging was asked for.
    if (holdsContracts (result.dir))
    {
        if (artLogRequested)
            writeLine ("Vesk: artwork from " + result.dir.getFullPathName() + " (" + result.source + ")");
        return result;
    }
    // The detail names the folder when there is one, else the places searched.
    const auto detail = result.dir.getFullPathName().isNotEmpty() ? result.dir.getFullPathName() + " has none"
                                                                  : juce::String (notFoundDetail);
    writeLine ("Vesk: the face's artwork was not found (" + detail + "); the face draws plain placeholders.");
    // The folder is cleared, so every later read finds an empty path and returns nothing.
    result.dir = juce::File();
    return result;
}

juce::StringArray listArtFiles (const juce::File& dir)
{
    juce::StringArray list;
    if (dir.getFullPathName().isEmpty() || ! dir.isDirectory())
        return list;
    // Only the top level is listed. Extensions match without regard to case, so 'A.PNG' is kept,
    // and natural sorting puts 'k2' before 'k10'.
    static const juce::StringArray extensions { ".png", ".jpg", ".jpeg", ".json", ".ttf" };
    for (const auto& file : dir.findChildFiles (juce::File::findFiles, false, "*"))
        if (extensions.contains (file.getFileExtension(), true))
            list.add (file.getFileName());
    list.sortNatural();
    return list;
}

juce::MemoryBlock readArtFileIn (const juce::File& dir, const juce::String& fileName, std::atomic<bool>& logged,
                                 const LineWriter& writeLine)
{
    if (dir.getFullPathName().isEmpty() || ! dir.isDirectory())
        return {};
    juce::MemoryBlock bytes;
    // The name is checked before any path is built; an empty file counts as a miss, like a failed
    // read.
    if (isPlainFileName (fileName) && readRegularFile (dir.getChildFile (fileName), bytes, maxArtFileBytes) &&
        ! bytes.isEmpty())
        return bytes;
    // exchange sets the flag and returns its old value in one atomic step, so among racing threads
    // only the first miss writes.
    if (! logged.exchange (true))
        writeLine ("Vesk: artwork file missing or unreadable: " + fileName + " in " + dir.getFullPathName() +
                   " (further misses are not logged)");
    return {};
}

void writeToStandardError (const juce::String& line)
{
    // Names and paths come from outside: a control character could move the cursor or forge a line.
    std::string printable (line.toRawUTF8());
    // The bytes of multi-byte UTF-8 characters are all 0x80 or above and pass unchanged; only
    // bytes below 0x20 and DEL become '?'.
    for (auto& c : printable)
        if ((unsigned char) c < 0x20 || c == 0x7f)
            c = '?';
    std::fputs (printable.c_str(), stderr);
    std::fputs ("\n", stderr);
    std::fflush (stderr);
}
} // namespace detail

const Resolved& resolved()
{
    // A function-local static is initialised once even when threads race, and the others wait for
    // it; any non-empty VESK_ART_LOG turns the success line on.
    static const Resolved r = []
    {
        const auto* log = std::getenv ("VESK_ART_LOG");
        return detail::resolveAndReport (
            detail::processPlaces (juce::File::getSpecialLocation (juce::File::userHomeDirectory)),
            log != nullptr && log[0] != 0, detail::writeToStandardError);
    }();
    return r;
}

const juce::StringArray& artFileNames()
{
    // The folder is listed once, so files added later are not seen; a folder that was not found
    // gives an empty list.
    static const juce::StringArray names = detail::listArtFiles (resolved().dir);
    return names;
}

juce::MemoryBlock readArtFile (const juce::String& fileName)
{
    // One flag for the whole process, shared by every read.
    static std::atomic<bool> logged { false };
    return detail::readArtFileIn (resolved().dir, fileName, logged, detail::writeToStandardError);
}
} // namespace vesk::ui::art
