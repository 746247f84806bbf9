/*
 * Times CompressorChannel::processSample on a 4096-sample stereo block of shaped noise at 48 kHz,
 * once for each pairing of saturator drive and dual release. Settings are applied once, before
 * timing starts. Each iteration runs the whole block and adds up the returned gain change, so the
 * calls cannot be dropped. The counters report samples per second and an xRealtime rate.
 */
#include "CompressorChannel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double benchSampleRate = 48000.0;
constexpr int blockSize = 4096;

// Programme-like input: noise under a slowly moving level, so the followers
// attack and release instead of sitting still.
std::vector<double> makeProgramme (unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<double> noise (0.0, 0.25);
    std::vector<double> v (blockSize);
    for (int i = 0; i < blockSize; ++i)
        v[size_t (i)] = noise (rng) * (0.4 + 0.6 * std::abs (std::sin (2.0 * 3.141592653589793 * 3.0 * i / blockSize)));
    return v;
}

// Args: saturator drive (0 = off), dual release on (1) or off (0).
void BM_CompressorChannelStereo (benchmark::State& state)
{
    CompressorSettings s;
    s.thresholdDb = -18.0;
    s.ratio = 4.0;
    s.kneeDb = 6.0;
    s.attackMs = 10.0;
    s.releaseMs = 120.0;
    // Any non-zero release2Ms turns on the slow follower, so range(1) = 1 gives dual release and 0
    // gives the fast follower alone.
    s.release2Ms = state.range (1) != 0 ? 800.0 : 0.0;
    s.link = 0.8; // both followers run
    s.outputGainDb = 6.0;
    s.drive = double (state.range (0));
    s.asymmetry = 0.1;

    CompressorChannel channel;
    channel.prepare (benchSampleRate);
    channel.setParameters (s, 80.0);

    const auto inL = makeProgramme (1);
    const auto inR = makeProgramme (2);
    double gainSum = 0.0;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            double l = inL[size_t (i)], r = inR[size_t (i)];
            gainSum += channel.processSample (l, r, 0.0, 0.0);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }

    benchmark::DoNotOptimize (gainSum);
    const auto samples = int64_t (state.iterations()) * blockSize;
    state.SetItemsProcessed (samples);
    // Samples divided by the sample rate give seconds of audio, and kIsRate divides that by
    // elapsed time, so a value of 10 means ten times faster than real time.
    state.counters["xRealtime"] = benchmark::Counter (double (samples) / benchSampleRate, benchmark::Counter::kIsRate);
}

BENCHMARK (BM_CompressorChannelStereo)
    ->ArgNames ({ "drive", "dual" })
    ->Args ({ 0, 0 })
    ->Args ({ 0, 1 })
    ->Args ({ 2, 0 })
    ->Args ({ 2, 1 });
} // namespace
