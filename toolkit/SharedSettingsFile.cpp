// The per-user settings file that every instance of the toolkit in a process shares.
#include "toolkit/SharedSettingsFile.h"
#include "toolkit/SettingsFileCheck.h"
#include "toolkit/UserHome.h"

namespace tessel2::ui::detail
{
namespace
{
juce::File settingsFolder()
{
#if JUCE_MAC
    return userHome().getChildFile ("Library/Application Support/Tolmar Audio");
#else
    return userHome().getChildFile (".config/Tolmar Audio");
#endif
}
} // namespace

juce::PropertiesFile::Options SharedSettingsFile::storageOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "TolmarUI";
    options.filenameSuffix = ".settings";
    // An absolute folder: the framework takes it as it stands, so a test's stand-in home holds the file too.
    options.folderName = settingsFolder().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File SharedSettingsFile::location() { return storageOptions().getDefaultFile(); }

SharedSettingsFile::SharedSettingsFile() { setStorageParameters (storageOptions()); }

SharedSettingsFile::~SharedSettingsFile() = default;

juce::PropertiesFile* SharedSettingsFile::getUserSettings()
{
    const juce::ScopedLock guard (openLock);
    if (opened)
        return userSettings;
    opened = true;

    const auto file = location();
    if (inspectSettingsFile (file) == SettingsFileState::refused)
    {
        const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable");
        if (! file.moveFileTo (aside))
            return nullptr;
    }

    userSettings = juce::ApplicationProperties::getUserSettings();
    // The framework also opens a settings file common to all users and lets it answer for missing keys; with an
    // absolute folder that is this same file, and these settings are per user only.
    if (userSettings != nullptr)
        userSettings->setFallbackPropertySet (nullptr);
    return userSettings;
}

bool readFlag (juce::PropertiesFile* settings, const juce::String& key, bool fallback)
{
    return settings != nullptr ? settings->getBoolValue (key, fallback) : fallback;
}

void writeNow (juce::PropertiesFile* settings, const juce::String& key, const juce::var& value)
{
    if (settings == nullptr)
        return;
    settings->setValue (key, value);
    settings->saveIfNeeded();
}
} // namespace tessel2::ui::detail
