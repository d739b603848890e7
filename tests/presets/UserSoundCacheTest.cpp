// The kept user preset descriptions: a listing through the cache gives exactly what a fresh read gives, after
// every kind of change to the files, and a damaged or hostile cache file is survived and replaced.
#include "presets/UserSoundCache.h"
#include "TempHome.h"
#include "presets/Library.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using vesk::test::TempHome;
using namespace vesk::ui::library;

namespace
{
constexpr juce::int64 second = 1'000'000'000;

juce::int64 now()
{
    timespec time {};
    ::clock_gettime (CLOCK_REALTIME, &time);
    return (juce::int64) time.tv_sec * second + time.tv_nsec;
}

// A user preset whose root carries the attributes the sound list reads; `body` pads the file.
juce::String presetText (const juce::String& type, const juce::String& tags, const juce::String& desc,
                         const juce::String& legacyTag = "Init")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VESK stateVersion=\"1\" presetTag=\"" + legacyTag +
           "\" presetType=\"" + type + "\" presetTags=\"" + tags + "\" presetDesc=\"" + desc +
           "\">\r\n  <PARAMETERS/>\r\n</VESK>\r\n";
}

void setModified (const juce::File& file, juce::int64 nanoseconds)
{
    const timespec times[2] = { { (time_t) (nanoseconds / second), (long) (nanoseconds % second) },
                                { (time_t) (nanoseconds / second), (long) (nanoseconds % second) } };
    ASSERT_EQ (::utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
}

// Everything the library shows of a sound, as one line per sound, in library order.
juce::StringArray shown (const Library& library)
{
    juce::StringArray lines;
    for (const auto& sound : library.sounds)
        lines.add (juce::String (sound.kind) + "|" + sound.name + "|" + sound.type + "|" +
                   sound.tags.joinIntoString (",") + "|" + sound.group + "|" + sound.desc + "|" +
                   juce::String (sound.order) + "|" + juce::String (sound.featured) + "|" + juce::String (sound.rank) +
                   "|" + sound.file.getFullPathName());
    lines.addArray (library.tags);
    return lines;
}

// What a process that never saw the files reads: no kept descriptions, no cache file.
juce::StringArray freshlyRead()
{
    auto& cache = UserSoundCache::shared();
    cache.forgetInMemory();
    UserSoundCache::file().deleteFile();
    Library library;
    library.refresh();
    return shown (library);
}

// Cache clocks are set ahead so that files written by the test count as settled when they are read; the
// settle rule has its own test below.
struct CacheFixture : ::testing::Test
{
    CacheFixture()
    {
        UserSoundCache::shared().forgetInMemory();
        UserSoundCache::shared().setClock ([] { return now() + 60 * second; });
    }
    ~CacheFixture() override
    {
        UserSoundCache::shared().setClock (nullptr);
        UserSoundCache::shared().forgetInMemory();
    }

    juce::File preset (const juce::String& name) const { return home.presets().getChildFile (name + ".veskpreset"); }

    TempHome home;
};
} // namespace

