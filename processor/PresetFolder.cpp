/*
 * Finds the user preset folder. A folder set with setPresetFolderOverride wins while it is not
 * empty. Otherwise the Documents folder comes from the Windows shell or from JUCE's special
 * locations, and presetFolderBelow appends the three folder names to it. An unknown Documents
 * folder comes back as an empty File.
 */
#include "PresetFolder.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
 #include <shlobj.h>
#endif

namespace
{
juce::File& presetFolderOverride()
{
    // One static shared by every caller in the process; an empty File means no override.
    static juce::File folder;
    return folder;
}

juce::File userDocumentsFolder()
{
   #if JUCE_WINDOWS
    WCHAR path[MAX_PATH + 1] = {};

    // A failed call or an empty path returns an empty File, which presetFolderBelow passes on as
    // empty.
    if (SHGetSpecialFolderPathW (nullptr, path, CSIDL_PERSONAL, FALSE) && path[0] != 0)
        return juce::File (juce::String (path));

    return {};
   #else
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #endif
}
} // namespace

juce::File presetFolderBelow (const juce::File& documents)
{
    // Below an empty File the names would form a path from the root or the
    // working directory, somewhere the user never chose.
    if (documents == juce::File())
        return {};

    return documents.getChildFile ("Vesterhollow").getChildFile ("Tolvek").getChildFile ("Presets");
}

juce::File getPresetFolder()
{
    const auto& folder = presetFolderOverride();

    if (folder != juce::File())
        return folder;

    return presetFolderBelow (userDocumentsFolder());
}

void setPresetFolderOverride (const juce::File& folder)
{
    presetFolderOverride() = folder;
}

juce::File getPresetFolderOverride()
{
    return presetFolderOverride();
}
