/*
 * Finds the VST3 bundle, scans it for its plug-in description and creates instances at the fixed
 * 48 kHz / 512 setup. It then drives those instances the way a host does. `create` depends on
 * `describe`, which depends on `bundle`. `describe` records a GoogleTest expectation, so it must
 * run inside a test. Audio goes through `process` in host-sized blocks, while `createPrepared` and
 * the latency waits keep calling `pumpMessages` so the plug-in's asynchronous reports can arrive.
 * Parameters are looked up by display name and written inside a change gesture, as automation
 * would be.
 */
#include "HostedTolvek.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#ifndef TOLVEK_DEFAULT_VST3_BUNDLE
 #define TOLVEK_DEFAULT_VST3_BUNDLE ""
#endif

namespace HostedTolvek
{
juce::File bundle()
{
    // The environment variable wins only when it is set and not empty.
    if (const char* fromEnvironment = std::getenv ("TOLVEK_VST3"); fromEnvironment != nullptr && *fromEnvironment != 0)
        return juce::File (fromEnvironment);

    return juce::File (TOLVEK_DEFAULT_VST3_BUNDLE);
}

juce::PluginDescription describe()
{
    const auto path = bundle();

    // A VST3 bundle is a directory on every platform, so a plain file here is rejected too.
    if (! path.isDirectory())
        throw std::runtime_error ("no VST3 bundle at " + path.getFullPathName().toStdString());

   #if JUCE_WINDOWS
    // JUCE 7's VST3 hosting on Windows loads the module file inside the bundle.
    const auto module = path.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (path.getFileName());

    if (! module.existsAsFile())
        throw std::runtime_error ("no Windows module in the bundle at " + module.getFullPathName().toStdString());

    const auto scanned = module.getFullPathName();
   #else
    const auto scanned = path.getFullPathName();
   #endif

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // Fills `found` with each class the module exposes; it stays empty when the scan fails.
    format.findAllTypesForFile (found, scanned);

    auto* first = found.getFirst();

    if (first == nullptr)
        throw std::runtime_error ("the VST3 scan found no plug-in in " + path.getFullPathName().toStdString());

    // EXPECT rather than ASSERT: a second class is recorded as a failure, but the first one is
    // still returned.
    EXPECT_EQ (found.size(), 1) << "one audio effect class expected in the bundle";
    return *first;
}

std::unique_ptr<juce::AudioPluginInstance> create()
{
    juce::AudioPluginFormatManager formats;
    // The manager takes ownership of the format object.
    formats.addFormat (new juce::VST3PluginFormat());

    juce::String error;
    auto instance = formats.createPluginInstance (describe(), sampleRate, blockSize, error);

    if (instance == nullptr)
        throw std::runtime_error ("createPluginInstance failed: " + error.toStdString());

    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> createPrepared()
{
    auto instance = create();
    instance->prepareToPlay (sampleRate, blockSize);

    // Up to 1000 pumps of 2 ms. A plug-in that keeps reporting zero latency just uses up the wait
    // and is returned anyway.
    for (int waited = 0; waited < 2000 && instance->getLatencySamples() == 0; waited += 2)
        pumpMessages (2);

    return instance;
}

void pumpMessages (int milliseconds)
{
    // The plug-in posts its latency report to its own message thread; ours
    // only needs to stay responsive while that arrives.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::AudioBuffer<float> process (juce::AudioPluginInstance& instance,
                                  const juce::AudioBuffer<float>& input,
                                  const juce::AudioBuffer<float>& sidechain,
                                  bool hostBypass)
{
    const int mainIn = instance.getMainBusNumInputChannels();
    const int mainOut = instance.getMainBusNumOutputChannels();
    // The block must hold every channel of every bus. For example, a stereo main input, a stereo
    // sidechain and a stereo output give a width of 4.
    const int width = std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const int samples = input.getNumSamples();

    if (input.getNumChannels() != mainIn)
        throw std::runtime_error ("input channel count does not match the main input bus");

    int sidechainFirst = -1, sidechainChannels = 0;

    // Input bus 1 is treated as the sidechain, but only when it is enabled. Its channels start at
    // the index the instance reports for that bus.
    if (auto* bus = instance.getBus (true, 1); bus != nullptr && bus->isEnabled())
    {
        sidechainFirst = instance.getChannelIndexInProcessBlockBuffer (true, 1, 0);
        sidechainChannels = bus->getNumberOfChannels();
    }

    juce::AudioBuffer<float> output (mainOut, samples);
    juce::AudioBuffer<float> block (width, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < samples; start += blockSize)
    {
        // The last block may be short: 1000 samples run as 512 and then 488.
        const int length = std::min (blockSize, samples - start);
        block.setSize (width, length, false, false, true);
        // Clearing keeps any channels the copies below leave out silent, including the sidechain
        // when `sidechain` is empty.
        block.clear();

        for (int c = 0; c < mainIn; ++c)
            block.copyFrom (c, 0, input, c, start, length);

        // Copies as many channels as both the bus and the given buffer have, so an empty
        // `sidechain` copies nothing.
        for (int c = 0; c < sidechainChannels && c < sidechain.getNumChannels(); ++c)
            block.copyFrom (sidechainFirst + c, 0, sidechain, c, start, length);

        if (hostBypass)
            instance.processBlockBypassed (block, midi);
        else
            instance.processBlock (block, midi);

        // Stops MIDI the plug-in wrote in one block from being fed back to it in the next.
        midi.clear();

        for (int c = 0; c < mainOut; ++c)
            output.copyFrom (c, start, block, c, 0, length);
    }

    return output;
}

int waitForLatency (juce::AudioPluginInstance& instance, int expected)
{
    juce::AudioBuffer<float> quiet (instance.getMainBusNumInputChannels(), blockSize);
    quiet.clear();

    // 2 * 48000 / 512 rounds down to 187 blocks, about two seconds of audio.
    for (int block = 0; block < 2 * static_cast<int> (sampleRate) / blockSize; ++block)
    {
        // The check comes before processing, so a latency that already matches processes no audio
        // at all.
        if (instance.getLatencySamples() == expected)
            break;

        juce::ignoreUnused (process (instance, quiet));
        pumpMessages (1);
    }

    return instance.getLatencySamples();
}

int waitForLatencyReport (juce::AudioPluginInstance& instance, int expected)
{
    for (int waited = 0; waited < 2000 && instance.getLatencySamples() != expected; waited += 2)
        pumpMessages (2);

    return instance.getLatencySamples();
}

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // Matches the exact name read up to 1024 characters; when names repeat, the first in host
    // order wins.
    for (auto* candidate : instance.getParameters())
        if (candidate->getName (1024) == name)
            return *candidate;

    throw std::runtime_error ("the host lists no parameter named \"" + name.toStdString() + "\"");
}

float normalise (double start, double end, double skew, double plain)
{
    const double proportion = (plain - start) / (end - start);
    // For example, range 0 to 100 with skew 0.5 and plain value 25: the proportion is 0.25, and
    // 0.25^0.5 gives 0.5.
    return static_cast<float> (skew == 1.0 ? proportion : std::pow (proportion, skew));
}

double centreSkew (double start, double end, double centre)
{
    // Solves proportion^skew = 0.5. For a range of 0 to 100 with centre 25, log 0.5 / log 0.25
    // gives 0.5, which matches the example in `normalise`.
    return std::log (0.5) / std::log ((centre - start) / (end - start));
}

float choice (int index, int count)
{
    // Spreads the choices over [0, 1]: choice (0, 7) is 0 and choice (6, 7) is 1.
    return static_cast<float> (index) / static_cast<float> (count - 1);
}

void set (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue)
{
    auto& target = parameter (instance, name);
    // The begin/end pair surrounds the write as a host gesture would.
    target.beginChangeGesture();
    target.setValueNotifyingHost (normalisedValue);
    target.endChangeGesture();
}
} // namespace HostedTolvek
