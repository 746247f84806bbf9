/*
 * Builds the test signals (square, sine, impulse) and the level measures the host tests read their
 * output with. Each generator writes the same samples into every channel, while each measure reads
 * one channel at a time; the caller must keep the range it names inside the buffer.
 */
#include "Signals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Signals
{
juce::AudioBuffer<float> square (int channels, int samples, float amplitude, int halfPeriod)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (c, n, (n / halfPeriod) % 2 == 0 ? amplitude : -amplitude);

    return buffer;
}

juce::AudioBuffer<float> sine (int channels, int samples, float amplitude, double frequencyHz, double sampleRate)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    const double step = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;

    for (int n = 0; n < samples; ++n)
    {
        const auto value = static_cast<float> (amplitude * std::sin (step * n));

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, n, value);
    }

    return buffer;
}

juce::AudioBuffer<float> impulse (int channels, int samples, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    // Clearing first leaves sample 0 as the only nonzero sample on each channel.
    buffer.clear();

    for (int c = 0; c < channels; ++c)
        buffer.setSample (c, 0, amplitude);

    return buffer;
}

double decibels (double gain)
{
    // The floor of 1e-12 turns silence into -240 dB instead of the -inf that log10 (0) would give.
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

float peak (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    float result = 0.0f;

    for (int n = start; n < start + count; ++n)
        result = std::max (result, std::abs (buffer.getSample (channel, n)));

    return result;
}

float trough (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    // Starting at the float maximum means an empty range (count 0) returns that maximum, where
    // peak returns 0.
    float result = std::numeric_limits<float>::max();

    for (int n = start; n < start + count; ++n)
        result = std::min (result, std::abs (buffer.getSample (channel, n)));

    return result;
}

int peakIndex (const juce::AudioBuffer<float>& buffer, int channel)
{
    int index = 0;

    // The strict comparison keeps the earliest index on a tie, so a silent channel gives index 0.
    for (int n = 1; n < buffer.getNumSamples(); ++n)
        if (std::abs (buffer.getSample (channel, n)) > std::abs (buffer.getSample (channel, index)))
            index = n;

    return index;
}
} // namespace Signals
