// User preset store: folders, listing, loading and publishing new preset files.
#include "presets/PresetStore.h"
#include "presets/ExpansionBank.h"
#include "presets/FileReading.h"
#include "processor/StateXml.h"
#include "processor/VeskAudioProcessor.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <set>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>

namespace vesk::ui
{
namespace
{
constexpr int nameLimit = 80;
const char* const folderSuffix = "/Library/Tolmar Audio/Vesk/Presets";

const char* const messageNoName = "Enter a patch name.";
const char* const messageBadName = "Use a name of up to 80 characters without file-path characters.";
const char* const messageNoFolder = "The user preset folder is not writable.";
const char* const messageTaken = "A user patch already has this name. Choose another name.";
const char* const messageNoState = "The current patch could not be saved.";
const char* const messageNoWrite = "Could not write the user patch. Check the folder and available space.";
const char* const messageNoPublish =
    "Could not publish the user patch. Check the preset folder supports saving new files.";

bool isPresetFileName (const juce::String& fileName)
{
    return fileName.endsWithIgnoreCase (PresetStore::fileExtension);
}

bool isAscii (std::string_view text) noexcept
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return (unsigned char) c < 0x80; });
}

// The framework's case mapping, done byte by byte when the text is plain ASCII (where it gives the same).
std::string upperKey (const juce::String& path)
{
    auto text = path.toStdString();
    if (! isAscii (text))
        return path.toUpperCase().toStdString();
    for (auto& c : text)
        if (c >= 'a' && c <= 'z')
            c = (char) (c - 'a' + 'A');
    return text;
}

juce::String lowerName (const juce::String& name)
{
    auto text = name.toStdString();
    if (! isAscii (text))
        return name.toLowerCase();
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return juce::String (text);
}

// Any entry at all, a dangling link included: the framework's exists() follows links.
bool pathIsTaken (const juce::File& file)
{
    struct stat info = {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

bool isLegalName (const juce::String& name)
{
    if (name.length() > nameLimit || name == "." || name == "..")
        return false;
    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c < 32 || c == 127 || juce::CharPointer_ASCII ("\"#@,;:<>*^|?\\/").indexOf (c) >= 0)
            return false;
    }
    return true;
}

