// The help language a fresh user gets from the Windows user locale. Run once
// per locale by ctest, which sets LANG for Wine and names what should follow:
// TOLVEK_EXPECTED_LANGUAGE, the ISO 639 name Windows reports, and
// TOLVEK_EXPECTED_HELP, "es" or "en".
#include "UniqueFolder.h"
#include "editor/UserLanguage.h"
#include "editor/UserSettings.h"

#include <gtest/gtest.h>

TEST (WindowsHelpLanguage, FreshSettingsFollowTheUserLocale)
{
    const auto language = juce::SystemStats::getEnvironmentVariable ("TOLVEK_EXPECTED_LANGUAGE", {});
    const auto help = juce::SystemStats::getEnvironmentVariable ("TOLVEK_EXPECTED_HELP", {});
    ASSERT_TRUE (language.isNotEmpty() && (help == "es" || help == "en")) << "run through ctest, which sets both";

    EXPECT_EQ (queryUserLanguage(), language);

    // A settings file of its own that does not exist yet.
    const auto folder = testhelpers::createUniqueFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                         "tolvek-settings");
    setSettingsFolderOverride (folder);
    ASSERT_FALSE (getSettingsFile().exists());

    EXPECT_EQ (isEnglishHelp(), help == "en");
    EXPECT_FALSE (getSettingsFile().exists()) << "reading the default writes nothing";

    setSettingsFolderOverride ({});
    folder.deleteRecursively();
}
