// What user preset files say about themselves, kept by file identity in memory for the process, so that the
// sound list reads only the files that are new or changed since it last looked.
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
};

/** One per process; message thread, but guarded by its own lock so that any thread may call it. */
class UserSoundCache
{
public:
    /** Files whose last change is this close to the moment they were read are read again next time: file
        times are kept at the clock's coarse tick (and at 2 s on some volumes), so a file rewritten within the
        same tick at the same size would otherwise look unchanged. */
    static constexpr juce::int64 settleNs = 2'000'000'000;

    static UserSoundCache& shared();

    /** The facts of `file`, whose status the listing just took: the kept ones when the file is the same file
        unchanged since it was read (and had settled by then), otherwise read from the file now. */
    UserFacts factsOf (const juce::File& file, const FileIdentity& identity);

    /** Whether the kept facts of `file` still hold for `identity` (the same file, unchanged and settled when it
        was read); counts the file as asked about in this listing when they do. */
    bool isKept (const juce::File& file, const FileIdentity& identity);

    /** Ends one listing: keeps only the files asked about since the last call. */
    void finishListing();

    /** Forgets everything kept, so that the next listing reads every file as a new process would. Tests and
        benchmarks. */
    void forget();

    /** The clock of file times, in nanoseconds since 1970; tests may replace it (null restores the system's). */
    void setClock (std::function<juce::int64()> clock);

    /** How many files the listings since the last forget() read rather than took from what is kept. */
    int filesRead() const;

private:
    UserFacts describe (const juce::File& file, const FileIdentity& identity) const;
    static bool holds (const UserFacts& facts, const FileIdentity& identity) noexcept;

    mutable std::mutex lock;
    std::function<juce::int64()> clock;
    int readCount = 0;
    std::unordered_map<std::string, UserFacts> kept, asked;
};
} // namespace vesk::ui::library
