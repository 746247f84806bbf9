/*
 * Drives the processor's audio path through its public surface: fixed properties, state save and
 * restore, latency reporting, bus layouts, sidechain routing, meters and behaviour on bad samples.
 * Most tests build a processor through makePrepared, so layout, rate and block size are set before
 * prepareToPlay, then set parameters by plain value and feed synthetic blocks through process.
 * Meter fields are atomics written by the audio path; the tests act as the editor by loading them
 * and taking them with exchange, after which the next block publishes only its own value. Latency
 * changes reach listeners asynchronously, so the tests that check them run the message loop with
 * pumpMessages.
 */
#include "ProcessorTestHelpers.h"

#include <juce_events/juce_events.h>

#include <limits>
#include <memory>
#include <random>

using namespace testhelpers;

namespace
{
// Counts latency reports the processor sends to its host.
struct LatencyListener : juce::AudioProcessorListener
{
    // Parameter changes are ignored; only processor changes flagged as latency changes are
    // counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    // Receives the processor that changed; on a latency change the new value is read back from it,
    // so a test sees what a host would see.
    void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
        {
            ++reports;
            lastLatency = p->getLatencySamples();
        }
    }

    int reports = 0;
    // Stays at -1 until the first latency report arrives, so a test can tell no report at all from
    // a report of 0.
    int lastLatency = -1;
};

