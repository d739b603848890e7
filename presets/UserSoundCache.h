// What user preset files say about themselves, kept by file identity in memory and in a small file beside the
// favourites, so that the sound list reads only the files that are new or changed since it last looked.
#pragma once

#include "presets/PresetStore.h"
#include "presets/Sound.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::ui::library
{
using vesk::ui::FileIdentity;

/** A user preset's own type, tags, description and legacy tag, as the start of its root element gives them. */
struct UserFacts
{
    FileIdentity identity;
    juce::int64 readNs = 0;   // when the file was read (before opening it), on the clock of file times
    bool isDescribed = false; // the root's start was read
    bool hasOwnType = false;
    juce::String legacyTag, type = "Lead", desc;
    juce::StringArray tags;

    bool operator== (const UserFacts& other) const noexcept
    {
        return identity == other.identity && readNs == other.readNs && isDescribed == other.isDescribed &&
               hasOwnType == other.hasOwnType && legacyTag == other.legacyTag && type == other.type &&
               desc == other.desc && tags == other.tags;
    }
};

/** One per process; message thread, but guarded by its own lock so that any thread may call it. */
class UserSoundCache
{
public:
    /** Files whose last change is this close to the moment they were read are read again next time: file
        times are kept at the clock's coarse tick (and at 2 s on some volumes), so a file rewritten within the
        same tick at the same size would otherwise look unchanged. */
    static constexpr juce::int64 settleNs = 2'000'000'000;

    /** The file is at most this large; a larger one is not read. */
    static constexpr juce::int64 fileByteLimit = 64 * 1024 * 1024;

    static UserSoundCache& shared();

    /** The facts of `file`, whose status the listing just took: the kept ones when the file is the same file
        unchanged since it was read (and had settled by then), otherwise read from the file now. */
    UserFacts factsOf (const juce::File& file, const FileIdentity& identity);

    /** Whether the kept facts of `file` still hold for `identity` (the same file, unchanged and settled when it
        was read); counts the file as asked about in this listing when they do. */
    bool isKept (const juce::File& file, const FileIdentity& identity);

    /** Ends one listing: keeps only the files asked about since the last call. */
    void finishListing();

    /** Reads the cache file once per process (before the first listing); later calls do nothing. */
    void load();

    /** Replaces the cache file (atomically, as the favourites file is) when what is kept differs from what it
        holds. False when it could not be written; the listing is unaffected and the next save tries again. */
    bool save();

    /** The cache file: "LibraryCache.bin" beside the writable user preset folder. */
    static juce::File file();

    /** The file's bytes for `entries` (path to facts), and back. Reading checks every length and count against
        what is left, the format and version, the checksum and the text; any fault gives no entries at all. */
    static juce::MemoryBlock encode (const std::unordered_map<std::string, UserFacts>& entries);
    static bool decode (const void* data, size_t size, std::unordered_map<std::string, UserFacts>& entries);

    /** Forgets what is kept in memory, so that the next listing starts from the cache file as a new process
        would. Tests and benchmarks. */
    void forgetInMemory();

    /** The clock of file times, in nanoseconds since 1970; tests may replace it (null restores the system's). */
    void setClock (std::function<juce::int64()> clock);

    /** How many files the listings since the last forgetInMemory() read rather than took from the cache. */
    int filesRead() const;

private:
    UserFacts describe (const juce::File& file, const FileIdentity& identity) const;
    static bool holds (const UserFacts& facts, const FileIdentity& identity) noexcept;

    mutable std::mutex lock;
    std::function<juce::int64()> clock;
    bool isLoaded = false, isDirty = false;
    int readCount = 0;
    std::unordered_map<std::string, UserFacts> kept, asked;
};
} // namespace vesk::ui::library
