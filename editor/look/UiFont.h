#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's fonts, both in the platform's default sans-serif typeface.
// They build the same font on JUCE 7 (no FontOptions) and JUCE 8.

// Bold: buttons, segmented choices, views, meters, captions.
[[nodiscard]] juce::Font uiFont (float height);

// Plain: tooltip text and slider text boxes.
[[nodiscard]] juce::Font plainUiFont (float height);

// The width of one line of text in a font, as the framework lays it out.
[[nodiscard]] float textWidth (const juce::Font& font, const juce::String& text);
