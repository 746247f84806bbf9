#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The pieces of the presets menu and save dialog that need no window, so that
// the menu can be built and walked, and the file names checked, without
// showing anything. TolvekContent's menu and dialog callbacks use them.

// Result ids of the presets menu; preset file i of the list is firstFile + i.
namespace PresetsMenuId
{
enum : int
{
    init = 1,
    none = 2,
    save = 3,
    openFolder = 4,
    firstFile = 1000
};
}

// Files directly inside folder whose names match "*.tpreset" in any letter
// case, hidden ones included, sorted by full path compared without case.
// Empty for a missing folder.
[[nodiscard]] juce::Array<juce::File> findPresetFiles (const juce::File& folder);

// The menu for that list, in English or Spanish.
[[nodiscard]] juce::PopupMenu buildPresetsMenu (const juce::Array<juce::File>& files, bool english);

// The file the save dialog proposes: the preset name, or "Preset" when it is
// empty, plus ".tpreset", inside folder.
[[nodiscard]] juce::File proposedPresetFile (const juce::File& folder, const juce::String& presetName);

// The file a dialog result is saved as: the result itself when it ends in
// ".tpreset" (any case), else with its last extension replaced by it. An
// empty File (a cancelled dialog) stays empty.
[[nodiscard]] juce::File presetFileForResult (const juce::File& chosen);

// Creates the folder and its parents; true when it then exists.
bool preparePresetFolder (const juce::File& folder);

// The save dialog's flags: save mode, files selectable, overwrite warning.
inline constexpr int presetSaveDialogFlags = juce::FileBrowserComponent::saveMode
                                             | juce::FileBrowserComponent::canSelectFiles
                                             | juce::FileBrowserComponent::warnAboutOverwriting;
static_assert (presetSaveDialogFlags == 134);
