#pragma once

#include "processor/TolvekAudioProcessor.h"

#include <gtest/gtest.h>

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
