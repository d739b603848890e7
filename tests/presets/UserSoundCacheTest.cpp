// The kept user preset descriptions: a listing through them gives exactly what a fresh read gives, after every
// kind of change to the files, and a refresh writes nothing to disk.
#include "presets/UserSoundCache.h"
#include "TempHome.h"
#include "presets/Favourites.h"
#include "presets/Library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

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

// What a process that never saw the files reads: no kept descriptions.
juce::StringArray freshlyRead()
{
    UserSoundCache::shared().forget();
    Library library;
    library.refresh();
    return shown (library);
}

// Every file below the home folder (presets, packs, favourites and settings) with its size and modification
// time, so that any file written, replaced or removed shows.
juce::StringArray onDisk (const TempHome& home)
{
    juce::StringArray lines;
    for (const auto& path : home.allFiles())
    {
        const auto file = home.root.getChildFile (path);
        lines.add (path + "|" + juce::String (file.getSize()) + "|" +
                   juce::String (file.getLastModificationTime().toMilliseconds()));
    }
    return lines;
}

// Cache clocks are set ahead so that files written by the test count as settled when they are read; the
// settle rule has its own test below.
struct CacheFixture : ::testing::Test
{
    CacheFixture()
    {
        UserSoundCache::shared().forget();
        UserSoundCache::shared().setClock ([] { return now() + 60 * second; });
    }
    ~CacheFixture() override
    {
        UserSoundCache::shared().setClock (nullptr);
        UserSoundCache::shared().forget();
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
    ASSERT_TRUE (Favourites::write ({ "|Sound 1" }));
    const auto filesBefore = onDisk (home);
    ASSERT_EQ (filesBefore.size(), 14);
    Library kept;
    kept.refresh();
    EXPECT_EQ (cache.filesRead(), 13);
    EXPECT_EQ (onDisk (home), filesBefore);
    const auto before = shown (kept);
    EXPECT_EQ (before, freshlyRead());

    struct Change
    {
        const char* what;
        std::function<void()> make;
        int filesRead; // by the listing through the kept descriptions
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
        const auto filesChanged = onDisk (home);
        const auto readBefore = cache.filesRead();
        kept.refresh();
        EXPECT_EQ (cache.filesRead() - readBefore, change.filesRead);
        EXPECT_EQ (onDisk (home), filesChanged);
        EXPECT_EQ (shown (kept), freshlyRead());
        kept.refresh(); // back to kept descriptions for the next change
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
