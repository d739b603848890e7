// The shared settings file: where it lives, one instance per process, writes on disk at once, and files from
// outside that are broken or hostile reading as defaults and being replaced by the next write.
#include "toolkit/SharedSettingsFile.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using tessel2::ui::detail::readFlag;
using tessel2::ui::detail::SharedSettingsFile;
using tessel2::ui::detail::writeNow;
using Settings = juce::SharedResourcePointer<SharedSettingsFile>;

namespace
{
// Wraps the given VALUE lines in the XML declaration and PROPERTIES root, the shape the
// framework's properties file writes.
juce::String settingsText (const juce::String& values)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + values + "</PROPERTIES>\n";
}

// The old file is deleted first because the framework's FileOutputStream appends to an existing
// file. The stream closes when `out` leaves scope, so the bytes are on disk before the caller goes
// on.
void writeBytes (const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    out.write (data, size);
}

void writeText (const juce::File& file, const juce::String& text)
{
    writeBytes (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

// Keys are case-sensitive and the storage is XML, which the later tests rely on when they write
// and parse the file as XML. Because of the 3000 ms save delay, those tests parse the file while
// an instance is still held, which shows `writeNow` does not wait for it.
TEST (SharedSettingsFile, LivesInTheConfigFolderOfTheHome)
{
    vesk::test::ToolkitHome home;
    EXPECT_EQ (SharedSettingsFile::location(), home.settingsFile());
    const auto options = SharedSettingsFile::storageOptions();
    EXPECT_EQ (options.applicationName, "TolmarUI");
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
}

// With no file, `readFlag` gives the caller's default for each key and for a null settings
// pointer. Only loading the settings creates no file.
TEST (SharedSettingsFile, WithNoFileEverythingIsAllowed)
{
    vesk::test::ToolkitHome home;
    Settings settings;
    auto* user = settings->getUserSettings();
    ASSERT_NE (user, nullptr);
    EXPECT_TRUE (readFlag (user, "showTooltips", true));
    EXPECT_TRUE (readFlag (user, "checkForUpdates", true));
    EXPECT_TRUE (readFlag (nullptr, "showTooltips", true));
    EXPECT_FALSE (home.settingsFile().exists());
}

// The file is parsed while the first instance still lives, so the write needs no save delay or
// destruction. The flag false is stored as "0", and a new instance made after the first is
// released reads it back.
TEST (SharedSettingsFile, AWriteIsOnDiskAtOnceAndReadBackByTheNextInstance)
{
    vesk::test::ToolkitHome home;
    {
        Settings settings;
        writeNow (settings->getUserSettings(), "showTooltips", false);
        const auto written = juce::parseXML (home.settingsFile());
        ASSERT_NE (written, nullptr);
        const auto* value = written->getChildByAttribute ("name", "showTooltips");
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (value->getStringAttribute ("val"), "0");
    }
    Settings later;
    EXPECT_FALSE (readFlag (later->getUserSettings(), "showTooltips", true));
}

// A value stored as "ShowTooltips" answers only that exact key. "showTooltips" still reads its
// default.
TEST (SharedSettingsFile, KeysAreCaseSensitive)
{
    vesk::test::ToolkitHome home;
    writeText (home.settingsFile(), settingsText ("<VALUE name=\"ShowTooltips\" val=\"0\"/>\n"));
    Settings settings;
    EXPECT_TRUE (readFlag (settings->getUserSettings(), "showTooltips", true));
    EXPECT_FALSE (readFlag (settings->getUserSettings(), "ShowTooltips", true));
}

// While any holder lives, every new holder gets the same object with what it first loaded. Once
// all are released, the next holder loads the file afresh.
TEST (SharedSettingsFile, HoldersShareOneInstanceUntilTheLastLetsGo)
{
    vesk::test::ToolkitHome home;
    writeText (home.settingsFile(), settingsText ("<VALUE name=\"checkForUpdates\" val=\"0\"/>\n"));
    {
        Settings first;
        Settings second;
        EXPECT_EQ (&*first, &*second);
        EXPECT_EQ (first->getUserSettings(), second->getUserSettings());
        EXPECT_FALSE (readFlag (second->getUserSettings(), "checkForUpdates", true));

        // The live instance keeps what it loaded while it is held.
        writeText (home.settingsFile(), settingsText ("<VALUE name=\"checkForUpdates\" val=\"1\"/>\n"));
        Settings third;
        EXPECT_FALSE (readFlag (third->getUserSettings(), "checkForUpdates", true));
    }
    Settings afterwards;
    // The default here is false, so reading true shows the rewritten "1" was loaded.
    EXPECT_TRUE (readFlag (afterwards->getUserSettings(), "checkForUpdates", false));
}

TEST (SharedSettingsFile, ABrokenOrHostileFileGivesDefaultsAndIsReplacedOnTheNextWrite)
{
    const std::string hugeCount ("PROP\xff\xff\xff\x7f", 8);
    const std::string compressed ("CPRP\x1f\x8b\x08\x00\x00\x00\x00\x00", 12);
    const juce::String full = settingsText ("<VALUE name=\"showTooltips\" val=\"0\"/>\n"
                                            "<VALUE name=\"checkForUpdates\" val=\"0\"/>\n");
    // Dropping 20 bytes removes the 14-byte closing root line and the 6 bytes after `val=` in the
    // last VALUE, so the text stops inside an attribute.
    const std::string truncated (full.toRawUTF8(), (size_t) full.getNumBytesAsUTF8() - 20);
    // These are 70000 spaces plus 25 bytes of root tags.
    const std::string large = std::string ("<PROPERTIES>") + std::string (70000, ' ') + "</PROPERTIES>";
    const struct
    {
        const char* why;
        std::string bytes;
    } cases[] = {
        { "truncated", truncated },
        { "not XML", "showTooltips = 0\n" },
        { "empty", "" },
        { "binary format claiming two billion values", hugeCount },
        { "compressed binary format", compressed },
        { "document type with entities",
          "<!DOCTYPE PROPERTIES [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
          "<PROPERTIES><VALUE name=\"showTooltips\" val=\"&b;\"/></PROPERTIES>" },
        { "larger than any settings file", large },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.why);
        // Each case gets its own home, so no file or instance carries over between cases.
        vesk::test::ToolkitHome home;
        const auto file = home.settingsFile();
        writeBytes (file, item.bytes.data(), item.bytes.size());
        {
            Settings settings;
            auto* user = settings->getUserSettings();
            ASSERT_NE (user, nullptr);
            EXPECT_TRUE (readFlag (user, "showTooltips", true));
            EXPECT_TRUE (readFlag (user, "checkForUpdates", true));
            // No key at all survives from the broken file, not even what the truncated text still
            // held.
            EXPECT_TRUE (user->getAllProperties().getAllKeys().isEmpty());

            writeNow (user, "checkForUpdates", false);
        }
        const auto written = juce::parseXML (file);
        ASSERT_NE (written, nullptr);
        // One child means the file was replaced rather than merged. For example, the truncated
        // case's `showTooltips` entry is gone.
        EXPECT_EQ (written->getNumChildElements(), 1);
        ASSERT_NE (written->getChildByAttribute ("name", "checkForUpdates"), nullptr);
        EXPECT_EQ (written->getChildByAttribute ("name", "checkForUpdates")->getStringAttribute ("val"), "0");
    }
}

TEST (SharedSettingsFile, APipeAtThePathIsNeverOpenedForReading)
{
    vesk::test::ToolkitHome home;
    const auto file = home.settingsFile();
    file.getParentDirectory().createDirectory();
    // Opening a named pipe for reading blocks until a writer opens it, so the test would hang if
    // the settings read the path.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    {
        Settings settings;
        auto* user = settings->getUserSettings();
        ASSERT_NE (user, nullptr);
        EXPECT_TRUE (readFlag (user, "showTooltips", true));
        writeNow (user, "showTooltips", false);
    }
    // After the write, a regular file has taken the pipe's place.
    EXPECT_TRUE (file.existsAsFile());
    Settings later;
    EXPECT_FALSE (readFlag (later->getUserSettings(), "showTooltips", true));
}

