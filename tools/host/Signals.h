#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Test signals and level measures for the host tests.
namespace Signals
{
    // Alternates +amplitude and -amplitude every `halfPeriod` samples: its
    // instantaneous magnitude never changes, so a peak detector sees one level.
    [[nodiscard]] juce::AudioBuffer<float> square (int channels, int samples, float amplitude, int halfPeriod);

    [[nodiscard]] juce::AudioBuffer<float> sine (int channels, int samples, float amplitude, double frequencyHz, double sampleRate);

    // `amplitude` at sample 0 of every channel, silence after it.
    [[nodiscard]] juce::AudioBuffer<float> impulse (int channels, int samples, float amplitude);

    [[nodiscard]] double decibels (double gain);

    // Largest and smallest magnitude of one channel over [start, start + count).
    [[nodiscard]] float peak (const juce::AudioBuffer<float>& buffer, int channel, int start, int count);
    [[nodiscard]] float trough (const juce::AudioBuffer<float>& buffer, int channel, int start, int count);

    // Index of the largest magnitude of one channel.
    [[nodiscard]] int peakIndex (const juce::AudioBuffer<float>& buffer, int channel);
}
