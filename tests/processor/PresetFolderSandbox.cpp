#include "processor/PresetFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

// Every test in this binary sees a scratch preset folder, so none can list,
// create or write presets in the real user's Documents folder. The folder
// itself is not created: creating it is part of what is tested.
namespace
{
class PresetFolderSandbox : public testing::Environment
{
public:
    void SetUp() override
    {
        // Unique per process: ctest runs many of these binaries at once.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("tolvek-presets-" + juce::Uuid().toString());

        if (const auto result = root.createDirectory(); result.failed())
        {
            std::cerr << "cannot create the preset sandbox " << root.getFullPathName() << ": "
                      << result.getErrorMessage() << std::endl;
            std::abort();
        }

        setPresetFolderOverride (root.getChildFile ("Presets"));
    }

    void TearDown() override
    {
        setPresetFolderOverride ({});
        root.deleteRecursively();
    }

private:
    juce::File root;
};

[[maybe_unused]] testing::Environment* const sandbox = testing::AddGlobalTestEnvironment (new PresetFolderSandbox);
} // namespace
