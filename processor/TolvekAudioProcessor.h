#pragma once

#include "ParameterLayout.h"

#include "DynamicsEngine.h"
#include "LoudnessMeter.h"
#include "Settings.h"
#include "TruePeakDetector.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The object the host talks to. The audio thread reads parameters only through
// parameterValues, builds one EngineSettings snapshot per block and publishes
// meter values through single atomics; it takes no lock of its own.
class TolvekAudioProcessor : public juce::AudioProcessor,
                             public juce::AsyncUpdater
{
public:
    TolvekAudioProcessor();
    ~TolvekAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // A save runs on any thread the host asks from (hosts autosave from worker
    // threads). A restore runs on the host's UI thread, which on Linux is not
    // the framework's message thread while no editor is open; it is safe
    // beside that thread (HostState.cpp says why). A chunk that is not a valid
    // "STATE" document is ignored and changes nothing.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Message thread: sets one of the program's own root properties of the
    // state tree (StateProperty), never as an undo step. Every such write goes
    // through here, so a host save on another thread never sees it half done.
    void setStateProperty (const juce::Identifier& name, const juce::var& value);

    // Presets and Init, message thread. Init and a preset load are one undo
    // transaction each and never touch "bypass", "guard" or "dither".
    [[nodiscard]] juce::String getPresetName() const;
    void resetToDefaults();
    bool loadPreset (const juce::File& file);  // false: not a preset, nothing changed
    bool savePreset (const juce::File& file);  // false: not written, nothing changed

    // A/B comparison, message thread. The slots never enter the host state.
    void copySettingsToOtherSlot();
    void switchSettingsSlot (int index);  // 0 = A, 1 = B
    [[nodiscard]] juce::ValueTree getSettingsSlotCopy (int index) const;  // invalid when never stored

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Message thread: tells the host the latency the audio thread last saw.
    void handleAsyncUpdate() override;

    // Raw parameter values to settings records. Pure readers of atomics, safe on
    // the audio thread and the message thread at once. Module 0 is A, 1 is B.
    [[nodiscard]] EngineSettings makeEngineSettings() const noexcept;
    [[nodiscard]] CompressorSettings makeCompressorSettings (int module) const noexcept;
    [[nodiscard]] LimiterSettings makeLimiterSettings (int module) const noexcept;

    // Declaration order is construction order: the parameter state points at
    // the undo manager.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;

    // Meters: the audio thread keeps the largest peak and the deepest reduction
    // until the editor takes them (exchange with 0); loudness is simply stored.
    std::array<std::atomic<float>, 2> inputPeak { 0.0f, 0.0f };
    std::array<std::atomic<float>, 2> outputPeak { 0.0f, 0.0f };
    std::atomic<float> outputTruePeak { 0.0f };
    std::atomic<float> gainReductionA { 0.0f };
    std::atomic<float> gainReductionB { 0.0f };
    std::atomic<float> safetyGainReduction { 0.0f };
    std::atomic<float> loudnessMomentary { -100.0f };
    std::atomic<float> loudnessShortTerm { -100.0f };
    std::atomic<float> loudnessIntegrated { -100.0f };
    std::atomic<bool> resetLoudnessRequested { false };
    std::atomic<int> openEditorCount { 0 };  // true peak and loudness run only while > 0

    // Plain values of all parameters: module A at 0..45, module B at 46..91,
    // then the globals in globalParameterIds order. Set once in the constructor.
    std::array<std::atomic<float>*, numParameters> parameterValues {};

private:
    // The mapping's one read of a raw value. The parameters already take a
    // host's NaN as their default, but the atomics are plain floats: a value
    // that is not finite reads as the parameter's default here too and never
    // reaches the engine.
    [[nodiscard]] float readParameter (size_t entry) const noexcept;

    // Plain defaults in parameterValues order; set once in the constructor.
    std::array<float, numParameters> parameterDefaults {};

    // Audio thread only after prepareToPlay.
    DynamicsEngine engine;
    std::array<TruePeakDetector, 2> outputTruePeakDetectors;
    LoudnessMeter loudnessMeter;
    bool editorsWereOpen = false;  // openEditorCount was above 0 in the last block

    // Message thread only.
    std::array<juce::ValueTree, 2> settingsSlots;

    // Held while a host save copies the state tree and while anything but a
    // parameter writes into it: the root properties and a replaced tree. Taken
    // by the message thread and the saving thread, never by the audio thread.
    juce::CriticalSection stateTreeLock;

    // The live state tree with the parameter values in use, for a host save.
    [[nodiscard]] juce::ValueTree copyStateForSave() const;

public:
    int currentSlot = 0;  // 0 = A, 1 = B; message thread only

private:
    // Latency last seen by the audio thread, reported by handleAsyncUpdate.
    std::atomic<int> pendingLatency { 0 };

    static void updatePeakMeters (const juce::AudioBuffer<float>& view,
                                  std::array<std::atomic<float>, 2>& meter) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvekAudioProcessor)
};
