#include "UniqueFolder.h"
#include "processor/PresetFolder.h"

#include <gtest/gtest.h>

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
        // Unique per process: ctest runs many of these binaries at once. A
        // folder that cannot be made throws, which stops the run loudly.
        root = testhelpers::createUniqueFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                "tolvek-presets");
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
