// Expansion pack scanning: folders, change detection, reading every pack file and keeping one copy per pack.
#include "presets/ExpansionBank.h"
#include "presets/FileReading.h"
#include "sources/Utf8Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk::ui
{
namespace
{
    // Serialises every read and write of homeOverride, so overrideAccountHome and accountHome may
    // be called from different threads.
    std::mutex homeOverrideMutex;
    // An empty optional makes accountHome ask the user database; a held value, even an empty text,
    // is returned as it stands.
    std::optional<juce::String> homeOverride;

    // Drops every trailing "/": "/home/a//" becomes "/home/a", and "/" becomes empty, which
    // underHomes then leaves out.
    juce::String withoutTrailingSlashes (juce::String path)
    {
        while (path.endsWithChar ('/'))
            path = path.dropLastCharacters (1);
        return path;
    }

    // A relative path is resolved against the working directory at the time of the call, so the
    // same HOME text can name another folder after the working directory changes.
    juce::File absoluteFile (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path)
                                                 : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // Both fields stay zero when stat fails, so a file that later becomes readable still changes
    // the fingerprint.
    struct FileStatus
    {
        juce::int64 size = 0;
        juce::int64 modifiedMs = 0;
    };

    // Nanosecond modification times: the framework's own file times keep whole seconds only, which would
    // miss a pack rewritten within the same second.
    FileStatus statusOf (const juce::File& file)
    {
        struct stat info = {};
        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return {};
#if defined(__APPLE__)
        const auto& modified = info.st_mtimespec;
#else
        const auto& modified = info.st_mtim;
#endif
        // Milliseconds from the seconds and nanoseconds parts: tv_sec 10 and tv_nsec 2,500,000
        // give 10002, so changes closer together than a millisecond look the same.
        return { (juce::int64) info.st_size,
                 (juce::int64) modified.tv_sec * 1000 + (juce::int64) modified.tv_nsec / 1000000 };
    }

    // Standard-error lines name files from outside: control characters would let a file name move the
    // cursor or forge further lines, so each is printed as "?". (In UTF-8 they are always single bytes.)
    void writeLine (const juce::String& line)
    {
        // Works on the UTF-8 bytes; bytes of 128 and above are left alone, so characters outside
        // ASCII print unchanged.
        std::string printable (line.toRawUTF8());
        for (auto& byte : printable)
            if ((unsigned char) byte < 32 || (unsigned char) byte == 127)
                byte = '?';
        printable += '\n';
        std::fputs (printable.c_str(), stderr);
        std::fflush (stderr);
    }
} // namespace

// The attribute object only configures pthread_mutex_init and is destroyed right after; the mutex
// keeps the recursive type and the inheritance protocol.
ExpansionBank::Lock::Lock()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init (&mutex, &attributes);
    pthread_mutexattr_destroy (&attributes);
}

ExpansionBank::Lock::~Lock() { pthread_mutex_destroy (&mutex); }
void ExpansionBank::Lock::lock() { pthread_mutex_lock (&mutex); }
// Being recursive, the owning thread gets true again, and each success needs its own unlock.
bool ExpansionBank::Lock::try_lock() { return pthread_mutex_trylock (&mutex) == 0; }
void ExpansionBank::Lock::unlock() { pthread_mutex_unlock (&mutex); }

// A function-local static: built on the first call, with thread-safe initialisation, and destroyed
// at exit.
ExpansionBank& ExpansionBank::shared()
{
    static ExpansionBank bank;
    return bank;
}

