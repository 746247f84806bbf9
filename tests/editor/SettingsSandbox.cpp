#include "UniqueFolder.h"
#include "editor/UserSettings.h"

#include <gtest/gtest.h>

// Every editor test in this binary keeps its per-user settings in a scratch
// folder, so no test can read or write the real user's settings file.
namespace
{
class SettingsSandbox : public testing::Environment
{
public:
    void SetUp() override
    {
        // Unique per process: ctest runs many of these binaries at once. A
        // folder that cannot be made throws, which stops the run loudly.
        folder = testhelpers::createUniqueFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                  "tolvek-settings");
        setSettingsFolderOverride (folder);
    }

    void TearDown() override
    {
        setSettingsFolderOverride ({});
        folder.deleteRecursively();
    }

private:
    juce::File folder;
};

[[maybe_unused]] testing::Environment* const sandbox = testing::AddGlobalTestEnvironment (new SettingsSandbox);
} // namespace
