#pragma once

#include <juce_core/juce_core.h>

// Value-to-text functions of the float parameters, with the framework's
// string-from-value signature. The maximum length is not used.

juce::String formatDecibels (float value, int maximumStringLength);
juce::String formatTime (float value, int maximumStringLength);
juce::String formatRatio (float value, int maximumStringLength);
juce::String formatPercent (float value, int maximumStringLength);
juce::String formatNumber (float value, int maximumStringLength);
juce::String formatHighPass (float value, int maximumStringLength);
juce::String formatBlend (float value, int maximumStringLength);
juce::String formatDecibelOffset (float value, int maximumStringLength);