TEST_F (CacheFixture, ACachedListingIsAFreshListingAfterEveryKindOfChange)
{
    for (int i = 0; i < 12; ++i)
        TempHome::write (
            preset ("Sound " + juce::String (i)),
            presetText (types()[i % 7], "Dark, Wide ,", "number " + juce::String (i), i % 5 == 0 ? "Glass" : "Init"));
    TempHome::write (preset ("Broken"), "<VESK presetType=");

    auto& cache = UserSoundCache::shared();
    Library kept;
    kept.refresh();
    EXPECT_EQ (cache.filesRead(), 13);
    ASSERT_TRUE (UserSoundCache::file().existsAsFile());
    const auto before = shown (kept);
    EXPECT_EQ (before, freshlyRead());

    struct Change
    {
        const char* what;
        std::function<void()> make;
        int filesRead; // by the listing through the cache
    };
    const auto sameSizeText = [] (const juce::String& type) { return presetText (type, "Dark, Wide ,", "number 3"); };
    const Change changes[] = {
        { "nothing", [] {}, 0 },
        { "rewritten in place, same size, later time",
          [&]
          {
              const auto file = preset ("Sound 3");
              const auto text = file.loadFileAsString();
              TempHome::write (file, text.replace ("presetType=\"Pad\"", "presetType=\"808\""));
              setModified (file, now() + 5 * second);
          },
          1 },
        { "replaced by another file of the same size and time",
          [&]
          {
              const auto file = preset ("Sound 3");
              struct stat old = {};
              ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &old), 0);
              const auto other = home.presets().getChildFile ("incoming.tmp");
              TempHome::write (other, sameSizeText ("Key"));
              ASSERT_EQ (other.getSize(), file.getSize());
              setModified (other, vesk::ui::FileIdentity::of (old).modifiedNs);
              ASSERT_EQ (::rename (other.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
          },
          1 },
        { "added", [&] { TempHome::write (preset ("Added"), presetText ("Bass", "Warm", "new")); }, 1 },
        { "removed", [&] { ASSERT_TRUE (preset ("Sound 7").deleteFile()); }, 0 },
        { "made a folder of the same name",
          [&]
          {
              ASSERT_TRUE (preset ("Sound 8").deleteFile());
              ASSERT_TRUE (preset ("Sound 8").createDirectory());
          },
          0 },
        { "broken file mended", [&] { TempHome::write (preset ("Broken"), presetText ("Lead", "", "")); }, 1 },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        change.make();
        const auto readBefore = cache.filesRead();
        kept.refresh();
        EXPECT_EQ (cache.filesRead() - readBefore, change.filesRead);
        const auto throughCache = shown (kept);

        // A new session starts from the cache file alone.
        cache.forgetInMemory();
        Library nextSession;
        nextSession.refresh();
        EXPECT_EQ (cache.filesRead(), 0);
        EXPECT_EQ (shown (nextSession), throughCache);

        EXPECT_EQ (throughCache, freshlyRead());
        kept.refresh(); // back to a warm cache for the next change
    }
    EXPECT_NE (shown (kept), before);
}

TEST_F (CacheFixture, AFileChangedWithinTheClockTickOfItsReadingIsReadAgain)
{
    // The real clock: the file was written just now, so its description is not trusted next time even when
    // a rewrite keeps its size and restores its modification time.
    UserSoundCache::shared().setClock (nullptr);
    const auto file = preset ("Quick");
    TempHome::write (file, presetText ("Pad", "Dark", "first"));
    Library library;
    library.refresh();
    ASSERT_EQ (library.sounds.back().type, "Pad");

    struct stat old = {};
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &old), 0);
    TempHome::write (file, presetText ("808", "Dark", "first"));
    setModified (file, vesk::ui::FileIdentity::of (old).modifiedNs);
    library.refresh();
    EXPECT_EQ (library.sounds.back().type, "808");
    EXPECT_EQ (library.sounds.back().desc, "first");
}

