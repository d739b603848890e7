// User preset facts kept by file identity, in memory for the process.
#include "presets/UserSoundCache.h"
#include "presets/Library.h"
#include "presets/PresetStore.h"

#include <algorithm>
#include <ctime>

namespace vesk::ui::library
{
namespace
{
// Reads the realtime clock in nanoseconds since 1970, the epoch that FileIdentity uses, so a
// reading time can be compared directly with modifiedNs and changedNs.
juce::int64 systemClock()
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    // For example, tv_sec 2 and tv_nsec 5 give 2'000'000'005.
    return (juce::int64) now.tv_sec * 1'000'000'000 + now.tv_nsec;
}
} // namespace

UserSoundCache& UserSoundCache::shared()
{
    static UserSoundCache cache;
    return cache;
}

void UserSoundCache::setClock (std::function<juce::int64()> newClock)
{
    const std::scoped_lock guard (lock);
    clock = std::move (newClock);
}

int UserSoundCache::filesRead() const
{
    const std::scoped_lock guard (lock);
    return readCount;
}

// This also resets readCount, so filesRead() counts from zero again.
void UserSoundCache::forget()
{
    const std::scoped_lock guard (lock);
    kept.clear();
    asked.clear();
    readCount = 0;
}

UserFacts UserSoundCache::describe (const juce::File& file, const FileIdentity& identity) const
{
    UserFacts facts;
    facts.identity = identity;
    // Taken before the file is opened: a change made while it is read is then never older than the reading.
    facts.readNs = clock != nullptr ? clock() : systemClock();
    // When readRoot fails, the facts keep their defaults with isDescribed false, and factsOf still
    // keeps them like any other facts.
    if (const auto root = PresetStore::readRoot (file))
    {
        // A scratch Sound receives the root's own attributes, and only its type, tags and desc are
        // copied out.
        Sound own;
        facts.isDescribed = true;
        facts.legacyTag = root->getStringAttribute ("presetTag", "Init");
        facts.hasOwnType = Library::applyOwnAttributes (own, *root);
        facts.type = own.type;
        facts.tags = own.tags;
        facts.desc = own.desc;
    }
    return facts;
}

// The facts hold only for an identical device, inode, size and both times, and only when the later
// of the two times was at least settleNs before the read began. For example, a file changed at 10
// s and read at 11 s is read again, while one read at 12 s is kept.
bool UserSoundCache::holds (const UserFacts& facts, const FileIdentity& identity) noexcept
{
    return facts.identity == identity && std::max (identity.modifiedNs, identity.changedNs) + settleNs <= facts.readNs;
}

// A miss records nothing, so the file drops out at finishListing unless factsOf is also asked
// about it.
bool UserSoundCache::isKept (const juce::File& file, const FileIdentity& identity)
{
    const std::scoped_lock guard (lock);
    auto key = file.getFullPathName().toStdString();
    const auto known = kept.find (key);
    if (known == kept.end() || ! holds (known->second, identity))
        return false;
    asked.emplace (std::move (key), known->second);
    return true;
}

UserFacts UserSoundCache::factsOf (const juce::File& file, const FileIdentity& identity)
{
    const std::scoped_lock guard (lock);
    auto key = file.getFullPathName().toStdString();
    const auto known = kept.find (key);
    if (known != kept.end() && holds (known->second, identity))
    {
        // A hit is still copied into asked, because finishListing keeps only what was asked about.
        auto& facts = asked[std::move (key)] = known->second;
        return facts;
    }

    // Only real reads count toward filesRead, including reads whose root could not be read.
    ++readCount;
    return asked[std::move (key)] = describe (file, identity);
}

void UserSoundCache::finishListing()
{
    const std::scoped_lock guard (lock);
    // Moving asked into kept drops every file this listing did not ask about, such as deleted or
    // renamed ones; the clear leaves asked empty for the next listing.
    kept = std::move (asked);
    asked.clear();
}
} // namespace vesk::ui::library
