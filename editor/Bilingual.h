#pragma once

#include <juce_core/juce_core.h>

// A hint travels as one string: Spanish, this separator, English.
inline constexpr juce::juce_wchar bilingualSeparator = 0x1f;

// Spanish + separator + English, both UTF-8; a null pointer is empty text.
[[nodiscard]] juce::String bilingual (const char* spanish, const char* english);

// The half of text for the help language: before the first separator for
// Spanish, after it for English. Text without a separator is returned whole.
[[nodiscard]] juce::String bilingualHalf (const juce::String& text, bool english);
