#pragma once

#include <juce_core/juce_core.h>

// The user preset folder: Documents/Vesterhollow/Tolvek/Presets. Not created
// here. An empty File when the Documents folder is unknown, so nothing is
// ever read from or written to a folder relative to the host's working
// directory or a drive's root.
[[nodiscard]] juce::File getPresetFolder();

// The preset folder below a Documents folder; empty when documents is empty.
[[nodiscard]] juce::File presetFolderBelow (const juce::File& documents);

// For tests only: use folder instead of the user's. An empty File goes back
// to the user's folder. Message thread only.
void setPresetFolderOverride (const juce::File& folder);
[[nodiscard]] juce::File getPresetFolderOverride();
