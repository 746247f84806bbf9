#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

// A host can send a parameter NaN: JUCE's VST3 wrapper clamps normalised
// values with a clamp that NaN passes. The framework's parameters would keep
// it (a float as NaN, a choice rounded to its first entry, a switch as NaN
// that reads off), so what plays, what the host shows and what a save holds
// would part. These parameters take a NaN normalised value as their default:
// the framework converts every normalised value, on the way in and for its
// text, through the parameter's range, and this range maps NaN to the default.
// Infinities are clamped to the range's ends as before.

// `range`, except that a NaN proportion converts to `plainDefault`.
[[nodiscard]] juce::NormalisableRange<float> withDefaultForNaN (const juce::NormalisableRange<float>& range,
                                                                float plainDefault);

template <typename Parameter>
class DefaultForNaN : public Parameter
{
public:
    // `plainDefault` must be the default the remaining arguments give the
    // parameter: the framework cannot be asked for it before this range exists.
    template <typename... Arguments>
    explicit DefaultForNaN (float plainDefault, Arguments&&... arguments)
        : Parameter (std::forward<Arguments> (arguments)...),
          nanSafeRange (withDefaultForNaN (Parameter::getNormalisableRange(), plainDefault))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return nanSafeRange; }

private:
    const juce::NormalisableRange<float> nanSafeRange;
};

// The plug-in's three kinds of parameter, built like the framework's own.
class FloatParameter : public DefaultForNaN<juce::AudioParameterFloat>
{
public:
    FloatParameter (const juce::ParameterID& id, const juce::String& parameterName,
                    const juce::NormalisableRange<float>& valueRange, float defaultValue,
                    const juce::AudioParameterFloatAttributes& attributes = {})
        : DefaultForNaN (defaultValue, id, parameterName, valueRange, defaultValue, attributes)
    {
    }
};

class ChoiceParameter : public DefaultForNaN<juce::AudioParameterChoice>
{
public:
    ChoiceParameter (const juce::ParameterID& id, const juce::String& parameterName,
                     const juce::StringArray& choiceNames, int defaultIndex)
        : DefaultForNaN (static_cast<float> (defaultIndex), id, parameterName, choiceNames, defaultIndex)
    {
    }
};

// A switch stores the normalised value as it comes and makes its text from
// it directly, so its text reads the value through the range as well.
class SwitchParameter : public DefaultForNaN<juce::AudioParameterBool>
{
public:
    SwitchParameter (const juce::ParameterID& id, const juce::String& parameterName, bool defaultOn);

private:
    juce::String getText (float normalised, int) const override;
};