TEST_F (CacheFixture, ADamagedOrHostileCacheFileIsIgnoredAndReplaced)
{
    for (int i = 0; i < 5; ++i)
        TempHome::write (preset ("Sound " + juce::String (i)), presetText (types()[i], "Dark", "d" + juce::String (i)));
    const auto fresh = freshlyRead();
    const auto cacheFile = UserSoundCache::file();
    juce::MemoryBlock good;
    ASSERT_TRUE (cacheFile.loadFileAsData (good));
    ASSERT_GT (good.getSize(), 32u);

    // A cache that names a file with its real identity but says something no preset file could say.
    std::unordered_map<std::string, UserFacts> entries;
    ASSERT_TRUE (UserSoundCache::decode (good.getData(), good.getSize(), entries));
    ASSERT_EQ (entries.size(), 5u);
    const auto lying = [&entries] (std::function<void (UserFacts&)> edit, std::string path = {})
    {
        auto changed = entries;
        auto& facts = changed.begin()->second;
        edit (facts);
        if (! path.empty())
            changed.emplace (path, facts);
        return UserSoundCache::encode (changed);
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    std::vector<Case> cases;
    cases.push_back ({ "empty", {} });
    cases.push_back ({ "truncated", juce::MemoryBlock (good.getData(), good.getSize() - 7) });
    cases.push_back ({ "header only", juce::MemoryBlock (good.getData(), 24) });
    auto flipped = good;
    static_cast<char*> (flipped.getData())[good.getSize() / 2] ^= 0x10;
    cases.push_back ({ "one bit flipped", flipped });
    auto otherVersion = good;
    static_cast<char*> (otherVersion.getData())[8] = 99;
    cases.push_back ({ "another version", otherVersion });
    auto appended = good;
    appended.append ("junk", 4);
    cases.push_back ({ "bytes after the end", appended });
    cases.push_back ({ "not one of the seven types", lying ([] (UserFacts& f) { f.type = "Evil"; }) });
    cases.push_back ({ "a blank tag", lying ([] (UserFacts& f) { f.tags.add (" "); }) });
    cases.push_back ({ "own type of an unread file", lying ([] (UserFacts& f) { f.isDescribed = false; }) });
    cases.push_back ({ "a relative path", lying ([] (UserFacts&) {}, "../elsewhere.veskpreset") });
    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    cases.push_back ({ "noise", noise });
    // A header that claims the largest count and string lengths that run past the end, with a checksum that
    // matches, so that only the bounds stop it.
    {
        juce::MemoryOutputStream out;
        out.write ("VeskLibC", 8);
        out.writeInt (1);
        out.writeInt (1 << 20);
        juce::MemoryOutputStream body;
        body.writeInt (-1); // a path length of 4 GiB
        body.write ("/x", 2);
        juce::uint64 hash = 0xcbf29ce484222325ull;
        for (size_t i = 0; i < body.getDataSize(); ++i)
            hash = (hash ^ (unsigned char) static_cast<const char*> (body.getData())[i]) * 0x100000001b3ull;
        out.writeInt64 ((juce::int64) hash);
        out << body.getMemoryBlock();
        cases.push_back ({ "lengths past the end", out.getMemoryBlock() });
    }

    for (const auto& hostile : cases)
    {
        SCOPED_TRACE (hostile.what);
        std::unordered_map<std::string, UserFacts> decoded;
        EXPECT_FALSE (UserSoundCache::decode (hostile.bytes.getData(), hostile.bytes.getSize(), decoded));
        EXPECT_TRUE (decoded.empty());

        ASSERT_TRUE (cacheFile.replaceWithData (hostile.bytes.getData(), hostile.bytes.getSize()));
        UserSoundCache::shared().forgetInMemory();
        Library library;
        library.refresh();
        EXPECT_EQ (shown (library), fresh);
        EXPECT_EQ (UserSoundCache::shared().filesRead(), 5);
        // The damaged file was replaced by a good one.
        juce::MemoryBlock now;
        ASSERT_TRUE (cacheFile.loadFileAsData (now));
        std::unordered_map<std::string, UserFacts> replaced;
        EXPECT_TRUE (UserSoundCache::decode (now.getData(), now.getSize(), replaced));
        EXPECT_EQ (replaced.size(), 5u);
    }

    // Every shorter prefix of a good file is refused, never read past.
    for (size_t size = 0; size < good.getSize(); ++size)
    {
        std::unordered_map<std::string, UserFacts> decoded;
        ASSERT_FALSE (UserSoundCache::decode (good.getData(), size, decoded)) << size;
    }

    // Larger than any real cache: not read at all. A folder in its place: the listing goes on unharmed.
    {
        ASSERT_TRUE (cacheFile.deleteFile());
        const auto fd = ::open (cacheFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE (fd, 0);
        ASSERT_EQ (::ftruncate (fd, (off_t) UserSoundCache::fileByteLimit + 1), 0);
        ::close (fd);
        UserSoundCache::shared().forgetInMemory();
        Library library;
        library.refresh();
        EXPECT_EQ (shown (library), fresh);
        EXPECT_LT (cacheFile.getSize(), 4096);
    }
    {
        ASSERT_TRUE (cacheFile.deleteFile());
        ASSERT_TRUE (cacheFile.createDirectory());
        UserSoundCache::shared().forgetInMemory();
        Library library;
        library.refresh();
        EXPECT_EQ (shown (library), fresh);
        EXPECT_TRUE (cacheFile.isDirectory());
    }
}