// The inner block releases homeOverrideMutex before the database lookup, so an override check
// never waits on getpwuid_r.
juce::String ExpansionBank::accountHome()
{
    {
        const std::scoped_lock guard (homeOverrideMutex);
        if (homeOverride.has_value())
            return *homeOverride;
    }
    // sysconf gives -1 when the system sets no limit; 16384 bytes are used then.
    auto bufferSize = ::sysconf (_SC_GETPW_R_SIZE_MAX);
    if (bufferSize <= 0)
        bufferSize = 16384;
    juce::HeapBlock<char> buffer ((size_t) bufferSize, true);
    struct passwd record
    {
    };
    struct passwd* found = nullptr;
    // A failing call, no record, or a null or empty home directory all give empty text.
    if (::getpwuid_r (::getuid(), &record, buffer.get(), (size_t) bufferSize, &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || *found->pw_dir == 0)
        return {};
    return juce::String::fromUTF8 (found->pw_dir);
}

void ExpansionBank::overrideAccountHome (std::optional<juce::String> home)
{
    const std::scoped_lock guard (homeOverrideMutex);
    homeOverride = std::move (home);
}

juce::Array<juce::File> ExpansionBank::underHomes (const juce::String& suffix)
{
    const auto* homeVariable = std::getenv ("HOME");
    juce::StringArray paths;
    // The account home first, then HOME; equal texts collapse, so both being "/home/a" gives one
    // path.
    for (const auto& home :
         { withoutTrailingSlashes (accountHome()),
           withoutTrailingSlashes (juce::String::fromUTF8 (homeVariable != nullptr ? homeVariable : "")) })
        if (home.isNotEmpty())
            paths.addIfNotAlreadyThere (home + suffix);

    // A second pass on resolved files catches a relative HOME that resolves to the account home.
    juce::Array<juce::File> folders;
    for (const auto& path : paths)
        folders.addIfNotAlreadyThere (absoluteFile (path));
    return folders;
}

juce::Array<juce::File> ExpansionBank::directories() { return underHomes ("/Library/Tolmar Audio/Vesk/Expansions"); }

juce::Array<juce::File> ExpansionBank::packFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> files;
    if (!folder.isDirectory())
        return files;
    // Listed with "*" and filtered here: the framework's wildcard follows the file system's letter case.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*"))
        if (file.getFileName().endsWithIgnoreCase (".xml"))
            files.add (file);
    // This order decides which files count first against fileLimit and which of two equal-version
    // copies of a pack is kept.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
    return files;
}

// Folder "/x" holding a.xml of 120 bytes modified at 5000 ms gives "/x|a.xml:120:5000;". A folder,
// or a pack file, that is added, removed, renamed, resized or touched changes the text.
juce::String ExpansionBank::fingerprintOf (const juce::Array<juce::File>& folders)
{
    // A stream, not repeated appends: each append to a text walks the whole text first.
    juce::MemoryOutputStream text;
    for (const auto& folder : folders)
    {
        text << folder.getFullPathName() << "|";
        for (const auto& file : packFilesIn (folder))
        {
            const auto status = statusOf (file);
            text << file.getFileName() << ":" << status.size << ":" << status.modifiedMs << ";";
        }
    }
    return text.toUTF8();
}

// The file-system walk runs before the lock is taken, so entries() callers do not wait on it. If
// files change between this walk and the rescan, the stored fingerprint is the older one and the
// next call rescans again.
void ExpansionBank::refreshIfChanged()
{
    const auto folders = directories();
    const auto newFingerprint = fingerprintOf (folders);
    const std::scoped_lock guard (lock);
    if (scanned && newFingerprint == fingerprint)
        return;
    rescanLocked (folders);
    fingerprint = newFingerprint;
    scanned = true;
}

