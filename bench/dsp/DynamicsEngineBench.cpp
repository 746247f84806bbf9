/*
 * Benchmarks the whole DynamicsEngine on one fixed second of synthetic stereo programme under
 * three setups: one compressor, OPTO and FET in parallel, and both modules limiting in series.
 * Each iteration applies the settings again and then processes 512 samples. The loop walks through
 * the programme and wraps at its end, so successive blocks see different material. The counters
 * report samples per second and multiples of real time.
 */
#include "DynamicsEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// The whole chain per stereo sample at 48 kHz, driven as a host drives it:
// settings once per 512-sample block, then every sample.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr std::size_t blockSize = 512;
constexpr double pi = 3.141592653589793;

// A second of busy programme at about -10 dBFS: tones, a noise bed and a beat,
// so compressors and limiters all work.
struct Programme
{
    std::vector<double> left, right;

    Programme() : left (48000), right (48000)
    {
        // A linear congruential generator with a fixed seed, so the noise bed is identical on
        // every run.
        uint32_t noise = 12345u;
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits of the state, divided by 2^23 and shifted down by one, give white
            // noise in [-1, 1).
            const double white = static_cast<double> (noise >> 8) / 8388608.0 - 1.0;
            const double t = static_cast<double> (n) / sampleRate;
            // A burst that restarts every 0.25 s, four beats a second. exp(-30·t) has fallen to
            // about 0.00055 by the end of each quarter second.
            const double beat = std::exp (-30.0 * std::fmod (t, 0.25));
            const double tones = 0.2 * std::sin (2.0 * pi * 110.0 * t) + 0.1 * std::sin (2.0 * pi * 1234.0 * t);
            left[n] = tones + 0.05 * white + 0.5 * beat * std::sin (2.0 * pi * 60.0 * t);
            // The right channel takes the tones at 0.9, inverts the noise and beats at 61 Hz
            // against the left's 60 Hz, so the two channels differ.
            right[n] = 0.9 * tones - 0.05 * white + 0.5 * beat * std::sin (2.0 * pi * 61.0 * t);
        }
    }
};

EngineSettings singleDigital()
{
    EngineSettings s;
    auto& c = s.modules[0].compressor;
    c.thresholdDb = -18.0;
    c.ratio = 3.0;
    c.kneeDb = 6.0;
    c.attackMs = 5.0;
    c.releaseMs = 150.0;
    return s;
}

// OPTO and FET as their characters are at full colour.
EngineSettings parallelOptoFet()
{
    EngineSettings s;
    s.routing = static_cast<int32_t> (Routing::Parallel);
    s.modules[0].mode = static_cast<int32_t> (ModuleMode::Opto);
    s.modules[1].mode = static_cast<int32_t> (ModuleMode::Fet);

    auto& opto = s.modules[0].compressor;
    opto.thresholdDb = -20.0;
    opto.ratio = 3.0;
    opto.kneeDb = 12.0;
    opto.attackMs = 10.0;
    opto.releaseMs = 60.0;
    opto.release2Ms = 2500.0;
    opto.drive = 1.5;
    opto.asymmetry = 0.2;

    auto& fet = s.modules[1].compressor;
    fet.inputGainDb = 6.0;
    fet.thresholdDb = -18.0;
    fet.ratio = 4.0;
    fet.kneeDb = 6.0;
    fet.attackMs = 0.2;
    fet.releaseMs = 200.0;
    fet.drive = 3.0;
    fet.asymmetry = 0.05;
    return s;
}

// The most work the chain can do: three true-peak limiters in a row.
EngineSettings seriesLimiters()
{
    EngineSettings s;
    s.routing = static_cast<int32_t> (Routing::Series);
    for (auto& m : s.modules)
    {
        m.mode = static_cast<int32_t> (ModuleMode::Limiter);
        m.limiter.inputGainDb = 9.0;
        m.limiter.lookaheadMs = 5.0;
    }
    s.ditherBits = 24;
    return s;
}

void runEngine (benchmark::State& state, const EngineSettings& settings)
{
    // Static, so the second of programme is built once and shared by all three benchmarks.
    static const Programme programme;
    DynamicsEngine engine;
    engine.prepare (sampleRate);
    // Applied once before the loop, so the reset that the first settings after prepare cause is
    // not timed. Until then, processSample only outputs silence.
    engine.applySettings (settings);

    std::size_t position = 0;
    for (auto _ : state)
    {
        // Applied again each block, as a host would. With unchanged settings the structural key
        // stays equal, so no crossfade starts and only the module parameters are refreshed.
        engine.applySettings (settings);
        for (std::size_t n = 0; n < blockSize; ++n)
        {
            double l = programme.left[position], r = programme.right[position];
            engine.processSample (l, r, 0.0, 0.0);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
            // Wraps after 48000 samples. 48000 / 512 = 93.75, so the block start positions drift
            // from lap to lap.
            position = position + 1 == programme.left.size() ? 0 : position + 1;
        }
    }

    const auto samples = static_cast<int64_t> (state.iterations()) * static_cast<int64_t> (blockSize);
    state.SetItemsProcessed (samples);
    state.counters["xRealtime"] = benchmark::Counter (static_cast<double> (samples) / sampleRate, benchmark::Counter::kIsRate);
}

void BM_DynamicsEngine_SingleDigital (benchmark::State& state) { runEngine (state, singleDigital()); }
void BM_DynamicsEngine_ParallelOptoFetFullColour (benchmark::State& state) { runEngine (state, parallelOptoFet()); }
void BM_DynamicsEngine_SeriesLimiters (benchmark::State& state) { runEngine (state, seriesLimiters()); }

BENCHMARK (BM_DynamicsEngine_SingleDigital);
BENCHMARK (BM_DynamicsEngine_ParallelOptoFetFullColour);
BENCHMARK (BM_DynamicsEngine_SeriesLimiters);
} // namespace