void pumpMessages()
{
    // Runs the message loop for about 5 ms so that a latency report posted from the audio path
    // reaches the listeners; without it, asynchronous reports would never be counted.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

void process (TolvekAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    // A fresh empty MIDI buffer for each call; the processor neither accepts nor produces MIDI.
    processor.processBlock (buffer, midi);
}

std::unique_ptr<TolvekAudioProcessor> makePrepared (int mainChannels, int sidechainChannels,
                                                    double sampleRate = 48000.0, int blockSize = 512)
{
    auto processor = std::make_unique<TolvekAudioProcessor>();
    // EXPECT rather than ASSERT: a refused layout is recorded as a failure, but the helper still
    // returns a processor.
    EXPECT_TRUE (setLayout (*processor, mainChannels, sidechainChannels));
    // The rate and buffer size are stored before prepareToPlay so the processor's own getters
    // agree with what it was prepared for.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

int bufferChannels (const TolvekAudioProcessor& processor)
{
    // The buffer handed to processBlock has max(inputs, outputs) channels, with sidechain inputs
    // after the main ones; a mono main bus with a mono sidechain gives max(2, 1) = 2.
    return std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
}

//==============================================================================
TEST (ProcessorShell, FreshProcessorReportsItsFixedProperties)
{
    TolvekAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Tolvek");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    // Meters start at their floors, -100 for each loudness reading and 0 for the true peak, which
    // later tests use as the nothing-measured marker.
    EXPECT_EQ (processor.loudnessMomentary.load(), -100.0f);
    EXPECT_EQ (processor.loudnessShortTerm.load(), -100.0f);
    EXPECT_EQ (processor.loudnessIntegrated.load(), -100.0f);
    EXPECT_EQ (processor.outputTruePeak.load(), 0.0f);
    EXPECT_EQ (processor.openEditorCount.load(), 0);
    EXPECT_EQ (processor.currentSlot, 0);

    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The host's bypass parameter must be the same object as the "bypass" entry of the parameter
    // tree.
    EXPECT_EQ (bypass, processor.parameters.getParameter ("bypass"));
}

// Hosts always prepare first; a block before that must still be harmless.
TEST (ProcessorShell, BlockBeforePrepareDoesNotCrash)
{
    TolvekAudioProcessor processor;
    // An editor is marked open so the metering paths run as well in this unprepared block.
    processor.openEditorCount = 1;
    juce::AudioBuffer<float> buffer (2, 256);
    fillSine (buffer, 0, 0.5, 440.0, 48000.0, 0);
    fillSine (buffer, 1, 0.5, 440.0, 48000.0, 0);
    process (processor, buffer);

    // Only finiteness is checked; the content of a block processed before prepare is not
    // specified.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

TEST (ProcessorShell, StateRoundTripRestoresParameters)
{
    TolvekAudioProcessor source;
    // One value each in module A, module B and the globals, so the round trip covers all three
    // ranges of parameterValues.
    setPlain (source, "dig_th", -31.5f);
    setPlain (source, "b_mode", 2.0f);
    setPlain (source, "bypass", 1.0f);

    juce::MemoryBlock state;
    source.getStateInformation (state);

    TolvekAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (restored.parameterValues[ModuleParameter::digThreshold]->load(), -31.5f);
    // Entries from 46 belong to module B and from 92 to the globals, as laid out in parameterIdAt.
    EXPECT_FLOAT_EQ (restored.parameterValues[46 + ModuleParameter::mode]->load(), 2.0f);
    EXPECT_FLOAT_EQ (restored.parameterValues[92 + GlobalParameter::bypass]->load(), 1.0f);

    // Bytes that do not parse as a saved state must leave the current parameters as they were.
    const char garbage[] = "not a state";
    restored.setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_FLOAT_EQ (restored.parameterValues[ModuleParameter::digThreshold]->load(), -31.5f);
}

//==============================================================================
struct LatencyCase
{
    const char* what;
    int routing, modeA, modeB;
    int latency;  // at 48 kHz
};

// Gives gtest a readable name for each case in its output instead of a byte dump.
void PrintTo (const LatencyCase& c, std::ostream* os) { *os << c.what; }

class PreparedLatency : public testing::TestWithParam<LatencyCase> {};

TEST_P (PreparedLatency, IsReportedDirectlyByPrepareToPlay)
{
    // All parameters are set before the only prepareToPlay, so the latency is settled at prepare
    // time rather than through a fade while processing.
    const auto& c = GetParam();
    TolvekAudioProcessor processor;
    setPlain (processor, "routing", (float) c.routing);
    setPlain (processor, "mode", (float) c.modeA);
    setPlain (processor, "b_mode", (float) c.modeB);

    LatencyListener listener;
    processor.addListener (&listener);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), c.latency);
    // The fresh processor reports 0, so even the 203-sample base is a change and yields exactly
    // one report.
    EXPECT_EQ (listener.reports, 1);

    // Same latency again: the host is not told twice.
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (listener.reports, 1);

    processor.removeListener (&listener);
}

// The expected values fit a 203-sample base plus 515 for each limiting module in the signal path:
// 203 + 515 = 718, 203 + 2 * 515 = 1233 in series; parallel with both limiting stays at 718, and a
// B that is not routed or not limiting adds nothing.
INSTANTIATE_TEST_SUITE_P (Routings, PreparedLatency, testing::Values (
    LatencyCase { "single, B limiting but not routed", 0, 0, 6, 203 },
    LatencyCase { "single, A limiting", 0, 6, 6, 718 },
    LatencyCase { "series, B limiting", 1, 0, 6, 718 },
    LatencyCase { "series, both limiting", 1, 6, 6, 1233 },
    LatencyCase { "series, none limiting", 1, 3, 1, 203 },
    LatencyCase { "parallel, B limiting", 2, 0, 6, 718 },
    LatencyCase { "parallel, both limiting", 2, 6, 6, 718 }));

TEST (LatencyReport, ModuleABecomingALimiterIsReportedOnceAfterItsFadeOut)
{
    // 64-sample blocks make the fade span several blocks: 240 / 64 = 3.75, so it can finish only
    // in the fourth block.
    auto processor = makePrepared (2, 0, 48000.0, 64);
    ASSERT_EQ (processor->getLatencySamples(), 203);

    LatencyListener listener;
    processor->addListener (&listener);
    // The mode change does not change the reported latency at once; the new value comes only after
    // module A has faded out.
    setPlain (*processor, "mode", 6.0f);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    // The 5 ms fade-out (240 samples) has not finished after one block.
    process (*processor, buffer);
    pumpMessages();
    EXPECT_EQ (listener.reports, 0);
    EXPECT_EQ (processor->getLatencySamples(), 203);

    // Far more blocks than the fade needs; the point is that the report arrives once, not once per
    // block.
    for (int block = 0; block < 40; ++block)
    {
        buffer.clear();
        process (*processor, buffer);
        pumpMessages();
    }

    EXPECT_EQ (listener.reports, 1);
    EXPECT_EQ (listener.lastLatency, 718);
    EXPECT_EQ (processor->getLatencySamples(), 718);

    processor->removeListener (&listener);
}

TEST (LatencyReport, IsNotDeliveredAfterTheProcessorIsDestroyed)
{
    // With 512-sample blocks the 240-sample fade ends inside the first block.
    auto processor = makePrepared (2, 0, 48000.0, 512);
    LatencyListener listener;
    processor->addListener (&listener);
    setPlain (*processor, "mode", 6.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    process (*processor, buffer);  // the fade-out ends inside this block: a report is posted

    // The processor is destroyed before the message loop runs; the listener outlives it and must
    // receive nothing.
    processor.reset();
    pumpMessages();
    EXPECT_EQ (listener.reports, 0);
}

//==============================================================================
TEST (Processing, MonoBusProcessesItsChannelAsBothSidesAndWritesOnlyIt)
{
    constexpr int n = 512;
    // A mono main bus with a mono sidechain, compared against a stereo processor without one, both
    // at the same threshold.
    auto mono = makePrepared (1, 1);
    auto stereo = makePrepared (2, 0);
    setPlain (*mono, "dig_th", -30.0f);
    setPlain (*stereo, "dig_th", -30.0f);

    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> monoBuffer (bufferChannels (*mono), n);
        fillSine (monoBuffer, 0, 0.4, 1000.0, 48000.0, block * n);
        fillSine (monoBuffer, 1, 0.9, 300.0, 48000.0, block * n);  // mono sidechain, not listened to
        // A copy taken before processing, so the sidechain channel can be checked unchanged
        // afterwards.
        const juce::AudioBuffer<float> sidechainBefore (monoBuffer);

        juce::AudioBuffer<float> stereoBuffer (2, n);
        // The stereo processor gets the mono channel on both sides; the mono bus handled as two
        // equal sides must match its left output.
        stereoBuffer.copyFrom (0, 0, monoBuffer, 0, 0, n);
        stereoBuffer.copyFrom (1, 0, monoBuffer, 0, 0, n);
        // Taken before processing, since process overwrites channel 0 in place.
        const float inputMagnitude = monoBuffer.getMagnitude (0, 0, n);

        // Peaks accumulate until taken, so they are cleared before each block to compare against
        // this block alone.
        mono->inputPeak[0] = mono->inputPeak[1] = 0.0f;
        mono->outputPeak[0] = mono->outputPeak[1] = 0.0f;
        process (*mono, monoBuffer);
        process (*stereo, stereoBuffer);

        // Exact equality, not a tolerance: the mono path must produce the very same floats as the
        // stereo path.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (monoBuffer.getSample (0, i), stereoBuffer.getSample (0, i)) << "block " << block << ", sample " << i;

        for (int i = 0; i < n; ++i)
            ASSERT_EQ (monoBuffer.getSample (1, i), sidechainBefore.getSample (1, i));

        // Both meter slots carry the one mono channel's peak.
        EXPECT_EQ (mono->inputPeak[0].load(), inputMagnitude);
        EXPECT_EQ (mono->inputPeak[1].load(), inputMagnitude);
        EXPECT_EQ (mono->outputPeak[0].load(), monoBuffer.getMagnitude (0, 0, n));
        EXPECT_EQ (mono->outputPeak[1].load(), monoBuffer.getMagnitude (0, 0, n));
    }

    // A 0.4 sine peaks at about -8 dBFS, some 22 dB above the -30 threshold, so module A must show
    // more than 1 dB of reduction.
    EXPECT_LT (mono->gainReductionA.load(), -1.0f);
}

// A main bus without channels is refused as a layout; a processor that lets
// it through shows that such a block touches nothing.
struct AnyLayoutProcessor : TolvekAudioProcessor
{
    // Accepts every layout so the otherwise refused layout below can be installed.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

TEST (Processing, MainBusWithoutChannelsLeavesBufferAndMetersUntouched)
{
    AnyLayoutProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    // Main input and output disabled, sidechain stereo: both buffer channels belong to the
    // sidechain.
    layout.inputBuses.add (juce::AudioChannelSet::disabled());
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::disabled());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 256);

    // Meters and a pending loudness reset are set beforehand; afterwards each must be exactly as
    // set, and the reset request must still be pending.
    processor.gainReductionA = -2.0f;
    processor.inputPeak[0] = 0.25f;
    processor.resetLoudnessRequested = true;

    juce::AudioBuffer<float> buffer (2, 256);
    fillSine (buffer, 0, 0.5, 440.0, 48000.0, 0);
    fillSine (buffer, 1, 0.5, 660.0, 48000.0, 0);
    const juce::AudioBuffer<float> before (buffer);

    process (processor, buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (c, i), before.getSample (c, i));

    EXPECT_EQ (processor.gainReductionA.load(), -2.0f);
    EXPECT_EQ (processor.inputPeak[0].load(), 0.25f);
    // Slots not set above keep their initial 0.
    EXPECT_EQ (processor.inputPeak[1].load(), 0.0f);
    EXPECT_EQ (processor.outputPeak[0].load(), 0.0f);
    EXPECT_TRUE (processor.resetLoudnessRequested.load());
}

