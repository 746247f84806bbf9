#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built Tolvek.vst3 bundle through JUCE's VST3 hosting, exactly as a
// DAW would, and offers the few driving steps the host tests share. Every
// check goes through the hosted instance's interface only.
namespace HostedTolvek
{
    inline constexpr double sampleRate = 48000.0;
    inline constexpr int blockSize = 512;

    // The bundle under test: $TOLVEK_VST3 when set, else the one this build makes.
    [[nodiscard]] juce::File bundle();

    // The bundle's one audio effect class, as the VST3 scan describes it.
    [[nodiscard]] juce::PluginDescription describe();

    // A fresh instance created at 48 kHz / 512 (not yet prepared by the host).
    [[nodiscard]] std::unique_ptr<juce::AudioPluginInstance> create();

    // A fresh instance, prepared and with its first latency report received
    // (JUCE's host reads the latency before activating the plug-in, so the
    // report that prepareToPlay makes reaches it through a restart request).
    [[nodiscard]] std::unique_ptr<juce::AudioPluginInstance> createPrepared();

    // Lets queued messages and the plug-in's asynchronous reports through.
    void pumpMessages (int milliseconds);

    // Runs main-input audio (any channel count the main bus has) through the
    // instance in host-sized blocks; sidechain channels, if enabled, carry
    // `sidechain` (or silence when it is empty). Returns the main output.
    [[nodiscard]] juce::AudioBuffer<float> process (juce::AudioPluginInstance& instance,
                                                    const juce::AudioBuffer<float>& input,
                                                    const juce::AudioBuffer<float>& sidechain = {},
                                                    bool hostBypass = false);

    // Processes silence and pumps messages until the reported latency equals
    // `expected` or about two seconds of audio have passed; returns the last
    // latency seen.
    int waitForLatency (juce::AudioPluginInstance& instance, int expected);

    // Only pumps messages, no audio, until the reported latency equals
    // `expected` (or two seconds pass); returns the last latency seen.
    int waitForLatencyReport (juce::AudioPluginInstance& instance, int expected);

    // Host-order parameter by its display name; throws (failing the test) when
    // the host lists none.
    [[nodiscard]] juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance,
                                                           const juce::String& name);

    // Normalised value of a plain value of a framework range with the given
    // skew (1 = linear): the mapping the plug-in's ranges declare.
    [[nodiscard]] float normalise (double start, double end, double skew, double plain);

    // The skew that puts `centre` at the middle of [start, end].
    [[nodiscard]] double centreSkew (double start, double end, double centre);

    // Normalised value of choice `index` of `count` choices.
    [[nodiscard]] float choice (int index, int count);

    // Sets a parameter the way a host automation write does.
    void set (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue);
}
