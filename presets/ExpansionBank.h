// The process-wide cache of expansion packs: finds the pack folders, rescans them when they change,
// screens every pack file and hands out the flat list of pack presets.
#pragma once

#include "presets/ExpansionPack.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <pthread.h>
#include <vector>

namespace vesk::ui
{
class ExpansionBank
{
public:
    struct Problem
    {
        juce::File file;
        juce::String message;    // one sentence without the file name
        bool superseded = false; // set aside for another copy of the same pack, not unusable itself
    };

    struct Entry
    {
        std::shared_ptr<const ExpansionPack> pack; // keeps the element's document alive
        juce::String name, tag;
        bool mpe = false;
        const juce::XmlElement* element = nullptr;
    };

    /** A recursive mutex with priority inheritance: a message thread waiting for a rescan that another
        instance's thread runs lends it its priority. Meets the standard Lockable requirements. */
    class Lock
    {
    public:
        Lock();
        ~Lock();
        Lock (const Lock&) = delete;
        Lock& operator= (const Lock&) = delete;
        void lock();
        bool try_lock();
        void unlock();

    private:
        pthread_mutex_t mutex;
    };

    static constexpr int fileLimit = 256;
    static constexpr juce::int64 byteLimit = 16 * 1024 * 1024;
    static constexpr int highestVersion = 3;
    static constexpr int presetLimit = 4096;
    static constexpr int treeLimit = 65536; // element start tags and attribute assignments, each

    ExpansionBank() = default;

    /** The one bank of the process, created on first use. */
    static ExpansionBank& shared();

    /** The account's home folder from the user database, or empty. The only place the program asks for it. */
    static juce::String accountHome();

    /** Makes accountHome() answer `home` instead of asking the user database; std::nullopt undoes it. For tests,
        which must never see the real home folder. */
    static void overrideAccountHome (std::optional<juce::String> home);

    /** `suffix` under the account home, then under "HOME" where that differs; homes left empty once their
        trailing "/" are removed give nothing. Absolute paths, duplicates once. */
    static juce::Array<juce::File> underHomes (const juce::String& suffix);

    /** The expansion folders to scan, in order (they need not exist). */
    static juce::Array<juce::File> directories();

    /** Rescans when the folders' pack files differ from the last rescan (or none has run). Message thread. */
    void refreshIfChanged();

    /** Reads every pack file of `folders` and replaces packs and problems. The caller holds `lock`. */
    void rescanLocked (const juce::Array<juce::File>& folders);

    /** One entry per preset of every pack, taken under the lock, without a rescan. */
    std::vector<Entry> entries() const;

    /** Pack files of one folder: direct children that are files, not hidden, named "*.xml" in any case,
        sorted by full path ignoring case. */
    static juce::Array<juce::File> packFilesIn (const juce::File& folder);

    /** Names, sizes and modification times of the folders' pack files, as one text. */
    static juce::String fingerprintOf (const juce::Array<juce::File>& folders);

    // Screening of one pack file's text.
    static juce::Result parseText (const juce::String& text, ExpansionPack& pack);
    static bool isValidName (const juce::String& text);
    static juce::String validatePresetBody (juce::XmlElement& preset, const juce::String& name,
                                            juce::StringArray& notes);
    static int compareVersions (const juce::String& a, const juce::String& b);

    mutable Lock lock;
    std::vector<std::shared_ptr<const ExpansionPack>> packs; // one per pack id, sorted by pack name
    std::vector<Problem> problems;                           // of the last rescan
    juce::String fingerprint;
    bool scanned = false;
};
} // namespace vesk::ui
