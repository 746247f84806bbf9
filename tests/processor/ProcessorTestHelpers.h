#pragma once

#include "processor/TolvekAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testhelpers
{
inline juce::RangedAudioParameter& parameter (TolvekAudioProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter (id);
    if (p == nullptr)
        ADD_FAILURE() << "no parameter " << id;
    return *p;
}

// Sets a parameter from its plain value, as a host or the editor would.
inline void setPlain (TolvekAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

// Id of entry `entry` of parameterValues: module A's 46, module B's 46, the globals.
inline juce::String parameterIdAt (size_t entry)
{
    const auto perModule = static_cast<size_t> (numModuleParameters);

    if (entry >= 2 * perModule)
        return globalParameterIds[entry - 2 * perModule];

    return juce::String (entry >= perModule ? "b_" : "") + moduleParameterIds[entry % perModule];
}

// Sets the values under which parameter `id` changes what the engine runs: its
// module routed and running the character it belongs to, with colour and
// automatic makeup on (so drive and makeup depend on it) and the switches its
// character reads it under; then moves the parameter itself off its default.
inline void putToWork (TolvekAudioProcessor& processor, const juce::String& id)
{
    const bool moduleB = id.startsWith ("b_");
    const juce::String prefix = moduleB ? "b_" : "";
    const juce::String stem = id.substring (prefix.length());
    const bool global = std::any_of (globalParameterIds.begin(), globalParameterIds.end(),
                                     [&] (const char* globalId) { return id == globalId; });

    if (id == "blend")
        setPlain (processor, "routing", 2.0f);

    if (! global)
    {
        // Parameters every character shares run under Opto: drive, asymmetry, dual release.
        float character = 1.0f;
        const std::pair<const char*, float> characters[] {
            { "dig_", 0.0f }, { "opto_", 1.0f }, { "mu_", 2.0f }, { "fet_", 3.0f },
            { "vca_", 4.0f }, { "pwm_", 5.0f }, { "lim_", 6.0f }
        };

        for (const auto& [stemPrefix, index] : characters)
            if (stem.startsWith (stemPrefix))
                character = index;

        if (moduleB)
            setPlain (processor, "routing", 1.0f);

        setPlain (processor, prefix + "mode", character);
        setPlain (processor, prefix + "color", 50.0f);
        setPlain (processor, prefix + "auto_mk", 1.0f);

        if (stem == "opto_th2" || stem == "opto_r2")
            setPlain (processor, prefix + "opto_dual", 1.0f);

        if (stem == "vca_rel")
            setPlain (processor, prefix + "vca_auto", 0.0f);
    }

    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.getDefaultValue() < 0.5f ? 0.75f : 0.25f);
}

inline juce::AudioChannelSet channelSet (int numChannels)
{
    switch (numChannels)
    {
        case 0: return juce::AudioChannelSet::disabled();
        case 1: return juce::AudioChannelSet::mono();
        case 2: return juce::AudioChannelSet::stereo();
        default: return juce::AudioChannelSet::discreteChannels (numChannels);
    }
}

// Main input and output with `mainChannels`, sidechain with `sidechainChannels` (0 = disabled).
inline bool setLayout (TolvekAudioProcessor& processor, int mainChannels, int sidechainChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (mainChannels));
    layout.inputBuses.add (channelSet (sidechainChannels));
    layout.outputBuses.add (channelSet (mainChannels));
    return processor.setBusesLayout (layout);
}

inline void fillSine (juce::AudioBuffer<float>& buffer, int channel, double amplitude, double frequency,
                      double sampleRate, int64_t firstSample)
{
    auto* data = buffer.getWritePointer (channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        data[i] = static_cast<float> (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency
                                                            * static_cast<double> (firstSample + i) / sampleRate));
}

inline double rms (const float* data, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double> (data[i]) * static_cast<double> (data[i]);
    return numSamples > 0 ? std::sqrt (sum / numSamples) : 0.0;
}

inline double toDecibels (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}
}
