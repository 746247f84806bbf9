/*
 * Builds a range that forwards every conversion to a copy of the given one, except that a NaN
 * proportion becomes the given plain default; the switch parameter also reads its text through it.
 */
#include "DefaultForNaN.h"

#include <cmath>

juce::NormalisableRange<float> withDefaultForNaN (const juce::NormalisableRange<float>& range, float plainDefault)
{
    // Each lambda holds its own copy of range, so the result stays valid after the argument is
    // gone.
    juce::NormalisableRange<float> safe (
        range.start, range.end,
        [range, plainDefault] (float, float, float proportion)
        { return std::isnan (proportion) ? plainDefault : range.convertFrom0to1 (proportion); },
        [range] (float, float, float value) { return range.convertTo0to1 (value); },
        [range] (float, float, float value) { return range.snapToLegalValue (value); });

    // Read by the framework (step counts) and by the editor's controls.
    safe.interval = range.interval;
    safe.skew = range.skew;
    safe.symmetricSkew = range.symmetricSkew;
    return safe;
}

SwitchParameter::SwitchParameter (const juce::ParameterID& id, const juce::String& parameterName, bool defaultOn)
    : DefaultForNaN (defaultOn ? 1.0f : 0.0f, id, parameterName, defaultOn)
{
}

juce::String SwitchParameter::getText (float normalised, int) const
{
    // A NaN arrives here as the switch's plain default, 0 or 1, so a default-on switch shows On
    // rather than Off.
    return convertFrom0to1 (normalised) >= 0.5f ? "On" : "Off";
}
