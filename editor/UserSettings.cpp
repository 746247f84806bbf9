/*
 * Stores the editor's two on-off settings in one properties file. Each read or write opens a fresh
 * PropertiesFile from settingsOptions, at the default location or in the test override folder. Two
 * atomics cache one value per key, so the file is read at most once per key per process. A write
 * updates the cache first, then saves at once, since timed saving is turned off.
 */
#include "UserSettings.h"

#include "UserLanguage.h"

std::atomic<int> hintsShownCache { -1 };
std::atomic<int> englishHelpCache { -1 };

namespace
{
juce::File& settingsFolderOverride()
{
    static juce::File folder;
    return folder;
}
} // namespace

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Tolvek";
    options.filenameSuffix = ".settings";
    options.folderName = "Vesterhollow";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // -1 turns off timed saving; writeBoolSetting saves explicitly.
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

juce::File getSettingsFile()
{
    const auto options = settingsOptions();
    const auto& folder = settingsFolderOverride();

    if (folder == juce::File())
        return options.getDefaultFile();

    // An override folder gives folder/Tolvek.settings.
    return folder.getChildFile (options.applicationName).withFileExtension (options.filenameSuffix);
}

void setSettingsFolderOverride (const juce::File& folder)
{
    settingsFolderOverride() = folder;
}

juce::File getSettingsFolderOverride()
{
    return settingsFolderOverride();
}

std::unique_ptr<juce::PropertiesFile> openSettings()
{
    return std::make_unique<juce::PropertiesFile> (getSettingsFile(), settingsOptions());
}

bool readBoolSetting (std::atomic<int>& cache, const char* key, bool defaultValue)
{
    const int cached = cache.load();

    // Any other value, such as the initial -1, means the key has not been read yet.
    if (cached == 0 || cached == 1)
        return cached == 1;

    // A missing key yields the default, and any nonzero stored number reads as true.
    const int stored = openSettings()->getIntValue (key, defaultValue ? 1 : 0);
    const bool value = stored != 0;
    cache.exchange (value ? 1 : 0);
    return value;
}

void writeBoolSetting (std::atomic<int>& cache, const char* key, bool value)
{
    // Set first, so later reads in the process see the new value even when the save fails.
    cache.exchange (value ? 1 : 0);

    auto settings = openSettings();
    settings->setValue (key, juce::var (value));

    const juce::ScopedLock lock (settings->getLock());
    settings->saveIfNeeded();
}

bool areHintsShown()
{
    return readBoolSetting (hintsShownCache, "tips", true);
}

void setHintsShown (bool shown)
{
    writeBoolSetting (hintsShownCache, "tips", shown);
}

bool isEnglishHelp()
{
    // The user's language is queried on every call, even once the cache is filled; it matters only
    // as the default for a missing key.
    const bool localeDefault = languageMeansEnglish (queryUserLanguage());
    return readBoolSetting (englishHelpCache, "lang", localeDefault);
}

void setEnglishHelp (bool english)
{
    writeBoolSetting (englishHelpCache, "lang", english);
}