// The reason a preset file could not be read whole, for the message of a refused load.
juce::String whyUnreadable (const juce::File& file)
{
    struct stat info = {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "the file does not exist or cannot be reached";
    if (! S_ISREG (info.st_mode))
        return "not a regular file";
    if ((juce::int64) info.st_size > PresetStore::fileByteLimit)
        return "the file is larger than " + juce::String (PresetStore::fileByteLimit / (1024 * 1024)) + " MiB";
    return info.st_size == 0 ? "the file is empty" : "the file holds no readable text";
}

// On a case-sensitive volume "Pad" and "pad" could both be saved, and the listing would then show only
// one of them; every preset folder is therefore searched ignoring case.
bool nameIsTakenIgnoringCase (const juce::String& fileName)
{
    for (const auto& folder : PresetStore::directories())
        if (folder.isDirectory())
            for (const auto& entry :
                 juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
                if (entry.getFile().getFileName().equalsIgnoreCase (fileName))
                    return true;
    return false;
}
} // namespace

FileIdentity FileIdentity::of (const struct stat& info) noexcept
{
    FileIdentity identity;
    identity.device = (juce::uint64) info.st_dev;
    identity.inode = (juce::uint64) info.st_ino;
    identity.size = (juce::int64) info.st_size;
#if defined(__APPLE__)
    const auto &modified = info.st_mtimespec, &changed = info.st_ctimespec;
#else
    const auto &modified = info.st_mtim, &changed = info.st_ctim;
#endif
    identity.modifiedNs = (juce::int64) modified.tv_sec * 1'000'000'000 + modified.tv_nsec;
    identity.changedNs = (juce::int64) changed.tv_sec * 1'000'000'000 + changed.tv_nsec;
    return identity;
}

juce::Array<juce::File> PresetStore::directories()
{
    auto folders = ExpansionBank::underHomes (folderSuffix);
    if (folders.isEmpty())
        folders.add (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                         .getChildFile ("Tolmar Audio")
                         .getChildFile ("Vesk")
                         .getChildFile ("Presets"));
    return folders;
}

juce::File PresetStore::directory()
{
    const auto candidates = directories();
    for (const auto& candidate : candidates)
    {
        if (candidate.getFullPathName().isEmpty())
            continue;
        if (! candidate.isDirectory() && candidate.createDirectory().failed())
            continue;
        if (candidate.hasWriteAccess())
            return candidate;
    }
    return candidates.getFirst();
}

juce::Array<juce::File> PresetStore::list()
{
    const auto listed = listWithStatus();
    juce::Array<juce::File> files;
    files.ensureStorageAllocated ((int) listed.size());
    for (const auto& item : listed)
        files.add (item.file);
    return files;
}

std::vector<PresetStore::Listed> PresetStore::listWithStatus()
{
    directory();
    // Thousands of files are listed on every opening of the library: names come from the folder itself, the
    // status of each file is asked relative to the open folder (no path walk per file), and the case-blind
    // order is taken from keys made once per file rather than per comparison.
    struct Keyed
    {
        std::string key; // the full path in upper case, which orders as a case-blind comparison does
        std::string lowerName;
        Listed listed;
    };
    std::vector<Keyed> all; // the entries of every folder, folder after folder
    std::vector<size_t> taken;
    const auto byKey = [&all] (size_t a, size_t b) { return all[a].key < all[b].key; };
    std::set<std::string> takenNames; // lower-cased: a list searched per file costs quadratic time
    const auto extensionLength = (int) std::strlen (fileExtension);
    for (const auto& folder : directories())
    {
        if (! folder.isDirectory())
            continue;
        const auto folderStart = all.size();
        const auto folderPath = folder.getFullPathName();
        if (auto* stream = ::opendir (folderPath.toRawUTF8()))
        {
            const auto folderFd = ::dirfd (stream);
            while (const auto* entry = ::readdir (stream))
            {
                if (entry->d_type == DT_DIR)
                    continue;
                const auto nameLength = std::strlen (entry->d_name);
                const auto isAsciiName = isAscii (entry->d_name);
                // A plain ASCII name ends with the extension byte for byte (in any case); other names go through
                // the framework's case folding, which matches a few other letters too.
                if (isAsciiName && (nameLength < (size_t) extensionLength ||
                                    ::strncasecmp (entry->d_name + nameLength - (size_t) extensionLength, fileExtension,
                                                   (size_t) extensionLength) != 0))
                    continue;
                const auto name = juce::String::fromUTF8 (entry->d_name, (int) nameLength);
                if (! isAsciiName && ! isPresetFileName (name))
                    continue;
                // Following links, as the framework's own listing does: a link to a folder is a folder.
                std::optional<FileIdentity> identity;
                struct stat info = {};
                if (::fstatat (folderFd, entry->d_name, &info, 0) == 0)
                {
                    if (S_ISDIR (info.st_mode))
                        continue;
                    identity = FileIdentity::of (info);
                }
                const auto path = folderPath + "/" + name;
                // The path is already whole and clean (a listed folder's full path and a plain name), so the
                // framework need not parse it again.
                all.push_back ({ upperKey (path),
                                 lowerName (name).toStdString(),
                                 { juce::File::createFileWithoutCheckingPath (path),
                                   name.dropLastCharacters (extensionLength), identity } });
            }
            ::closedir (stream);
        }
        // Sorted as positions: moving the entries themselves costs more than comparing their keys.
        std::vector<size_t> inFolder (all.size() - folderStart);
        for (size_t i = 0; i < inFolder.size(); ++i)
            inFolder[i] = folderStart + i;
        std::sort (inFolder.begin(), inFolder.end(), byKey);
        for (const auto at : inFolder)
            if (takenNames.insert (all[at].lowerName).second)
                taken.push_back (at);
    }
    // With one folder (the usual case) the names are in order already.
    if (! std::is_sorted (taken.begin(), taken.end(), byKey))
        std::sort (taken.begin(), taken.end(), byKey);
    std::vector<Listed> listed;
    listed.reserve (taken.size());
    for (const auto at : taken)
        listed.push_back (std::move (all[at].listed));
    return listed;
}

std::unique_ptr<juce::XmlElement> PresetStore::readDocument (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, bytes, fileByteLimit))
        return nullptr;
    juce::String reason;
    return vesk::statetext::parseDocument (bytes.getData(), bytes.getSize(), reason);
}

