#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The plug-in's 97 parameters: five globals, then 46 per module. Module B
// repeats module A's parameters with the id prefix "b_" and the name prefix "B ".

constexpr int numGlobalParameters = 5;
constexpr int numModuleParameters = 46;
constexpr int numParameters = numGlobalParameters + 2 * numModuleParameters;

// Id stems of the per-module parameters, in module-parameter index order.
inline constexpr std::array<const char*, numModuleParameters> moduleParameterIds {
    "mode", "mix", "sc_hp", "color", "auto_mk", "link", "chan", "ext_sc",
    "dig_th", "dig_ratio", "dig_att", "dig_rel", "dig_knee", "dig_mk",
    "opto_pr", "opto_gain", "opto_limit", "opto_dual", "opto_th2", "opto_r2",
    "mu_in", "mu_th", "mu_tc", "mu_out",
    "fet_in", "fet_out", "fet_att", "fet_rel", "fet_ratio",
    "vca_th", "vca_ratio", "vca_att", "vca_rel", "vca_free", "vca_auto", "vca_mk",
    "pwm_th", "pwm_ratio", "pwm_att", "pwm_rel", "pwm_mk",
    "lim_gain", "lim_ceil", "lim_rel", "lim_look", "lim_link"
};

inline constexpr std::array<const char*, numGlobalParameters> globalParameterIds {
    "bypass", "routing", "blend", "dither", "guard"
};

// Indices into moduleParameterIds, named after their stems.
namespace ModuleParameter
{
    enum Index : int
    {
        mode, mix, scHighPass, color, autoMakeup, stereoLink, channels, externalSidechain,
        digThreshold, digRatio, digAttack, digRelease, digKnee, digMakeup,
        optoPeakReduction, optoGain, optoLimit, optoDual, optoThreshold2, optoRatio2,
        muInput, muThreshold, muTimeConstant, muOutput,
        fetInput, fetOutput, fetAttack, fetRelease, fetRatio,
        vcaThreshold, vcaRatio, vcaAttack, vcaRelease, vcaFreeTimes, vcaAutoRelease, vcaMakeup,
        pwmThreshold, pwmRatio, pwmAttack, pwmRelease, pwmMakeup,
        limGain, limCeiling, limRelease, limLookahead, limLink
    };

    static_assert (limLink + 1 == numModuleParameters);
}

// Indices into globalParameterIds.
namespace GlobalParameter
{
    enum Index : int { bypass, routing, blend, dither, guard };
}

// A non-symmetric range whose skew puts `centre` at the middle of the control.
[[nodiscard]] juce::NormalisableRange<float> rangeWithCentre (float start, float end, float interval, float centre);

// Module 0 is A (group "a"), module 1 is B (group "b").
[[nodiscard]] std::unique_ptr<juce::AudioProcessorParameterGroup> createModuleGroup (int module);

// Globals first, then the groups of A and B: this is the host's parameter order.
[[nodiscard]] juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
