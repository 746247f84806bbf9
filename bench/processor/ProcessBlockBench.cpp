/*
 * Times the full processor's processBlock on 512-sample stereo noise blocks at 48 kHz, with zero
 * or one open editor. Each iteration first restores the input with timing paused, because
 * processBlock works on the buffer in place. main sets up the framework's GUI runtime before it
 * runs the registered benchmarks.
 */
#include "processor/TolvekAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Stereo processBlock at default settings; range(0) is the number of open
// editors (1 turns the output true-peak meter and the loudness meter on).
void processBlock (benchmark::State& state)
{
    TolvekAudioProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    processor.openEditorCount = static_cast<int> (state.range (0));

    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> input (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, noise (random));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        state.PauseTiming();
        // With timing paused, the copy makes each block start from the same noise rather than from
        // the previous block's output.
        buffer.makeCopyOf (input, true);
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        // ClobberMemory makes the compiler treat all buffer writes as observed.
        benchmark::ClobberMemory();
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    state.counters["xRealtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

BENCHMARK (processBlock)->ArgName ("editors")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
}

int main (int argc, char** argv)
{
    // The parameter state starts a timer: the framework must be initialised.
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    // Returns 1 when arguments are left over after Initialize has taken the benchmark flags.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
