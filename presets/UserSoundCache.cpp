// User preset facts kept by file identity: in memory for the process, and in a bounded binary file between runs.
#include "presets/UserSoundCache.h"
#include "presets/Favourites.h"
#include "presets/FileReading.h"
#include "presets/Library.h"
#include "presets/PresetStore.h"
#include "sources/Utf8Text.h"

#include <cstring>
#include <ctime>
#include <unistd.h>

namespace vesk::ui::library
{
namespace
{
// The file begins with these bytes and the format version; a file of another version is read as empty
// and replaced by the next save.
constexpr char magic[8] = { 'V', 'e', 's', 'k', 'L', 'i', 'b', 'C' };
constexpr juce::uint32 formatVersion = 1;
constexpr size_t headerSize = sizeof (magic) + 4 + 4 + 8;
constexpr juce::uint32 entryLimit = 1u << 20;
constexpr juce::uint8 describedFlag = 1, ownTypeFlag = 2;

juce::int64 systemClock()
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    return (juce::int64) now.tv_sec * 1'000'000'000 + now.tv_nsec;
}

juce::uint64 checksumOf (const char* data, size_t size) noexcept
{
    juce::uint64 hash = 0xcbf29ce484222325ull; // FNV-1a
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= (unsigned char) data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Little-endian fields, whatever the machine.
struct Writer
{
    juce::MemoryOutputStream out;
    void number (juce::uint64 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.writeByte ((char) ((value >> (8 * i)) & 0xff));
    }
    void text (const juce::String& value)
    {
        const auto bytes = value.getNumBytesAsUTF8();
        number (bytes, 4);
        out.write (value.toRawUTF8(), bytes);
    }
};

// Every read checks what is left first; the first fault stops the reader for good.
struct Reader
{
    const char* at;
    size_t left;
    bool isGood = true;

    juce::uint64 number (int bytes)
    {
        if (! isGood || left < (size_t) bytes)
            return fail();
        juce::uint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= (juce::uint64) (unsigned char) at[i] << (8 * i);
        at += bytes;
        left -= (size_t) bytes;
        return value;
    }
    juce::int64 signedNumber() { return (juce::int64) number (8); }
    juce::String text()
    {
        const auto bytes = (size_t) number (4);
        if (! isGood || bytes > left)
            return (void) fail(), juce::String();
        // Strict UTF-8 without NUL, as the listing itself would have produced.
        auto decoded = bytes == 0 ? std::optional<juce::String> (juce::String())
                                  : (vesk::text::isValidUtf8 (at, bytes, false)
                                         ? std::optional<juce::String> (juce::String::fromUTF8 (at, (int) bytes))
                                         : std::nullopt);
        if (! decoded.has_value())
            return (void) fail(), juce::String();
        at += bytes;
        left -= bytes;
        return *decoded;
    }
    juce::uint64 fail()
    {
        isGood = false;
        return 0;
    }
};

bool sameContent (const UserFacts& a, const UserFacts& b)
{
    auto aWithoutTime = a;
    aWithoutTime.readNs = b.readNs;
    return aWithoutTime == b;
}
} // namespace

UserSoundCache& UserSoundCache::shared()
{
    static UserSoundCache cache;
    return cache;
}

juce::File UserSoundCache::file() { return Favourites::file().getSiblingFile ("LibraryCache.bin"); }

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

void UserSoundCache::forgetInMemory()
{
    const std::scoped_lock guard (lock);
    kept.clear();
    asked.clear();
    isLoaded = false;
    isDirty = false;
    readCount = 0;
}

UserFacts UserSoundCache::describe (const juce::File& file, const FileIdentity& identity) const
{
    UserFacts facts;
    facts.identity = identity;
    // Taken before the file is opened: a change made while it is read is then never older than the reading.
    facts.readNs = clock != nullptr ? clock() : systemClock();
    if (const auto root = PresetStore::readRoot (file))
    {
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

bool UserSoundCache::holds (const UserFacts& facts, const FileIdentity& identity) noexcept
{
    return facts.identity == identity && std::max (identity.modifiedNs, identity.changedNs) + settleNs <= facts.readNs;
}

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
        auto& facts = asked[std::move (key)] = known->second;
        return facts;
    }

    ++readCount;
    auto facts = describe (file, identity);
    if (known == kept.end() || ! sameContent (known->second, facts))
        isDirty = true;
    return asked[std::move (key)] = std::move (facts);
}

void UserSoundCache::finishListing()
{
    const std::scoped_lock guard (lock);
    // Every file asked about came from `kept` or was counted as a change, so equal sizes mean nothing left.
    if (asked.size() != kept.size())
        isDirty = true;
    kept = std::move (asked);
    asked.clear();
}

void UserSoundCache::load()
{
    const std::scoped_lock guard (lock);
    if (isLoaded)
        return;
    isLoaded = true;
    juce::MemoryBlock bytes;
    std::unordered_map<std::string, UserFacts> fromFile;
    if (readRegularFile (file(), bytes, fileByteLimit) && decode (bytes.getData(), bytes.getSize(), fromFile))
    {
        // What this process already read is newer than the file.
        for (auto& entry : fromFile)
            kept.emplace (entry.first, std::move (entry.second));
    }
    else
    {
        isDirty = true; // missing, damaged or of another version: replaced by the next save
    }
}

bool UserSoundCache::save()
{
    juce::MemoryBlock bytes;
    {
        const std::scoped_lock guard (lock);
        if (! isDirty)
            return true;
        bytes = encode (kept);
        isDirty = false;
    }
    if (Favourites::replaceFile (file(), bytes, { ::write, ::rename }))
        return true;
    const std::scoped_lock guard (lock);
    isDirty = true;
    return false;
}

juce::MemoryBlock UserSoundCache::encode (const std::unordered_map<std::string, UserFacts>& entries)
{
    Writer body;
    juce::uint32 count = 0;
    for (const auto& [path, facts] : entries)
    {
        if (count == entryLimit)
            break;
        ++count;
        body.text (juce::String::fromUTF8 (path.data(), (int) path.size()));
        body.number (facts.identity.device, 8);
        body.number (facts.identity.inode, 8);
        body.number ((juce::uint64) facts.identity.size, 8);
        body.number ((juce::uint64) facts.identity.modifiedNs, 8);
        body.number ((juce::uint64) facts.identity.changedNs, 8);
        body.number ((juce::uint64) facts.readNs, 8);
        body.number ((facts.isDescribed ? describedFlag : 0) | (facts.hasOwnType ? ownTypeFlag : 0), 1);
        body.text (facts.legacyTag);
        body.text (facts.type);
        body.text (facts.desc);
        body.number ((juce::uint64) facts.tags.size(), 4);
        for (const auto& tag : facts.tags)
            body.text (tag);
    }

    Writer whole;
    whole.out.write (magic, sizeof (magic));
    whole.number (formatVersion, 4);
    whole.number (count, 4);
    whole.number (checksumOf (static_cast<const char*> (body.out.getData()), body.out.getDataSize()), 8);
    whole.out.write (body.out.getData(), body.out.getDataSize());
    return whole.out.getMemoryBlock();
}

bool UserSoundCache::decode (const void* data, size_t size, std::unordered_map<std::string, UserFacts>& entries)
{
    entries.clear();
    const auto* bytes = static_cast<const char*> (data);
    if (bytes == nullptr || size < headerSize || std::memcmp (bytes, magic, sizeof (magic)) != 0)
        return false;
    Reader header { bytes + sizeof (magic), headerSize - sizeof (magic) };
    const auto version = header.number (4);
    const auto count = header.number (4);
    const auto checksum = header.number (8);
    if (! header.isGood || version != formatVersion || count > entryLimit ||
        checksum != checksumOf (bytes + headerSize, size - headerSize))
        return false;

    Reader in { bytes + headerSize, size - headerSize };
    std::unordered_map<std::string, UserFacts> read;
    for (juce::uint64 i = 0; i < count && in.isGood; ++i)
    {
        const auto path = in.text().toStdString();
        UserFacts facts;
        facts.identity.device = in.number (8);
        facts.identity.inode = in.number (8);
        facts.identity.size = in.signedNumber();
        facts.identity.modifiedNs = in.signedNumber();
        facts.identity.changedNs = in.signedNumber();
        facts.readNs = in.signedNumber();
        const auto flags = in.number (1);
        facts.isDescribed = (flags & describedFlag) != 0;
        facts.hasOwnType = (flags & ownTypeFlag) != 0;
        facts.legacyTag = in.text();
        facts.type = in.text();
        facts.desc = in.text();
        // Each tag takes at least its four length bytes, so a count beyond that cannot be real.
        const auto tagCount = in.number (4);
        if (tagCount > in.left / 4)
            return false;
        for (juce::uint64 t = 0; t < tagCount && in.isGood; ++t)
            facts.tags.add (in.text());

        // Only what reading a preset file could have given: one of the seven types, an own type only for a
        // described file, tags trimmed and not empty, and an absolute path named once.
        const bool isConsistent =
            (flags & ~(juce::uint64) (describedFlag | ownTypeFlag)) == 0 && types().contains (facts.type) &&
            (facts.isDescribed || ! facts.hasOwnType) && path.size() > 1 && path[0] == '/' &&
            std::all_of (facts.tags.begin(), facts.tags.end(),
                         [] (const juce::String& tag) { return tag.isNotEmpty() && tag == tag.trim(); });
        if (! in.isGood || ! isConsistent || ! read.emplace (path, std::move (facts)).second)
            return false;
    }
    if (! in.isGood || in.left != 0)
        return false;
    entries = std::move (read);
    return true;
}
} // namespace vesk::ui::library
