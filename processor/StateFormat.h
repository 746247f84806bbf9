#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The state tree "STATE": one "PARAM" child per parameter ("id", "value"),
// kept by the parameter state, plus the program's own root properties below.
// Every property is set without an undo manager.
namespace StateProperty
{
    inline constexpr const char* stateVersion = "stateVersion";  // int, always currentStateVersion
    inline constexpr const char* presetName = "presetName";      // text, empty = Init
    inline constexpr const char* uiScale = "uiScale";            // double, editor width / 900
    inline constexpr const char* lufsMode = "lufsMode";          // int 0..2
    inline constexpr const char* meterRange = "meterRange";      // int 12, 24 or 48
}

inline constexpr int currentStateVersion = 2;

// Brings a restored or loaded tree to the current format and returns it.
// Every earlier version reads the same, so this only stamps the version.
juce::ValueTree migrateState (juce::ValueTree state);

// "bypass", "guard" and "dither": Init and preset loading leave these alone.
[[nodiscard]] bool isExcludedFromPresets (const juce::String& parameterId);

// Whether a stored "value" reads as a number that is not finite (NaN or an
// infinity). Such a value loads as its parameter's default, as it plays.
[[nodiscard]] bool isNonFiniteNumber (const juce::var& value);

// A stored "value" as a plain parameter value: `fallback` for one that is not
// finite; text that is no number reads 0, which the parameter's range clamps.
[[nodiscard]] float readPlainValue (const juce::var& value, float fallback);