//==============================================================================
struct SidechainCase
{
    const char* what;
    int sidechainChannels;
    int loudSidechainChannel;  // -1: none
    // Whether each output side must end more than 20 dB down or within 0.5 dB of the input.
    bool leftReduced, rightReduced;
};

void PrintTo (const SidechainCase& c, std::ostream* os) { *os << c.what; }

class SidechainInput : public testing::TestWithParam<SidechainCase> {};

// Unlinked detector listening to the external sidechain only: each output
// side is reduced exactly when its sidechain value carries the loud signal.
TEST_P (SidechainInput, ReachesTheDetectorFromTheRightChannels)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int n = 480;
    // About -26 dBFS; with the external sidechain selected, this level alone should cause no
    // reduction.
    constexpr double inputAmplitude = 0.05;

    auto processor = makePrepared (2, c.sidechainChannels, rate, n);
    // External sidechain, unlinked sides, -40 dB threshold, ratio 20, hard knee, fast attack: a
    // loud sidechain side should cause deep reduction on its own output side only.
    setPlain (*processor, "ext_sc", 1.0f);
    setPlain (*processor, "link", 0.0f);
    setPlain (*processor, "dig_th", -40.0f);
    setPlain (*processor, "dig_ratio", 20.0f);
    setPlain (*processor, "dig_knee", 0.0f);
    setPlain (*processor, "dig_att", 0.05f);

    const int channels = bufferChannels (*processor);
    // Main channels come first, so sidechain channel k sits at buffer channel 2 + k.
    ASSERT_EQ (channels, 2 + c.sidechainChannels);

    double sumLeft = 0.0, sumRight = 0.0;
    const int blocks = 50;

    for (int block = 0; block < blocks; ++block)
    {
        juce::AudioBuffer<float> buffer (channels, n);
        buffer.clear();
        fillSine (buffer, 0, inputAmplitude, 1000.0, rate, block * n);
        fillSine (buffer, 1, inputAmplitude, 1000.0, rate, block * n);
        if (c.loudSidechainChannel >= 0)
            fillSine (buffer, 2 + c.loudSidechainChannel, 0.5, 500.0, rate, block * n);

        process (*processor, buffer);

        // Only blocks 25 to 49 are averaged, leaving out the attack as it settles.
        if (block >= blocks / 2)
        {
            sumLeft += rms (buffer.getReadPointer (0), n);
            sumRight += rms (buffer.getReadPointer (1), n);
        }
    }

    // A sine's RMS is amplitude / sqrt(2): 0.05 / 1.414 ≈ 0.0354, the level an unreduced side
    // keeps.
    const double inputRms = inputAmplitude / std::sqrt (2.0);
    // Mean of the per-block RMS values in dB relative to the input RMS; negative means reduction.
    const double leftDb = toDecibels (sumLeft / (blocks / 2)) - toDecibels (inputRms);
    const double rightDb = toDecibels (sumRight / (blocks / 2)) - toDecibels (inputRms);

    if (c.leftReduced)
        EXPECT_LT (leftDb, -20.0);
    else
        EXPECT_NEAR (leftDb, 0.0, 0.5);

    if (c.rightReduced)
        EXPECT_LT (rightDb, -20.0);
    else
        EXPECT_NEAR (rightDb, 0.0, 0.5);
}

