/*
 * Builds the parameter layout the processor registers: five globals, then one group per module.
 * Both module groups come from one builder that differs only in id prefix, name prefix, group id
 * and the Mode default, so A's and B's parameters line up index for index. Every parameter is one
 * of the NaN-defaulting kinds with id version 1, and every float parameter takes its text from a
 * format function.
 */
#include "ParameterLayout.h"

#include "DefaultForNaN.h"
#include "ParameterText.h"

#include <cmath>

namespace
{
    using TextFunction = juce::String (*) (float, int);

    // Skew 1 keeps the mapping linear: for 0 to 100 the middle of the control is 50.
    juce::NormalisableRange<float> linearRange (float start, float end, float interval)
    {
        return { start, end, interval, 1.0f, false };
    }
}

juce::NormalisableRange<float> rangeWithCentre (float start, float end, float interval, float centre)
{
    // A non-symmetric range maps proportion p to start + (end - start) * p^(1/skew), so asking p =
    // 0.5 to land on centre gives this skew. For Digital Ratio, 1 to 20 centred at 4: the fraction
    // is 3/19 ≈ 0.158, log 0.5 / log 0.158 ≈ 0.376, and 0.5^(1/0.376) ≈ 0.158 again. A centre at
    // the midpoint gives skew 1; centre must lie strictly between start and end, or the skew comes
    // out 0 or infinite.
    const float skew = std::log (0.5f) / std::log ((centre - start) / (end - start));
    return { start, end, interval, skew, false };
}

