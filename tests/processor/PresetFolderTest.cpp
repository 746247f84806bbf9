#include "StateTestHelpers.h"

using namespace statetest;

TEST (PresetFolder, IsVesterhollowTolvekPresetsBelowTheUsersDocuments)
{
    const ScopedPresetFolder useTheUsersFolder { juce::File() };
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // Only the path is looked at: the real folder is neither created nor listed.
    const auto folder = getPresetFolder();
    EXPECT_EQ (folder, documents.getChildFile ("Vesterhollow").getChildFile ("Tolvek").getChildFile ("Presets"));
    EXPECT_TRUE (folder.isAChildOf (documents));
}

TEST (PresetFolder, IsNoneWhenTheDocumentsFolderIsUnknown)
{
    // Not "/Vesterhollow/Tolvek/Presets" or a folder below the working directory.
    EXPECT_EQ (presetFolderBelow (juce::File()), juce::File());
    EXPECT_EQ (presetFolderBelow (juce::File ("/home/u/Documents")), juce::File ("/home/u/Documents/Vesterhollow/Tolvek/Presets"));

    // Save and "Open the presets folder" create it first: that must fail
    // rather than make a folder somewhere the user never chose.
    EXPECT_TRUE (presetFolderBelow (juce::File()).createDirectory().failed());
    EXPECT_FALSE (presetFolderBelow (juce::File()).isDirectory());
}

TEST (PresetFolder, TestsUseAnOverride)
{
    TemporaryFolder temporary;
    {
        const ScopedPresetFolder scoped { temporary / "Presets" };
        EXPECT_EQ (getPresetFolder(), temporary / "Presets");
    }
    EXPECT_NE (getPresetFolder(), temporary / "Presets");
}