std::unique_ptr<juce::XmlElement> PresetStore::readRoot (const juce::File& file)
{
    // A state document's root start tag ends within its first few hundred bytes; long own attributes
    // (a description, many tags) may need more.
    juce::MemoryBlock bytes;
    for (const size_t count : { (size_t) 4096, (size_t) 65536, (size_t) 4 * 1024 * 1024 })
    {
        bool isWhole = false;
        if (! readRegularFileStart (file, bytes, count, isWhole))
            return nullptr;
        if (auto root = vesk::statetext::parseRootStart (bytes.getData(), bytes.getSize()))
            return root;
        if (isWhole)
            return nullptr;
    }
    return nullptr;
}

juce::Result PresetStore::load (VeskAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readRegularFile (file, bytes, fileByteLimit) || bytes.isEmpty())
        return juce::Result::fail (whyUnreadable (file));

    // The state document's own reader, the one a host's restore goes through.
    juce::String reason;
    const auto root = vesk::statetext::parseDocument (bytes.getData(), bytes.getSize(), reason);
    if (root == nullptr)
        return juce::Result::fail (reason);
    if (! root->getTagName().equalsIgnoreCase ("VESK"))
        return juce::Result::fail ("the root element is <" + root->getTagName() + ">, not <VESK>");

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*root, block);
    if (const auto restored = processor.restoreState (block.getData(), (int) block.getSize()); restored.failed())
        return restored;

    auto state = processor.parameterTree.state;
    state.setProperty ("patchName", file.getFileNameWithoutExtension(), nullptr);
    state.removeProperty ("patchPack", nullptr);
    state.setProperty ("patchUser", true, nullptr);
    return juce::Result::ok();
}

bool PresetStore::currentIsUser (const VeskAudioProcessor& processor)
{
    return (bool) processor.parameterTree.state.getProperty ("patchUser", false);
}

std::unique_ptr<juce::XmlElement> PresetStore::presetDocument (VeskAudioProcessor& processor, const juce::String& name,
                                                               const juce::String& type)
{
    static const juce::StringArray seven { "Bass", "808", "Lead", "Pad", "Keys", "Pluck", "FX" };

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (document == nullptr)
        return nullptr;

    const auto treeType = processor.parameterTree.state.getType().toString();
    for (auto* child : document->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (treeType))
        {
            child->removeAttribute ("patchPack");
            child->removeAttribute ("patchUser");
            break;
        }
    document->setAttribute ("presetName", name);
    document->setAttribute ("presetTag", type);
    if (seven.contains (type))
        document->setAttribute ("presetType", type);
    return document;
}

juce::Result PresetStore::save (VeskAudioProcessor& processor, const juce::String& givenName, const juce::String& type)
{
    const auto name = givenName.trim();
    if (name.isEmpty())
        return juce::Result::fail (messageNoName);
    if (! isLegalName (name))
        return juce::Result::fail (messageBadName);

    const auto folder = directory();
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return juce::Result::fail (messageNoFolder);

    const auto fileName = name + fileExtension;
    // Joined by hand: the framework reads a child name that starts with "~" as a home-relative path, which
    // would put "~name.veskpreset" in the working folder instead of the preset folder.
    const juce::File target (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
    if (target.getParentDirectory() != folder)
        return juce::Result::fail (messageBadName);
    if (pathIsTaken (target) || nameIsTakenIgnoringCase (fileName))
        return juce::Result::fail (messageTaken);

    const auto document = presetDocument (processor, name, type);
    if (document == nullptr)
        return juce::Result::fail (messageNoState);

    // A visible sibling "<name>_temp<hex>.veskpreset", deleted whatever happens below.
    const juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        // A stream opened on an existing file appends to it; only a fresh file will do.
        if (! out.openedOk() || out.getPosition() != 0)
            return juce::Result::fail (messageNoWrite);
        document->writeTo (out, {});
        out.flush();
        if (out.getStatus().failed())
            return juce::Result::fail (messageNoWrite);
    }

    // A hard link is never made over an existing entry: the name is either published complete or not at all.
    std::error_code error;
    std::filesystem::create_hard_link (temporary.getFile().getFullPathName().toStdString(),
                                       target.getFullPathName().toStdString(), error);
    if (error)
        return juce::Result::fail (pathIsTaken (target) ? messageTaken : messageNoPublish);

    auto state = processor.parameterTree.state;
    state.setProperty ("patchName", name, nullptr);
    state.removeProperty ("patchPack", nullptr);
    state.setProperty ("patchUser", true, nullptr);
    return juce::Result::ok();
}
} // namespace vesk::ui