TEST (SharedSettingsFile, AFolderAtThePathKeepsChangesInMemory)
{
    vesk::test::ToolkitHome home;
    ASSERT_TRUE (home.settingsFile().createDirectory());
    Settings settings;
    auto* user = settings->getUserSettings();
    ASSERT_NE (user, nullptr);
    writeNow (user, "showTooltips", false);
    EXPECT_FALSE (readFlag (user, "showTooltips", true));
    // The folder is left in place, yet the written value still reads back from memory.
    EXPECT_TRUE (home.settingsFile().isDirectory());
}

TEST (SharedSettingsFile, AnUnreadableFileGivesDefaultsAndIsReplacedOnTheNextWrite)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop the superuser from reading";
    vesk::test::ToolkitHome home;
    const auto file = home.settingsFile();
    writeText (file, settingsText ("<VALUE name=\"showTooltips\" val=\"0\"/>\n"));
    // With mode 0 no one but the superuser can read the file, so its stored `showTooltips` value
    // must not appear. The later read of `checkForUpdates` shows the write replaced the file.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    {
        Settings settings;
        auto* user = settings->getUserSettings();
        ASSERT_NE (user, nullptr);
        EXPECT_TRUE (readFlag (user, "showTooltips", true));
        writeNow (user, "checkForUpdates", false);
    }
    Settings later;
    EXPECT_FALSE (readFlag (later->getUserSettings(), "checkForUpdates", true));
}
