#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

// Per-user editor settings in one small XML file shared by every editor of
// the process and by later runs. Keys hold "1" or "0". Message thread only;
// the caches are atomics because several editors share them.

// Process-wide caches: -1 until the first read or write, then 0 or 1. Once
// filled they are never reset, so the file is read at most once per key.
extern std::atomic<int> hintsShownCache;   // "tips"
extern std::atomic<int> englishHelpCache;  // "lang"

// The file's options: Vesterhollow/Tolvek.settings in the user's
// application-data location, saved only when asked.
[[nodiscard]] juce::PropertiesFile::Options settingsOptions();

// The settings file: the options' default file, or Tolvek.settings in the
// override folder when one is set.
[[nodiscard]] juce::File getSettingsFile();

// For tests only: keep the settings in folder instead of the user's.
// An empty File goes back to the user's file.
void setSettingsFolderOverride (const juce::File& folder);
[[nodiscard]] juce::File getSettingsFolderOverride();

// A fresh instance loaded from disk; every access opens its own.
[[nodiscard]] std::unique_ptr<juce::PropertiesFile> openSettings();

// The cached value, or else the stored one (defaultValue when absent or
// unreadable), which then fills the cache.
[[nodiscard]] bool readBoolSetting (std::atomic<int>& cache, const char* key, bool defaultValue);

// Fills the cache, then writes the file only if the stored text changes.
// A failed write is silent; the cache still holds the new value.
void writeBoolSetting (std::atomic<int>& cache, const char* key, bool value);

// Hint tooltips shown; true by default.
[[nodiscard]] bool areHintsShown();
void setHintsShown (bool shown);

// Help language is English; by default English unless the user's language is Spanish.
[[nodiscard]] bool isEnglishHelp();
void setEnglishHelp (bool english);
