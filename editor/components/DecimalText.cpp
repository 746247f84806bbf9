/*
 * Formats a value with one decimal place, writing "-0.0" as "0.0".
 */
#include "DecimalText.h"

juce::String oneDecimalText (double value)
{
    auto text = juce::String (value, 1);
    return text == "-0.0" ? juce::String ("0.0") : text;
}
