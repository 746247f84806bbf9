/*
 * A minimal AudioProcessor that does no audio work and whose only real content is an
 * AudioProcessorValueTreeState holding three choice parameters and one float parameter. Tests bind
 * editor controls to these parameters by ID. ParameterRecorder attaches to a single parameter and
 * logs its value and gesture notifications, so a test can check their order.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A bare processor holding the choices "routing" (three labels), "dither"
// (two short ones) and "chan" (four letters) and a float "thr" (-60..0 dB in
// 0.5 dB steps), enough to bind editor controls to.
class FixtureProcessor : public juce::AudioProcessor
{
public:
    // The state is built from makeLayout in the initializer list, with no undo manager, so
    // parameter changes leave no undo history.
    FixtureProcessor()
        : state (*this, nullptr, "STATE", makeLayout())
    {
    }

    const juce::String getName() const override { return "Fixture"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // Returning no editor matches hasEditor returning false, so a host never tries to open one.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    // Saving and restoring state do nothing, so no parameter value outlives the object.
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Public so that tests can look up parameters by ID and attach controls to them.
    juce::AudioProcessorValueTreeState state;

private:
    // Every ID carries version 1. Each choice parameter starts at index 0. "thr" starts at -20 dB
    // and snaps to 0.5 dB steps across its 60 dB span.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "routing", 1 }, "Routing",
                                                                  juce::StringArray { "Single", "Series", "Parallel" }, 0));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "dither", 1 }, "Dither",
                                                                  juce::StringArray { "Off", "On" }, 0));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "chan", 1 }, "Channels",
                                                                  juce::StringArray { "L", "R", "M", "S" }, 0));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "thr", 1 }, "Threshold",
                                                                 juce::NormalisableRange<float> (-60.0f, 0.0f, 0.5f), -20.0f));
        return layout;
    }
};

// Records what a parameter reports to its listeners, in order.
class ParameterRecorder : public juce::AudioProcessorParameter::Listener
{
public:
    // Registers on construction and unregisters in the destructor. The parameter is only
    // referenced, so it must outlive the recorder.
    explicit ParameterRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterRecorder() override { parameter.removeListener (this); }

    // The listener receives the normalised value, so "thr" set to -30 dB is logged as "value 0.5".
    void parameterValueChanged (int, float newValue) override { events.push_back ("value " + juce::String (newValue)); }
    // Gesture starts and ends are logged as "begin" and "end", interleaved with the value entries.
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    // Events are kept in the order of arrival, which lets a test compare whole sequences.
    std::vector<juce::String> events;

private:
    juce::AudioProcessorParameter& parameter;
};
