// Artwork folder search, listing and file reading.
#include "ui/art/ArtFolder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <link.h>

namespace vesk::ui::art
{
namespace
{
const juce::String bundleName = "Vesk Synthesizer";
const char* const artVersion = "1.1.1";

void writeLine (const juce::String& line)
{
    std::fputs (line.toRawUTF8(), stderr);
    std::fputs ("\n", stderr);
    std::fflush (stderr);
}

bool holdsContracts (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return false;
    const auto contracts = folder.getChildFile ("contracts.json");
    return contracts.existsAsFile();
}

juce::File artFolderOfBundle (const juce::File& bundle)
{
    return bundle.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("ui");
}

juce::StringArray loadedImagePaths()
{
    juce::StringArray paths;
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* data)
        {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
                static_cast<juce::StringArray*> (data)->add (info->dlpi_name);
            return 0;
        },
        &paths);
    return paths;
}

juce::File homeFolder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
} // namespace

bool isThisVersion (const juce::File& folder)
{
    if (! holdsContracts (folder))
        return false;
    return folder.getChildFile ("vesk-art-version.txt").loadFileAsString().trim() == artVersion;
}

namespace detail
{
juce::File bundleOfImage (const juce::String& imagePath)
{
    if (! (imagePath.startsWith ("/") || imagePath.startsWith ("~")))
        return {};
    static const char* const extensions[] = { ".component", ".vst3", ".aaxplugin", ".app" };
    juce::File folder (imagePath);
    juce::String childName;
    while (folder.getFullPathName().isNotEmpty())
    {
        if (childName.equalsIgnoreCase ("Contents"))
            for (auto* extension : extensions)
                if (folder.getFileName().equalsIgnoreCase (bundleName + extension))
                    return folder;
        const auto parent = folder.getParentDirectory();
        if (parent.getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
            break;
        childName = folder.getFileName();
        folder = parent;
    }
    return {};
}

Resolved search (const juce::File& executable, const juce::StringArray& loadedImages, const juce::File& home)
{
    if (executable.getFullPathName().isNotEmpty())
    {
        const auto folder = executable.getParentDirectory();
        for (const auto& candidate : { folder.getParentDirectory().getChildFile ("Resources").getChildFile ("ui"),
                                       folder.getChildFile ("Resources").getChildFile ("ui") })
            if (holdsContracts (candidate))
                return { candidate, "beside the binary" };
    }

    for (const auto& image : loadedImages)
    {
        const auto bundle = bundleOfImage (image);
        if (bundle.getFullPathName().isNotEmpty() && bundle.exists() && isThisVersion (artFolderOfBundle (bundle)))
            return { artFolderOfBundle (bundle), "a loaded Vesk bundle" };
    }

    const juce::File installed[] = {
        juce::File ("/Library").getChildFile ("Audio/Plug-Ins/Components").getChildFile (bundleName + ".component"),
        juce::File ("/Library").getChildFile ("Audio/Plug-Ins/VST3").getChildFile (bundleName + ".vst3"),
        home.getChildFile ("Library")
            .getChildFile ("Audio/Plug-Ins/Components")
            .getChildFile (bundleName + ".component"),
        home.getChildFile ("Library").getChildFile ("Audio/Plug-Ins/VST3").getChildFile (bundleName + ".vst3"),
        juce::File ("/Library/Application Support/Avid/Audio/Plug-Ins").getChildFile (bundleName + ".aaxplugin"),
        juce::File ("/Applications").getChildFile (bundleName + ".app"),
    };
    for (const auto& bundle : installed)
        if (isThisVersion (artFolderOfBundle (bundle)))
            return { artFolderOfBundle (bundle), "an installed bundle" };
    return {};
}

juce::String searchLine (const Resolved& result, bool artLogRequested)
{
    if (holdsContracts (result.dir))
        return artLogRequested ? "Vesk: artwork from " + result.dir.getFullPathName() + " (" + result.source + ")"
                               : juce::String();
    const auto detail =
        result.dir.getFullPathName().isNotEmpty()
            ? result.dir.getFullPathName() + " has none"
            : juce::String ("looked beside the binary, in loaded Vesk bundles and in the standard plug-in folders");
    return "Vesk: the face's artwork was not found (" + detail + "); the face draws plain placeholders.";
}
} // namespace detail

const Resolved& resolved()
{
    static const Resolved r = []
    {
        auto result = detail::search (juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                      loadedImagePaths(), homeFolder());
        const auto* log = std::getenv ("VESK_ART_LOG");
        const auto line = detail::searchLine (result, log != nullptr && log[0] != 0);
        if (line.isNotEmpty())
            writeLine (line);
        if (! holdsContracts (result.dir))
            result.dir = juce::File();
        return result;
    }();
    return r;
}

const juce::StringArray& artFileNames()
{
    static const juce::StringArray names = []
    {
        juce::StringArray list;
        const auto& dir = resolved().dir;
        if (dir.getFullPathName().isNotEmpty() && dir.isDirectory())
        {
            // Extensions match without regard to case on every file system.
            static const juce::StringArray extensions { ".png", ".jpg", ".jpeg", ".json", ".ttf" };
            for (const auto& file : dir.findChildFiles (juce::File::findFiles, false, "*"))
                if (extensions.contains (file.getFileExtension(), true))
                    list.add (file.getFileName());
            list.sortNatural();
        }
        return list;
    }();
    return names;
}

juce::MemoryBlock readArtFile (const juce::String& fileName)
{
    static std::atomic<bool> logged { false };
    const auto& dir = resolved().dir;
    if (dir.getFullPathName().isEmpty() || ! dir.isDirectory())
        return {};
    // A name that could leave the folder is never read.
    juce::MemoryBlock bytes;
    const auto safeName =
        fileName.isNotEmpty() && ! fileName.containsAnyOf ("/\\") && fileName != ".." && fileName != ".";
    if (safeName && dir.getChildFile (fileName).loadFileAsData (bytes) && bytes.getSize() > 0)
        return bytes;
    if (! logged.exchange (true))
        writeLine ("Vesk: artwork file missing or unreadable: " + fileName + " in " + dir.getFullPathName() +
                   " (further misses are not logged)");
    return {};
}
} // namespace vesk::ui::art
