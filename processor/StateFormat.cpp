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

float readPlainValue (const juce::var& value)
{
    const auto number = static_cast<double> (value);

    if (std::isnan (number))
        return 0.0f;

    // Keeps the narrowing defined; anything this large is clamped by the range anyway.
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largest, largest, number));
}
