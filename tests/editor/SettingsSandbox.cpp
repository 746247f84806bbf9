#include "editor/UserSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

// Every editor test in this binary keeps its per-user settings in a scratch
// folder, so no test can read or write the real user's settings file.
namespace
{
class SettingsSandbox : public testing::Environment
{
public:
    void SetUp() override
    {
        // Unique per process: ctest runs many of these binaries at once.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("tolvek-settings-" + juce::Uuid().toString());

        // A failed environment set-up only skips the tests; stop loudly instead.
        if (const auto result = folder.createDirectory(); result.failed())
        {
            std::cerr << "cannot create the settings sandbox " << folder.getFullPathName() << ": "
                      << result.getErrorMessage() << std::endl;
            std::abort();
        }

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
