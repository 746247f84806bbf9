#include "TolvekAudioProcessor.h"

#include "editor/TolvekAudioProcessorEditor.h"

#include <algorithm>

TolvekAudioProcessor::TolvekAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, &undoManager, "STATE", createParameterLayout())
{
    // The parameter state starts each raw value, and the tree it saves, at the
    // default taken to 0..1 and back, unsnapped (a ratio of 3 reads 3.0000002).
    // JUCE 7 replaced that with the parameter's own value when it attached the
    // tree; JUCE 8 compares with a tolerance there and keeps it. The audio thread
    // and saved states read these values, so they start at the parameters' own.
    for (auto* parameter : getParameters())
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameter);
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
        parameters.state.getChildWithProperty ("id", ranged.paramID)
            .setProperty ("value", ranged.convertFrom0to1 (ranged.getValue()), nullptr);
    }

    // A new parameter state holds every parameter at its default.
    auto bind = [this] (size_t entry, const juce::String& id)
    {
        parameterValues[entry] = parameters.getRawParameterValue (id);
        parameterDefaults[entry] = parameterValues[entry]->load();
    };

    for (int module = 0; module < 2; ++module)
    {
        const juce::String prefix = module == 0 ? "" : "b_";

        for (size_t k = 0; k < moduleParameterIds.size(); ++k)
            bind (static_cast<size_t> (module * numModuleParameters) + k, prefix + moduleParameterIds[k]);
    }

    for (size_t g = 0; g < globalParameterIds.size(); ++g)
        bind (static_cast<size_t> (2 * numModuleParameters) + g, globalParameterIds[g]);
}

TolvekAudioProcessor::~TolvekAudioProcessor()
{
    // A latency report posted by the audio thread must not reach a half-destroyed object.
    cancelPendingUpdate();
}

const juce::String TolvekAudioProcessor::getName() const
{
    return "Tolvek";
}

void TolvekAudioProcessor::releaseResources() {}

double TolvekAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool TolvekAudioProcessor::acceptsMidi() const
{
    return false;
}

bool TolvekAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorParameter* TolvekAudioProcessor::getBypassParameter() const
{
    // Makes the host's bypass switch drive our latency-keeping crossfade.
    return parameters.getParameter (globalParameterIds[GlobalParameter::bypass]);
}

juce::AudioProcessorEditor* TolvekAudioProcessor::createEditor()
{
    return new TolvekAudioProcessorEditor (*this);
}

bool TolvekAudioProcessor::hasEditor() const
{
    return true;
}

int TolvekAudioProcessor::getNumPrograms()
{
    return 1;
}

int TolvekAudioProcessor::getCurrentProgram()
{
    return 0;
}

void TolvekAudioProcessor::setCurrentProgram (int) {}

const juce::String TolvekAudioProcessor::getProgramName (int)
{
    // The VST3 wrapper lists the one program by this name, and hosts and
    // validators want a name there. It never follows the preset name.
    return "Default";
}

void TolvekAudioProcessor::changeProgramName (int, const juce::String&) {}

bool TolvekAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainIn = layouts.getChannelSet (true, 0);
    const auto mainOut = layouts.getChannelSet (false, 0);

    if (mainIn != mainOut)
        return false;

    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    const auto sidechain = layouts.getChannelSet (true, 1);

    if (sidechain.size() == 0)
        return true;

    return sidechain == juce::AudioChannelSet::mono() || sidechain == juce::AudioChannelSet::stereo();
}

//==============================================================================
void TolvekAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);

    // The engine is uninitialised after prepare, so this resets it into the
    // current settings without a fade.
    engine.applySettings (makeEngineSettings());

    for (auto& detector : outputTruePeakDetectors)
        detector.prepare (sampleRate);

    loudnessMeter.prepare (sampleRate);

    pendingLatency.store (engine.getLatencySamples());
    setLatencySamples (pendingLatency.load());
}

void TolvekAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    auto main = getBusBuffer (buffer, true, 0);

    if (main.getNumChannels() == 0)
        return;

    const bool stereo = main.getNumChannels() >= 2;
    float* left = main.getWritePointer (0);
    float* right = main.getWritePointer (stereo ? 1 : 0);

    // A disabled or absent sidechain bus has no channels and reads as silence.
    const auto sidechain = getBusBuffer (buffer, true, 1);
    const float* sidechainLeft = sidechain.getNumChannels() > 0 ? sidechain.getReadPointer (0) : nullptr;
    const float* sidechainRight = sidechain.getNumChannels() > 1 ? sidechain.getReadPointer (1) : sidechainLeft;

    updatePeakMeters (main, inputPeak);

    engine.applySettings (makeEngineSettings());

    if (resetLoudnessRequested.exchange (false))
        loudnessMeter.reset();

    const bool editorsOpen = openEditorCount.load() > 0;

    // The detectors stand still while no editor is open: their history and any
    // reading not taken belong to output long gone, so the first editor to
    // open starts from silence and sees only what comes out from now on.
    const bool editorOpened = editorsOpen && ! editorsWereOpen;
    editorsWereOpen = editorsOpen;

    if (editorOpened)
        for (auto& detector : outputTruePeakDetectors)
            detector.reset();

    double minA = 0.0, minB = 0.0, minS = 0.0;
    float maxTruePeak = 0.0f;

    for (int j = 0; j < numSamples; ++j)
    {
        double l = left[j];
        double r = right[j];
        const double sl = sidechainLeft != nullptr ? static_cast<double> (sidechainLeft[j]) : 0.0;
        const double sr = sidechainRight != nullptr ? static_cast<double> (sidechainRight[j]) : 0.0;

        engine.processSample (l, r, sl, sr);

        // In mono the right result comes from the same input and is dropped.
        left[j] = static_cast<float> (l);

        if (stereo)
            right[j] = static_cast<float> (r);

        minA = std::min (engine.lastGainReductionA, minA);
        minB = std::min (minB, engine.lastGainReductionB);
        minS = std::min (engine.lastSafetyGainReduction, minS);

        if (editorsOpen)
        {
            // Both channels in one pass: the same peaks as two calls, faster.
            float peakLeft = 0.0f, peakRight = 0.0f;
            TruePeakDetector::processPair (outputTruePeakDetectors[0], outputTruePeakDetectors[1],
                                           static_cast<float> (l), static_cast<float> (r), peakLeft, peakRight);
            maxTruePeak = std::max ({ maxTruePeak, peakLeft, peakRight });

            loudnessMeter.processSample (l, r);
        }
    }

    // Load, compare, store: the editor only ever exchanges these with 0, so a
    // lost race costs one block's value at most.
    safetyGainReduction.store (std::min (static_cast<float> (minS), safetyGainReduction.load()));
    outputTruePeak.store (editorOpened ? maxTruePeak : std::max (outputTruePeak.load(), maxTruePeak));

    loudnessMomentary.store (static_cast<float> (loudnessMeter.momentary));
    loudnessShortTerm.store (static_cast<float> (loudnessMeter.shortTerm));
    loudnessIntegrated.store (static_cast<float> (loudnessMeter.integrated));

    // The engine changes latency only once a reconfiguration fade reaches
    // silence; the host hears of it from the message thread.
    const int latency = engine.getLatencySamples();

    if (latency != pendingLatency.load())
    {
        pendingLatency.store (latency);
        triggerAsyncUpdate();
    }

    gainReductionA.store (std::min (gainReductionA.load(), static_cast<float> (minA)));
    gainReductionB.store (std::min (static_cast<float> (minB), gainReductionB.load()));

    updatePeakMeters (main, outputPeak);
}

void TolvekAudioProcessor::handleAsyncUpdate()
{
    setLatencySamples (pendingLatency.load());
}

void TolvekAudioProcessor::updatePeakMeters (const juce::AudioBuffer<float>& view,
                                             std::array<std::atomic<float>, 2>& meter) noexcept
{
    const int numSamples = view.getNumSamples();
    const float magnitudeLeft = view.getMagnitude (0, 0, numSamples);
    const float magnitudeRight = view.getNumChannels() > 1 ? view.getMagnitude (1, 0, numSamples) : magnitudeLeft;

    meter[0].store (std::max (meter[0].load(), magnitudeLeft));
    meter[1].store (std::max (meter[1].load(), magnitudeRight));
}

//==============================================================================
// The framework's plug-in entry point, called by the wrapper for each instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TolvekAudioProcessor();
}
