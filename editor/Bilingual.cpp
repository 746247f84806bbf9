/*
 * Joins a Spanish and an English text around bilingualSeparator, and splits such a string back
 * into one half.
 */
#include "Bilingual.h"

juce::String bilingual (const char* spanish, const char* english)
{
    return juce::String::fromUTF8 (spanish != nullptr ? spanish : "")
         + juce::String::charToString (bilingualSeparator)
         + juce::String::fromUTF8 (english != nullptr ? english : "");
}

juce::String bilingualHalf (const juce::String& text, bool english)
{
    const int k = text.indexOfChar (bilingualSeparator);

    if (k < 0)
        return text;

    // k + 1 skips the separator itself; any later separators stay in the English half.
    return english ? text.substring (k + 1) : text.substring (0, k);
}
