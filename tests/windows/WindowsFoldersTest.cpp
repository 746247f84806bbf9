// Where the plug-in keeps its files on Windows, checked against the shell's
// known-folder API (a different call from the one the plug-in makes).
#include "editor/TolvekContentPresets.h"
#include "editor/UserSettings.h"
#include "processor/PresetFolder.h"
#include "processor/TolvekAudioProcessor.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace
{
juce::String knownFolder (REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    juce::String result;

    if (SUCCEEDED (SHGetKnownFolderPath (id, 0, nullptr, &path)))
        result = juce::String (path);

    CoTaskMemFree (path);
    return result;
}

// Saving writes into the user's own Documents folder: only inside a Wine
// prefix, which the test scripts make afresh in the build tree.
bool runsUnderWine()
{
    const auto ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}

float plainValue (TolvekAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

void setPlainValue (TolvekAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

TEST (WindowsFolders, PresetFolderIsVesterhollowTolvekPresetsInTheUsersDocuments)
{
    const auto documents = knownFolder (FOLDERID_Documents);
    ASSERT_TRUE (documents.isNotEmpty());
    ASSERT_EQ (getPresetFolderOverride(), juce::File());

    EXPECT_EQ (getPresetFolder().getFullPathName(), documents + "\\Vesterhollow\\Tolvek\\Presets");
}

TEST (WindowsFolders, SettingsFileIsVesterhollowTolvekSettingsInTheRoamingAppData)
{
    const auto appData = knownFolder (FOLDERID_RoamingAppData);
    ASSERT_TRUE (appData.isNotEmpty());
    ASSERT_EQ (getSettingsFolderOverride(), juce::File());

    EXPECT_EQ (getSettingsFile().getFullPathName(), appData + "\\Vesterhollow\\Tolvek.settings");
}

TEST (WindowsFolders, PresetSavedIntoDocumentsIsListedAndLoadsBack)
{
    if (! runsUnderWine())
        GTEST_SKIP() << "writes into the user's Documents folder: runs only in a scratch Wine prefix";

    // The menu's Save: create the folder, propose the file, write it.
    TolvekAudioProcessor saver;
    setPlainValue (saver, "dig_th", -31.0f);
    setPlainValue (saver, "routing", 2.0f);

    const auto folder = getPresetFolder();
    ASSERT_TRUE (preparePresetFolder (folder));
    const auto file = proposedPresetFile (folder, "Wine Bus.v2");
    ASSERT_TRUE (saver.savePreset (file));

    // Really in the prefix's own Documents folder, as seen from outside Wine.
    const auto prefix = juce::SystemStats::getEnvironmentVariable ("WINEPREFIX", {});
    const auto user = juce::SystemStats::getEnvironmentVariable ("USERNAME", {});
    ASSERT_TRUE (prefix.isNotEmpty() && user.isNotEmpty());
    const juce::File outside ("Z:" + prefix + "/drive_c/users/" + user + "/Documents/Vesterhollow/Tolvek/Presets/Wine Bus.v2.tpreset");
    EXPECT_TRUE (outside.existsAsFile()) << outside.getFullPathName();

    // The menu lists it by its name; loading it brings the settings back.
    EXPECT_TRUE (findPresetFiles (folder).contains (file));

    TolvekAudioProcessor loader;
    ASSERT_TRUE (loader.loadPreset (file));
    EXPECT_EQ (loader.getPresetName(), juce::String ("Wine Bus.v2"));
    EXPECT_FLOAT_EQ (plainValue (loader, "dig_th"), -31.0f);
    EXPECT_FLOAT_EQ (plainValue (loader, "routing"), 2.0f);

    EXPECT_TRUE (file.deleteFile());
}