// A disabled bus or a silent stereo sidechain gives the detector nothing; a mono sidechain must
// reach both sides.
INSTANTIATE_TEST_SUITE_P (Buses, SidechainInput, testing::Values (
    SidechainCase { "disabled sidechain reads as silence", 0, -1, false, false },
    SidechainCase { "mono sidechain feeds both sides", 1, 0, true, true },
    SidechainCase { "stereo sidechain, left channel", 2, 0, true, false },
    SidechainCase { "stereo sidechain, right channel", 2, 1, false, true },
    SidechainCase { "stereo sidechain, silent", 2, -1, false, false }));

//==============================================================================
TEST (Meters, PeaksCoverTheWholeBlockBeforeAndAfterProcessingAndAccumulateUntilTaken)
{
    constexpr int n = 512;
    auto processor = makePrepared (2, 0);
    // 12 dB of makeup so the output peak cannot coincide with the input peak by chance.
    setPlain (*processor, "dig_mk", 12.0f);  // the output differs clearly from the input

    // A fixed seed keeps the noise, and so the peaks, identical on every run.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);

    juce::AudioBuffer<float> buffer (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample (c, i, noise (random));
    // Noise stays within ±0.1, so these spikes are each channel's peak.
    buffer.setSample (0, n - 1, 0.8f);  // the last sample counts too
    // A negative spike: the meter records its magnitude, 0.6.
    buffer.setSample (1, 3, -0.6f);

    process (*processor, buffer);
    EXPECT_EQ (processor->inputPeak[0].load(), 0.8f);
    EXPECT_EQ (processor->inputPeak[1].load(), 0.6f);
    const float outLeft = buffer.getMagnitude (0, 0, n);
    const float outRight = buffer.getMagnitude (1, 0, n);
    EXPECT_EQ (processor->outputPeak[0].load(), outLeft);
    EXPECT_EQ (processor->outputPeak[1].load(), outRight);
    EXPECT_NE (outLeft, 0.8f);  // the spike has not come out yet: the chain has latency

    // A quieter block does not lower what the editor has not taken yet.
    buffer.applyGain (0.01f);
    process (*processor, buffer);
    EXPECT_EQ (processor->inputPeak[0].load(), 0.8f);
    // The right output peak is still the first block's, since the quieter output cannot lower it.
    EXPECT_EQ (processor->outputPeak[1].load(), outRight);

    // exchange reads and clears in one step, as the editor does; the next block then publishes
    // only its own peak.
    EXPECT_EQ (processor->inputPeak[0].exchange (0.0f), 0.8f);
    processor->outputPeak[0].exchange (0.0f);
    // The buffer now holds the previous output scaled by 0.5, and that is the next input.
    buffer.applyGain (0.5f);
    const float quietInput = buffer.getMagnitude (0, 0, n);
    process (*processor, buffer);
    EXPECT_EQ (processor->inputPeak[0].load(), quietInput);
    EXPECT_EQ (processor->outputPeak[0].load(), buffer.getMagnitude (0, 0, n));
}

struct ReductionCase
{
    const char* what;
    std::vector<std::pair<const char*, float>> parameters;
    bool a, b, safety;  // which meters must show a reduction
};

void PrintTo (const ReductionCase& c, std::ostream* os) { *os << c.what; }

class GainReductionMeters : public testing::TestWithParam<ReductionCase> {};

TEST_P (GainReductionMeters, ShowEachStagesDeepestReductionUntilTaken)
{
    const auto& c = GetParam();
    constexpr int n = 512;
    auto processor = makePrepared (2, 0);
    for (const auto& [id, value] : c.parameters)
        setPlain (*processor, id, value);
    processor->prepareToPlay (48000.0, n);  // no reconfiguration fade with the old settings

    juce::AudioBuffer<float> buffer (2, n);
    // 20 blocks of 512 samples, about 0.21 s, of a 0.25 sine, about -12 dBFS peak.
    for (int block = 0; block < 20; ++block)
    {
        fillSine (buffer, 0, 0.25, 1000.0, 48000.0, block * n);
        fillSine (buffer, 1, 0.25, 1000.0, 48000.0, block * n);
        process (*processor, buffer);
    }

    const float a = processor->gainReductionA.load();
    const float b = processor->gainReductionB.load();
    const float s = processor->safetyGainReduction.load();

    // Reductions are negative dB values; a stage that never reduces must read exactly 0.
    auto expectReduction = [] (const char* meter, float value, bool reduced)
    {
        if (reduced)
        {
            EXPECT_LT (value, -1.0f) << meter;
        }
        else
        {
            EXPECT_EQ (value, 0.0f) << meter;
        }
    };

    expectReduction ("A", a, c.a);
    expectReduction ("B", b, c.b);
    expectReduction ("safety", s, c.safety);

    // Silence after a restart has no reduction: the values wait for the editor...
    processor->prepareToPlay (48000.0, n);
    buffer.clear();
    process (*processor, buffer);
    // Still the readings from before the restart: neither prepareToPlay nor a silent block
    // overwrites a value the editor has not taken.
    EXPECT_EQ (processor->gainReductionA.load(), a);
    EXPECT_EQ (processor->gainReductionB.load(), b);
    EXPECT_EQ (processor->safetyGainReduction.load(), s);

    // ...and once taken, a block without reduction publishes 0.
    processor->gainReductionA.exchange (0.0f);
    processor->gainReductionB.exchange (0.0f);
    processor->safetyGainReduction.exchange (0.0f);
    process (*processor, buffer);
    EXPECT_EQ (processor->gainReductionA.load(), 0.0f);
    EXPECT_EQ (processor->gainReductionB.load(), 0.0f);
    EXPECT_EQ (processor->safetyGainReduction.load(), 0.0f);
}

// A 0 dB threshold keeps the -12 dBFS sine out of module A's compression, so each case turns on
// one stage: compression at -40, module B limiting in series with b_lim_gain at 24, or 24 dB
// makeup pushing the sine to about +12 dBFS for the safety limiter.
INSTANTIATE_TEST_SUITE_P (Stages, GainReductionMeters, testing::Values (
    ReductionCase { "module A compresses", { { "dig_th", -40 } }, true, false, false },
    ReductionCase { "module B limits in series", { { "routing", 1 }, { "dig_th", 0 }, { "b_lim_gain", 24 } }, false, true, false },
    ReductionCase { "safety limiter catches makeup overs", { { "dig_th", 0 }, { "dig_mk", 24 } }, false, false, true },
    ReductionCase { "nothing reduces", { { "dig_th", 0 } }, false, false, false }));

TEST (Meters, TruePeakAndLoudnessRunOnlyWhileAnEditorIsOpen)
{
    constexpr double rate = 48000.0;
    constexpr int n = 512;
    // 10^(-30 / 20) ≈ 0.0316.
    const double amplitude = juce::Decibels::decibelsToGain (-30.0);
    auto processor = makePrepared (2, 0, rate, n);

    // Carried across runs so the sine stays phase-continuous from block to block.
    int64_t position = 0;
    auto run = [&] (double seconds, double gain)
    {
        juce::AudioBuffer<float> buffer (2, n);
        // The block count is truncated: one second at 48 kHz in 512-sample blocks is 93.75, so 93
        // blocks.
        for (int block = 0; block < (int) (seconds * rate / n); ++block, position += n)
        {
            fillSine (buffer, 0, gain, 997.0, rate, position);
            fillSine (buffer, 1, gain, 997.0, rate, position);
            process (*processor, buffer);
        }
    };

    run (1.0, amplitude);
    // With no editor open, true peak and loudness stay at their floors while the sample peak meter
    // still runs.
    EXPECT_EQ (processor->outputTruePeak.load(), 0.0f);
    EXPECT_EQ (processor->loudnessMomentary.load(), -100.0f);
    EXPECT_EQ (processor->loudnessShortTerm.load(), -100.0f);
    EXPECT_EQ (processor->loudnessIntegrated.load(), -100.0f);
    EXPECT_GT (processor->outputPeak[0].load(), 0.9f * (float) amplitude);

    // The detectors start from silence when the editor opens; the jump into the
    // running sine overshoots, so the editor's first take is left out.
    processor->openEditorCount = 1;
    run (0.5, amplitude);
    processor->outputTruePeak.exchange (0.0f);
    run (3.0, amplitude);
    const float truePeak = processor->outputTruePeak.load();
    // The true peak also looks between samples, so it is at least the sample peak, within 0.1 %.
    EXPECT_GE (truePeak, processor->outputPeak[0].load() * 0.999f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (truePeak), -30.0f, 0.05f);
    // A stereo sine at -30 dBFS peak is expected to read about -30 on each loudness scale, within
    // 0.2.
    EXPECT_NEAR (processor->loudnessMomentary.load(), -30.0f, 0.2f);
    EXPECT_NEAR (processor->loudnessShortTerm.load(), -30.0f, 0.2f);
    EXPECT_NEAR (processor->loudnessIntegrated.load(), -30.0f, 0.2f);

    // Closed again: louder audio moves neither; the last values stay published.
    processor->openEditorCount = 0;
    const float momentary = processor->loudnessMomentary.load();
    const float integrated = processor->loudnessIntegrated.load();
    // Four times the amplitude is about +12 dB.
    run (1.0, amplitude * 4.0);
    EXPECT_EQ (processor->outputTruePeak.load(), truePeak);
    EXPECT_EQ (processor->loudnessMomentary.load(), momentary);
    EXPECT_EQ (processor->loudnessIntegrated.load(), integrated);

    // A reset asked for while closed still clears what is published.
    processor->resetLoudnessRequested = true;
    // 0.1 s truncates to 9 blocks.
    run (0.1, amplitude);
    EXPECT_EQ (processor->loudnessMomentary.load(), -100.0f);
    EXPECT_EQ (processor->loudnessIntegrated.load(), -100.0f);
}

struct ReopenCase
{
    const char* what;
    bool readBeforeClosing;  // the editor's last reading came after the last loud block
};

void PrintTo (const ReopenCase& c, std::ostream* os) { *os << c.what; }

class TruePeakAfterReopening : public testing::TestWithParam<ReopenCase> {};

// The output true peak is measured only while an editor is open. Loud output,
// close, silence, reopen: the first reading may show only what came out since.
TEST_P (TruePeakAfterReopening, ShowsNoPeakFromBeforeTheEditorOpened)
{
    constexpr int n = 512;
    auto processor = makePrepared (2, 0, 48000.0, n);
    juce::AudioBuffer<float> buffer (2, n);
    int64_t position = 0;

    auto run = [&] (int blocks, double amplitude)
    {
        for (int block = 0; block < blocks; ++block, position += n)
        {
            fillSine (buffer, 0, amplitude, 997.0, 48000.0, position);
            fillSine (buffer, 1, amplitude, 997.0, 48000.0, position);
            process (*processor, buffer);
        }
    };

    // A 0.5 sine for 20 blocks with the editor open leaves a true peak well above 0.1.
    processor->openEditorCount = 1;
    run (20, 0.5);
    ASSERT_GT (processor->outputTruePeak.load(), 0.1f);

    // When true, the editor has already taken the loud peak; when false, it is still pending as
    // the editor closes.
    if (GetParam().readBeforeClosing)
        processor->outputTruePeak.exchange (0.0f);

    processor->openEditorCount = 0;
    run (20, 0.0);  // long enough to empty the chain: the output is exactly silent

    processor->openEditorCount = 1;
    run (1, 0.0);
    // The output is exactly silent, so any nonzero true peak now could only come from before the
    // editor reopened.
    EXPECT_EQ (buffer.getMagnitude (0, n), 0.0f);
    // In both cases the first take after reopening must read 0.
    EXPECT_EQ (processor->outputTruePeak.exchange (0.0f), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Closing, TruePeakAfterReopening, testing::Values (
    ReopenCase { "right after a reading", true },
    ReopenCase { "with loud output not yet read", false }));

TEST (Meters, ZeroLengthBlockHonoursALoudnessResetAndKeepsTheOtherMeters)
{
    auto processor = makePrepared (2, 0);
    processor->openEditorCount = 1;

    juce::AudioBuffer<float> buffer (2, 512);
    // 100 blocks, about 1.07 s of a 0.1 sine, leave the momentary reading above -40.
    for (int block = 0; block < 100; ++block)
    {
        fillSine (buffer, 0, 0.1, 440.0, 48000.0, block * 512);
        fillSine (buffer, 1, 0.1, 440.0, 48000.0, block * 512);
        process (*processor, buffer);
    }
    ASSERT_GT (processor->loudnessMomentary.load(), -40.0f);

    processor->inputPeak[0] = 0.75f;
    processor->outputPeak[1] = 0.5f;
    processor->outputTruePeak = 0.9f;
    processor->gainReductionA = -4.0f;
    processor->gainReductionB = -5.0f;
    processor->safetyGainReduction = -6.0f;
    // The other meters get recognisable values; only the loudness reset may act on them.
    processor->resetLoudnessRequested = true;

    // Two channels, zero samples.
    juce::AudioBuffer<float> empty (2, 0);
    process (*processor, empty);

    // The request is consumed even though the block has no samples.
    EXPECT_FALSE (processor->resetLoudnessRequested.load());
    EXPECT_EQ (processor->loudnessMomentary.load(), -100.0f);
    EXPECT_EQ (processor->loudnessShortTerm.load(), -100.0f);
    EXPECT_EQ (processor->loudnessIntegrated.load(), -100.0f);

    EXPECT_EQ (processor->inputPeak[0].load(), 0.75f);
    EXPECT_EQ (processor->outputPeak[1].load(), 0.5f);
    EXPECT_EQ (processor->outputTruePeak.load(), 0.9f);
    EXPECT_EQ (processor->gainReductionA.load(), -4.0f);
    EXPECT_EQ (processor->gainReductionB.load(), -5.0f);
    EXPECT_EQ (processor->safetyGainReduction.load(), -6.0f);
}

//==============================================================================
class SampleRates : public testing::TestWithParam<double> {};

// Blocks much larger than prepared; the reported latency is where an impulse
// comes out, and with bypass the output is the input delayed by exactly it.
TEST_P (SampleRates, ReportedLatencyIsTheRealDelayInLargeBlocks)
{
    const double rate = GetParam();
    // Prepared for 64 samples but fed 8192, to check blocks far larger than prepared.
    constexpr int prepared = 64;
    constexpr int n = 8192;

    auto processor = makePrepared (2, 0, rate, prepared);
    const int latency = processor->getLatencySamples();
    ASSERT_GT (latency, 0);
    // The latency must fit in the first half so the impulse at sample 100 comes out within this
    // one block.
    ASSERT_LT (latency, n / 2);
    if (rate == 48000.0)
    {
        EXPECT_EQ (latency, 203);
    }

    juce::AudioBuffer<float> buffer (2, n);
    buffer.clear();
    // Opposite signs on the two sides; only magnitudes are compared below.
    buffer.setSample (0, 100, 0.1f);
    buffer.setSample (1, 100, -0.1f);
    process (*processor, buffer);

    for (int c = 0; c < 2; ++c)
    {
        const auto* out = buffer.getReadPointer (c);
        // Compared by absolute value, so the negative impulse on the right is found too.
        const auto peak = std::max_element (out, out + n, [] (float x, float y) { return std::abs (x) < std::abs (y); });
        // At 48 kHz the impulse must come out at 100 + 203 = 303.
        EXPECT_EQ (peak - out, 100 + latency) << "channel " << c;
        EXPECT_NEAR (std::abs (*peak), 0.1f, 0.01f);
    }

    auto bypassed = makePrepared (2, 0, rate, prepared);
    setPlain (*bypassed, "bypass", 1.0f);
    bypassed->prepareToPlay (rate, prepared);  // starts bypassed, no crossfade

    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> input (2, n);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            input.setSample (c, i, noise (random));

    juce::AudioBuffer<float> output (input);
    process (*bypassed, output);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
        {
            // For the first latency samples the delay still outputs zeros; after that, the input
            // shifted by latency.
            const float expected = i >= latency ? input.getSample (c, i - latency) : 0.0f;
            ASSERT_NEAR (output.getSample (c, i), expected, 1.0e-6f) << "channel " << c << ", sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (Rates, SampleRates, testing::Values (44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0));

//==============================================================================
struct BadSampleCase
{
    const char* what;
    float value;
};

void PrintTo (const BadSampleCase& c, std::ostream* os) { *os << c.what; }

class BadSamples : public testing::TestWithParam<BadSampleCase> {};

// Bad samples anywhere (main, sidechain; mono and stereo; meters running) must
// not crash, and a new prepare brings clean output back.
TEST_P (BadSamples, NeverCrashAndPrepareRecovers)
{
    const float bad = GetParam().value;

    for (int mainChannels : { 1, 2 })
    {
        SCOPED_TRACE (mainChannels == 1 ? "mono" : "stereo");
        // 96 kHz, prepared for 256 but fed 1024-sample blocks; with the stereo sidechain the
        // buffer has 3 or 4 channels.
        auto processor = makePrepared (mainChannels, 2, 96000.0, 256);
        // An open editor, so true peak and loudness also see the bad values.
        processor->openEditorCount = 1;
        setPlain (*processor, "routing", 2.0f);  // A and B (limiter) both run
        setPlain (*processor, "ext_sc", 1.0f);
        setPlain (*processor, "color", 100.0f);
        setPlain (*processor, "mode", 3.0f);

        const int channels = bufferChannels (*processor);
        juce::AudioBuffer<float> buffer (channels, 1024);

        for (int block = 0; block < 12; ++block)
        {
            for (int c = 0; c < channels; ++c)
                fillSine (buffer, c, 0.5, 300.0 + 100.0 * c, 96000.0, block * 1024);

            // Blocks 0, 3, 6 and 9 get one bad sample per channel at (block * 37 + c * 101) %
            // 1024, e.g. block 3, channel 1 at 212.
            if (block % 3 == 0)
                for (int c = 0; c < channels; ++c)
                    buffer.setSample (c, (block * 37 + c * 101) % 1024, bad);
            // Block 6 is bad throughout, on every channel.
            if (block == 6)
                for (int c = 0; c < channels; ++c)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (c), bad, 1024);

            process (*processor, buffer);
        }

        // Finite output is required only after a new prepare; the blocks in between are not
        // checked.
        processor->prepareToPlay (96000.0, 256);
        for (int block = 0; block < 4; ++block)
        {
            for (int c = 0; c < channels; ++c)
                fillSine (buffer, c, 0.5, 440.0, 96000.0, block * 1024);
            process (*processor, buffer);

            // Only main channels are checked; the sidechain channels are inputs and are refilled
            // before each block.
            for (int c = 0; c < mainChannels; ++c)
                for (int i = 0; i < 1024; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "channel " << c << ", sample " << i;
        }
    }
}

// 3e38 is close to the float maximum of about 3.4e38, so any gain above about 1.13 pushes it past
// the float range.
INSTANTIATE_TEST_SUITE_P (Values, BadSamples, testing::Values (
    BadSampleCase { "NaN", std::numeric_limits<float>::quiet_NaN() },
    BadSampleCase { "+inf", std::numeric_limits<float>::infinity() },
    BadSampleCase { "-inf", -std::numeric_limits<float>::infinity() },
    BadSampleCase { "huge", 3.0e38f },
    BadSampleCase { "large", 1.0e6f }));
}
