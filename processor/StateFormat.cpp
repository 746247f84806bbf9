/*
 * Helpers for stored state: stamping the format version, naming the parameters that presets skip,
 * and reading a stored value as a finite float.
 */
#include "StateFormat.h"

#include <cmath>
#include <limits>

juce::ValueTree migrateState (juce::ValueTree state)
{
    state.setProperty (StateProperty::stateVersion, currentStateVersion, nullptr);
    return state;
}

bool isExcludedFromPresets (const juce::String& parameterId)
{
    return parameterId == "bypass" || parameterId == "guard" || parameterId == "dither";
}

bool isNonFiniteNumber (const juce::var& value)
{
    return ! std::isfinite (static_cast<double> (value));
}

float readPlainValue (const juce::var& value, float fallback)
{
    if (isNonFiniteNumber (value))
        return fallback;

    const auto number = static_cast<double> (value);

    // Keeps the narrowing defined; anything this large is clamped by the range anyway.
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    // For example, 1e300 becomes the largest float, while 3.5 passes through unchanged.
    return static_cast<float> (juce::jlimit (-largest, largest, number));
}