std::unique_ptr<juce::AudioProcessorParameterGroup> createModuleGroup (int module)
{
    using namespace ModuleParameter;

    const bool isA = module == 0;
    // A's ids are the bare stems and B's carry "b_", so the two groups never share an id, and the
    // name prefixes keep their host names apart.
    const juce::String idPrefix = isA ? "" : "b_";
    const juce::String namePrefix = isA ? "A " : "B ";

    auto group = std::make_unique<juce::AudioProcessorParameterGroup> (isA ? "a" : "b",
                                                                       isA ? "Module A" : "Module B",
                                                                       "|");

    auto idOf = [&] (int k)
    {
        // k is a ModuleParameter index and must be below numModuleParameters.
        return juce::ParameterID { idPrefix + moduleParameterIds[static_cast<size_t> (k)], 1 };
    };

    // The makers capture the prefixes by reference, so they are used only inside this call; each
    // returns a fresh parameter that the group takes over.
    auto makeBoolParameter = [&] (int k, const char* name, bool defaultValue)
    {
        return std::make_unique<SwitchParameter> (idOf (k), namePrefix + name, defaultValue);
    };

    auto makeChoiceParameter = [&] (int k, const char* name, const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<ChoiceParameter> (idOf (k), namePrefix + name, choices, defaultIndex);
    };

    auto makeFloatParameter = [&] (int k, const char* name, juce::NormalisableRange<float> range,
                                   float defaultValue, TextFunction text)
    {
        return std::make_unique<FloatParameter> (
            idOf (k), namePrefix + name, range, defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (text));
    };

    // Within each call the arguments follow moduleParameterIds order, so each index names its own
    // stem and the host sees the same order. Mode's defaults differ: A starts as Digital, index 0,
    // and B as Limiter, index 6.
    group->addChild (
        makeChoiceParameter (mode, "Mode", { "Digital", "Opto", "Vari-Mu", "FET", "VCA", "PWM", "Limiter" }, isA ? 0 : 6),
        makeFloatParameter (mix, "Mix", linearRange (0.0f, 100.0f, 0.1f), 100.0f, formatPercent),
        makeFloatParameter (scHighPass, "Sidechain HP", { 20.0f, 500.0f, 1.0f, 0.4f, false }, 20.0f, formatHighPass),
        makeFloatParameter (color, "Color", linearRange (0.0f, 100.0f, 0.1f), 0.0f, formatPercent),
        makeBoolParameter (autoMakeup, "Auto Makeup", false),
        makeFloatParameter (stereoLink, "Stereo Link", linearRange (0.0f, 100.0f, 1.0f), 100.0f, formatPercent),
        makeChoiceParameter (channels, "Channels", { "Stereo", "Mid", "Side" }, 0),
        makeBoolParameter (externalSidechain, "External Sidechain", false));

    // A default need not sit at the range's centre: Digital Ratio centres 4 but defaults to 3,
    // below the middle of the control.
    group->addChild (
        makeFloatParameter (digThreshold, "Digital Threshold", linearRange (-60.0f, 0.0f, 0.1f), -18.0f, formatDecibels),
        makeFloatParameter (digRatio, "Digital Ratio", rangeWithCentre (1.0f, 20.0f, 0.1f, 4.0f), 3.0f, formatRatio),
        makeFloatParameter (digAttack, "Digital Attack", rangeWithCentre (0.05f, 100.0f, 0.01f, 5.0f), 5.0f, formatTime),
        makeFloatParameter (digRelease, "Digital Release", rangeWithCentre (10.0f, 2000.0f, 1.0f, 150.0f), 150.0f, formatTime),
        makeFloatParameter (digKnee, "Digital Knee", linearRange (0.0f, 24.0f, 0.1f), 6.0f, formatDecibels),
        makeFloatParameter (digMakeup, "Digital Makeup", linearRange (0.0f, 24.0f, 0.1f), 0.0f, formatDecibels));

    // The second threshold is an offset from 0 to 30 and reads with a plus sign, 6 as "+6.0 dB".
    group->addChild (
        makeFloatParameter (optoPeakReduction, "Opto Peak Reduction", linearRange (0.0f, 100.0f, 0.1f), 40.0f, formatNumber),
        makeFloatParameter (optoGain, "Opto Gain", linearRange (-12.0f, 24.0f, 0.1f), 0.0f, formatDecibels),
        makeChoiceParameter (optoLimit, "Opto Mode", { "COMP", "LIMIT" }, 0),
        makeBoolParameter (optoDual, "Opto Dual Slope", false),
        makeFloatParameter (optoThreshold2, "Opto 2nd Threshold", linearRange (0.0f, 30.0f, 0.1f), 0.0f, formatDecibelOffset),
        makeFloatParameter (optoRatio2, "Opto 2nd Ratio", rangeWithCentre (3.0f, 30.0f, 0.1f, 10.0f), 3.0f, formatRatio));

    // The time constant's default, index 1, is the choice labelled "2".
    group->addChild (
        makeFloatParameter (muInput, "Vari-Mu Input", linearRange (-12.0f, 24.0f, 0.1f), 0.0f, formatDecibels),
        makeFloatParameter (muThreshold, "Vari-Mu Threshold", linearRange (-40.0f, 0.0f, 0.1f), -20.0f, formatDecibels),
        makeChoiceParameter (muTimeConstant, "Vari-Mu Time Constant", { "1", "2", "3", "4", "5", "6" }, 1),
        makeFloatParameter (muOutput, "Vari-Mu Output", linearRange (-24.0f, 12.0f, 0.1f), 0.0f, formatDecibels));

    // FET Attack stays linear over 0.02 to 0.8; its default 0.2 reads "0.20 ms" through
    // formatTime.
    group->addChild (
        makeFloatParameter (fetInput, "FET Input", linearRange (-12.0f, 36.0f, 0.1f), 6.0f, formatDecibels),
        makeFloatParameter (fetOutput, "FET Output", linearRange (-36.0f, 12.0f, 0.1f), 0.0f, formatDecibels),
        makeFloatParameter (fetAttack, "FET Attack", linearRange (0.02f, 0.8f, 0.01f), 0.2f, formatTime),
        makeFloatParameter (fetRelease, "FET Release", rangeWithCentre (50.0f, 1100.0f, 1.0f, 250.0f), 200.0f, formatTime),
        makeChoiceParameter (fetRatio, "FET Ratio", { "4", "8", "12", "20", "ALL" }, 0));

    // VCA Auto Release is the only module switch that defaults on.
    group->addChild (
        makeFloatParameter (vcaThreshold, "VCA Threshold", linearRange (-40.0f, 0.0f, 0.1f), -18.0f, formatDecibels),
        makeChoiceParameter (vcaRatio, "VCA Ratio", { "2", "4", "10" }, 1),
        makeFloatParameter (vcaAttack, "VCA Attack", rangeWithCentre (0.1f, 30.0f, 0.01f, 3.0f), 3.0f, formatTime),
        makeFloatParameter (vcaRelease, "VCA Release", rangeWithCentre (100.0f, 1200.0f, 1.0f, 400.0f), 300.0f, formatTime),
        makeBoolParameter (vcaFreeTimes, "VCA Free Times", false),
        makeBoolParameter (vcaAutoRelease, "VCA Auto Release", true),
        makeFloatParameter (vcaMakeup, "VCA Makeup", linearRange (0.0f, 24.0f, 0.1f), 0.0f, formatDecibels));

    group->addChild (
        makeFloatParameter (pwmThreshold, "PWM Threshold", linearRange (-60.0f, 0.0f, 0.1f), -18.0f, formatDecibels),
        makeFloatParameter (pwmRatio, "PWM Ratio", rangeWithCentre (1.0f, 20.0f, 0.1f, 4.0f), 3.0f, formatRatio),
        makeFloatParameter (pwmAttack, "PWM Attack", rangeWithCentre (0.02f, 30.0f, 0.01f, 1.0f), 1.0f, formatTime),
        makeFloatParameter (pwmRelease, "PWM Release", rangeWithCentre (10.0f, 2000.0f, 1.0f, 150.0f), 150.0f, formatTime),
        makeFloatParameter (pwmMakeup, "PWM Makeup", linearRange (0.0f, 24.0f, 0.1f), 0.0f, formatDecibels));

    // Limiter Release spans 1 to 1000 centred at 50; its default 20 reads "20.0 ms".
    group->addChild (
        makeFloatParameter (limGain, "Limiter Gain", linearRange (0.0f, 24.0f, 0.1f), 0.0f, formatDecibels),
        makeFloatParameter (limCeiling, "Limiter Ceiling", linearRange (-12.0f, 0.0f, 0.1f), -1.0f, formatDecibels),
        makeFloatParameter (limRelease, "Limiter Release", rangeWithCentre (1.0f, 1000.0f, 0.1f, 50.0f), 20.0f, formatTime),
        makeFloatParameter (limLookahead, "Limiter Lookahead", linearRange (0.5f, 8.0f, 0.1f), 5.0f, formatTime),
        makeFloatParameter (limLink, "Limiter Stereo Link", linearRange (0.0f, 100.0f, 1.0f), 100.0f, formatPercent));

    return group;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using namespace GlobalParameter;

    // g is a GlobalParameter index below numGlobalParameters; globals carry no prefix.
    auto idOf = [] (int g) { return juce::ParameterID { globalParameterIds[static_cast<size_t> (g)], 1 }; };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Added before the module groups, the globals come first in the host's order; of the two
    // switches only the safety limiter defaults on.
    layout.add (
        std::make_unique<SwitchParameter> (idOf (bypass), "Bypass", false),
        std::make_unique<ChoiceParameter> (idOf (routing), "Routing",
                                           juce::StringArray { "Single", "Series", "Parallel" }, 0),
        std::make_unique<FloatParameter> (idOf (blend), "Parallel Blend",
                                          linearRange (0.0f, 100.0f, 1.0f), 50.0f,
                                          juce::AudioParameterFloatAttributes().withStringFromValueFunction (formatBlend)),
        std::make_unique<ChoiceParameter> (idOf (dither), "Dither",
                                           juce::StringArray { "Off", "16 bit", "24 bit" }, 0),
        std::make_unique<SwitchParameter> (idOf (guard), "Safety Limiter", true));

    // A then B, each built afresh with its own parameters.
    layout.add (createModuleGroup (0), createModuleGroup (1));

    return layout;
}
