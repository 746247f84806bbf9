#include "LoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

// Per-sample cost at 48 kHz: one second of stereo noise per iteration, so the
// per-block histogram work is included at its real rate (ten blocks a second).
static void loudnessMeterProcessSample (benchmark::State& state)
{
    constexpr int sampleRate = 48000;
    std::mt19937 rng (1);
    std::normal_distribution<double> noise (0.0, 0.1);
    std::vector<double> left (sampleRate), right (sampleRate);
    for (int i = 0; i < sampleRate; ++i)
    {
        left[static_cast<size_t> (i)] = noise (rng);
        right[static_cast<size_t> (i)] = noise (rng);
    }

    LoudnessMeter meter;
    meter.prepare (sampleRate);

    for (auto _ : state)
    {
        for (int i = 0; i < sampleRate; ++i)
            meter.processSample (left[static_cast<size_t> (i)], right[static_cast<size_t> (i)]);

        benchmark::DoNotOptimize (meter.integrated);
    }

    state.SetItemsProcessed (state.iterations() * sampleRate);
}

BENCHMARK (loudnessMeterProcessSample);