// New lists are built locally and moved into packs and problems only at the end; entries already
// handed out keep their old packs through shared_ptr.
void ExpansionBank::rescanLocked (const juce::Array<juce::File>& folders)
{
    std::vector<std::shared_ptr<ExpansionPack>> loaded;
    std::vector<Problem> newProblems;
    // Counts files across all folders, not per folder.
    int counter = 0;

    for (const auto& folder : folders)
    {
        const auto counterAtFolderStart = counter;
        for (const auto& file : packFilesIn (folder))
        {
            if (file.getFileName().startsWithChar ('.'))
                continue;
            // Once the limit is reached, the branch also fires on the first file of every later
            // folder. With fileLimit 256 and 300 files in folder A, file 257 records a problem and
            // counter becomes 257. Folder B then starts at 257, so max(256, 257) equals counter at
            // its first file, and B records one problem and reads nothing.
            if (counter == std::max (fileLimit, counterAtFolderStart))
            {
                newProblems.push_back ({ file,
                                         "more than " + juce::String (fileLimit) +
                                             " files in the expansions folders; the rest were not read",
                                         false });
                ++counter;
                break;
            }
            ++counter;

            juce::String reason;
            auto pack = std::make_shared<ExpansionPack>();
            // -1 marks a file that vanished or stopped being a plain file between listing and
            // reading.
            const auto size = file.existsAsFile() ? file.getSize() : (juce::int64) -1;
            juce::MemoryBlock bytes;
            if (size < 0)
                reason = "file not found";
            else if (size == 0)
                reason = "file is empty";
            else if (size > byteLimit)
                reason = "file is " + juce::String (size / (1024 * 1024)) + " MB, over the " +
                         juce::String (byteLimit / (1024 * 1024)) + " MB pack limit";
            else if (!readRegularFile (file, bytes, byteLimit, size))
                reason = "file could not be read";
            else
            {
                // The file is set before parsing because the dedupe messages below name
                // other.file.
                pack->file = file;
                if (const auto text = vesk::text::decodeUtf8 (bytes.getData(), bytes.getSize()))
                {
                    const auto result = parseText (*text, *pack);
                    if (result.failed())
                        reason = result.getErrorMessage();
                }
                else
                    reason = "the file is not UTF-8 text";
            }

            // Any reason discards the pack; superseded stays false because the file itself is
            // unusable.
            if (reason.isNotEmpty())
            {
                newProblems.push_back ({ file, reason, false });
                writeLine ("Vesk expansions: skipped " + file.getFullPathName() + ": " + reason);
                continue;
            }
            // Skipped presets and notes only go to standard error and are not recorded as
            // problems.
            if (pack->skipped > 0)
                writeLine ("Vesk expansions: " + file.getFileName() + ": skipped " + juce::String (pack->skipped) +
                           " unnamed, over-long, duplicate or over-cap presets");
            for (const auto& note : pack->notes)
                writeLine ("Vesk expansions: " + file.getFileName() + ": " + note);
            loaded.push_back (std::move (pack));
        }
    }

    // One copy per pack id: the greatest version, the first loaded among equals.
    std::vector<std::shared_ptr<const ExpansionPack>> kept;
    // A candidate is set aside when another copy has a greater version, or an equal version loaded
    // earlier. For loaded "1.0", "2" and "2.0", "1.0" is superseded by "2", and "2.0" compares
    // equal to "2" and is the second copy, so only "2" is kept.
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        const auto& candidate = *loaded[i];
        bool isSetAside = false;
        // Stops at the first reason, so each candidate gets at most one problem.
        for (size_t j = 0; j < loaded.size() && !isSetAside; ++j)
        {
            const auto& other = *loaded[j];
            if (j == i || other.packId != candidate.packId)
                continue;
            const auto order = compareVersions (other.packVersion, candidate.packVersion);
            const auto prefix = "packId " + candidate.packId + " version " + candidate.packVersion;
            if (order > 0)
                newProblems.push_back (
                    { candidate.file,
                      prefix + " is superseded by version " + other.packVersion + " in " + other.file.getFileName(),
                      true });
            else if (order == 0 && j < i)
                newProblems.push_back (
                    { candidate.file, prefix + " is a second copy of the one in " + other.file.getFileName(), true });
            isSetAside = order > 0 || (order == 0 && j < i);
        }
        if (!isSetAside)
            kept.push_back (loaded[i]);
    }

    // compareNatural ignoring case puts "Pack 2" before "Pack 10"; stable_sort keeps load order
    // among equal names.
    std::stable_sort (kept.begin(), kept.end(),
                      [] (const auto& a, const auto& b)
                      { return a->packName.compareNatural (b->packName, false) < 0; });
    packs = std::move (kept);
    problems = std::move (newProblems);
}

// Each entry holds its pack, so element stays valid after a later rescan replaces packs.
std::vector<ExpansionBank::Entry> ExpansionBank::entries() const
{
    const std::scoped_lock guard (lock);
    std::vector<Entry> list;
    for (const auto& pack : packs)
        for (const auto& preset : pack->presets)
            list.push_back ({ pack, preset.name, preset.tag, preset.mpe, preset.element });
    return list;
}
} // namespace vesk::ui
