// The per-user settings file that every instance of the toolkit in a process shares: tooltips, update checks.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tessel2::ui::detail
{
/** The one settings file of the process. Reach it only through
    juce::SharedResourcePointer<SharedSettingsFile>: the first holder makes it, the last one destroys it (pending
    changes are written then), and a later holder loads the file from disk again.

    The file is "TolmarUI.settings" in the folder "Tolmar Audio" of the user's settings folder (~/.config on
    Linux, ~/Library/Application Support on macOS), in the framework's XML properties format. The folder is fixed
    when the instance is made, from tessel2::userHome(). */
class SharedSettingsFile : public juce::ApplicationProperties
{
public:
    SharedSettingsFile();
    ~SharedSettingsFile();

    /** The current user's settings, loaded from disk on first use. Before the framework's reader sees the file it
        must pass isPlainSettingsText; a file that does not is moved aside to "TolmarUI.settings.unreadable", so
        every key reads its default and the next write makes a new file. Null only when such a file could not be
        moved aside; callers then use the defaults and skip writes. Any thread. */
    juce::PropertiesFile* getUserSettings();

    /** The file the settings of an instance made now would live in. */
    static juce::File location();

    /** The storage options of an instance made now. */
    static juce::PropertiesFile::Options storageOptions();

private:
    juce::CriticalSection openLock;
    bool opened = false;
    juce::PropertiesFile* userSettings = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SharedSettingsFile)
};

/** Keys of the user settings that the toolkit itself reads and writes; both read true when missing. */
namespace settingKeys
{
inline constexpr const char* showTooltips = "showTooltips";
inline constexpr const char* checkForUpdates = "checkForUpdates";
} // namespace settingKeys

/** A boolean setting ("1" or "0", read as an integer, non-zero meaning true); `fallback` when the key is missing
    or there are no settings. */
bool readFlag (juce::PropertiesFile* settings, const juce::String& key, bool fallback);

/** Sets the value and saves at once, so every change is on disk immediately. Nothing when there are no settings. */
void writeNow (juce::PropertiesFile* settings, const juce::String& key, const juce::var& value);
} // namespace tessel2::ui::detail
