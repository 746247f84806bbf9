/*
 * Turns plain parameter values into display text with a unit, each through one number helper that
 * fixes the decimals.
 */
#include "ParameterText.h"

namespace
{
    // Decimals > 0: fixed notation; 0: general notation, 6 significant digits.
    juce::String number (float value, int decimals)
    {
        return juce::String (static_cast<double> (value), decimals);
    }
}

juce::String formatDecibels (float value, int)
{
    return number (value, 1) + " dB";
}

juce::String formatTime (float value, int)
{
    // At or above 1000 ms the value reads in seconds: 1500 gives "1.50 s", 150 gives "150.0 ms",
    // 0.2 gives "0.20 ms".
    if (value >= 1000.0f)
        return number (value * 0.001f, 2) + " s";

    return number (value, value >= 1.0f ? 1 : 2) + " ms";
}

juce::String formatRatio (float value, int)
{
    return number (value, 1) + ":1";
}

juce::String formatPercent (float value, int)
{
    return number (value, 0) + " %";
}

juce::String formatNumber (float value, int)
{
    return number (value, 0);
}

// The negated test also sends NaN to OFF; 21 reads "21 Hz".
juce::String formatHighPass (float value, int)
{
    // 20 Hz is the bottom of the range and means the filter is off.
    if (! (value > 20.5f))
        return "OFF";

    return number (value, 0) + " Hz";
}

juce::String formatBlend (float value, int)
{
    // The two shares add to 100: 30 reads "A 70 : 30 B".
    return "A " + number (100.0f - value, 0) + " : " + number (value, 0) + " B";
}

juce::String formatDecibelOffset (float value, int)
{
    return "+" + number (value, 1) + " dB";
}
